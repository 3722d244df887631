/*
 * Draws everything below a node into an off-screen picture, then puts that picture on screen
 * through a mesh of movable vertices, so an effect can bend the whole subtree at once. NodeGrid
 * owns the mesh and the picture, and falls back to plain drawing while no mesh is active. Waves is
 * a timed action that drives it: its start starts the grid, its updates rewrite the vertices from
 * their rest positions, and its stop turns the mesh off. Vertices can be read or written only
 * between startGrid and stopGrid.
 */
#include "qb/grid.h"

#include <algorithm>
#include <cmath>

#include "qb/director.h"
#include "qb/log.h"
#include "qb/renderer.h"
#include "widget_util.h"

namespace qb {

namespace {
constexpr int kMaxCells = 256;               // per side: (256 + 1)^2 vertices fit 16-bit indices
constexpr float kWavePhasePerPoint = 0.01f;  // radians of phase per point across the grid
constexpr double kTwoPi = 6.283185307179586;
}  // namespace

NodeGrid* NodeGrid::create() { return create(Rect::ZERO); }

NodeGrid* NodeGrid::create(const Rect& gridRect) {
  return widget::make(new (std::nothrow) NodeGrid(), [&](NodeGrid* g) { return g->initWithRect(gridRect); });
}

bool NodeGrid::initWithRect(const Rect& gridRect) {
  if (!Node::init()) return false;
  gridRect_ = gridRect;
  return true;
}

Rect NodeGrid::effectiveGridRect() const {
  // An empty rectangle stands for the whole window. It is resolved at each startGrid, so the
  // window size is read then and not at creation.
  if (!gridRect_.isEmpty()) return gridRect_;
  const Size win = Director::getInstance()->getWinSize();
  return Rect(0, 0, win.width, win.height);
}

void NodeGrid::startGrid(int cols, int rows) {
  // At least one cell per side keeps the divisors in getOriginalVertex above zero. These counts
  // and meshRect_ must be set before the loop below, which reads them through that method.
  cols_ = std::clamp(cols, 1, kMaxCells);
  rows_ = std::clamp(rows, 1, kMaxCells);
  meshRect_ = effectiveGridRect();
  // Corners, not cells: 4 by 3 cells need 5 * 4 = 20 vertices.
  vertices_.resize(size_t(cols_ + 1) * size_t(rows_ + 1));
  for (int j = 0; j <= rows_; ++j)
    for (int i = 0; i <= cols_; ++i) vertices_[vertexIndex(i, j)] = getOriginalVertex(i, j);
  active_ = true;
}

void NodeGrid::stopGrid() {
  active_ = false;  // the picture is kept: a repeating effect starts again at once
}

// Rest positions are measured from the corner of meshRect_, not from the node's origin: with a
// width of 800 and 4 columns, i = 1 gives x = 200. Vertices written with setVertex use the same
// space.
Vec2 NodeGrid::getOriginalVertex(int i, int j) const {
  if (cols_ <= 0 || rows_ <= 0) return Vec2::ZERO;
  return Vec2(meshRect_.size.width * float(i) / float(cols_), meshRect_.size.height * float(j) / float(rows_));
}

Vec2 NodeGrid::getVertex(int i, int j) const {
  if (!active_ || i < 0 || j < 0 || i > cols_ || j > rows_) return Vec2::ZERO;
  return vertices_[vertexIndex(i, j)];
}

void NodeGrid::setVertex(int i, int j, const Vec2& p) {
  if (!active_ || i < 0 || j < 0 || i > cols_ || j > rows_) return;
  vertices_[vertexIndex(i, j)] = p;
}

void NodeGrid::visit(Renderer& r, const Affine& parentTransform, uint8_t parentOpacity, Color3B parentColor) {
  if (!visible_) return;
  // Rounded up so that a fractional edge still gets a pixel: a width of 100.5 needs a picture 101
  // wide.
  const int w = int(std::ceil(meshRect_.size.width)), h = int(std::ceil(meshRect_.size.height));
  if (!active_ || !r.drawsPixels() || w <= 0 || h <= 0 || w > Image::kMaxSide || h > Image::kMaxSide) {
    Node::visit(r, parentTransform, parentOpacity, parentColor);
    return;
  }
  // The picture is reused from frame to frame and replaced only when its size changes.
  if (!target_ || target_->getPixelsWide() != w || target_->getPixelsHigh() != h) {
    target_.reset(Texture2D::createRenderTarget(w, h));
    if (!target_) {
      Node::visit(r, parentTransform, parentOpacity, parentColor);
      return;
    }
  }
  if (target_->backendOwner != &r) r.createRenderTarget(*target_);

  // The children (and this node's own drawing) into the picture, the grid rectangle's corner at
  // the picture's origin.
  RefPtr<NodeGrid> keep(this);
  sortAllChildren();
  // Adding 127 before the division rounds to the nearest step: 150 under a parent's 200 gives
  // 30127 / 255 = 118, where plain division would give 117.
  const uint8_t op = uint8_t((unsigned(opacity_) * parentOpacity + 127) / 255);
  const Color3B col(uint8_t((unsigned(color_.r) * parentColor.r + 127) / 255),
                    uint8_t((unsigned(color_.g) * parentColor.g + 127) / 255),
                    uint8_t((unsigned(color_.b) * parentColor.b + 127) / 255));
  const uint8_t childOp = cascadeOpacity_ ? op : 255;
  const Color3B childCol = cascadeColor_ ? col : Color3B::WHITE;
  // Only the shift to the picture's corner is applied here. The node's own and its parents'
  // transforms are left to the mesh vertices below; using them here too would apply them twice.
  Affine toGrid;
  toGrid.tx = -meshRect_.origin.x;
  toGrid.ty = -meshRect_.origin.y;
  r.pushTarget(*target_);
  // The reused picture still holds the last frame, which would show through wherever nothing is
  // drawn now.
  r.clearTarget(Color4F(0, 0, 0, 0), true);
  size_t i = 0;
  for (; i < children_.size() && children_[i]->getLocalZOrder() < 0; ++i)
    children_[i]->visit(r, toGrid, childOp, childCol);
  draw(r, toGrid, op, col);
  for (; i < children_.size(); ++i) children_[i]->visit(r, toGrid, childOp, childCol);
  r.popTarget();

  // The picture through the mesh. A render target's first row is the bottom of what was drawn, so
  // v grows with y.
  const Affine t = parentTransform * getNodeToParentTransform();
  std::vector<Vertex> verts;
  verts.reserve(vertices_.size());
  // Plain white, because opacity and colour already went into the picture.
  const Color4B white(255, 255, 255, 255);
  for (int jj = 0; jj <= rows_; ++jj) {
    for (int ii = 0; ii <= cols_; ++ii) {
      const Vec2 rest = getOriginalVertex(ii, jj);
      const Vec2 p = t.apply(meshRect_.origin + vertices_[vertexIndex(ii, jj)]);
      // The position comes from the moved vertex, the texture coordinate from its rest place; that
      // difference is the distortion. Dividing by the rounded picture size ends the last column at
      // the content's edge: 100.5 / 101, not 1.
      verts.push_back({p.x, p.y, white, rest.x / float(w), rest.y / float(h)});
    }
  }
  std::vector<uint16_t> idx;
  idx.reserve(size_t(cols_) * size_t(rows_) * 6);
  for (int jj = 0; jj < rows_; ++jj) {
    for (int ii = 0; ii < cols_; ++ii) {
      const auto a = uint16_t(vertexIndex(ii, jj)), b = uint16_t(vertexIndex(ii + 1, jj));
      const auto c = uint16_t(vertexIndex(ii, jj + 1)), d = uint16_t(vertexIndex(ii + 1, jj + 1));
      // Two triangles per cell, sharing the diagonal from b to c.
      idx.insert(idx.end(), {a, b, c, c, b, d});
    }
  }
  r.drawTriangles(target_.get(), verts.data(), verts.size(), idx.data(), idx.size(), BlendFunc::PREMULTIPLIED);
}

// --- Waves ----------------------------------------------------------------------------------

Waves* Waves::create(double duration, const Size& gridSize, unsigned waves, float amplitude, bool horizontal,
                     bool vertical) {
  auto* a = new (std::nothrow) Waves();
  if (!a) return nullptr;
  a->initWithDuration(duration);
  // The size counts cells, not points, and its fraction is dropped: 15.9 gives 15 columns.
  a->cols_ = std::clamp(int(gridSize.width), 1, kMaxCells);
  a->rows_ = std::clamp(int(gridSize.height), 1, kMaxCells);
  a->waves_ = waves;
  a->amplitude_ = amplitude;
  a->horizontal_ = horizontal;
  a->vertical_ = vertical;
  a->autorelease();
  return a;
}

Waves* Waves::clone() const {
  return create(duration_, Size(float(cols_), float(rows_)), waves_, amplitude_, horizontal_, vertical_);
}

void Waves::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  auto* grid = dynamic_cast<NodeGrid*>(target);
  if (!grid) {
    // The action still runs out its duration on such a node, since update and stop repeat the cast
    // and skip the grid work.
    logOnce("waves-target", "Waves runs on a node that is no NodeGrid; it does nothing");
    return;
  }
  grid->startGrid(cols_, rows_);
  update(0);  // a repeat's next pass shows its first frame at once
}

void Waves::update(double t) {
  auto* grid = dynamic_cast<NodeGrid*>(target_);
  if (!grid || !grid->isGridActive()) return;
  // The phase makes waves_ full turns over the action, so a pass ends on the shape it began with.
  // With 2 waves, t = 0.25 gives half a turn.
  const double phase = kTwoPi * double(waves_) * std::clamp(t, 0.0, 1.0);
  for (int j = 0; j <= grid->getGridRows(); ++j) {
    for (int i = 0; i <= grid->getGridCols(); ++i) {
      // Starting from the rest position each time keeps the offsets from adding up over frames.
      const Vec2 rest = grid->getOriginalVertex(i, j);
      Vec2 p = rest;
      // Columns sway sideways by their height, rows move up and down by their x. At 0.01 radians
      // per point, one full wave spans about 628 points.
      if (vertical_) p.x += amplitude_ * float(std::sin(phase + rest.y * kWavePhasePerPoint));
      if (horizontal_) p.y += amplitude_ * float(std::sin(phase + rest.x * kWavePhasePerPoint));
      grid->setVertex(i, j, p);
    }
  }
}

void Waves::stop() {
  if (auto* grid = dynamic_cast<NodeGrid*>(target_)) grid->stopGrid();
  ActionInterval::stop();
}

}  // namespace qb

// Grid effects. A NodeGrid draws its children as usual until a grid action runs on it; then it draws
// them into an offscreen picture covering its grid rectangle (in its own space; an empty rectangle
// means the window) and shows that picture through a mesh of cols x rows cells whose vertices the
// action moves. With a renderer that draws no pixels the children are simply drawn. Waves moves the
// vertices along sine waves: horizontal waves lift them (y varies with x), vertical waves push them
// sideways (x varies with y); the grid returns to a plain drawing when the action ends normally.
#pragma once

#include <vector>

#include "qb/action.h"
#include "qb/node.h"
#include "qb/texture.h"

namespace qb {

class NodeGrid : public Node {
 public:
  static NodeGrid* create();
  static NodeGrid* create(const Rect& gridRect);
  bool initWithRect(const Rect& gridRect);

  void setGridRect(const Rect& r) { gridRect_ = r; }
  const Rect& getGridRect() const { return gridRect_; }
  // The rectangle actually used: the grid rectangle, or the window when it is empty.
  Rect effectiveGridRect() const;

  // Grid actions: start a mesh of cols x rows cells (vertices at rest), move its vertices, stop.
  void startGrid(int cols, int rows);
  void stopGrid();
  bool isGridActive() const { return active_; }
  int getGridCols() const { return cols_; }
  int getGridRows() const { return rows_; }
  // Vertex (i, j), 0 <= i <= cols, 0 <= j <= rows, in the grid rectangle's space (origin at its
  // lower-left corner): where it rests, and where it is now.
  Vec2 getOriginalVertex(int i, int j) const;
  Vec2 getVertex(int i, int j) const;
  void setVertex(int i, int j, const Vec2& p);

  void visit(Renderer& r, const Affine& parentTransform, uint8_t parentOpacity = 255,
             Color3B parentColor = Color3B::WHITE) override;
  std::string className() const override { return "NodeGrid"; }

 protected:
  NodeGrid() = default;
  ~NodeGrid() override = default;
  size_t vertexIndex(int i, int j) const { return size_t(j) * size_t(cols_ + 1) + size_t(i); }

  Rect gridRect_;
  bool active_ = false;
  int cols_ = 0, rows_ = 0;
  Rect meshRect_;  // the rectangle the mesh was started on
  std::vector<Vec2> vertices_;
  RefPtr<Texture2D> target_;  // the offscreen picture
};

class Waves : public ActionInterval {
 public:
  // `gridSize` is cols x rows; `waves` whole waves pass in the duration (so repeats join smoothly).
  static Waves* create(double duration, const Size& gridSize, unsigned waves, float amplitude, bool horizontal,
                       bool vertical);
  Waves* clone() const override;
  void startWithTarget(Node* target) override;
  void update(double t) override;
  void stop() override;

  void setAmplitude(float a) { amplitude_ = a; }
  float getAmplitude() const { return amplitude_; }

 protected:
  int cols_ = 1, rows_ = 1;
  unsigned waves_ = 1;
  float amplitude_ = 0;
  bool horizontal_ = true, vertical_ = true;
};

}  // namespace qb

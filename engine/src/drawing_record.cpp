/*
 * Stores drawing calls as a list of Ops and makes them again in replay(). Ask ready() first,
 * because replay() itself checks neither the textures nor the frame. Ops own copies of vertices
 * and indices and hold references to their textures, so the record does not depend on its callers'
 * buffers.
 */
#include "drawing_record.h"

#include "qb/director.h"

namespace qb {

void DrawingRecord::pushTarget(Texture2D& tex) {
  Op op(Op::Kind::Push);
  op.tex.reset(&tex);
  ops_.push_back(std::move(op));
}

void DrawingRecord::popTarget() { ops_.emplace_back(Op::Kind::Pop); }

void DrawingRecord::clearTarget(Color4F color, bool clearStencil) {
  Op op(Op::Kind::Clear);
  op.colour = color;
  op.clearStencil = clearStencil;
  ops_.push_back(std::move(op));
}

void DrawingRecord::drawTriangles(const Texture2D* tex, const Vertex* verts, size_t vertexCount,
                                  const uint16_t* indices, size_t indexCount, BlendFunc blend) {
  if (!verts || !indices) return;
  Op op(Op::Kind::Draw);
  op.tex.reset(const_cast<Texture2D*>(tex));
  // Copied because a caller may refill its buffers straight after the call, as DrawNode::draw does
  // between batches.
  op.verts.assign(verts, verts + vertexCount);
  op.indices.assign(indices, indices + indexCount);
  op.blend = blend;
  ops_.push_back(std::move(op));
}

void DrawingRecord::flush() { ops_.emplace_back(Op::Kind::Flush); }

void DrawingRecord::setStencil(StencilMode mode, int level, float alphaThreshold) {
  Op op(Op::Kind::Stencil);
  op.mode = mode;
  op.level = level;
  op.threshold = alphaThreshold;
  ops_.push_back(std::move(op));
}

uint64_t frameStamp() { return Director::getInstance()->getTotalFrames() + 1; }

// Calling this again moves the stamp to the current frame, so the wait starts over.
void DrawingRecord::keepForAComingFrame() { keptInFrame_ = frameStamp(); }

bool DrawingRecord::ready() const {
  const bool later = forAComingFrame();
  if (later && keptInFrame_ == frameStamp()) return false;
  for (const Op& op : ops_) {
    // This covers pushed targets as well as drawn textures, while the test below looks at draws
    // only. Untextured draws have no tex and hold nothing up.
    if (op.tex && (op.tex->isDecoding() || op.tex->hasPendingDrawing())) return false;
    if (later && op.kind == Op::Kind::Draw && op.tex && op.tex->drawnThisFrame()) return false;
  }
  return true;
}

bool DrawingRecord::drawsFrom(const Texture2D* tex) const {
  for (const Op& op : ops_)
    if (op.kind == Op::Kind::Draw && op.tex.get() == tex) return true;
  return false;
}

// Leaves ops_ untouched, so a record can be replayed more than once. A draw may pass a null
// texture, but a Push has the one pushTarget was given.
void DrawingRecord::replay(Renderer& r) const {
  for (const Op& op : ops_) {
    switch (op.kind) {
      case Op::Kind::Draw:
        r.drawTriangles(op.tex.get(), op.verts.data(), op.verts.size(), op.indices.data(), op.indices.size(), op.blend);
        break;
      case Op::Kind::Flush:
        r.flush();
        break;
      case Op::Kind::Stencil:
        r.setStencil(op.mode, op.level, op.threshold);
        break;
      case Op::Kind::Push:
        r.pushTarget(*op.tex);
        break;
      case Op::Kind::Pop:
        r.popTarget();
        break;
      case Op::Kind::Clear:
        r.clearTarget(op.colour, op.clearStencil);
        break;
    }
  }
}

}  // namespace qb

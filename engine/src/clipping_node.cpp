#include "qb/clipping_node.h"

#include <new>

#include "qb/renderer.h"

namespace qb {
namespace {

// Open clipping levels in the current walk; each level owns one stencil bit.
int g_depth = 0;

}  // namespace

ClippingNode* ClippingNode::create() { return create(nullptr); }

ClippingNode* ClippingNode::create(Node* stencil) {
  auto* c = new (std::nothrow) ClippingNode();
  if (!c) return nullptr;
  if (!c->init(stencil)) {
    delete c;
    return nullptr;
  }
  c->autorelease();
  return c;
}

bool ClippingNode::init() { return init(nullptr); }

bool ClippingNode::init(Node* stencil) {
  if (!Node::init()) return false;
  stencil_.reset(stencil);
  return true;
}

void ClippingNode::onEnter() {
  Node::onEnter();
  // A stencil that lives nowhere else gets its actions going with us.
  if (stencil_ && !stencil_->getParent() && !stencil_->isRunning()) {
    stencil_->onEnter();
    enteredStencil_ = true;
  }
}

void ClippingNode::onExit() {
  if (enteredStencil_ && stencil_ && stencil_->isRunning()) stencil_->onExit();
  enteredStencil_ = false;
  Node::onExit();
}

void ClippingNode::visit(Renderer& r, const Affine& parentTransform, uint8_t parentOpacity, Color3B parentColor) {
  if (!visible_) return;
  if (!stencil_) {
    Node::visit(r, parentTransform, parentOpacity, parentColor);
    return;
  }
  const Affine mine = parentTransform * getNodeToParentTransform();
  const int level = ++g_depth;
  r.setStencil(inverted_ ? StencilMode::WriteInverted : StencilMode::Write, level, alphaThreshold_);
  RefPtr<Node> keep(stencil_);
  const unsigned leftOut = r.leftOutDraws();
  keep->visit(r, mine);
  // A shape whose picture is still decoding was left out of the screen's frame: so is what it clips
  // (shown unclipped or not at all, it would flash), until the shape is all there.
  if (r.leftOutDraws() == leftOut) {
    r.setStencil(StencilMode::Test, level, alphaThreshold_);
    Node::visit(r, parentTransform, parentOpacity, parentColor);
  }
  --g_depth;
  if (level > 1) {
    r.setStencil(StencilMode::Test, level - 1, alphaThreshold_);
  } else {
    r.setStencil(StencilMode::Off, 0, alphaThreshold_);
  }
}

}  // namespace qb

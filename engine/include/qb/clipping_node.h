// A node whose children draw only inside the shape of a stencil node: where the stencil's drawn
// alpha (picture alpha times opacity) exceeds the alpha threshold, or, at a threshold of 1 (the
// default), wherever the stencil draws at all. Inverted, the children draw everywhere except there.
// The stencil is drawn with its own current local transform taken relative to the clipping node
// (it is usually also an ordinary child elsewhere, e.g. of the same layer, and may animate or change
// its texture); an invisible stencil clips everything away (inverted: nothing). Clipping nodes nest
// (up to 8 levels) and work while drawn into a render texture. Without a stencil the node draws as
// a plain node.
#pragma once

#include "qb/node.h"

namespace qb {

class ClippingNode : public Node {
 public:
  static ClippingNode* create();
  static ClippingNode* create(Node* stencil);
  bool init() override;
  bool init(Node* stencil);

  void setStencil(Node* stencil) { stencil_.reset(stencil); }
  Node* getStencil() const { return stencil_.get(); }
  void setAlphaThreshold(float t) { alphaThreshold_ = t; }
  float getAlphaThreshold() const { return alphaThreshold_; }
  void setInverted(bool inverted) { inverted_ = inverted; }
  bool isInverted() const { return inverted_; }

  void visit(Renderer& r, const Affine& parentTransform, uint8_t parentOpacity = 255,
             Color3B parentColor = Color3B::WHITE) override;
  void onEnter() override;
  void onExit() override;
  std::string className() const override { return "ClippingNode"; }

 protected:
  ClippingNode() = default;
  ~ClippingNode() override = default;

 private:
  RefPtr<Node> stencil_;
  float alphaThreshold_ = 1.0f;
  bool inverted_ = false;
  bool enteredStencil_ = false;  // we started a parentless stencil's life cycle
};

}  // namespace qb

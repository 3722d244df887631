#include "christmas/tree_making/paper_craft.h"

#include "qb/actions.h"
#include "qb/sprite.h"

using namespace qb;

namespace paper_craft {

ProgressTimer* timer(Node* parent, const std::string& file, ProgressTimer::Type type, Vec2 at, int z) {
  ProgressTimer* t = ProgressTimer::create(Sprite::create(file));
  t->setType(type);
  t->setPosition(at);
  if (parent) parent->addChild(t, z);
  return t;
}

ProgressTimer* bar(Node* parent, const std::string& file, Vec2 at, int z, Vec2 rate) {
  ProgressTimer* t = timer(parent, file, ProgressTimer::Type::BAR, at, z);
  t->setMidpoint(Vec2(0, 1));
  t->setBarChangeRate(rate);
  t->setPercentage(0);
  return t;
}

void grow_in(Node* node, int k) {
  node->runAction(Sequence::create(DelayTime::create(0.25), ScaleTo::create(0.15 * k, 1.0f), nullptr));
}

void glide_home(Node* item, Vec2 home, const std::function<void()>& then) {
  item->runAction(Sequence::create(MoveTo::create(kGlide, home), Hide::create(), CallFunc::create(then), nullptr));
}

bool is_white(const Node* node) { return node->getColor() == Color3B::WHITE; }

}  // namespace paper_craft

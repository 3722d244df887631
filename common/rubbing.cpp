/*
 * Fades a dirt piece one step per touching move while a delay action on the guard node spaces out
 * the sound. The caller tests the contact with touches, then calls rub, which changes only the
 * piece's opacity, the guard's actions and the caller's clip id.
 */
#include "common/rubbing.h"

#include <utility>

#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/node.h"

using namespace qb;

unsigned guarded_clip(Node* guard, const std::string& clip, float seconds) {
  if (!guard || guard->getNumberOfRunningActions() > 0) return 0;
  const unsigned id = AudioEngine::getInstance()->playEffect(clip, false, 1.0f, 0.0f, 1.0f);
  guard->runAction(DelayTime::create(seconds));
  return id;
}

rubbing::rubbing(Node* guard, std::string clip, float guardSeconds, int threshold, int fade)
    : guard_(guard), clip_(std::move(clip)), guardSeconds_(guardSeconds), threshold_(threshold), fade_(fade) {}

Rect rubbing::contactSquare(const Node* node, float side) {
  const Size win = Director::getInstance()->getWinSize();
  // The base size turns with the window: 2048 x 1536 is measured against 1024 x 768 and gives 2
  // and 2, while a square window uses 1024 for both.
  const float fx = win.width / (win.width < win.height ? 768.f : 1024.f);
  const float fy = win.height / (win.width > win.height ? 768.f : 1024.f);
  return Rect(node->getBoundingBox().center(), Size(side * fx, side * fy));
}

bool rubbing::touches(const Rect& contact, const Node* piece, float side) {
  return piece && contact.intersectsRect(contactSquare(piece, side));
}

rubbing::Result rubbing::rub(Node* piece, unsigned& clipId) const {
  if (!piece || piece->getOpacity() == 0) return Result::Untouched;
  // This test must come before guarded_clip, which puts a new delay on the guard and would make it
  // look busy.
  if (restartClip_ && guard_ && guard_->getNumberOfRunningActions() == 0)
    AudioEngine::getInstance()->stopEffect(clipId);
  if (const unsigned id = guarded_clip(guard_, clip_, guardSeconds_)) clipId = id;
  // Worked out as int so that 3 - 5 stays -2 and clears the piece. From 255, with step 5 and
  // threshold 10, the 49th move reaches 10 and clears it.
  const int faded = int(piece->getOpacity()) - fade_;
  if (faded <= threshold_) {
    piece->setOpacity(0);
    return Result::Cleared;
  }
  piece->setOpacity(uint8_t(faded));
  return Result::Faded;
}

/*
 * Washes a fixed table of spots in three passes: the held tool's step looks for the first spot in
 * table order that it touches and can still work, changes it and returns at once. A spot's
 * progress lives in the visible flags of its bubble and drop, so the vectors filled by addSpots
 * are both picture and state. addSpots and setUp come before the first pick; a touch then runs
 * pick, move and release, which share held_, tool_, count_ and clipId_. The pass order is not
 * checked here and rests on which tool the caller picks.
 */
#include "common/bus_wash.h"

#include "common/Hand_Indication.h"
#include "common/design.h"
#include "common/rubbing.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/particles.h"
#include "qb/random.h"
#include "qb/sprite.h"

using namespace qb;

namespace {

// Spot n's bubble and drop points on the design grid (entry 0 unused).
const Vec2 kBubbles[bus_wash::kSpots + 1] = {
    {},         {356, 596}, {431, 622}, {518, 633}, {587, 628}, {360, 550}, {445, 573}, {536, 581}, {620, 580},
    {369, 498}, {454, 521}, {532, 533}, {612, 529}, {376, 448}, {466, 467}, {555, 480}, {361, 402}, {330, 368},
    {453, 417}, {412, 365}, {493, 374}, {544, 432}, {578, 386}, {646, 477}, {648, 435}, {664, 386}, {275, 321},
    {366, 326}, {451, 317}, {533, 324}, {616, 338}, {272, 276}, {361, 280}, {329, 242}, {428, 264}, {413, 224},
    {507, 275}, {491, 228}, {476, 193}, {550, 186}, {566, 243}, {600, 296}, {685, 297}, {657, 251}, {632, 205},
    {708, 348}, {774, 314}, {752, 265}, {702, 224}, {781, 354}, {769, 397}, {778, 444}, {782, 495}, {695, 520},
    {679, 566}, {712, 464}, {718, 422}, {749, 528}, {708, 556}, {640, 599}};
const Vec2 kDrops[bus_wash::kSpots + 1] = {
    {},         {334, 403}, {382, 445}, {338, 587}, {390, 533}, {412, 617}, {478, 598}, {549, 628}, {603, 583},
    {519, 545}, {466, 521}, {440, 453}, {522, 469}, {569, 513}, {614, 490}, {622, 411}, {563, 415}, {494, 403},
    {425, 390}, {370, 354}, {302, 333}, {263, 278}, {297, 226}, {339, 260}, {378, 292}, {392, 216}, {452, 337},
    {444, 267}, {474, 187}, {524, 343}, {524, 286}, {532, 214}, {593, 335}, {592, 261}, {639, 206}, {649, 335},
    {669, 581}, {725, 551}, {772, 524}, {812, 488}, {808, 425}, {772, 451}, {688, 516}, {669, 452}, {727, 467},
    {685, 392}, {741, 399}, {786, 369}, {786, 300}, {720, 343}, {688, 293}, {643, 267}, {750, 292}, {714, 246},
    {310, 456}, {638, 535}, {681, 235}, {566, 181}, {747, 507}, {558, 567}};

constexpr float kContactSide = 30;  // the contact squares of the sponge, the towel and the spots
const Vec2 kToolLift(0, 60);        // the sponge and the towel stand this far above the finger
const Vec2 kStreamOffset(-268, -125);
constexpr float kStreamTurn = 55;
constexpr float kStreamScaleX = 2, kStreamScaleY = 10;
constexpr float kSpongeGuard = 1.59f, kTowelGuard = 0.79f;

// Spots count from 1, so 0 and 60 are both refused, although the tables do have an entry 0.
bool valid(int n) { return n >= 1 && n <= bus_wash::kSpots; }

}  // namespace

Vec2 bus_wash::bubblePoint(int n) { return valid(n) ? kBubbles[n] : Vec2::ZERO; }
Vec2 bus_wash::dropPoint(int n) { return valid(n) ? kDrops[n] : Vec2::ZERO; }

void bus_wash::addSpots(Node* parent, int z) {
  if (!parent) return;
  const Design d;
  bubbles_.clear();
  drops_.clear();
  for (int n = 1; n <= kSpots; ++n) {
    Sprite* bubble = Sprite::create("Soap_bubble.png");
    bubble->setPosition(d.at(kBubbles[n]));
    bubble->setScale(d.fx, d.fy);
    bubble->setVisible(false);
    parent->addChild(bubble, z);
    bubbles_.push_back(bubble);

    Sprite* drop = Sprite::create("water_drop.png");
    drop->setPosition(d.at(kDrops[n]));
    // Two separate statements fix the order of the draws; C++ leaves the evaluation order of
    // function arguments open. A draw of 0.5 gives 0.9 of the design factor.
    const float rx = Random::randFloat();
    const float ry = Random::randFloat();
    drop->setScale(d.fx * (0.8f + 0.2f * rx), d.fy * (0.8f + 0.2f * ry));
    // Opacity hides the drop here, not the visible flag: towelStep takes an invisible drop as
    // already wiped and would pass it over.
    drop->setOpacity(0);
    parent->addChild(drop, z);
    drops_.push_back(drop);
  }
}

void bus_wash::setUp(const Config& config, const Parts& parts) {
  config_ = config;
  parts_ = parts;
}

Sprite* bus_wash::bubble(int n) const { return valid(n) && size_t(n) <= bubbles_.size() ? bubbles_[size_t(n - 1)] : nullptr; }
Sprite* bus_wash::drop(int n) const { return valid(n) && size_t(n) <= drops_.size() ? drops_[size_t(n - 1)] : nullptr; }

bool bus_wash::done(Tool tool) const {
  switch (tool) {
    case Tool::Sponge: return spongeDone_;
    case Tool::Shower: return showerDone_;
    case Tool::Towel: return towelDone_;
    case Tool::None: break;
  }
  return false;
}

// A tool picked again goes on from the count its release left. All tools share that one count_, so
// the caller has to stay with a tool until its pass has ended.
void bus_wash::pick(Tool tool) {
  if (tool == Tool::None) return;
  held_ = true;
  tool_ = tool;
  if (tool != Tool::Shower) return;
  if (parts_.water) {
    parts_.water->setVisible(true);
    parts_.water->resetSystem();
  }
  AudioEngine* audio = AudioEngine::getInstance();
  // Has to come before clipId_ is overwritten below, since the id is the only hold on the earlier
  // clip.
  if (config_.stopClipAtShowerPick) audio->stopEffect(clipId_);
  clipId_ = audio->playEffect("Shower.ogg", true, 1.0f, 0.0f, 1.0f);
}

bus_wash::Step bus_wash::move(Vec2 finger) {
  if (!held_) return Step::Nothing;
  switch (tool_) {
    case Tool::Sponge: return spongeStep(finger);
    case Tool::Shower: return showerStep(finger);
    case Tool::Towel: return towelStep(finger);
    case Tool::None: break;
  }
  return Step::Nothing;
}

// tool_ keeps its value, so tool() still names the last tool afterwards. When the pass ended
// during the touch, held_ is already false and the lift returns None.
bus_wash::Tool bus_wash::release() {
  if (!held_) return Tool::None;
  held_ = false;
  AudioEngine::getInstance()->stopEffect(clipId_);
  if (tool_ == Tool::Sponge && parts_.soap) parts_.soap->stopSystem();
  if (tool_ == Tool::Shower && parts_.water) parts_.water->stopSystem();
  return tool_;
}

// A visible bubble counts as soaped and is skipped, so it does not block a later one in the table.
// When two unsoaped bubbles are touched at once, the lower number is lit now and the other needs
// another move event.
bus_wash::Step bus_wash::spongeStep(Vec2 finger) {
  Sprite* sponge = parts_.sponge;
  if (!sponge) return Step::Nothing;
  sponge->setPosition(finger + kToolLift);
  if (parts_.soap) parts_.soap->setPosition(finger + kToolLift);
  const Rect contact = rubbing::contactSquare(sponge, kContactSide);
  for (Sprite* bubble : bubbles_) {
    if (bubble->isVisible() || !rubbing::touches(contact, bubble, kContactSide)) continue;
    hideHint();
    // An id of 0 means that no clip was started; the old id is then kept, so that release or
    // endPass can still stop the clip that is sounding.
    if (const unsigned id = guarded_clip(parts_.guard, "sponge.ogg", kSpongeGuard)) clipId_ = id;
    if (parts_.soap) parts_.soap->resetSystem();
    bubble->setVisible(true);
    const float u = Design().u();
    // With draws of 0.5 and 0 the bubble swells to 1.01 of u in 1.1 s and shrinks back in 1 s; the
    // differing times keep the bubbles from pulsing in step.
    const float up = 1.0f + 0.2f * Random::randFloat();
    const float back = 1.0f + 0.2f * Random::randFloat();
    bubble->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(up, 1.01f * u), ScaleTo::create(back, u), nullptr)));
    if (++count_ < kSpots) return Step::Hit;
    endPass();
    // endPass has cleared held_, so the release that follows returns early and does not reach its
    // own stopSystem for the soap.
    if (parts_.soap) parts_.soap->stopSystem();
    return Step::PassEnded;
  }
  return Step::Nothing;
}

bus_wash::Step bus_wash::showerStep(Vec2 finger) {
  if (Node* probe = parts_.probe) {
    probe->setRotation(kStreamTurn);
    probe->setScale(kStreamScaleX, kStreamScaleY);
    probe->setPosition(finger + kStreamOffset);
  }
  if (Sprite* shower = parts_.shower) {
    const Vec2 at = finger + config_.showerOffset;
    // With the default limits a finger at x 205 or less holds the picture at x 205, whatever the
    // offset. The probe has no such limit, so the rinsing goes on following the finger.
    shower->setPosition(finger.x <= config_.showerLimitX ? config_.showerXAtLimit : at.x, at.y);
  }
  if (!parts_.probe) return Step::Nothing;
  // Read only after the turn, scale and position are set, because the box follows from all three.
  const Rect stream = parts_.probe->getBoundingBox();
  for (int n = 1; n <= int(bubbles_.size()); ++n) {
    Sprite* bubble = bubbles_[size_t(n - 1)];
    if (!bubble->isVisible() || !rubbing::touches(stream, bubble, kContactSide)) continue;
    hideHint();
    bubble->stopAllActions();
    bubble->setVisible(false);
    // addSpots fills both vectors in step, so the same index gives the spot's own drop, though it
    // lies elsewhere: bubble 1 is at (356, 596), drop 1 at (334, 403).
    Sprite* drop = drops_[size_t(n - 1)];
    const float sy = Design().fy;
    const float down = 0.4f + 0.2f * Random::randFloat();
    const float fadeOut = 0.5f + 0.2f * Random::randFloat();
    const float rise = 0.4f + 0.2f * Random::randFloat();
    const float fadeIn = 0.5f + 0.2f * Random::randFloat();
    // This fade runs alongside the endless drip below. They do not contend for the opacity: the
    // drip's first move lasts at least 0.4 s and the fade is over after 0.2 s.
    drop->runAction(FadeTo::create(0.2f, 255));
    // The two moves cancel out, so every round ends where it began and the drop stays within 5
    // design units of its table point.
    drop->runAction(RepeatForever::create(Sequence::create(MoveBy::create(down, Vec2(0, -5 * sy)),
                                                           FadeTo::create(fadeOut, 0),
                                                           MoveBy::create(rise, Vec2(0, 5 * sy)),
                                                           FadeTo::create(fadeIn, 255), nullptr)));
    ++count_;
    if (count_ == kRinsedHalf) setOverlay(kOverlayRinsedHalf);
    if (count_ < kSpots) return Step::Hit;
    setOverlay(kOverlayRinsed);
    endPass();
    return Step::PassEnded;
  }
  return Step::Nothing;
}

bus_wash::Step bus_wash::towelStep(Vec2 finger) {
  Sprite* towel = parts_.towel;
  if (!towel) return Step::Nothing;
  towel->setPosition(finger + kToolLift);
  const Rect contact = rubbing::contactSquare(towel, kContactSide);
  for (Sprite* drop : drops_) {
    // The opacity is not asked for: a drop caught at the faded-out end of its drip is wiped and
    // counted like a bright one.
    if (!drop->isVisible() || !rubbing::touches(contact, drop, kContactSide)) continue;
    hideHint();
    if (const unsigned id = guarded_clip(parts_.guard, "towel RUB.ogg", kTowelGuard)) clipId_ = id;
    // The drip is stopped first, since a fade still running would write its own opacity over the
    // 0.
    drop->stopAllActions();
    drop->setOpacity(0);
    drop->setVisible(false);
    ++count_;
    // count_ rises by one per wipe, so each of these equality tests is met once in a pass that
    // gets that far.
    if (count_ == kWipedFirst) setOverlay(kOverlayWipedFirst);
    if (count_ == kWipedSecond) setOverlay(kOverlayWipedSecond);
    for (const ArtChange& art : config_.towelArt)
      if (art.count == count_) towel->setTexture(art.file);
    // With a towelTarget of 50 the 50th wipe ends the pass and nine drops are left, which drip on
    // unless clearDropsAtTowelEnd is set.
    if (count_ < config_.towelTarget) return Step::Hit;
    setOverlay(kOverlayClean);
    if (config_.clearDropsAtTowelEnd) {
      for (Sprite* left : drops_) {
        left->stopAllActions();
        left->setOpacity(0);
        left->setVisible(false);
      }
    }
    endPass();
    return Step::PassEnded;
  }
  return Step::Nothing;
}

void bus_wash::hideHint() {
  if (parts_.hint) parts_.hint->hide_hint();
}

// Relies on tool_ still naming the tool whose pass ended. With held_ false, move returns Nothing
// until the next pick, and the next tool counts from 0.
void bus_wash::endPass() {
  AudioEngine::getInstance()->stopEffect(clipId_);
  switch (tool_) {
    case Tool::Sponge: spongeDone_ = true; break;
    case Tool::Shower: showerDone_ = true; break;
    case Tool::Towel: towelDone_ = true; break;
    case Tool::None: break;
  }
  held_ = false;
  count_ = 0;
}

void bus_wash::setOverlay(uint8_t opacity) {
  if (parts_.overlay) parts_.overlay->setOpacity(opacity);
}

/*
 * Runs a cleaning popup in two stages, spray first and towel second, both worked by dragging.
 * init() parks the two tools to the right of the picture and slides only the spray in. A touch
 * takes a resting tool, its moves go to sprayMove() or towelMove(), and lifting the finger ends in
 * tool_end(). endSpray() swaps the tools, and check_nepkin_done() closes the popup once dirt_done
 * and drops_done are both set. A tool's own running actions serve as its lock, and clip_id keeps
 * the sound that tool_end() must stop.
 */
#include "rooms/art_craft/art_craft_window_clean.h"

#include <cstdio>
#include <string>

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/praise.h"
#include "common/rubbing.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/log.h"
#include "qb/particles.h"
#include "qb/random.h"
#include "qb/sprite.h"

using namespace qb;

// Both pointers go through attach_overlay() in init(); later uses test them for null, so the
// cleaning itself depends on neither.
Hand_Indication* art_craft_window_hand = nullptr;
setting_panel* art_craft_window_setting = nullptr;

namespace {

// Slot 0 is a blank, here and in kDropAt, because the loops count from 1 to match the numbered
// picture names.
const Vec2 kDirt[art_craft_window_clean::kLayers + 1] = {{}, {414, 412}, {599, 411}, {511, 238}};
const Vec2 kDropAt[art_craft_window_clean::kDrops + 1] = {
    {},         {360, 579}, {404, 524}, {457, 573}, {496, 533}, {564, 522}, {638, 565}, {642, 448}, {585, 447},
    {479, 480}, {398, 452}, {381, 378}, {352, 307}, {430, 304}, {446, 383}, {341, 441}, {509, 415}, {510, 347},
    {500, 278}, {573, 373}, {651, 372}, {672, 290}, {598, 295}, {646, 226}, {386, 240}};
const Vec2 kSprayHome(865, 443), kTowelHome(858, 383);
const Vec2 kHintEnd(517, 513), kArrow(512, 412);
constexpr float kLayerSide = 50, kDropSide = 30;
// The towel takes 5 per move, so a layer at 10 would drop to 5; that is within this limit and
// becomes 0 at once.
constexpr int kTowelClear = 9;

}  // namespace

Scene* art_craft_window_clean::createScene() { return scene_frame::create_scene<art_craft_window_clean>(); }

art_craft_window_clean::~art_craft_window_clean() {
  scene_frame::release_globals(this, art_craft_window_hand, art_craft_window_setting);
}

bool art_craft_window_clean::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;  // the layout the room set
  overlay.hand_first = true;
  overlay.hand_z = 100;
  overlay.overlay_z = 101;
  scene_frame::attach_overlay(this, overlay, art_craft_window_setting, art_craft_window_hand);

  auto add = [this](const std::string& file, Vec2 pos) { return add_sprite(this, file, pos); };
  background = add("art_craft_window_bg.png", Vec2(512, 384));
  for (int i = 1; i <= kLayers; ++i) dirt[i] = add(numbered("art_craft_dirt_%d.png", i), kDirt[i]);
  for (int i = 1; i <= kDrops; ++i) {
    drops[i] = add("water_drop.png", kDropAt[i]);
    // Width and height get separate factors, so the drops differ in shape as well as size: a
    // random 0.5 gives 0.9 of the design scale.
    const float a = 0.8f + 0.2f * Random::randFloat();
    const float b = 0.8f + 0.2f * Random::randFloat();
    drops[i]->setScale(d.fx * a, d.fy * b);
    // Opacity 0 marks a drop the spray may still raise. The drop stays visible in the isVisible()
    // sense, which towelMove() reads as "not wiped yet".
    drops[i]->setOpacity(0);
  }

  spray_home = d.at(kSprayHome);
  towel_home = d.at(kTowelHome);
  spray = add("sprey_tool_1.png", kSprayHome);
  // Only the start position is off to the right; spray_home keeps the scaled resting place for the
  // slide in and for tool_end(). The towel is parked the same way and stays out of the finger's
  // reach until endSpray() brings it in.
  spray->setPosition(1500 * d.fx, spray_home.y);
  towel = add("QB_Towel_Use.png", kTowelHome);
  towel->setPosition(1500 * d.fx, towel_home.y);
  spray_handle = Sprite::create("spary_handle.png");
  // The handle swings about this anchor, near its top right corner. Handle and particles are
  // children of the spray, so they follow it without being moved, and their positions are in the
  // spray's own coordinates.
  spray_handle->setAnchorPoint(Vec2(0.85f, 0.85f));
  spray_handle->setPosition(35, 157);
  spray->addChild(spray_handle, -1);
  spray_particle = ParticleSystem::create("toilet_spray.plist");
  spray_particle->setPositionType(ParticleSystem::PositionType::Grouped);
  spray_particle->setPosition(10, 198);
  spray->addChild(spray_particle, -1);
  spray_particle->stopSystem();
  // Only the bounding box of this dot matters: sprayMove() tests it, not the spray's picture,
  // against dirt and drops.
  probe = add("dummy_dot.png", Vec2(797, 667));
  probe->setScale(1.5f * d.fx, 1.5f * d.fy);
  probe->setLocalZOrder(-100);

  // The entry takes 1.0 s in all, and the spray can't be taken before that because
  // onTouchesBegan() wants no running actions.
  spray->runAction(Sequence::create(DelayTime::create(0.5f),
                                    Spawn::create(MoveTo::create(0.5f, spray_home),
                                                  SoundAction::create("Panel Entry.ogg", 0.5f), nullptr),
                                    nullptr));
  if (art_craft_window_hand) art_craft_window_hand->OneWayMove(spray_home, d.at(kHintEnd), 0, 1.0f, 0.4f, -1);

  scene_frame::start_frame(this);
  scene_frame::bind_touches(this);
  return true;
}

bool art_craft_window_clean::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  int picked = 0;
  // No stage flag is read here. The tool of the other stage stands far to the right, so its box
  // can't contain the touch.
  if (spray->getBoundingBox().containsPoint(touch_point) && spray->getNumberOfRunningActions() == 0)
    picked = kSpray;
  else if (towel->getBoundingBox().containsPoint(touch_point) && towel->getNumberOfRunningActions() == 0)
    picked = kTowel;
  if (!picked) return true;

  const Design d;
  play_effect("tap button.ogg");
  if (art_craft_window_setting) art_craft_window_setting->Hide_Panal();
  tool = picked;
  holding = true;
  if (art_craft_window_hand) art_craft_window_hand->HideHand();
  if (picked == kSpray) {
    clip_id = AudioEngine::getInstance()->playEffect("cleaningSpray.ogg", true, 1.0f, 0.0f, 1.0f);
    // One swing lasts 0.4 s, and each swing back restarts the particles, so the spray keeps
    // puffing even while the finger rests. tool_end() stops the loop.
    spray_handle->runAction(RepeatForever::create(Sequence::create(
        RotateTo::create(0.2f, 3),
        Spawn::create(RotateTo::create(0.2f, -3), CallFunc::create([this] { spray_particle->resetSystem(); }), nullptr),
        nullptr)));
    probe->setScale(2, 1);
  }
  if (art_craft_window_hand) art_craft_window_hand->ArrowHint(d.at(kArrow), 0, 0, 0.4f, -1);
  return true;
}

void art_craft_window_clean::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (!holding) return;
  if (tool == kSpray) sprayMove();
  else if (tool == kTowel) towelMove();
}

void art_craft_window_clean::sprayMove() {
  // The offsets keep the tool clear of the finger: a touch at (600, 300) puts the spray at (600,
  // 330) and the probe at (530, 422).
  spray->setPosition(touch_point + Vec2(0, 30));
  probe->setPosition(touch_point + Vec2(-70, 122));
  const Rect probeBox = probe->getBoundingBox();
  for (int i = 1; i <= kLayers; ++i) {
    Sprite* layer = dirt[i];
    // A layer at the floor is skipped, so the next one under the probe gets its turn; the break
    // below limits each move to one layer.
    if (spray_done || layer->getOpacity() <= kSprayFloor) continue;
    if (!probeBox.intersectsRect(rubbing::contactSquare(layer, kLayerSide))) continue;
    if (art_craft_window_hand) art_craft_window_hand->HideArrow();
    layer->setOpacity(uint8_t(layer->getOpacity() - 5));
    qb::log("window dirt %d at %d", i, int(layer->getOpacity()));
    spray_particle->resetSystem();
    // The equality holds because 255 - 17 * 5 is exactly 170; another step size could jump over
    // it. Layer 3 isn't asked for and may still be at full opacity when the towel comes.
    if (dirt[1]->getOpacity() == kSprayFloor && dirt[2]->getOpacity() == kSprayFloor) {
      endSpray();
      // endSpray() has just set every drop flickering, so the drop loop must not run after it.
      return;
    }
    break;
  }
  for (int i = 1; i <= kDrops; ++i) {
    Sprite* drop = drops[i];
    // A raised drop is marked: its flicker fading through 0 must not raise it a second time.
    if (spray_done || drop->getOpacity() != 0 || drop->getTag() == kRaisedTag) continue;
    if (!probeBox.intersectsRect(rubbing::contactSquare(drop, kDropSide))) continue;
    drop->setOpacity(255);
    drop->setTag(kRaisedTag);
    flicker(drop);
    break;
  }
}

void art_craft_window_clean::flicker(Sprite* drop) {
  const float fy = Design().fy;
  auto r = [] { return Random::randFloat(); };
  // The times are drawn once per call, so each drop keeps its own rhythm. The two moves cancel
  // out, and the cycle ends at full opacity.
  const float t1 = 0.4f + 0.2f * r(), t2 = 0.5f + 0.2f * r(), t3 = 0.4f + 0.2f * r(), t4 = 0.5f + 0.2f * r();
  drop->runAction(RepeatForever::create(Sequence::create(MoveBy::create(t1, Vec2(0, -3 * fy)), FadeTo::create(t2, 0),
                                                         MoveBy::create(t3, Vec2(0, 3 * fy)), FadeTo::create(t4, 255),
                                                         nullptr)));
}

void art_craft_window_clean::endSpray() {
  const Design d;
  AudioEngine::getInstance()->stopEffect(clip_id);
  for (int i = 1; i <= kDrops; ++i) {
    // A raised drop already has an endless flicker, and a second one would run beside it. A drop
    // that was never raised starts at 0 and first appears in the last fade of its cycle.
    drops[i]->stopAllActions();
    flicker(drops[i]);
  }
  spray_done = true;
  // This comes before the slide out: it puts the spray home, where the slide starts, and clears
  // holding so that the rest of the same drag can't pull the spray back.
  tool_end();
  if (art_craft_window_hand) art_craft_window_hand->Particle(d.at(Vec2(508, 405)), 0, false);
  spray->runAction(Spawn::create(MoveTo::create(0.5f, Vec2(1500 * d.fx, spray_home.y)),
                                 SoundAction::create("Panel Entry.ogg", 0.5f), nullptr));
  towel->runAction(Sequence::create(DelayTime::create(0.5f),
                                    Spawn::create(MoveTo::create(0.5f, towel_home),
                                                  SoundAction::create("Panel Entry.ogg", 0.5f), nullptr),
                                    nullptr));
  if (art_craft_window_hand) art_craft_window_hand->OneWayMove(towel_home, d.at(kHintEnd), 0, 1.0f, 0.4f, -1);
}

void art_craft_window_clean::rubSound() {
  // A result of 0 leaves clip_id alone, so tool_end() can still stop the last rub that did start.
  if (const unsigned id = guarded_clip(background, "towel RUB.ogg", 0.79f)) clip_id = id;
}

void art_craft_window_clean::towelMove() {
  towel->setPosition(touch_point + Vec2(0, 70));
  const Rect towelBox = towel->getBoundingBox();
  for (int i = 1; i <= kLayers; ++i) {
    Sprite* layer = dirt[i];
    // Dirt is tested with the layer's whole box, not the small contact square the spray uses.
    if (dirt_done || layer->getOpacity() == 0 || !layer->getBoundingBox().intersectsRect(towelBox)) continue;
    if (art_craft_window_hand) art_craft_window_hand->HideArrow();
    // The sum is done in int so that it can't wrap round below 0. A layer left at 170 takes 33
    // moves: 32 bring it to 10, the next clears it.
    const int faded = int(layer->getOpacity()) - 5;
    layer->setOpacity(uint8_t(faded <= kTowelClear ? 0 : faded));
    qb::log("window dirt %d at %d", i, int(layer->getOpacity()));
    rubSound();
    if (dirt[1]->getOpacity() <= kTowelClear && dirt[2]->getOpacity() <= kTowelClear &&
        dirt[3]->getOpacity() <= kTowelClear) {
      dirt_done = true;
      check_nepkin_done();
    }
    break;
  }
  if (drops_done) return;
  for (int i = 1; i <= kDrops; ++i) {
    Sprite* drop = drops[i];
    // Visibility is tested instead of opacity, so a drop can be wiped even while its flicker has
    // faded it out.
    if (!drop->isVisible() || !towelBox.intersectsRect(rubbing::contactSquare(drop, kDropSide))) continue;
    rubSound();
    // Without this the running flicker would go on changing the opacity of a wiped drop.
    drop->stopAllActions();
    drop->setOpacity(0);
    drop->setVisible(false);
    ++wiped_drops;
    if (wiped_drops == 10) towel->setTexture("QB_Towel_Use_2.png");
    else if (wiped_drops == 15) towel->setTexture("QB_Towel_Use_3.png");
    else if (wiped_drops == kDrops) {
      drops_done = true;
      check_nepkin_done();
      wiped_drops = 0;
    }
    break;
  }
}

void art_craft_window_clean::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // When a stage ends in mid-drag, holding is already false, and the leaving tool isn't snapped
  // back home by the lift.
  if (holding) tool_end();
}

// Shared by the lift and by both stage endings. It leaves `tool` set, so only `holding` tells
// whether a drag is going on.
void art_craft_window_clean::tool_end() {
  if (art_craft_window_hand) art_craft_window_hand->HideArrow();
  if (tool == kSpray) spray->setPosition(spray_home);
  else if (tool == kTowel) towel->setPosition(towel_home);
  holding = false;
  if (tool == kSpray) {
    spray_handle->stopAllActions();
    spray_particle->stopSystem();
  }
  if (art_craft_window_setting) art_craft_window_setting->Show_Panal();
  AudioEngine::getInstance()->stopEffect(clip_id);
}

void art_craft_window_clean::check_nepkin_done() {
  // Called as each flag is set, in either order; the first call returns here and the second one
  // finishes. Each flag is set only once, so the ending can't start twice.
  if (!dirt_done || !drops_done) return;
  const Design d;
  for (int i = 1; i <= kDrops; ++i) {
    drops[i]->stopAllActions();
    drops[i]->setOpacity(0);
    drops[i]->setVisible(false);
  }
  tool_end();
  if (art_craft_window_hand) art_craft_window_hand->Particle(d.at(Vec2(512, 405)), 0, false);
  // The pop waits in the towel's own sequence, 0.5 s of sliding plus 1.0 s, and the towel can't be
  // taken meanwhile.
  towel->runAction(Sequence::create(Spawn::create(MoveTo::create(0.5f, Vec2(1500 * d.fx, towel_home.y)),
                                                  SoundAction::create("Panel Entry.ogg", 0.5f), nullptr),
                                    DelayTime::create(1.0f),
                                    CallFunc::create([] { Director::getInstance()->popScene(); }), nullptr));
}

void art_craft_window_clean::onKeyReleased(KeyCode, Event*) {}
void art_craft_window_clean::KeyBackOn(float) { setKeypadEnabled(true); }
void art_craft_window_clean::viewScale(float) {}
void art_craft_window_clean::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
// This switches the Director's dispatcher, so listeners outside this layer fall silent too, until
// it is enabled again.
void art_craft_window_clean::Touch_Disable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void art_craft_window_clean::Tap_Sound() { play_effect("tap button.ogg"); }
void art_craft_window_clean::appriciation() { play_random_appriciation(); }
void art_craft_window_clean::wrong_appriciation() { play_random_wrong_appriciation(); }

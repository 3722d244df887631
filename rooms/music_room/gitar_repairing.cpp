/*
 * Runs the guitar repair scene, where four tools are dragged from a side panel in a fixed order:
 * key, glue, brush, strings. A thumb's colour is its lock, grey for not yet or no longer usable.
 * pickTool() swaps the thumb for a large sprite, onTouchesMoved() tests it against a hidden probe,
 * and a hit plays a short action and pushes a popup scene. When that popup pops, reportBack()
 * changes the guitar and unlocks the next tool, and countStep() later counts the step. The brush
 * works without a popup, fading two cracks directly, and the scene pops itself after the fourth
 * step.
 */
#include "rooms/music_room/gitar_repairing.h"

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/effects.h"
#include "common/globals.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/hint_hand.h"
#include "common/praise.h"
#include "common/rubbing.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/log.h"
#include "qb/particles.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "rooms/music_room/gitar_crack_popup.h"
#include "rooms/music_room/gitar_dori_popup.h"
#include "rooms/music_room/gitar_tar_popup.h"

using namespace qb;

Hand_Indication* gitar_repairing_hand = nullptr;
setting_panel* gitar_repair_setting = nullptr;

const Color3B gitar_repairing::kGrey(120, 120, 120);

namespace {

constexpr int kEndless = -1;
// A place far beyond the screen, where a tool that has not been used yet cannot overlap anything.
const Vec2 kParking(1e8f, 1e8f);

// One panel tool: the picture shown while it is dragged, the place of its thumb and the place of
// the ellipse behind the thumb.
struct Tool {
  const char* use;
  Vec2 slot;
  Vec2 mark;
};
const Tool kToolTable[gitar_repairing::kTools + 1] = {{},
                                                      {"ZW_Gitar_Use_Tool_1.png", {130, 615}, {130, 619}},
                                                      {"ZW_Gitar_Use_Tool_2.png", {130, 467}, {130, 477}},
                                                      {"ZW_Gitar_Use_Tool_3.png", {130, 333}, {130, 335}},
                                                      {"ZW_Gitar_Panel_Tool_4.png", {130, 191}, {130, 195}}};
// Where the probe marks each tool's target (the brush has none of its own).
const Vec2 kKeyTarget(469, 449), kGlueTarget(595, 454), kStringsTarget(704, 510);
// Where the hint arrow points. For the key and the glue this equals the probe's target; for the
// strings it is (671, 529) while the probe stands at (704, 510).
const Vec2 kKeyArrow(469, 449), kGlueArrow(595, 454), kCrack1Arrow(397, 326), kCrack2Arrow(409, 250),
    kStringsArrow(671, 529);

// A box of w x h design units at `corner`.
Rect box(Vec2 corner, float w, float h) {
  // The corner is the rectangle's origin and the box grows from it, so a caller that passes a
  // sprite's centre gets a box starting there, not one centred on it.
  const Design d;
  return Rect(corner, Size(w * d.fx, h * d.fy));
}

}  // namespace

Scene* gitar_repairing::createScene() { return scene_frame::create_scene<gitar_repairing>(); }

gitar_repairing::~gitar_repairing() { scene_frame::release_globals(this, gitar_repairing_hand, gitar_repair_setting); }

bool gitar_repairing::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 2;
  overlay.hand_z = 10;
  overlay.overlay_z = 50;
  overlay.hand_first = true;
  scene_frame::attach_overlay(this, overlay, gitar_repair_setting, gitar_repairing_hand);

  add_sprite(this, "back_bg.png", Vec2(512, 384), Placement().windowPoint());
  dimmer = add_sprite(this, "black_image.png", Vec2(512, 384), Placement().windowPoint());
  popup_back = add_sprite(this, "QB_Piano_popup.png", Vec2(526, 414));

  panel = Layer::create();
  addChild(panel, 10);
  // The panel starts 500 to the left and slides in, carrying every thumb and ellipse with it,
  // since they are its children.
  panel->setPosition(-500, 0);
  panel->runAction(Spawn::create(EaseBackOut::create(MoveTo::create(0.4, Vec2(-float(i5Width), 0))),
                                 SoundAction::create("entry_Sound.ogg", 0.24f), nullptr));
  panel_bg = Sprite::create("Comman_Panel.png");
  panel_bg->setPosition(d.at(130, 410));
  panel_bg->setScale(1.06f, 1.01f);
  panel->addChild(panel_bg, 0);
  for (int k = 1; k <= kTools; ++k) {
    use_file[k] = kToolTable[k].use;
    slot_pos[k] = d.at(kToolTable[k].slot);
  }
  for (int k = kTools; k >= 1; --k) {
    tool_elips[k] = Sprite::create("Comman_PanelElips.png");
    tool_elips[k]->setScale(1.06f);
    panel->addChild(tool_elips[k], 0);
    tool_thumb[k] = Sprite::create(numbered("ZW_Gitar_Panel_Tool_%d.png", k));
    tool_thumb[k]->setPosition(slot_pos[k]);
    panel->addChild(tool_thumb[k], 1);
    // The delay grows with k, so the thumbs wobble one after another: the first after 0.4 s, the
    // fourth after 1.6 s.
    Jelly_effect(tool_thumb[k], 0.4f * k, 1);
    // All but the first thumb start locked; reportBack() and brush() lift the locks in turn.
    if (k >= 2) tool_thumb[k]->setColor(kGrey);
    tool_use[k] = Sprite::create(use_file[k]);
    tool_use[k]->setScale(d.fx, d.fy);
    tool_use[k]->setPosition(kParking);
    tool_use[k]->setVisible(false);
    addChild(tool_use[k], 100);
  }
  for (int k = 1; k <= kTools; ++k) tool_elips[k]->setPosition(d.at(kToolTable[k].mark));

  gitar_dori = add_sprite(this, "ZW_Gitar_Dori_1.png", Vec2(528, 414));
  gitar_wood = add_sprite(this, "ZW_main_gitar_wood.png", Vec2(663, 483));
  main_gitar = add_sprite(this, "ZW_main_gitar.png", Vec2(551, 356));
  gitar_parts = Sprite::create("ZW_Gitar_parts.png");
  gitar_parts->setPosition(37, -24);
  // As a child of the wood, this picture moves and turns with it when the glue step sets the
  // wood's new angle.
  gitar_wood->addChild(gitar_parts, 0);
  gitar_taar = add_sprite(this, "ZW_Gitar_taar.png", Vec2(604, 458));
  gitar_taar->setVisible(false);
  gitar_crack[1] = add_sprite(this, "ZW_Gitar_Crack_1.png", Vec2(396, 324));
  gitar_crack[2] = add_sprite(this, "ZW_Gitar_Crack_2.png", Vec2(409, 252), Placement().scaled(0.4f));
  // One hidden probe serves several tools: pickTool() moves it to the chosen tool's target, and
  // only its bounding box matters.
  tool_probe = add_sprite(this, "dummy_dot.png", kKeyTarget, Placement().scaled(2.0f));
  tool_probe->setVisible(false);
  glue_sprite = add_sprite(this, "ZW_Glue.png", Vec2(600, 455));
  glue_sprite->setOpacity(0);
  glue_particle = ParticleSystem::create("glue_particle.plist");
  glue_particle->setPosition(d.at(91, 80));
  // Attached to the glue tool, so the drops follow it. The system is stopped right away and runs
  // only from glueHit() on.
  tool_use[kGlue]->addChild(glue_particle, -1);
  glue_particle->stopSystem();
  hint_skeleton = scene_frame::add_hint_skeleton(this, 10);

  scene_frame::bind_touches(this);

  show_one_way_hint(d.at(130, 582), d.at(490, 425), 2.0f);
  scene_frame::start_frame(this);
  return true;
}

// The colour is the only record of the lock, so tinting a thumb kGrey for any other reason would
// also disable the tool.
bool gitar_repairing::grey(int k) const { return tool_thumb[k]->getColor() == kGrey; }

// --- touches -----------------------------------------------------------------------------------

bool gitar_repairing::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // The thumbs live in the panel's coordinates and the panel is moved, so the touch has to be
  // converted separately for them; touch_point is in the layer's space.
  const Vec2 inPanel = panel->convertTouchToNodeSpace(touch);
  for (int k = 1; k <= kTools; ++k) {
    Sprite* thumb = tool_thumb[k];
    // An opacity of 254 marks a thumb touched within the last second. It looks the same as 255 but
    // makes this test pass it by.
    if (thumb->getOpacity() != 255 || !thumb->getBoundingBox().containsPoint(inPanel)) continue;
    if (grey(k))
      refuse(k);
    else
      pickTool(k);
    // One touch serves one thumb, even if two bounding boxes overlap.
    break;
  }
  return true;
}

void gitar_repairing::pickTool(int k) {
  const Design d;
  hide_hint();
  play_effect("tap button.ogg");
  // Has to be set before show_hint_arrow() below, which chooses the arrow's place by it.
  tool_no = k;
  is_holding = true;
  Sprite* thumb = tool_thumb[k];
  thumb->setLocalZOrder(15);
  thumb->setOpacity(254);
  // After 1.0 s the fade of zero length restores 255, and the thumb reacts again.
  thumb->runAction(Sequence::create(DelayTime::create(1.0), FadeTo::create(0, 255), nullptr));
  tool_use[k]->setVisible(true);
  tool_use[k]->setPosition(touch_point);
  thumb->setVisible(false);
  // The brush has no line here: it leaves the probe where it was, because brush() tests the cracks
  // themselves.
  if (k == kKey) tool_probe->setPosition(d.at(kKeyTarget));
  if (k == kGlue) tool_probe->setPosition(d.at(kGlueTarget));
  if (k == kStrings) tool_probe->setPosition(d.at(kStringsTarget));
  show_hint_arrow();
}

void gitar_repairing::refuse(int k) {
  Sprite* thumb = tool_thumb[k];
  // The same one-second block as in pickTool() keeps repeated taps from piling wobbles on one
  // another; the two wobbles take only 0.2 s.
  thumb->setOpacity(254);
  thumb->runAction(Sequence::create(DelayTime::create(1.0), FadeTo::create(0, 255), nullptr));
  play_effect("wrong_item.ogg");
  thumb->runAction(Repeat::create(
      Sequence::create(RotateTo::create(0.05, 10), RotateTo::create(0.05, -10), RotateTo::create(0, 0), nullptr), 2));
}

void gitar_repairing::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (!is_holding) return;
  if (gitar_repair_setting) gitar_repair_setting->Hide_Panal();
  Sprite* held = tool_use[tool_no];
  const Rect probe = tool_probe->getBoundingBox();
  switch (tool_no) {
    case kKey:
      // The key hangs 70 below the finger and the other tools are held above it, so the hand does
      // not cover the working end.
      held->setPosition(touch_point + Vec2(0, -70));
      // The key is tested by the lower-left corner of its bounding box, the other tools from their
      // centre. The kApplied tag lets each of them hit only once.
      if (box(held->getBoundingBox().origin, 20, 20).intersectsRect(probe) && held->getTag() != kApplied) keyHit();
      break;
    case kGlue:
      held->setPosition(touch_point + Vec2(0, 60));
      if (box(held->getBoundingBox().center(), 30, 30).intersectsRect(probe) && held->getTag() != kApplied) glueHit();
      break;
    case kBrush:
      held->setPosition(touch_point + Vec2(0, 70));
      brush();
      break;
    case kStrings:
      held->setPosition(touch_point + Vec2(0, 40));
      if (box(held->getBoundingBox().center(), 50, 50).intersectsRect(probe) && held->getTag() != kApplied)
        stringsHit();
      break;
    default: break;
  }
}

void gitar_repairing::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // Stopped on every release, before the holding test, so the rubbing sound cannot outlast the
  // touch.
  AudioEngine::getInstance()->stopEffect(rub_sound_id);
  if (gitar_repair_setting) gitar_repair_setting->Show_Panal();
  // After a hit is_holding is already false, so lifting the finger leaves the tool in view until
  // reportBack() puts it away.
  if (!is_holding) return;
  releaseTool();
  if (gitar_repairing_hand) gitar_repairing_hand->HideArrow();
}

void gitar_repairing::releaseTool() {
  // tool_no is used as an array index below, so a value outside 1 to kTools is ignored.
  if (tool_no < 1 || tool_no > kTools) return;
  tool_use[tool_no]->setVisible(false);
  tool_use[tool_no]->setPosition(touch_point);
  tool_thumb[tool_no]->setVisible(true);
  is_holding = false;
}

void gitar_repairing::unlock(int k) {
  // White ends the lock that grey() reads; the endless wobble draws the eye to the tool that is
  // due.
  tool_thumb[k]->setColor(Color3B::WHITE);
  Jelly_effect(tool_thumb[k], 0.1f, kEndless);
}

void gitar_repairing::show_hint_arrow() {
  if (!gitar_repairing_hand) return;
  const Design d;
  auto arrow = [&d](Vec2 p) { gitar_repairing_hand->ArrowHint(d.at(p), 0, 0, 0.4f, kEndless); };
  switch (tool_no) {
    case kKey: arrow(kKeyArrow); break;
    case kGlue: arrow(kGlueArrow); break;
    case kBrush:
      // The first crack is pointed at while any of it is left, then the second; with both gone no
      // arrow is shown.
      if (gitar_crack[1]->getOpacity() > 0)
        arrow(kCrack1Arrow);
      else if (gitar_crack[2]->getOpacity() > 0)
        arrow(kCrack2Arrow);
      break;
    case kStrings: arrow(kStringsArrow); break;
    default: break;
  }
}

// --- the brush ---------------------------------------------------------------------------------

void gitar_repairing::brush() {
  // Called for every move with the brush, so each move that touches a crack takes one step of
  // rubbing::kFade off its opacity. More rubbing, not more time, cleans it.
  const Design d;
  const Rect contact = box(tool_use[kBrush]->getBoundingBox().center(), 30, 30);
  for (int k = 1; k <= 2; ++k) {
    Sprite* crack = gitar_crack[k];
    // A crack at 0 is skipped, which is also why its sparkle below comes only once.
    if (crack->getOpacity() == 0 || !contact.intersectsRect(crack->getBoundingBox())) continue;
    if (gitar_repairing_hand) gitar_repairing_hand->HideArrow();
    // A result of 0 keeps the earlier id, so the clip that is still playing can be stopped later.
    if (const unsigned id = guarded_clip(popup_back, "Web_Clean.ogg", 0.42f)) rub_sound_id = id;
    // Worked out as an int and held at 0, because a remainder of -2 cast to uint8_t would become
    // 254 and bring the crack back.
    const int left = int(crack->getOpacity()) - rubbing::kFade;
    crack->setOpacity(uint8_t(left > 0 ? left : 0));
    log("crack---%d", int(crack->getOpacity()));
    // The arrow moves on to the second crack once; without the flag it would be set again on every
    // later stroke.
    if (gitar_crack[1]->getOpacity() <= 10 && !crack_arrow_moved) {
      if (gitar_repairing_hand) gitar_repairing_hand->ArrowHint(d.at(kCrack2Arrow), 0, 0, 0.4f, kEndless);
      crack_arrow_moved = true;
    }
    // A remainder of 10 or less is rounded down to nothing, so no faint trace is left and the
    // crack counts as gone.
    if (crack->getOpacity() <= 10) {
      crack->setOpacity(0);
      if (gitar_repairing_hand) gitar_repairing_hand->Particle(crack->getPosition(), 0.2f, false);
    }
    // Greying the thumb below makes this condition false afterwards, so the step is counted and
    // the strings are unlocked a single time.
    if (gitar_crack[1]->getOpacity() <= 10 && gitar_crack[2]->getOpacity() <= 10 && !grey(kBrush)) {
      AudioEngine::getInstance()->stopEffect(rub_sound_id);
      if (gitar_repairing_hand) gitar_repairing_hand->HideArrow();
      // Relies on tool_no still naming the brush, and clears is_holding so that further moves of
      // the same touch do nothing.
      releaseTool();
      tool_thumb[kBrush]->setColor(kGrey);
      unlock(kStrings);
      // The brush has no popup and so no countStep(); it raises the count itself.
      ++step_count;
      scheduleOnce(&gitar_repairing::check_complete, 2.0f);
      if (gitar_repair_setting) gitar_repair_setting->Show_Panal();
      return;
    }
  }
}

// --- the three popup steps ---------------------------------------------------------------------

void gitar_repairing::keyHit() {
  const Design d;
  Sprite* key = tool_use[kKey];
  key->setPosition(d.at(497, 483));
  key->setTag(kApplied);
  if (gitar_repairing_hand) gitar_repairing_hand->HideArrow();
  // Turns the key three times and opens the popup. This scene stands still while covered, so the
  // 0.1 s delay runs out only after the popup has popped, and reportBack() then shows the result.
  // The step is counted 2.0 s later, which leaves time to see it.
  key->runAction(Sequence::create(
      Repeat::create(Sequence::create(Spawn::create(RotateTo::create(0.09, 5),
                                                    SoundAction::create("ClockTick.ogg", 0.1f), nullptr),
                                      RotateTo::create(0.09, -5), nullptr),
                     3),
      CallFunc::create([] { Director::getInstance()->pushScene(gitar_dori_popup::createScene()); }),
      DelayTime::create(0.1), CallFunc::create([this] { reportBack(kKey); }), DelayTime::create(2.0),
      CallFunc::create([this] { countStep(); }), nullptr));
  // Without this, moves of the finger would go on dragging the key during its turn.
  is_holding = false;
  if (gitar_repair_setting) gitar_repair_setting->Show_Panal();
}

void gitar_repairing::glueHit() {
  const Design d;
  Sprite* glue = tool_use[kGlue];
  if (gitar_repairing_hand) gitar_repairing_hand->HideArrow();
  is_holding = false;
  glue->setTag(kApplied);
  glue_particle->resetSystem();
  play_effect("Drop.ogg");
  glue->setPosition(d.at(542, 419));
  // The glide lasts 1.2 s, the same as the wait in the sequence below, so the popup opens as the
  // glue comes to rest.
  glue->runAction(MoveTo::create(1.2, d.at(558, 412)));
  // Same pattern as keyHit(), but run on the layer beside the tool's own glide: push the popup,
  // report back on return, count after 2.0 s.
  runAction(Sequence::create(DelayTime::create(1.2), CallFunc::create([this] {
                               Director::getInstance()->pushScene(gitar_crack_popup::createScene());
                               glue_particle->stopSystem();
                             }),
                             DelayTime::create(0.1), CallFunc::create([this] { reportBack(kGlue); }),
                             DelayTime::create(2.0), CallFunc::create([this] { countStep(); }), nullptr));
  if (gitar_repair_setting) gitar_repair_setting->Show_Panal();
}

void gitar_repairing::stringsHit() {
  const Design d;
  Sprite* strings = tool_use[kStrings];
  strings->setTag(kApplied);
  if (gitar_repairing_hand) gitar_repairing_hand->HideArrow();
  is_holding = false;
  // A 0.2 s move and two 0.3 s hops, 20 up and 20 down again, put the strings back at (669, 530)
  // before the popup opens at 0.8 s.
  strings->runAction(Sequence::create(
      MoveTo::create(0.2, d.at(669, 530)), JumpBy::create(0.3, Vec2(0, 20), 10, 1),
      JumpBy::create(0.3, Vec2(0, -20), 10, 1),
      CallFunc::create([] { Director::getInstance()->pushScene(gitar_tar_popup::createScene()); }),
      DelayTime::create(0.1), CallFunc::create([this] { reportBack(kStrings); }), DelayTime::create(2.0),
      CallFunc::create([this] { countStep(); }), nullptr));
  if (gitar_repair_setting) gitar_repair_setting->Show_Panal();
}

// Applies the result of a finished popup: it changes the guitar, puts the tool away, greys its
// thumb and unlocks the next tool. The strings are the last step, so their case unlocks nothing.
void gitar_repairing::reportBack(int step) {
  const Design d;
  switch (step) {
    case kKey:
      gitar_dori->setTexture("ZW_Gitar_Dori_2.png");
      releaseTool();
      tool_thumb[kKey]->setColor(kGrey);
      unlock(kGlue);
      if (gitar_repairing_hand) gitar_repairing_hand->Particle(d.at(477, 450), 0, false);
      break;
    case kGlue:
      gitar_wood->setRotation(-20);
      gitar_wood->setPosition(d.at(641, 494));
      releaseTool();
      tool_thumb[kGlue]->setColor(kGrey);
      unlock(kBrush);
      if (gitar_repairing_hand) gitar_repairing_hand->Particle(d.at(591, 449), 0, false);
      break;
    case kStrings:
      gitar_taar->setVisible(true);
      gitar_parts->setVisible(false);
      releaseTool();
      tool_thumb[kStrings]->setColor(kGrey);
      if (gitar_repairing_hand) gitar_repairing_hand->Particle(d.at(702, 509), 0, false);
      break;
    default: break;
  }
}

void gitar_repairing::countStep() {
  // The test sees the count before it is raised. Counting from 0, key, glue and brush bring it to
  // 3; the strings then find 3, which is above 2, and the scene pops.
  if (step_count++ > 2) Director::getInstance()->popScene();
}

void gitar_repairing::check_complete(float) {
  // Here the count has already been raised, so the limit is 3 where countStep() uses 2: both ask
  // for four finished steps.
  if (step_count > 3) Director::getInstance()->popScene();
}

// --- frame -------------------------------------------------------------------------------------

void gitar_repairing::show_one_way_hint(Vec2 from, Vec2 to, float delay) {
  hint_hand::show_one_way_hint(hint_skeleton, from, to, delay, 0.2f);
}
void gitar_repairing::show_hint(Vec2 position, const std::string& animation, float delay) {
  hint_hand::show_hint(hint_skeleton, position, animation, delay);
}
void gitar_repairing::hide_hint() { hint_hand::hide_hint(hint_skeleton); }
// Hides the arrow of the hint hand; hide_hint() above deals with the separate skeleton hint.
void gitar_repairing::hide_hint_arrow() {
  if (gitar_repairing_hand) gitar_repairing_hand->HideArrow();
}
void gitar_repairing::onKeyReleased(KeyCode, Event*) {}
void gitar_repairing::KeyBackOn(float) { setKeypadEnabled(true); }
void gitar_repairing::viewScale(float) {}
void gitar_repairing::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
// Affects the director's shared dispatcher and so the popups pushed from here as well, until
// Touch_Enable() is called.
void gitar_repairing::Touch_Disable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void gitar_repairing::Tap_Sound() { play_effect("tap button.ogg"); }
void gitar_repairing::Drop_Sound() { play_effect("Drop.ogg"); }
void gitar_repairing::appriciation() {}
void gitar_repairing::wrong_appriciation() { play_random_wrong_appriciation(); }
void gitar_repairing::tool_end() {}
void gitar_repairing::menuCloseCallback(Ref*) { Director::getInstance()->end(); }
// This and the next two push a popup directly, without the hit sequence, so no reportBack() or
// countStep() follows when it pops.
void gitar_repairing::change_Scene() { Director::getInstance()->pushScene(gitar_dori_popup::createScene()); }
void gitar_repairing::change_Scene_gum() { Director::getInstance()->pushScene(gitar_crack_popup::createScene()); }
void gitar_repairing::change_Scene_taar() { Director::getInstance()->pushScene(gitar_tar_popup::createScene()); }

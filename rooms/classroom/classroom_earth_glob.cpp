/*
 * Runs the repair in two stages: first gluing, then fitting two pieces. Opacity decides the stage,
 * since a touch picks up only visible tools at full 255: at first the tube alone, then, once the
 * glue run has dimmed it, the pieces. A touch sets the held tool and the touching flag, moves drag
 * it, and the glue run or the touch's end lets go of it. A shown slot sprite records a fitted
 * piece; two of them start the closing animation and the timed pop of the scene.
 */
#include "rooms/classroom/classroom_earth_glob.h"

#include <string>
#include <vector>

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/effects.h"
#include "common/globals.h"
#include "common/popup_opening.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/animation.h"
#include "qb/director.h"
#include "qb/particles.h"
#include "qb/sprite.h"

using namespace qb;

setting_panel* classroom_earth_setting = nullptr;
Hand_Indication* classroom_earth_hand = nullptr;

namespace {

// Fixed data for one tool, with points in design coordinates. The held picture is used both while
// dragging and for the filled slot.
struct Tool {
  const char* thumb;
  const char* held;
  Vec2 home;
  Vec2 slot;
  Vec2 arrow;
};
// Row 0 is empty because tools count from 1. The tube's slot stays zero, as slot sprites exist for
// rows 2 and 3 only.
const Tool kToolTable[classroom_earth_glob::kTools + 1] = {
    {},
    {"ZW_Gitar_Panel_Tool_2.png", "ZW_Gitar_Panel_Tool_2.png", {355, 199}, {}, {575, 492}},
    {"CR_glob_thumb_1.png", "CR_glob_use_1.png", {504, 196}, {557, 523}, {558, 528}},
    {"CR_glob_thumb_2.png", "CR_glob_use_2.png", {660, 201}, {575, 453}, {582, 450}},
};
// Waypoints in the order the tube visits them, 0.3 s each, so the 14 steps last 4.2 s.
const Vec2 kCrack[classroom_earth_glob::kCrackSteps] = {
    {458, 519}, {476, 514}, {492, 498}, {478, 477}, {500, 462}, {507, 425}, {513, 389},
    {537, 392}, {564, 381}, {571, 452}, {549, 461}, {532, 455}, {522, 465}, {501, 464},
};
constexpr int kGlue = 1, kPieceA = 2, kPieceB = 3;
// A value below 255 also keeps a tool from being picked up.
constexpr uint8_t kDimmed = 150;

// The square of side w x h whose lower-left corner is the centre of `node`'s box.
Rect squareAt(const Node* node, float w, float h) { return Rect(node->getBoundingBox().center(), Size(w, h)); }

// Switches the director's dispatcher, so it stops events for other listeners too, not just for
// this popup.
void setInput(bool on) { Director::getInstance()->getEventDispatcher()->setEnabled(on); }

}  // namespace

Scene* classroom_earth_glob::createScene() { return scene_frame::create_scene<classroom_earth_glob>(); }

// The globals name this popup's overlay and hand only while it lives.
classroom_earth_glob::~classroom_earth_glob() {
  scene_frame::release_globals(this, classroom_earth_setting, classroom_earth_hand);
}

bool classroom_earth_glob::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 0;
  overlay.overlay_z = 100;
  overlay.hand_z = 10;
  scene_frame::attach_overlay(this, overlay, classroom_earth_setting, classroom_earth_hand);

  popup_opening::Config opening;
  opening.background = "classroom_back_bg.png";
  panel_layer = popup_opening::open(this, opening).panel;
  panel_picture = add_sprite(panel_layer, "CR_Earth_panal.png", Vec2(512, 384));
  whole_globe = add_sprite(panel_layer, "Final_glob.png", Vec2(518, 458));  // covered by the cracked globe
  cracked_globe = add_sprite(panel_layer, "crack_glob.png", Vec2(518, 458));
  stand = add_sprite(panel_layer, "CR_Earth_globstand.png", Vec2(515, 415));

  for (int t = 1; t <= kTools; ++t) {
    tools[t] = add_sprite(this, kToolTable[t].thumb, Vec2(kToolTable[t].home.x, kToolTable[t].home.y - 500));
    if (t != kGlue) tools[t]->setOpacity(kDimmed);
    if (t != kGlue) {
      // The hidden sprite already sits at its final place, and its position serves both the glue
      // test and the drop test.
      slot_sprites[t] = add_sprite(this, kToolTable[t].held, kToolTable[t].slot);
      slot_sprites[t]->setVisible(false);
    }
    tools[t]->runAction(Sequence::create(
        DelayTime::create(1.0),
        Spawn::create(MoveTo::create(0.3, d.at(kToolTable[t].home)), SoundAction::create("Panel Entry.ogg", 0.5f), nullptr),
        nullptr));
  }

  // As a child of the tube the emitter follows it, and (91, 80) is in the tube's own space. It
  // stays stopped until the glue run.
  glue_particle = ParticleSystem::create("glue_particle.plist");
  glue_particle->stopSystem();
  glue_particle->setPosition(91, 80);
  tools[kGlue]->addChild(glue_particle, -1);
  Jelly_effect(tools[kGlue], 1.3f, -1);

  scene_frame::start_frame(this);
  scene_frame::bind_touches(this);
  return true;
}

bool classroom_earth_glob::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // Every tool that passes is picked in turn; the last one is held.
  for (int t = 1; t <= kTools; ++t) {
    Sprite* tool = tools[t];
    if (!tool->getBoundingBox().containsPoint(touch_point) || tool->getOpacity() != 255 || !tool->isVisible()) continue;
    if (classroom_earth_setting) classroom_earth_setting->Hide_Panal();
    touching = true;
    held_tool = t;
    play_effect("tap button.ogg");
    held_z = tool->getLocalZOrder();
    tool->setLocalZOrder(100);
    tool->setTexture(kToolTable[t].held);
    if (classroom_earth_hand) classroom_earth_hand->ArrowHint(Design().at(kToolTable[t].arrow), 0, 0, 0.4f, -1);
  }
  return true;
}

void classroom_earth_glob::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (!touching || held_tool < 1) return;
  Sprite* tool = tools[held_tool];
  // The tool rides 80 above the finger, so the box tests measure the raised tool, not the touch
  // point.
  tool->setPosition(touch_point.x, touch_point.y + 80);
  if (held_tool != kGlue) return;
  const Design d;
  const Rect box = tool->getBoundingBox();
  // Tested while the finger is still down. At scale factors of 1, piece A's square covers x 557 to
  // 637 and y 523 to 603.
  if (box.intersectsRect(squareAt(slot_sprites[kPieceA], 80 * d.fx, 80 * d.fy)) ||
      box.intersectsRect(squareAt(slot_sprites[kPieceB], 80 * d.fx, 80 * d.fy))) {
    startGlueRun();
  }
}

// Lets the tube travel along kCrack by itself. The last step calls finishGlueRun(), which turns
// input back on, so cutting the sequence short would leave input frozen.
void classroom_earth_glob::startGlueRun() {
  const Design d;
  if (classroom_earth_setting) classroom_earth_setting->Show_Panal();
  // Without this, the moves of the next touch after the run would go on dragging the tube.
  touching = false;
  runAction(Repeat::create(SoundAction::create("Drop.ogg", 0.36f), 12));
  setInput(false);
  glue_particle->resetSystem();
  if (classroom_earth_hand) classroom_earth_hand->HideArrow();
  std::vector<FiniteTimeAction*> steps;
  for (const Vec2& p : kCrack) steps.push_back(MoveTo::create(0.3, d.at(p)));
  steps.push_back(CallFunc::create([this] { finishGlueRun(); }));
  tools[kGlue]->runAction(Sequence::create(steps));
}

// Does for the tube what tool_end() does for a dropped tool. The texture needs no reset, because
// both of the tube's pictures are the same file.
void classroom_earth_glob::finishGlueRun() {
  const Design d;
  Sprite* tube = tools[kGlue];
  tube->setLocalZOrder(held_z);
  glue_particle->stopSystem();
  tube->stopAllActions();  // the wobble too
  // Must come after stopAllActions(), which would remove this move as well.
  tube->runAction(MoveTo::create(0.2, d.at(kToolTable[kGlue].home)));
  tube->setOpacity(kDimmed);
  tools[kPieceA]->setOpacity(255);
  tools[kPieceB]->setOpacity(255);
  Jelly_effect(tools[kPieceA], 0, -1);
  setInput(true);
}

void classroom_earth_glob::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (classroom_earth_setting) classroom_earth_setting->Show_Panal();
  // held_tool keeps its number after a drop, so touching is what tells whether a tool is in hand.
  if (!touching || held_tool < 1) return;
  if (held_tool == kGlue) {
    tool_end();
    return;
  }
  const Design d;
  Sprite* slot = slot_sprites[held_tool];
  if (tools[held_tool]->getBoundingBox().intersectsRect(squareAt(slot, 30 * d.fx, 30 * d.fy)) && !slot->isVisible()) {
    placePiece();
  } else {
    tool_end();
  }
}

void classroom_earth_glob::placePiece() {
  Sprite* slot = slot_sprites[held_tool];
  play_effect("Puzzle Put.ogg");
  if (classroom_earth_hand) classroom_earth_hand->HideArrow();
  tools[held_tool]->setVisible(false);
  slot->setVisible(true);
  if (classroom_earth_hand) classroom_earth_hand->Particle(slot->getPosition(), 0, false);
  touching = false;
  // Checked after this piece's slot is shown, so the pieces may be fitted in either order.
  if (slot_sprites[kPieceA]->isVisible() && slot_sprites[kPieceB]->isVisible()) {
    runAction(Sequence::create(DelayTime::create(0.1), CallFunc::create([this] { finale(); }), DelayTime::create(6.0),
                               CallFunc::create([] { Director::getInstance()->popScene(); }), nullptr));
  }
}

void classroom_earth_glob::finale() {
  cracked_globe->setVisible(false);
  whole_globe->setVisible(true);
  // Scaling to zero takes the pieces out of view but leaves isVisible() true, the mark of a filled
  // slot.
  slot_sprites[kPieceA]->setScale(0);
  slot_sprites[kPieceB]->setScale(0);
  play_animation();
}

void classroom_earth_glob::tool_end() {
  const Design d;
  touching = false;
  Sprite* tool = tools[held_tool];
  tool->setLocalZOrder(held_z);
  tool->setTexture(kToolTable[held_tool].thumb);
  tool->setPosition(d.at(kToolTable[held_tool].home));
  if (classroom_earth_hand) classroom_earth_hand->HideArrow();
}

// Twenty frames at 0.2 s take 4 s, which fits within the 6 s wait before the scene is popped.
void classroom_earth_glob::play_animation() {
  std::vector<std::string> frames;
  for (int i = 1; i <= kGlobeFrames; ++i) frames.push_back(numbered("CR_earth_glob_%d.png", i));
  whole_globe->runAction(Animate::create(Animation::create(frames, 0.2f, 1)));
}

void classroom_earth_glob::onKeyReleased(KeyCode, Event*) {}
void classroom_earth_glob::KeyBackOn(float) { setKeypadEnabled(true); }
void classroom_earth_glob::viewScale(float) {}

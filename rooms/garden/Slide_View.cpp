/*
 * Runs a repair popup in which four panel tools are dragged over a dirty, broken slide. A touch on
 * a tool makes it the current one, moves place it and pass control to that tool's own move method,
 * and the lift or the end of its job sends it home. Progress is kept in the sprites themselves: a
 * patch's opacity, a part's opacity of 255 or 254, a tool's grey tint. An arrival home triggers
 * the check for the end, which pops the scene. current_tool gates moves and lifts, so a job that
 * finishes mid-drag clears it and the rest of that touch moves no tool.
 */
#include "rooms/garden/Slide_View.h"

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/effects.h"
#include "common/globals.h"
#include "common/praise.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/particles.h"
#include "qb/sprite.h"

using namespace qb;

Hand_Indication* Slide_Hint = nullptr;
setting_panel* Slide_setting = nullptr;

const Color3B Slide_View::kDone(120, 120, 120);

namespace {

using Popup = Slide_View;

constexpr int kEndless = -1;

// Index 0 is a blank in these tables, so tools, parts and patches are addressed by their numbers
// from 1. The hammer's home names its lower-left corner, which is why (162, 427) lies 34 left of
// and 50 below its ellipse at (196, 477).
const Vec2 kToolHomes[Popup::kTools + 1] = {{}, {196, 615}, {162, 427}, {184, 333}, {192, 191}};
const Vec2 kEllipses[Popup::kTools + 1] = {{}, {197, 619}, {196, 477}, {196, 335}, {196, 195}};
const Vec2 kPartPlaces[Popup::kParts + 1] = {{}, {482, 441}, {666, 422}, {515, 353}, {0, 0}};
const Vec2 kPatchPlaces[Popup::kPatches + 1] = {{}, {646, 457}, {656, 469}, {723, 347},
                                                {442, 424}, {616, 383}, {764, 293}};
const Vec2 kHammerAtHit(501, 267), kFixedPartAt(499, 377);
const Vec2 kHeld(0, 25), kDrawn(0, 55), kScratchProbe(15, 15), kSprayProbe(50, 100);

void hideHints() {
  if (!Slide_Hint) return;
  Slide_Hint->HideHand();
  Slide_Hint->HideArrow();
}

ActionInterval* shake() {
  return Repeat::create(
      Sequence::create(RotateTo::create(0.05f, 10), RotateTo::create(0.05f, -10), RotateTo::create(0, 0), nullptr), 2);
}

// The emitter has no end time and is switched by visibility alone. As a child of the tool with
// grouped particles it travels with the tool, and `at` is a point in the tool's own space.
ParticleSystem* toolDust(const std::string& plist, Node* tool, Vec2 at, int z) {
  ParticleSystem* p = ParticleSystem::create(plist);
  p->setDuration(-1);
  p->setPositionType(ParticleSystem::PositionType::Grouped);
  p->setPosition(at);
  p->setVisible(false);
  tool->addChild(p, z);
  return p;
}

}  // namespace

Scene* Slide_View::createScene() { return scene_frame::create_scene<Slide_View>(); }

Slide_View* Slide_View::create() { return createAndInit<Slide_View>(); }

Slide_View::~Slide_View() { scene_frame::release_globals(this, Slide_Hint, Slide_setting); }

bool Slide_View::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  z_counter = 5;

  scene_frame::OverlayConfig overlay;
  overlay.how_open = 2;
  overlay.hand_first = true;
  overlay.hand_z = 100;
  overlay.overlay_z = 102;
  scene_frame::attach_overlay(this, overlay, Slide_setting, Slide_Hint);

  Sprite* background = add_sprite(this, "graden_bg.png", Vec2(512, 384), Placement().windowPoint());
  background->setScaleX(1.3f);
  sound_guard = add_sprite(this, "black_image.png", Vec2(512, 384), Placement().windowPoint());

  panel_layer = Layer::create();
  panel_layer->setPositionX(-500);
  addChild(panel_layer, 10);
  panel_layer->runAction(Spawn::create(EaseBackOut::create(MoveTo::create(0.4f, Vec2(-float(i5Width), 0))),
                                       SoundAction::create("entry_Sound.ogg", 0.24f),
                                       CallFunc::create([] { hideHints(); }), nullptr));
  panel_picture = add_sprite(panel_layer, "Comman_Panel.png", Vec2(196, 405), Placement().scaled(1.06f));
  board = add_sprite(this, "Shadow_Popup_bg.png", Vec2(645, 404), Placement().scaled(1.08f));

  for (int n = 1; n <= kTools; ++n) tool_homes[n] = d.at(kToolHomes[n]);
  for (int n = kTools; n >= 1; --n) {
    ellipses[n] = add_sprite(panel_layer, "Comman_PanelElips.png", Vec2(0, 0), Placement().scaled(1.06f));
    tools[n] = add_sprite(panel_layer, numbered("ZW_Panel_Tool_%d.png", n), kToolHomes[n], Placement().atZ(1).ownScale());
    Jelly_effect(tools[n], 0.4f * float(n), 1);
  }
  // Set after the sprite was placed, so the hammer's coordinates now name its lower-left corner
  // and the rocking in fixPart turns about that corner.
  tools[kHammer]->setAnchorPoint(Vec2(0, 0));
  for (int n = 1; n <= kTools; ++n) ellipses[n]->setPosition(d.at(kEllipses[n]));

  for (int p = 1; p <= kParts; ++p) parts[p] = add_sprite(this, numbered("ZW_Slide_Part_%d.png", p), kPartPlaces[p],
                                                          Placement().scaled(1.06f));
  parts[1]->setLocalZOrder(1);
  parts[4]->setAnchorPoint(Vec2(1, 1));  // no place of its own: it stays at the origin, out of sight

  for (int i = 1; i <= kPatches; ++i)
    patches[i] = add_sprite(this, numbered("ZW_Slide_Dirt_%d.png", i), kPatchPlaces[i], Placement().atZ(1));
  touch_probe = add_sprite(this, "dummy_dot.png", Vec2(0, 0), Placement().atZ(-1).ownScale().scaled(1.3f));
  touch_probe->setVisible(false);

  cobweb_dust = toolDust("GrassDust.plist", tools[kCobweb], Vec2(30, 50), -1);
  scratch_dust = toolDust("GrassDust.plist", tools[kScratch], Vec2(35, 90), -1);
  scratch_dust->setStartColor(Color4F(0.4756f, 0.4756f, 0.4756f, 1));
  scratch_dust->setEndColor(Color4F(0.5741f, 0.5741f, 0.5741f, 1));
  spray_mist = toolDust("spray.plist", tools[kSpray], Vec2(18, 100), 1);

  scene_frame::squeeze(this);
  scene_frame::start_frame(this, false);
  scene_frame::bind_touches(this);  // no cancel handler: a cancelled touch ends like a lift
  return true;
}

void Slide_View::onKeyReleased(KeyCode, Event*) {}
void Slide_View::KeyBackOn(float) { setKeypadEnabled(true); }
void Slide_View::viewScale(float) {}
void Slide_View::appriciation() { play_random_appriciation(); }

// The tint is the record of a finished job. sendHome resets picture, scale and rotation but leaves
// the colour, so the mark outlives the trip home.
bool Slide_View::isDone(int tool) const { return tools[tool]->getColor() == kDone; }

void Slide_View::Texture_Change(int tool) {
  static const char* const kInUse[kTools + 1] = {"", "Panel_Tool_Plaground_Use_2.png", "Panel_Tool_Plaground_Use_1.png",
                                                 nullptr, "Zw_Spray_Use.png"};
  if (tool >= 1 && tool <= kTools && kInUse[tool]) tools[tool]->setTexture(kInUse[tool]);
}

// --- touches -------------------------------------------------------------------------------------

bool Slide_View::onTouchesBegan(Touch* touch, Event*) {
  // One touch in two spaces: the tools live in the panel layer, the patches and parts in the
  // popup, and the panel layer is offset from the popup.
  panelPoint_ = panel_layer->convertTouchToNodeSpace(touch);
  touch_point = convertTouchToNodeSpace(touch);
  for (int n = 1; n <= kTools; ++n) {
    Sprite* tool = tools[n];
    // A tool with an action running is passed over. That covers the flight home, the hammer's
    // rocking and the shake below, so quick taps do not stack shakes.
    if (!tool->getBoundingBox().containsPoint(panelPoint_) || tool->getNumberOfRunningActions() != 0) continue;
    if (!isDone(n)) {
      take(n);
      break;
    }
    play_effect("wrong_item.ogg");
    tool->runAction(shake());
  }
  return true;
}

void Slide_View::take(int n) {
  Sprite* tool = tools[n];
  play_effect("tap button.ogg");
  // Both must be set before Sub_Hint_For_Tool below, which chooses by current_tool. last_tool
  // stays when a lift or the hammer's hit clears current_tool.
  current_tool = last_tool = n;
  hideHints();
  Jelly_effect(tool, 0, 1);
  tool->setLocalZOrder(z_counter);
  Texture_Change(n);
  if (Slide_setting) Slide_setting->Hide_Panal();
  if (n == kSpray) {
    loop_sound = AudioEngine::getInstance()->playEffect("cleaningSpray.ogg", true, 1.0f, 0.0f, 1.0f);
    spray_mist->setVisible(true);
  } else if (n == kScratch) {
    loop_sound = AudioEngine::getInstance()->playEffect("Scratch Remove.ogg", true, 1.0f, 0.0f, 1.0f);
  }
  Sub_Hint_For_Tool();
}

void Slide_View::onTouchesMoved(Touch* touch, Event*) {
  panelPoint_ = panel_layer->convertTouchToNodeSpace(touch);
  touch_point = convertTouchToNodeSpace(touch);
  // The hammer has its own branch because its hit sets current_tool to 0, and the code below uses
  // that number as an index.
  if (current_tool == kHammer) {
    hammerMove();
    return;
  }
  if (current_tool < 1 || current_tool > kTools) return;
  Sprite* tool = tools[current_tool];
  // The contact box is measured with the tool 25 above the finger, and the tool is then shown at
  // 55. Measuring after the second setPosition would raise the cobweb cleaner's reach by 30.
  tool->setPosition(panelPoint_ + kHeld);
  Point_Rect_Create();
  tool->setPosition(panelPoint_ + kDrawn);
  switch (current_tool) {
    case kCobweb: cobwebMove(); break;
    case kScratch: scratchMove(); break;
    case kSpray: sprayMove(); break;
    default: break;
  }
  // The tool's job may have ended on this move: the popup ends this touch as if it were lifted.
  if (current_tool != 0 && isDone(current_tool)) onTouchesEnded(touch, nullptr);
}

// Serves the real lift and the early end from onTouchesMoved. After an early end or the hammer's
// hit current_tool is 0, so the real lift does not send the tool home a second time.
void Slide_View::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  cobweb_dust->setVisible(false);
  if (Slide_setting) Slide_setting->Show_Panal();
  ++z_counter;
  if (current_tool != 0) {
    Tool_End();
    current_tool = 0;
  }
}

// Goes through world space because tool and patches have different parents. The box reaches 25
// right of and 70 above the tool's place: a 100 x 100 tool at (600, 400) gives x 525 to 625 and y
// 335 to 470.
void Slide_View::Point_Rect_Create() {
  Sprite* tool = tools[current_tool];
  tool_place = convertToNodeSpace(panel_layer->convertToWorldSpace(tool->getPosition()));
  const Size size = tool->getContentSize();
  contact_box = Rect(tool_place.x - size.width + 25, tool_place.y - size.height + 35, size.width, size.height + 35);
}

// --- the three rubbing tools ---------------------------------------------------------------------

bool Slide_View::rub(int patch, int rate) {
  Sprite* p = patches[patch];
  const int left = int(p->getOpacity()) - rate;
  p->setOpacity(uint8_t(left > 0 ? left : 0));
  return p->getOpacity() == 0;
}

// The target is a 20 x 30 box whose lower-left corner is the centre of part 2, while the dirt that
// fades is patch 1. The grey tint set at the end makes onTouchesMoved finish the touch.
void Slide_View::cobwebMove() {
  const Rect web(parts[2]->getBoundingBox().center(), Size(20, 30));
  if (!contact_box.intersectsRect(web) || patches[1]->getOpacity() == 0) {
    cobweb_dust->setVisible(false);
    return;
  }
  if (sound_guard->getNumberOfRunningActions() == 0) {
    loop_sound = play_effect("Web_Clean.ogg");
    sound_guard->runAction(DelayTime::create(0.42f));
  }
  cobweb_dust->setVisible(true);
  if (!rub(1, 5)) return;
  AudioEngine::getInstance()->stopEffect(loop_sound);
  Particle_Use(this, "toolComplete.plist", 0.1f, parts[1]->getPosition(), z_counter, 1);
  tools[kCobweb]->setColor(kDone);
  hideHints();
  appriciation();
}

void Slide_View::scratchMove() {
  touch_probe->setPosition(touch_point + kScratchProbe);
  const Rect probe = touch_probe->getBoundingBox();
  int hit = 0;
  for (int patch = 2; patch <= 3 && !hit; ++patch) {
    const Rect scratch(patches[patch]->getBoundingBox().origin, Size(80, 80));
    if (probe.intersectsRect(scratch) && patches[patch]->getOpacity() > 0) hit = patch;
  }
  if (hit) {
    scratch_dust->setVisible(true);
    if (rub(hit, 5)) {
      // Asked for after rub, so the cleared patch is skipped and the hint moves to the other one
      // if it still shows.
      Sub_Hint_For_Tool();
      Particle_Use(this, "toolComplete.plist", 0, patches[hit]->getPosition(), z_counter, 1);
    }
  } else {
    scratch_dust->setVisible(false);
  }
  if (patches[2]->getOpacity() == 0 && patches[3]->getOpacity() == 0) finishTool(kScratch);
}

// Takes the first showing patch of 4 to 6 whose 5 x 5 target meets the probe, and the break keeps
// it to one patch per move. The mist was switched on by take and shows whether or not a patch is
// hit.
void Slide_View::sprayMove() {
  touch_probe->setPosition(touch_point + kSprayProbe);
  const Rect probe = touch_probe->getBoundingBox();
  for (int patch = 4; patch <= 6; ++patch) {
    const Rect spot(patches[patch]->getBoundingBox().center(), Size(5, 5));
    if (!probe.intersectsRect(spot) || patches[patch]->getOpacity() == 0) continue;
    if (rub(patch, 15)) {
      Sub_Hint_For_Tool();
      Particle_Use(this, "toolComplete.plist", 0, patches[patch]->getPosition(), z_counter, 1);
    }
    break;
  }
  if (patches[4]->getOpacity() == 0 && patches[5]->getOpacity() == 0 && patches[6]->getOpacity() == 0)
    finishTool(kSpray);
}

// Runs once per tool: the grey tint makes onTouchesMoved end the touch straight after, and a grey
// tool cannot be taken again.
void Slide_View::finishTool(int tool) {
  AudioEngine::getInstance()->stopEffect(loop_sound);
  appriciation();
  tools[tool]->setColor(kDone);
  hideHints();
}

// --- the hammer ----------------------------------------------------------------------------------

void Slide_View::hammerMove() {
  Sprite* hammer = tools[kHammer];
  hammer->setPosition(panelPoint_ + kHeld);
  tool_place = convertToNodeSpace(panel_layer->convertToWorldSpace(hammer->getPosition()));
  const Size size = hammer->getContentSize();
  contact_box = Rect(tool_place.x - size.width / 2, tool_place.y - size.height / 2, size.width, size.height);
  for (int part = 3; part <= 4; ++part) {
    // Opacity doubles as the part's state. 255 is loose and 254 is fixed, which look alike, and a
    // fixed part no longer matches, so it is not hit twice.
    if (parts[part]->getOpacity() == kLoose && contact_box.intersectsRect(parts[part]->getBoundingBox())) {
      fixPart(part);
      return;
    }
  }
}

// The hit ends the hold now, but the repair lands after the rocking, two rounds of 0.4 s.
// Meanwhile the hammer has an action running and cannot be taken, while the other tools can.
void Slide_View::fixPart(int part) {
  const Design d;
  Sprite* hammer = tools[kHammer];
  runAction(Repeat::create(
      Sequence::create(DelayTime::create(0.2f), SoundAction::create("Hammer 1.ogg", 0.17f), nullptr), 2));
  if (Slide_setting) Slide_setting->Show_Panal();
  hammer->stopAllActions();
  hammer->setPosition(d.at(kHammerAtHit));
  Particle_Use(this, "toolComplete.plist", 0.5f, parts[part]->getPosition(), z_counter, 1);
  // Needs current_tool to be the hammer still, so it must come before that is cleared at the end
  // of this method.
  Sub_Hint_For_Tool();
  hammer->runAction(Sequence::create(
      Repeat::create(Sequence::create(RotateBy::create(0.2f, 20), RotateBy::create(0.2f, -20), nullptr), 2),
      CallFunc::create([this, part] {
        Sprite* fixed = parts[part];
        fixed->setOpacity(kFixed);
        fixed->setPosition(Design().at(kFixedPartAt));
        fixed->setTexture(numbered("ZW_Slide_Part_Move_%d.png", part));
        appriciation();
        tools[kHammer]->setColor(kDone);
        hideHints();
        // The hammer goes home by itself: a tool taken during the rocking keeps its clip, its
        // particles and its place as the last tool.
        sendHome(kHammer);
      }),
      nullptr));
  current_tool = 0;  // later moves of this touch do nothing
}

// --- the end of a step and of the popup ----------------------------------------------------------

void Slide_View::Tool_End() {
  AudioEngine::getInstance()->stopEffect(loop_sound);
  cobweb_dust->setVisible(false);
  scratch_dust->setVisible(false);
  spray_mist->setVisible(false);
  if (Slide_setting) Slide_setting->Show_Panal();
  sendHome(last_tool);
}

// Finished and unfinished tools both come home this way. The end check waits for the arrival, so a
// tool is seen reaching its place before the popup closes.
void Slide_View::sendHome(int n) {
  if (n < 1 || n > kTools) return;
  Sprite* tool = tools[n];
  tool->setScale(1.0f);
  tool->setRotation(0);
  tool->setTexture(numbered("ZW_Panel_Tool_%d.png", n));
  tool->runAction(Sequence::create(EaseBackOut::create(MoveTo::create(0.2f, tool_homes[n])), CallFunc::create([this] {
                                     hideHints();
                                     View_Complete();
                                   }),
                                   nullptr));
}

// Asks for four grey tints, not four arrivals: the first tool to reach home after the last job is
// done starts the ending.
void Slide_View::View_Complete() {
  for (int n = 1; n <= kTools; ++n)
    if (!isDone(n)) return;
  if (ending) return;  // two tools home at nearly the same time: one pop
  ending = true;
  Particle_Use(this, "fallingstar.plist", 0.23f, Vec2(512, 384), z_counter, 2);
  runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([] { Director::getInstance()->popScene(); }),
                             nullptr));
}

// Points at the first target that still needs work, trying patches in the same order as the move
// methods do, and shows nothing when none is left.
void Slide_View::Sub_Hint_For_Tool() {
  hideHints();
  if (!Slide_Hint) return;
  switch (current_tool) {
    case kCobweb: {
      const Vec2 web = parts[2]->getPosition();
      Slide_Hint->TowWayMove(web - Vec2(50, 0), web + Vec2(50, 0), 0, 0.2f, 0.7f, kEndless);
      break;
    }
    case kHammer:
      if (parts[3]->getOpacity() == kLoose)
        Slide_Hint->ArrowHint(parts[3]->getPosition() + Vec2(0, 10), 0, 0, 0.4f, kEndless);
      break;
    case kScratch:
      for (int patch = 2; patch <= 3; ++patch) {
        if (patches[patch]->getOpacity() == 0) continue;
        const Vec2 at = patches[patch]->getPosition();
        Slide_Hint->TowWayMove(at - Vec2(25, 0), at + Vec2(25, 0), 0, 0.2f, 0.7f, kEndless);
        break;
      }
      break;
    case kSpray:
      for (int patch = 4; patch <= 6; ++patch) {
        if (patches[patch]->getOpacity() == 0) continue;
        const Vec2 at = patches[patch]->getPosition();
        Slide_Hint->TowWayMove(at - Vec2(0, 10), at + Vec2(0, 10), 0, 0.2f, 0.4f, kEndless);
        break;
      }
      break;
    default:
      break;
  }
}

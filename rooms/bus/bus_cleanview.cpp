/*
 * Runs the bus room as a chain in which each finished step unlocks the next. init() builds the
 * scene, parks the tools out of view and hands the wash its parts; touches then go to wash, and a
 * finished pass comes back through endPass(), which swaps the tools. After the towel the chain
 * runs on sprite tags: a tap needs kArmed, sets kDone, and a delayed callback arms the following
 * part. openPopup() covers the room with a popup and calls the matching report method afterwards.
 * The last report slides in the paint panel, whose first stroke makes the done button usable.
 */
#include "rooms/bus/bus_cleanview.h"

#include <cmath>
#include <vector>

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/effects.h"
#include "common/globals.h"
#include "common/outdoor_scenery.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/director.h"
#include "qb/particles.h"
#include "qb/sprite.h"
#include "qb/ui_scroll_view.h"
#include "rooms/bus/bus_break_glass.h"
#include "rooms/bus/bus_inside_wire_popup.h"
#include "rooms/bus/bus_seat_clean_view.h"
#include "rooms/bus/bus_tyre_fill_popup.h"

using namespace qb;

setting_panel* bus_clean_setting = nullptr;
Hand_Indication* bus_clean_hand = nullptr;

namespace {

constexpr int kEndless = -1;
// Slot 0 is blank so that a tool's number indexes the arrays directly. Towel and spray can share
// the home (888, 210) because the towel has left before a colour stroke first brings the spray in.
const Vec2 kToolHomes[bus_cleanview::kTools + 1] = {{}, {889, 202}, {961, 162}, {888, 210}, {888, 210}};
const char* const kToolFiles[bus_cleanview::kTools + 1] = {"", "spanch_thamb.png", "bus_shower.png",
                                                           "QB_Towel_Use.png", "locker_thumb_spary.png"};
// Added after the design point is converted, so it is not scaled with the screen.
constexpr float kAway = 1000;  // tools wait this far right of their homes
const Vec2 kTreePoints[bus_cleanview::kTrees + 1] = {{},         {-80, 420}, {132, 449}, {342, 435}, {643, 422},
                                                      {936, 411}, {1002, 508}, {257, 402}, {83, 406},  {977, 442},
                                                      {875, 392}};
const Vec2 kWashHint(471, 373);      // the bus, where the hints point during the wash
const Vec2 kPassSparkle(572, 390);
// Where the spray stops on its stroke, in this order and in design coordinates. Each point adds
// half a second to the stroke, and with it to the time the input stays off.
const Vec2 kStrokePath[] = {{335, 461}, {548, 306}, {767, 437}, {742, 223}};
const Vec2 kStrokeStart(290, 234);

}  // namespace

Scene* bus_cleanview::createScene() { return scene_frame::create_scene<bus_cleanview>(); }

bus_cleanview::~bus_cleanview() { scene_frame::release_globals(this, bus_clean_setting, bus_clean_hand); }

// The order matters: sky, dirt, tools, particles and probe must all exist before the wash is set
// up, because parts takes their pointers as they are at that moment.
bool bus_cleanview::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = true;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 2;
  overlay.overlay_z = 200;
  overlay.hand_z = 100;
  scene_frame::attach_overlay(this, overlay, bus_clean_setting, bus_clean_hand);

  addScenery();
  addBus();
  wash.addSpots(this);
  colour_particle = ParticleSystem::create("color_particle.plist");
  colour_particle->setPosition(d.at(534, 415));
  colour_particle->stopSystem();
  addChild(colour_particle, 0);

  for (int n = 1; n <= kTools; ++n) {
    tool_homes[n] = d.at(kToolHomes[n]);
    tool_files[n] = kToolFiles[n];
    tools[n] = add_sprite(this, tool_files[n], kToolHomes[n]);
    // Replaces the position add_sprite gave. Where d.at leaves points unchanged, the sponge waits
    // at x = 889 + 1000 = 1889 and toolIn() or the opening move brings it back to 889.
    tools[n]->setPosition(tool_homes[n] + Vec2(kAway, 0));
  }
  // From here on the shower's position means a point near its upper left corner, so its home and
  // every move refer to that point and not to the middle of the picture.
  tools[kShower]->setAnchorPoint(Vec2(0.15f, 0.9f));

  soap_particle = ParticleSystem::create("bubblesSoap.plist");
  soap_particle->setPosition(d.at(601, 306));
  soap_particle->setScale(d.fx, d.fy);
  soap_particle->stopSystem();
  addChild(soap_particle, 10);
  water_particle = ParticleSystem::create("Water_Particle.plist");
  // In the shower's own coordinates, hence no d.at: as a child the water travels with the tool.
  water_particle->setPosition(10, 265);
  water_particle->stopSystem();
  tools[kShower]->addChild(water_particle, -1);

  addPaintPanel();
  stream_probe = add_sprite(this, "dummy_dot.png", Vec2(797, 667), Placement().atZ(-100));

  bus_wash::Config config;
  config.towelArt = {{20, "QB_Towel_Use_2.png"}, {40, "QB_Towel_Use_3.png"}};
  bus_wash::Parts parts;
  parts.guard = sky;
  parts.overlay = dirt_overlay;
  parts.sponge = tools[kSponge];
  parts.shower = tools[kShower];
  parts.towel = tools[kTowel];
  parts.soap = soap_particle;
  parts.water = water_particle;
  parts.probe = stream_probe;
  parts.hint = bus_clean_hand;
  // Comes after the last part has been made; a part created below this call would reach the wash
  // as null.
  wash.setUp(config, parts);

  scheduleOnce(&bus_cleanview::KeyBackOn, scene_frame::kKeypadDelay);
  scene_frame::start_view(this);
  scene_frame::bind_touches(this);

  // The sponge comes in; the hand shows the way from it to the bus.
  tools[kSponge]->runAction(Sequence::create(
      DelayTime::create(0.5f),
      Spawn::create(MoveTo::create(0.5f, tool_homes[kSponge]), SoundAction::create("entry_Sound.ogg", 0.5f), nullptr),
      nullptr));
  // The hand starts at the sponge's resting place, not at its waiting place, so the hint is right
  // once the sponge has come in.
  if (bus_clean_hand) bus_clean_hand->OneWayMove(tool_homes[kSponge], d.at(kWashHint), 45, 1.0f, 0.4f, kEndless);
  scene_frame::squeeze(this);
  return true;
}

// The start points of clouds and birds are only recorded here; the nodes themselves are made by
// outdoor_scenery, which fills the arrays.
void bus_cleanview::addScenery() {
  const Design d;
  sky = add_sprite(this, "ground_garden_sky.png", Vec2(512, 454));
  for (int c = 1; c <= kClouds; ++c) cloud_starts[c] = d.at(outdoor_scenery::kCloudStarts[c]);
  outdoor_scenery::add_clouds(this, clouds);
  for (int b = 1; b <= kBirds; ++b) bird_starts[b] = d.at(outdoor_scenery::kBirdStarts[b]);
  outdoor_scenery::add_birds(this, birds);
  house = add_sprite(this, "basketball_house.png", Vec2(1089, 641));
  grass_back = add_sprite(this, "ground_graden_Grass_Back.png", Vec2(648, 490));
  for (int t = 1; t <= kTrees; ++t) {
    tree_points[t] = d.at(kTreePoints[t]);
    trees[t] = add_sprite(this, "ground_grass_Tree.png", kTreePoints[t], Placement().scaled(0.6f));
    // Anchored at the foot, so a tree's point is where it stands, and turning or scaling it leaves
    // the foot in place.
    trees[t]->setAnchorPoint(Vec2(0.5f, 0));
  }
  // setScale replaces the scale given at creation, so the design unit has to be multiplied in
  // here.
  trees[2]->setScale(0.5f * d.u());
  for (int t = 1; t <= kTrees; ++t) outdoor_scenery::sway(trees[t]);
  railing = add_sprite(this, "ground_reling_final.png", Vec2(512, 441));
  grass = add_sprite(this, "grass_final.png", Vec2(512, 186));
  grass_dirt = add_sprite(this, "grass_dirt.png", Vec2(532, 313));
}

void bus_cleanview::addBus() {
  side_mirror = add_sprite(this, "bus_side_glass.png", Vec2(346, 435));
  // Anchored at its lower right corner, which stays put while tapMirror() turns the mirror from
  // -28 back to 0.
  side_mirror->setAnchorPoint(Vec2(1, 0));
  side_mirror->setRotation(-28);
  tyre_back = add_sprite(this, "bus_tyre_back_part.png", Vec2(638, 271));
  broken_tyre = add_sprite(this, "bus_tyre_break.png", Vec2(595, 219));
  bus_body = add_sprite(this, "bus_color_use_1.png", Vec2(525, 407));
  broken_window = add_sprite(this, "bus_glass_break.png", Vec2(482, 505));
  wipers[1] = add_sprite(this, "bus_viper.png", Vec2(493, 589));
  wipers[2] = add_sprite(this, "bus_viper.png", Vec2(587, 593));
  // The upper left corner is the pivot of the sweep that tapDone() starts.
  for (int w = 1; w <= 2; ++w) wipers[w]->setAnchorPoint(Vec2(0, 1));
  broken_light = add_sprite(this, "bus_light_break.png", Vec2(468, 241));
  loose_panel = add_sprite(this, "bus_top_part.png", Vec2(223, 247));
  // The pivot is on the left edge, so the panel hangs from there at 15 degrees until tapPanel()
  // straightens it.
  loose_panel->setAnchorPoint(Vec2(0, 0.7f));
  loose_panel->setRotation(15);
  dirt_overlay = add_sprite(this, "bus_dirty.png", Vec2(525, 407));
  dirt_overlay->setOpacity(bus_wash::kOverlayStart);
  // Nothing can be tapped at first. Each of these tags goes 0, then kArmed (10) when its turn
  // comes, then kDone (15) on the tap, and is not armed a second time.
  for (Sprite* opener : {side_mirror, loose_panel, broken_window, broken_light, broken_tyre, bus_body})
    opener->setTag(0);
}

void bus_cleanview::addPaintPanel() {
  const Design d;
  paint_panel = Layer::create();
  addChild(paint_panel, 0);
  // Parked out of view on the left. Image, scroll view and buttons are all descendants of this
  // layer, so moving it alone brings them in or takes them out.
  paint_panel->setPositionX(-1000);
  paint_panel_image = add_sprite(paint_panel, "bus_color_panel.png", Vec2(105, 390));
  colour_scroll = ui::ScrollView::create();
  colour_scroll->setDirection(ui::ScrollView::Direction::VERTICAL);
  colour_scroll->setContentSize(Size(200, 530));
  colour_scroll->setScale(d.u());
  colour_scroll->setBounceEnabled(true);
  colour_scroll->setTouchEnabled(true);
  colour_scroll->setScrollBarOpacity(0);
  colour_scroll->setPosition(d.at(29, 120));
  paint_panel->addChild(colour_scroll, 3);
  for (int n = 1; n <= kColours; ++n) {
    colour_buttons[n] = ui::Button::create(numbered("bus_color_thumb_%d.png", n));
    // The tag carries the colour number; onButtonClick() reads it back to choose the body picture.
    colour_buttons[n]->setTag(n);
    colour_buttons[n]->setScale(d.u());
    colour_buttons[n]->addTouchEventListener(
        [this](Ref* sender, ui::Widget::TouchEventType type) { onButtonClick(sender, type); });
    colour_scroll->addChild(colour_buttons[n], 31);
  }
  // Top down, 15 apart: the inner container is one button wide and seven high (unscaled sizes).
  const Size first = colour_buttons[1]->getContentSize();
  // Seven heights hold six buttons and their gaps. With buttons 100 high the container is 700, the
  // centres run 650, 535, 420, 305, 190, 75, and the last button ends 25 above the bottom. More
  // colours or wider gaps need a higher container.
  colour_scroll->setInnerContainerSize(Size(first.width, 7 * first.height));
  const float x = paint_panel_image->getContentSize().width / 2;
  float y = std::trunc(colour_scroll->getInnerContainerSize().height - first.height / 2);
  for (int n = 1; n <= kColours; ++n) {
    if (n > 1) y = std::trunc(y - (colour_buttons[n]->getContentSize().height + 15));
    // Only the placed value is scaled by d.fy; the running y stays unscaled, so the scale is not
    // applied again at each button.
    colour_buttons[n]->setPosition(Vec2(x, y * d.fy));
  }

  spray_particle = ParticleSystem::create("spray.plist");
  spray_particle->setPosition(18, 127);
  // The emitter runs without end, so its visibility is the switch: onButtonClick() shows it for
  // the stroke and the stroke's last step hides it.
  spray_particle->setDuration(-1);
  spray_particle->setPositionType(ParticleSystem::PositionType::Grouped);
  spray_particle->setVisible(false);
  tools[kSpray]->addChild(spray_particle, 1);

  done_button = Sprite::create("setting_done.png");
  // Scale 0 keeps the button out of sight and gives it no area to hit until its first pulse.
  done_button->setScale(0);
  done_button->setPosition(922 * d.fx + float(i5Width) / 2, 710 * d.fy);
  addChild(done_button, 10);
  done_button->setOpacity(kDoneWaiting);
}

// --- touches -----------------------------------------------------------------------------------

bool bus_cleanview::onTouchesBegan(Touch* touch, Event*) {
  // Stored first, because armedAt and the tests below read the member and not the touch.
  touch_point = convertTouchToNodeSpace(touch);
  auto armedAt = [this](Sprite* opener) {
    return opener->getTag() == kArmed && opener->getBoundingBox().containsPoint(touch_point);
  };
  // Each test on its own, in this order.
  if (done_button->getOpacity() == kDoneUsable && done_button->getBoundingBox().containsPoint(touch_point)) tapDone();
  // One touch cannot run down the chain although the tests follow each other: a tap arms the next
  // part only from a callback 0.3 s later, so that part is still unarmed when its own test comes.
  if (armedAt(side_mirror)) tapMirror();
  if (armedAt(loose_panel)) tapPanel();
  // The popup's scene is an argument of the guarded call, so it is built only when an armed part
  // is hit.
  if (armedAt(broken_window)) openPopup(broken_window, bus_break_glass::createScene(), &bus_cleanview::reportWindow);
  if (armedAt(broken_light))
    openPopup(broken_light, bus_inside_wire_popup::createScene(), &bus_cleanview::reportLight);
  if (armedAt(broken_tyre)) openPopup(broken_tyre, bus_tyre_fill_popup::createScene(), &bus_cleanview::reportTyre);
  if (armedAt(bus_body)) openPopup(bus_body, bus_seat_clean_view::createScene(), &bus_cleanview::reportBody);

  // The lowest-numbered tool under the finger wins and the search stops there. The spray is left
  // out, as it moves by itself. A running action blocks the pick: the sponge waits 0.5 s and
  // travels 0.5 s, so it can first be taken after 1.0 s.
  for (int n = kSponge; n <= kTowel; ++n) {
    if (tools[n]->getBoundingBox().containsPoint(touch_point) && tools[n]->getNumberOfRunningActions() == 0) {
      pickTool(n);
      break;
    }
  }
  return true;
}

void bus_cleanview::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // Asked before the move, because endPass() needs the tool that was in hand when the pass ended.
  const bus_wash::Tool tool = wash.tool();
  if (wash.move(touch_point) == bus_wash::Step::PassEnded) endPass(tool);
}

void bus_cleanview::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (bus_clean_setting) bus_clean_setting->Show_Panal();
  const bus_wash::Tool tool = wash.release();
  // With no tool in hand nothing may be put back: setting a position here would disturb a finished
  // tool that toolOut() is moving away.
  if (tool == bus_wash::Tool::None) return;
  if (bus_clean_hand) {
    bus_clean_hand->hide_hint();
    bus_clean_hand->HideHand();
  }
  // The wash's tool values are also the indexes of tools and tool_homes; pickTool() relies on the
  // same match in the other direction.
  const int n = int(tool);
  tools[n]->setPosition(tool_homes[n]);
  if (tool == bus_wash::Tool::Shower) water_particle->setVisible(false);
}

void bus_cleanview::onKeyReleased(KeyCode, Event*) {}

// --- the wash ------------------------------------------------------------------------------------

void bus_cleanview::pickTool(int n) {
  if (bus_clean_setting) bus_clean_setting->Hide_Panal();
  play_effect("tap button.ogg");
  if (bus_clean_hand) {
    bus_clean_hand->hide_hint();
    bus_clean_hand->HideHand();
  }
  const bus_wash::Tool tool = static_cast<bus_wash::Tool>(n);
  // The held flag first, so the hint sees the pick; the shower's water and loop start with it.
  wash.pick(tool);
  checkIndication();
}

void bus_cleanview::checkIndication() {
  // Once all passes are done there is no wash left to hint at.
  if (!bus_clean_hand || wash.allDone()) return;
  bus_clean_hand->show_hint(Design().at(kWashHint), "Animation_4", 0.2f, 0);
}

// The delay is part of the action, so a waiting tool already counts as busy and cannot be picked.
// endPass() passes 0.5, the length of toolOut(), so the new tool starts as the old one arrives and
// is home 1.0 s after the pass ended.
void bus_cleanview::toolIn(int n, float delay) {
  tools[n]->runAction(Sequence::create(
      DelayTime::create(delay),
      Spawn::create(MoveTo::create(0.5f, tool_homes[n]), SoundAction::create("entry_Sound.ogg", 0.5f), nullptr),
      nullptr));
}

// Ends at the same waiting place init() used.
void bus_cleanview::toolOut(int n) {
  tools[n]->runAction(Spawn::create(MoveTo::create(0.5f, tool_homes[n] + Vec2(kAway, 0)),
                                    SoundAction::create("entry_Sound.ogg", 0.5f), nullptr));
}

void bus_cleanview::endPass(bus_wash::Tool tool) {
  const Design d;
  const int n = int(tool);
  toolOut(n);
  // Sponge (1) brings in shower (2), and shower brings in towel (3). Without this test the towel
  // would bring in number 4, the spray, which belongs to the painting.
  if (tool != bus_wash::Tool::Towel) {
    toolIn(n + 1, 0.5f);
    if (bus_clean_hand) bus_clean_hand->OneWayMove(tool_homes[n + 1], d.at(kWashHint), 45, 1.0f, 0.4f, kEndless);
  }
  if (bus_clean_hand) bus_clean_hand->Particle(d.at(kPassSparkle), 0, false);
  if (tool == bus_wash::Tool::Shower) water_particle->setVisible(false);
  // The wait equals the towel's way out, so the mirror is armed as the towel leaves the scene.
  if (tool == bus_wash::Tool::Towel) scheduleOnce(&bus_cleanview::show_hint_for_glass, 0.5f);
}

// --- the two taps --------------------------------------------------------------------------------

void bus_cleanview::show_hint_for_glass(float) {
  // Arming stands outside the hand's null test, here and in the later steps, so the chain goes on
  // even without a hand.
  side_mirror->setTag(kArmed);
  if (bus_clean_hand) bus_clean_hand->ArrowHint(Design().at(313, 472), 0, 0, 0.4f, kEndless);
}

void bus_cleanview::tapMirror() {
  if (bus_clean_hand) bus_clean_hand->HideArrow();
  play_effect("tap button.ogg");
  // Set at once, so a second tap during the turn does nothing.
  side_mirror->setTag(kDone);
  side_mirror->runAction(RotateTo::create(0.3f, 0));
  // The wait matches the 0.3 s turn: the sparkle, the next arrow and the arming come when the
  // mirror is straight.
  runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([this] {
                               if (bus_clean_hand) {
                                 bus_clean_hand->Particle(side_mirror->getPosition(), 0.3f, false);
                                 bus_clean_hand->ArrowHint(Design().at(364, 171), 0, 0.4f, 0.4f, kEndless);
                               }
                               loose_panel->setTag(kArmed);
                             }),
                             nullptr));
}

void bus_cleanview::tapPanel() {
  loose_panel->setTag(kDone);
  // The straight panel rests a little lower than the crooked one, (227, 228) against (223, 247);
  // it jumps there at once and then turns about its left edge.
  loose_panel->setPosition(Design().at(227, 228));
  loose_panel->runAction(RotateTo::create(0.3f, 0));
  if (bus_clean_hand) bus_clean_hand->HideArrow();
  play_effect("tap button.ogg");
  if (bus_clean_hand) bus_clean_hand->Particle(Design().at(372, 189), 0.3f, false);
  runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([this] {
                               if (bus_clean_hand)
                                 bus_clean_hand->ArrowHint(broken_window->getPosition(), 0, 0.4f, 0.4f, kEndless);
                               broken_window->setTag(kArmed);
                             }),
                             nullptr));
}

// --- the popups ----------------------------------------------------------------------------------

void bus_cleanview::openPopup(Sprite* opener, Scene* popup, void (bus_cleanview::*report)()) {
  // Marked before the popup is pushed, so the same part cannot open a second one.
  opener->setTag(kDone);
  if (bus_clean_hand) bus_clean_hand->HideArrow();
  play_effect("tap button.ogg");
  // Pushing keeps this room beneath, so its nodes, tags and wash state are still there when the
  // popup has gone.
  Director::getInstance()->pushScene(popup);
  // The room's actions wait while the popup covers it: this runs once the popup has popped.
  runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([this, report] {
                               if (bus_clean_setting) bus_clean_setting->change_sound_bnt();
                               (this->*report)();
                             }),
                             nullptr));
}

void bus_cleanview::reportWindow() {
  broken_window->setTexture("bus_glass_final_use.png");
  if (bus_clean_hand) {
    bus_clean_hand->Particle(broken_window->getPosition(), 0.3f, false);
    bus_clean_hand->ArrowHint(broken_light->getPosition(), 0, 0.4f, 0.4f, kEndless);
  }
  broken_light->setTag(kArmed);
}

void bus_cleanview::reportLight() {
  // The whole light sits elsewhere than the broken one, and it has to move first because the
  // sparkle below reads its position.
  broken_light->setPosition(Design().at(491, 262));
  broken_light->setTexture("bus_light_use.png");
  if (bus_clean_hand) {
    bus_clean_hand->Particle(broken_light->getPosition(), 0.3f, false);
    // The arrow points at a fixed spot, while the tap is tested against the tyre's own box.
    bus_clean_hand->ArrowHint(Design().at(633, 231), 0, 0.4f, 0.4f, kEndless);
  }
  broken_tyre->setTag(kArmed);
}

void bus_cleanview::reportTyre() {
  broken_tyre->setTexture("bus_tyre_done.png");
  if (bus_clean_hand) {
    bus_clean_hand->Particle(broken_tyre->getPosition(), 0.3f, false);
    bus_clean_hand->ArrowHint(bus_body->getPosition(), 0, 0.4f, 0.4f, kEndless);
  }
  bus_body->setTag(kArmed);
}

void bus_cleanview::reportBody() {
  if (bus_clean_hand) bus_clean_hand->Particle(bus_body->getPosition(), 0.3f, false);
  paint_panel->runAction(MoveTo::create(0.5f, Vec2(-float(i5Width), 0)));
  // The body starts with picture 1, so colour 1 is the current one. The pulse both shows this and,
  // as a running action, makes onButtonClick() refuse it.
  pulse(colour_buttons[1]);
}

// --- the painting and the end ---------------------------------------------------------------------

void bus_cleanview::pulse(Node* node) {
  const Design d;
  // Runs until stopAllActions(). On a colour button that is more than show, as a running action
  // there means "current colour".
  node->runAction(RepeatForever::create(pop_scaling(d.fx, d.fy)));
}

void bus_cleanview::onButtonClick(Ref* sender, ui::Widget::TouchEventType type) {
  // Other touch events are dropped, so one press gives one stroke.
  if (type != ui::Widget::TouchEventType::ENDED) return;
  auto* button = dynamic_cast<Node*>(sender);
  // The range check keeps the number within the six body pictures.
  if (!button || button->getTag() < 1 || button->getTag() > kColours) return;
  selected_colour = button->getTag();
  play_effect("tap button.ogg");
  // A stroke still going on, or the current colour (it pulses): nothing more.
  if (tools[kSpray]->getNumberOfRunningActions() > 0 || button->getNumberOfRunningActions() > 0) return;
  const Design d;
  // Input comes back only in the stroke's last step, so anything that stops the spray's actions
  // earlier would leave the input off.
  setInput(false);
  // The old pulse has to end before the new one starts, or two colours would count as current.
  for (int n = 1; n <= kColours; ++n) colour_buttons[n]->stopAllActions();
  pulse(button);
  spray_particle->setVisible(true);
  colour_particle->resetSystem();
  runAction(Repeat::create(SoundAction::create("cleaningSpray.ogg", 0.84f), 2));
  runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] {
                               // Runs 1.0 s in, when two of the stroke's five legs are done. The
                               // colour is read only now, which works because no tap can change it
                               // while input is off.
                               bus_body->setTexture(numbered("bus_color_use_%d.png", selected_colour));
                             }),
                             nullptr));
  Sprite* spray = tools[kSpray];
  spray->setPosition(d.at(kStrokeStart));
  // Four legs over the bus and one home, 0.5 s each: 5 x 0.5 = 2.5 s. The closing callback follows
  // the last move, so spray and input switch over when the tool is back.
  std::vector<FiniteTimeAction*> stroke;
  for (const Vec2& p : kStrokePath) stroke.push_back(MoveTo::create(0.5f, d.at(p)));
  stroke.push_back(MoveTo::create(0.5f, tool_homes[kSpray]));
  stroke.push_back(CallFunc::create([this] {
    spray_particle->setVisible(false);
    if (bus_clean_hand) bus_clean_hand->Particle(Design().at(588, 404), 0, false);
    setInput(true);
  }));
  spray->runAction(Sequence::create(stroke));
  // True for the first stroke only, as the opacity changes on the next line; later strokes leave
  // the button's pulse alone.
  if (done_button->getOpacity() == kDoneWaiting) {
    done_button->setOpacity(kDoneUsable);
    // At scale 0 until then, it grows into view with its first pulse.
    done_button->runAction(
        Sequence::create(DelayTime::create(2.0f), CallFunc::create([this] { pulse(done_button); }), nullptr));
  }
}

void bus_cleanview::tapDone() {
  const Design d;
  if (bus_clean_setting) bus_clean_setting->levelComplete_Setting();
  play_effect("tap button.ogg");
  // Ends the pulse; the new opacity then fails the test in onTouchesBegan(), so the ending runs
  // once.
  done_button->stopAllActions();
  done_button->setOpacity(kDoneUsed);
  if (bus_clean_hand) bus_clean_hand->Particle(d.centre(), 0.1f, true);
  paint_panel->runAction(MoveTo::create(0.5f, Vec2(-1000, 0)));
  tools[kSpray]->runAction(MoveTo::create(0.3f, d.at(1500, 234)));
  // Each wiper turns 70 degrees out in 1 s and back in 1 s. The two turns cancel, so the endless
  // sweep does not drift.
  for (int w = 1; w <= 2; ++w)
    wipers[w]->runAction(RepeatForever::create(Sequence::create(RotateBy::create(1, 70), RotateBy::create(1, -70), nullptr)));
}

// --- frame ---------------------------------------------------------------------------------------

void bus_cleanview::KeyBackOn(float) { setKeypadEnabled(true); }
void bus_cleanview::viewScale(float) {}
// Acts on the director's dispatcher, not just on this layer, so every switch-off needs its
// switch-on.
void bus_cleanview::setInput(bool on) { Director::getInstance()->getEventDispatcher()->setEnabled(on); }

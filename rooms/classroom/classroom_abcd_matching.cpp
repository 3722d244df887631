/*
 * Builds a letter puzzle on a popup panel and runs it from touches. init lays out the shadows
 * alphabetically and the draggable letters in shuffled order, so an index into target_pieces is a
 * letter while an index into thumbs is a place in the queue. A touch stores picked_thumb,
 * drag_home and saved_z, moves drag that thumb, and the touch end sends it home through tool_end
 * before testing it against the shadows. Picking, dragging, matching and moving the queue up are
 * left to the jigsaw functions, which work on this class's arrays.
 */
#include "rooms/classroom/classroom_abcd_matching.h"

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/effects.h"
#include "common/globals.h"
#include "common/hint_hand.h"
#include "common/jigsaw.h"
#include "common/popup_opening.h"
#include "common/praise.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/director.h"
#include "qb/log.h"
#include "qb/random.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"

using namespace qb;

setting_panel* classroom_abcd_setting = nullptr;
Hand_Indication* classroom_abcd_hand = nullptr;

namespace {

// Letters beyond the fifth start here, far outside the panel, and are invisible as well.
const Vec2 kParking(1e8f, 1e8f);
// The shadows of a..z, in five rows.
const Vec2 kShadows[classroom_abcd_matching::kLetters + 1] = {
    {},
    {367, 550}, {425, 550}, {487, 550}, {542, 550}, {597, 550}, {657, 550},  // a-f
    {366, 483}, {433, 483}, {490, 483}, {541, 483}, {602, 483}, {659, 483},  // g-l
    {370, 416}, {436, 416}, {492, 416}, {558, 416}, {618, 416}, {681, 416},  // m-r
    {375, 349}, {431, 349}, {494, 349}, {556, 349}, {623, 349},              // s-w
    {455, 282}, {511, 282}, {569, 282},                                      // x-z
};
const Vec2 kSlotTable[classroom_abcd_matching::kSlots + 1] = {{}, {354, 189}, {437, 189}, {517, 189}, {597, 189}, {677, 189}};
const char* const kPrefix = "classroom_letter_use_";
// In design units: onTouchesEnded scales it by d.fx and d.fy before matching.
constexpr float kDropSide = 30;
constexpr float kLift = 90;
const char* const kMissSound = "Put_Sound.ogg";
constexpr float kMissSeconds = 0.29f;

// Expects 1 to 26: 1 gives 'a', 3 gives 'c', 26 gives 'z'. Other values give characters outside
// the alphabet.
char letterOf(int i) { return static_cast<char>('a' + i - 1); }
// `prefix`, the letter of piece i, ".png".
std::string letterFile(const char* prefix, int i) { return prefix + std::string(1, letterOf(i)) + ".png"; }

}  // namespace

Scene* classroom_abcd_matching::createScene() { return scene_frame::create_scene<classroom_abcd_matching>(); }

// The globals name this popup's overlay and hand only while it lives.
classroom_abcd_matching::~classroom_abcd_matching() {
  scene_frame::release_globals(this, classroom_abcd_setting, classroom_abcd_hand);
}

bool classroom_abcd_matching::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 0;
  overlay.overlay_z = 100;
  overlay.hand_z = 10;
  scene_frame::attach_overlay(this, overlay, classroom_abcd_setting, classroom_abcd_hand);

  popup_opening::Config opening;
  opening.background = "classroom_back_bg.png";
  opening.design_points = false;
  popup_layer = popup_opening::open(this, opening).panel;
  board = add_sprite(popup_layer, "CR_abcd_popup.png", Vec2(512, 384));

  // Has to run before the loops below: thumb_order decides which letter each thumb shows and which
  // shadow the opening hint points to.
  generate_random(kLetters);
  for (int i = 1; i <= kLetters; ++i) target_positions[i] = d.at(kShadows[i]);
  for (int s = 1; s <= kSlots; ++s) slot_positions[s] = d.at(kSlotTable[s]);

  for (int i = 1; i <= kLetters; ++i) {
    const std::string name = letterFile(kPrefix, i);
    letter_images[0][i] = name;
    letter_images[1][i] = name;
    log("image is %s", name.c_str());
  }

  for (int i = 1; i <= kLetters; ++i) {
    Sprite* shadowSprite = Sprite::create(letterFile("classroom_letter_shadow_", i));
    target_pieces[i] = shadowSprite;
    // The shadow and its letter carry the same node name, for example "c.png" for piece 3.
    shadowSprite->setName(letterFile("", i));
    shadowSprite->setScale(0);
    shadowSprite->setPosition(target_positions[i]);
    popup_layer->addChild(shadowSprite);
    // The shadows pop up one after another: a at 1.1 s, z at 3.6 s, so the last has finished at
    // 3.8 s, before the first queue letter shows at 4.2 s.
    shadowSprite->runAction(Sequence::create(DelayTime::create(1.0), DelayTime::create(i * 0.1),
                                             EaseBackOut::create(ScaleTo::create(0.2, d.fx, d.fy)), nullptr));

    // thumb_order counts from 0 and thumbs from 1. If thumb_order[0] is 3, thumbs[1] shows the
    // letter c.
    const int letter = thumb_order[i - 1];
    Sprite* thumb = Sprite::create(letter_images[0][letter]);
    thumbs[i] = thumb;
    thumb->setScale(d.fx, d.fy);
    thumb->setVisible(false);
    std::string& nodeName = letter_images[1][letter];
    // Cuts "classroom_letter_use_c.png" down to "c.png", the name given to the shadow. nodeName is
    // a reference, so the entry in letter_images[1] is shortened too, while row 0 keeps the full
    // file name.
    if (nodeName.compare(0, std::char_traits<char>::length(kPrefix), kPrefix) == 0)
      nodeName.erase(0, std::char_traits<char>::length(kPrefix));
    thumb->setName(nodeName);
    thumb->setPosition(kParking);
    if (i <= kSlots) {
      const Vec2 slot = slot_positions[i];
      // Starts 500 below its slot and still invisible; the Show in the sequence reveals it just
      // before it moves up. Slot 1 starts at 4.2 s and slot 5 at 5.0 s.
      thumb->setPosition(slot.x, slot.y - 500);
      thumb->runAction(Sequence::create(
          DelayTime::create(4.0), DelayTime::create(i * 0.2), Show::create(),
          Spawn::create(EaseBounceIn::create(MoveTo::create(0.3, slot)), SoundAction::create("Panel Entry.ogg", 0.29f),
                        nullptr),
          DelayTime::create(0.1),
          Spawn::create(EaseBounceIn::create(ScaleTo::create(0.5, 1.1f * d.fx, 1.1f * d.fy)),
                        JumpTo::create(0.3, slot, 40, 1), nullptr),
          ScaleTo::create(0.5, d.fx, d.fy), nullptr));
    }
    popup_layer->addChild(thumb, 3);
    thumb->setTag(i);
    log("%d", i);
  }

  hint_skeleton = scene_frame::add_hint_skeleton(this, 99);

  scene_frame::start_frame(this);
  scene_frame::bind_touches(this);
  // Leads from near slot 1 to the shadow of the letter lying there. Slot 1 has settled at 5.6 s
  // (4.2 + 0.3 + 0.1 + 0.5 + 0.5), so the 6 s delay shows the hint after that.
  show_one_way_hint(Vec2(390, 145), target_positions[thumb_order[0]] + Vec2(25, -22), 6.0f);
  return true;
}

void classroom_abcd_matching::generate_random(int n) {
  jigsaw::generate_random(n, thumb_order, shuffle_pool, kQueueCapacity);
}

bool classroom_abcd_matching::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // The thumbs are children of popup_layer, so the touch is converted to that layer's space;
  // touch_point is in this layer's space and is not used for picking. A matched letter has opacity
  // 0, which the NonZero mode is there to leave out.
  const int i = jigsaw::pick(thumbs, kLetters, popup_layer->convertTouchToNodeSpace(touch), jigsaw::PickOpacity::NonZero);
  if (i == 0) return true;
  Sprite* thumb = thumbs[i];
  log("Tag is %d", thumb->getTag());
  log("Name is %s", thumb->getName().c_str());
  if (classroom_abcd_setting) classroom_abcd_setting->Hide_Panal();
  // The first letter picked ends the hint, including one that is still waiting for its delay.
  hint_skeleton->stopAllActions();
  hint_skeleton->setVisible(false);
  hint_skeleton->clearTracks();
  play_effect("tap button.ogg");
  picked_thumb = i;
  is_dragging = true;
  // Place and z order are saved before the letter is raised to 100, because tool_end needs the old
  // values to put it back.
  saved_z = thumb->getLocalZOrder();
  drag_home = thumb->getPosition();
  thumb->setLocalZOrder(100);
  return true;
}

void classroom_abcd_matching::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (is_dragging && picked_thumb >= 1)
    jigsaw::drag(thumbs[picked_thumb], popup_layer->convertTouchToNodeSpace(touch), kLift);
}

void classroom_abcd_matching::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // Stands before the guard, so the panel comes back after a touch that picked no letter too.
  if (classroom_abcd_setting) classroom_abcd_setting->Show_Panal();
  if (!is_dragging || picked_thumb < 1) return;
  // Every release starts the flight home; a match only makes the flying letter invisible.
  tool_end();
  const Design d;
  Sprite* letter = thumbs[picked_thumb];
  // k is the index of the matching shadow, and 0 means no match, in which case the letter just
  // continues its flight home.
  const int k = jigsaw::match(letter, target_pieces, kLetters, kDropSide * d.fx, kDropSide * d.fy, false);
  if (k == 0) return;
  is_dragging = false;
  letter->setOpacity(0);
  play_effect("Puzzle Put.ogg");
  Sprite* shadowSprite = target_pieces[k];
  // Shadows are in alphabetical order, so k names the letter directly without thumb_order: k = 2
  // loads "classroom_letter_use_b.png".
  shadowSprite->setTexture(letterFile(kPrefix, k));
  Pop(shadowSprite, d.fx, d.fy);
  if (classroom_abcd_hand) classroom_abcd_hand->Particle(letter->getPosition(), 0.1f, false);
  // Relies on picked_thumb still naming the matched letter, and comes after the particle call,
  // which reads that letter's position.
  change_position();
  ++placed_count;
  log("counter is %d", placed_count);
  if (placed_count == kLetters) scheduleOnce(&classroom_abcd_matching::change_scene, 1.0f);
}

void classroom_abcd_matching::change_position() {
  jigsaw::change_position(thumbs, kLetters, picked_thumb, slot_positions, kSlots);
}

void classroom_abcd_matching::tool_end() {
  is_dragging = false;
  Sprite* letter = thumbs[picked_thumb];
  // Copied into a local because the callback runs later, when another pick may already have
  // overwritten saved_z and picked_thumb.
  const int z = saved_z;
  jigsaw::tool_end(letter, drag_home, kMissSound, kMissSeconds, [letter, z] { letter->setLocalZOrder(z); });
}

void classroom_abcd_matching::change_scene(float) { Director::getInstance()->popScene(); }

void classroom_abcd_matching::show_one_way_hint(Vec2 from, Vec2 to, float delay) {
  hint_hand::show_one_way_hint(hint_skeleton, from, to, delay);
}

void classroom_abcd_matching::show_hint(Vec2 position, const std::string& animation, float delay) {
  hint_hand::show_hint(hint_skeleton, position, animation, delay);
}

void classroom_abcd_matching::hide_hint() { hint_hand::hide_hint(hint_skeleton); }

void classroom_abcd_matching::onKeyReleased(KeyCode, Event*) {}
void classroom_abcd_matching::KeyBackOn(float) { setKeypadEnabled(true); }
void classroom_abcd_matching::viewScale(float) {}
// Switches the director's shared dispatcher, so this and Touch_Disable affect every listener on
// it, not just this popup.
void classroom_abcd_matching::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
void classroom_abcd_matching::Touch_Disable() { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void classroom_abcd_matching::Tap_Sound() { play_effect("tap button.ogg"); }

void classroom_abcd_matching::appriciation() { play_random_appriciation(); }

void classroom_abcd_matching::wrong_appriciation() { play_random_wrong_appriciation(); }

// Ends the director itself, whereas change_scene only pops this scene.
void classroom_abcd_matching::menuCloseCallback(Ref*) { Director::getInstance()->end(); }

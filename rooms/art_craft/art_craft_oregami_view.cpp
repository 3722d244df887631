/*
 * Plays a paper-folding sequence as a table-driven state machine. Each model has a list of Fold
 * rows, and the tag on a tap spot is its state: fold looks for the row that matches the tapped
 * spot and its tag, queues that row's skeleton steps, updates the spots, hint and sparkle, and
 * writes the next tag. init plays the opening steps and tags spot A with 1, which arms the first
 * row. The row with a completion delay schedules view_complete, which lights the done button, and
 * a tap on that pops the scene.
 */
#include "rooms/art_craft/art_craft_oregami_view.h"

#include <cstdio>
#include <string>
#include <vector>

#include "common/Hand_Indication.h"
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
#include "qb/skeleton.h"
#include "qb/sprite.h"

using namespace qb;

Hand_Indication* hand_art_craft_oregami_view = nullptr;
setting_panel* setting_art_craft_oregami_view = nullptr;

namespace {

constexpr int A = 0, B = 1;
enum class Hint { Show, Hide, Keep };

// One fold: the tapped spot's tag before and after, the steps queued (the last one loops), the
// changes to the spots, the hint, the sparkle and the completion.
struct Fold {
  int spot;
  // A pair of spot and from may appear only once in a model's table, since fold stops at its first
  // match.
  int from, to;
  std::vector<int> steps;
  Hint hint = Hint::Show;
  Vec2 hintFrom, hintTo;
  float hintDelay = 0;
  float sparkle = -1;  // delay; below 0: none
  bool sparkleAt = false;
  Vec2 sparklePoint;
  float complete = 0;  // delay of view_complete; 0: none
  // Spot changes.
  bool moveSpot = false;
  Vec2 spotTo;
  bool rescale = false;
  Vec2 spotScale;
  const char* picture = nullptr;
  int otherSpotTag = 0;  // 0: none; the other spot takes this tag
  bool moveOther = false;
  Vec2 otherTo;
};

// Builds a row that ends by showing the hand for the next fold, not for the one just made. The
// model functions add spot changes to the returned row where they need them.
Fold show(int spot, int from, int to, std::vector<int> steps, Vec2 hf, Vec2 ht, float hd, float sparkle) {
  Fold f;
  f.spot = spot;
  f.from = from;
  f.to = to;
  f.steps = std::move(steps);
  f.hintFrom = hf;
  f.hintTo = ht;
  f.hintDelay = hd;
  f.sparkle = sparkle;
  return f;
}

// Builds a row without a new hint, so the hint points stay zero and unused. It also serves model
// 3's fold from tag 5, which hides the hand and sparkles after 1 s but has complete 0, so the
// sequence goes on.
Fold last(int spot, int from, int to, std::vector<int> steps, Hint hint, float sparkle, float complete) {
  Fold f;
  f.spot = spot;
  f.from = from;
  f.to = to;
  f.steps = std::move(steps);
  f.hint = hint;
  f.sparkle = sparkle;
  f.complete = complete;
  return f;
}

// The first tap queues steps 3 and 4 once and 5 as a loop, and at once moves spot A to (505, 330)
// with scale 16 by 11 and tag 2. Step numbers run on from the opening steps 0 to 2 up to 14.
std::vector<Fold> model1() {
  Fold f1 = show(A, 1, 2, {3, 4, 5}, {333, 423}, {436, 380}, 3.5f, 2.0f);
  f1.rescale = true;
  f1.spotScale = {16, 11};
  f1.moveSpot = true;
  f1.spotTo = {505, 330};
  f1.sparkleAt = true;
  f1.sparklePoint = {505, 330};
  return {f1, show(A, 2, 3, {6, 7}, {681, 420}, {576, 374}, 3.3f, 3.0f),
          show(A, 3, 4, {8, 9, 10}, {514, 232}, {501, 348}, 3.2f, 3.0f),
          last(A, 4, 5, {11, 12, 13, 14}, Hint::Hide, -1, 8.0f)};
}

// Spot A stays in one place for all 14 folds; only the hint moves. Row 1 hints (289, 312) to (335,
// 346) for the second fold, and row 2 hints the same line backwards for the third.
std::vector<Fold> model2() {
  return {show(A, 1, 2, {3, 4, 5}, {289, 312}, {335, 346}, 3.5f, 2.0f),
          show(A, 2, 3, {6, 7}, {335, 346}, {289, 312}, 2.0f, 2.0f),
          show(A, 3, 4, {8, 9}, {756, 318}, {711, 340}, 3.2f, 3.0f),
          show(A, 4, 5, {10, 11}, {711, 340}, {756, 318}, 2.5f, 1.0f),
          show(A, 5, 6, {12, 13}, {294, 453}, {366, 450}, 2.5f, 1.0f),
          show(A, 6, 7, {14, 15}, {752, 446}, {682, 443}, 2.5f, 1.0f),
          show(A, 7, 8, {16, 17, 18}, {331, 318}, {370, 350}, 3.0f, 1.0f),
          show(A, 8, 9, {19, 20}, {717, 319}, {672, 345}, 3.0f, 1.0f),
          show(A, 9, 10, {21, 22, 23}, {334, 460}, {413, 459}, 3.0f, 1.0f),
          show(A, 10, 11, {24, 25}, {714, 461}, {634, 457}, 3.0f, 1.0f),
          show(A, 11, 12, {26, 27, 28}, {375, 598}, {445, 508}, 3.0f, 1.0f),
          show(A, 12, 13, {29, 30}, {670, 599}, {588, 524}, 3.0f, 1.0f),
          show(A, 13, 14, {31, 32, 33}, {501, 528}, {509, 417}, 3.0f, 1.0f),
          last(A, 14, 15, {34, 35}, Hint::Hide, -1, 2.1f)};
}

// The first fold gives spot A a new picture, scale and place, (518, 531), while the sparkle
// appears at (516, 430), where the spot stood at the start.
std::vector<Fold> model3() {
  Fold f1 = show(A, 1, 2, {3, 4, 5}, {623, 446}, {526, 497}, 3.5f, 2.0f);
  f1.picture = "oragami_thumb_2.png";
  f1.rescale = true;
  f1.spotScale = {3, 3};
  f1.moveSpot = true;
  f1.spotTo = {518, 531};
  f1.sparkleAt = true;
  f1.sparklePoint = {516, 430};
  return {f1,
          show(A, 2, 3, {6, 7}, {409, 444}, {515, 491}, 2.0f, 2.0f),
          show(A, 3, 4, {8, 9, 10}, {528, 589}, {520, 482}, 3.2f, 3.0f),
          show(A, 4, 5, {11, 12, 13}, {524, 601}, {517, 488}, 2.5f, 1.0f),
          last(A, 5, 6, {14, 15, 16}, Hint::Hide, 1.0f, 0),
          last(A, 6, 7, {17, 18}, Hint::Keep, -1, 2.66f)};
}

// The two spots take turns through otherSpotTag. Spot A goes from 1 to 6, then parks at 500 and
// sets B to 1; B goes from 1 to 6, parks at 500, and moves A to (205, 581) with tag 7. A then
// parks at 1000 and sets B to 7, whose fold completes the model. No row starts from 500 or 1000,
// so a parked spot does nothing until the other one changes its tag.
std::vector<Fold> model4() {
  Fold a6 = show(A, 6, 500, {15, 16}, {710, 412}, {480, 206}, 2.0f, 1.0f);
  a6.otherSpotTag = 1;
  Fold b6 = show(B, 6, 500, {27, 28}, {198, 533}, {469, 408}, 2.0f, 1.0f);
  b6.otherSpotTag = 7;
  b6.moveOther = true;
  b6.otherTo = {205, 581};
  Fold a7 = show(A, 7, 1000, {29, 30}, {598, 303}, {444, 408}, 2.0f, 1.0f);
  a7.otherSpotTag = 7;
  a7.sparkleAt = true;
  a7.sparklePoint = {205, 581};
  return {show(A, 1, 2, {4, 5}, {279, 412}, {395, 416}, 2.0f, 1.0f),
          show(A, 2, 3, {6, 7, 8}, {236, 481}, {313, 417}, 3.2f, 2.0f),
          show(A, 3, 4, {9, 10}, {465, 452}, {381, 393}, 2.0f, 1.0f),
          show(A, 4, 5, {11, 12}, {339, 283}, {324, 389}, 3.0f, 1.0f),
          show(A, 5, 6, {13, 14}, {331, 424}, {157, 469}, 2.2f, 1.0f),
          a6,
          show(B, 1, 2, {17, 18}, {546, 386}, {666, 388}, 2.0f, 1.0f),
          show(B, 2, 3, {19, 20}, {666, 388}, {546, 386}, 2.0f, 1.0f),
          show(B, 3, 4, {21, 22}, {495, 394}, {615, 397}, 2.0f, 1.0f),
          show(B, 4, 5, {23, 24}, {729, 398}, {613, 397}, 2.0f, 1.0f),
          show(B, 5, 6, {25, 26}, {584, 440}, {594, 322}, 2.0f, 1.0f),
          b6,
          a7,
          last(B, 7, 500, {31, 32}, Hint::Hide, -1, 2.7f)};
}

std::vector<Fold> model5() {
  return {show(A, 1, 2, {3, 4}, {561, 445}, {453, 443}, 1.5f, 1.0f),
          show(A, 2, 3, {5, 6, 7}, {388, 588}, {466, 513}, 3.2f, 2.0f),
          show(A, 3, 4, {8, 9, 10}, {634, 593}, {543, 514}, 3.5f, 1.0f),
          show(A, 4, 5, {11, 12, 13}, {384, 482}, {502, 479}, 3.2f, 1.0f),
          show(A, 5, 6, {14, 15, 16}, {645, 495}, {536, 440}, 3.5f, 1.0f),
          show(A, 6, 7, {17, 18, 19}, {368, 314}, {451, 330}, 3.5f, 1.0f),
          show(A, 7, 8, {20, 21, 22}, {661, 322}, {564, 314}, 3.3f, 1.0f),
          last(A, 8, 9, {23, 24}, Hint::Hide, -1, 2.7f)};
}

const std::vector<Fold>& foldTable(int model) {
  // Built once, on the first call, and kept until the program ends, so the returned reference
  // stays valid. An invalid model gets the empty table, which lets fold and foldCount work without
  // a range check of their own.
  static const std::vector<Fold> tables[art_craft_oregami_view::kModels + 1] = {{},       model1(), model2(),
                                                                                model3(), model4(), model5()};
  static const std::vector<Fold> none;
  return model >= 1 && model <= art_craft_oregami_view::kModels ? tables[model] : none;
}

// Set-up per model: the three start steps, spot A's scale, place and picture, spot B's (model 4)
// and the first hint.
struct Start {
  // The first two play once and the third loops until a fold queues more. Model 4 starts at 1, so
  // its fold rows begin with step 4 where the other models begin with 3.
  int steps[3];
  Vec2 scaleA, atA;
  const char* pictureA;
  bool usesB;
  Vec2 scaleB, atB;
  Vec2 hintFrom, hintTo;
};
const Start kStarts[art_craft_oregami_view::kModels + 1] = {
    {},
    {{0, 1, 2}, {16, 15}, {505, 420}, "dummy_dot.png", false, {}, {}, {511, 489}, {508, 371}},
    {{0, 1, 2}, {4, 5}, {522, 441}, "oragami_thumb_2.png", false, {}, {}, {516, 279}, {501, 387}},
    {{0, 1, 2}, {15, 12}, {516, 430}, "dummy_dot.png", false, {}, {}, {512, 373}, {509, 487}},
    {{1, 2, 3}, {13, 15}, {347, 418}, "dummy_dot.png", true, {15, 15}, {604, 388}, {395, 416}, {279, 412}},
    {{0, 1, 2}, {15, 21}, {512, 430}, "dummy_dot.png", false, {}, {}, {456, 447}, {572, 443}}};

std::string step(int n) { return numbered("Step_%d", n); }

}  // namespace

int art_craft_oregami_view::foldCount(int model) { return int(foldTable(model).size()); }

// Reads the delay from the last row, so the completing fold must stay last in its table: 8 s for
// model 1, 2.66 s for model 3.
float art_craft_oregami_view::completionDelay(int model) {
  const std::vector<Fold>& table = foldTable(model);
  return table.empty() ? 0 : table.back().complete;
}

Scene* art_craft_oregami_view::createScene() { return scene_frame::create_scene<art_craft_oregami_view>(); }

art_craft_oregami_view::~art_craft_oregami_view() {
  scene_frame::release_globals(this, hand_art_craft_oregami_view, setting_art_craft_oregami_view);
}

bool art_craft_oregami_view::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 0;
  overlay.hand_z = 100;
  overlay.overlay_z = 101;
  scene_frame::attach_overlay(this, overlay, setting_art_craft_oregami_view, hand_art_craft_oregami_view);

  background = Sprite::create("bg_oregami.png");
  background->setPosition(d.at(512, 384));
  const Size bg = background->getContentSize();
  // Each axis is scaled on its own to fill the window; the test avoids a division by zero when the
  // image has no size.
  if (bg.width > 0 && bg.height > 0) background->setScale(d.win.width / bg.width, d.win.height / bg.height);
  addChild(background, 0);

  for (Sprite*& spot : spots) {
    spot = Sprite::create("dummy_dot.png");
    spot->setScale(d.fx, d.fy);
    // z -1 puts the spots behind the background, so they serve as tap areas found by their
    // bounding boxes.
    addChild(spot, -1);
    spot->setColor(Color3B::RED);
  }

  skeleton = SkeletonAnimation::createWithJsonFile(numbered("oregami_anim_%d.json", which_oregami),
                                                   numbered("oregami_anim_%d.atlas", which_oregami), 1.0f);
  skeleton->setScale(d.fx, d.fy);
  addChild(skeleton, 0);
  // Steps play at 1.5 times their speed, while the hint, sparkle and completion delays are in
  // plain seconds; a change here shifts the two against each other.
  skeleton->setTimeScale(1.5f);

  if (which_oregami >= 1 && which_oregami <= kModels) {
    const Start& s = kStarts[which_oregami];
    skeleton->setPosition(0, 0);
    skeleton->setAnimation(0, step(s.steps[0]), false);
    skeleton->addAnimation(0, step(s.steps[1]), false, 0);
    skeleton->addAnimation(0, step(s.steps[2]), true, 0);
    spots[A]->setScale(s.scaleA.x, s.scaleA.y);
    spots[A]->setPosition(d.at(s.atA));
    if (which_oregami == 2) spots[A]->setTexture(s.pictureA);
    if (s.usesB) {
      spots[B]->setScale(s.scaleB.x, s.scaleB.y);
      spots[B]->setPosition(d.at(s.atB));
    }
    if (hand_art_craft_oregami_view)
      hand_art_craft_oregami_view->OneWayMove(d.at(s.hintFrom), d.at(s.hintTo), 0, 3.0f, 0.4f, -1);
  }

  scene_frame::start_frame(this, false);  // squeezed with the chooser, its parent
  scene_frame::bind_touches(this);

  done_button = Sprite::create("setting_done.png");
  done_button->setScale(0);
  done_button->setPosition(920 * d.fx + float(i5Width), 720 * d.fy);
  addChild(done_button, 10);
  done_button->setOpacity(kDoneUnlit);
  done_button->runAction(Sequence::create(DelayTime::create(1.0f), ScaleTo::create(0.2f, d.fx, d.fy), nullptr));

  // Arms the first row, which starts from tag 1. Spot B is not tagged here; in model 4 it gets its
  // 1 from spot A's sixth fold.
  spots[A]->setTag(1);
  return true;
}

bool art_craft_oregami_view::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (done_button->getOpacity() == kDoneLit && done_button->getBoundingBox().containsPoint(touch_point)) {
    play_effect("tap button.ogg");
    done_button->stopAllActions();
    done_button->setOpacity(kDoneUnlit);
    scheduleOnce(&art_craft_oregami_view::change_scene, 1.0f);
  }
  if (which_oregami < 1 || which_oregami > kModels) return true;
  // The background runs an empty delay as a lock: while it lasts, 2 s here and 1 s for spot B, no
  // new fold starts. It also keeps one touch that lies in both boxes from folding A and B
  // together.
  if (spots[A]->getBoundingBox().containsPoint(touch_point) && background->getNumberOfRunningActions() == 0) {
    background->runAction(DelayTime::create(2.0f));
    fold(A);
  }
  if (which_oregami == 4 && spots[B]->getBoundingBox().containsPoint(touch_point) &&
      background->getNumberOfRunningActions() == 0) {
    background->runAction(DelayTime::create(1.0f));
    fold(B);
  }
  return true;
}

bool art_craft_oregami_view::fold(int spot) {
  const Design d;
  Sprite* tapped = spots[spot];
  Sprite* other = spots[1 - spot];
  for (const Fold& f : foldTable(which_oregami)) {
    if (f.spot != spot || f.from != tapped->getTag()) continue;
    if (which_oregami == 5) play_effect("paper_fold.ogg");
    // Only the last step loops: {3, 4, 5} plays 3 and 4 once and repeats 5 until the next fold
    // queues behind it.
    for (size_t i = 0; i < f.steps.size(); ++i) skeleton->addAnimation(0, step(f.steps[i]), i + 1 == f.steps.size(), 0);
    // Taken before the spot moves below, so that a row without its own point sparkles where the
    // spot was tapped.
    const Vec2 sparkleAt = f.sparkleAt ? d.at(f.sparklePoint) : tapped->getPosition();
    if (f.picture) tapped->setTexture(f.picture);
    if (f.rescale) tapped->setScale(f.spotScale.x, f.spotScale.y);
    if (f.moveSpot) tapped->setPosition(d.at(f.spotTo));
    tapped->setTag(f.to);
    if (f.moveOther) other->setPosition(d.at(f.otherTo));
    if (f.otherSpotTag) other->setTag(f.otherSpotTag);
    if (Hand_Indication* hand = hand_art_craft_oregami_view) {
      if (f.hint != Hint::Keep) hand->HideHand();
      if (f.hint == Hint::Show) hand->OneWayMove(d.at(f.hintFrom), d.at(f.hintTo), 0, f.hintDelay, 0.4f, -1);
      if (f.sparkle >= 0) hand->Particle(sparkleAt, f.sparkle, false);
    }
    if (f.complete > 0) scheduleOnce(&art_craft_oregami_view::view_complete, f.complete);
    if (which_oregami != 5) play_effect("paper_fold.ogg");
    ++folds;
    return true;
  }
  return false;
}

// The done button accepts a tap only after this, as opacity 255 is what onTouchesBegan tests. The
// pulse repeats until that tap stops it.
void art_craft_oregami_view::view_complete(float) {
  const Design d;
  if (hand_art_craft_oregami_view) hand_art_craft_oregami_view->Particle(d.at(512, 384), 1.0f, true);
  done_button->setOpacity(kDoneLit);
  done_button->runAction(RepeatForever::create(pop_scaling(d.fx, d.fy)));
}

void art_craft_oregami_view::onTouchesMoved(Touch* touch, Event*) { touch_point = convertTouchToNodeSpace(touch); }
void art_craft_oregami_view::onTouchesEnded(Touch* touch, Event*) { touch_point = convertTouchToNodeSpace(touch); }
void art_craft_oregami_view::change_scene(float) { Director::getInstance()->popScene(); }
void art_craft_oregami_view::onKeyReleased(KeyCode, Event*) {}
void art_craft_oregami_view::KeyBackOn(float) { setKeypadEnabled(true); }
void art_craft_oregami_view::viewScale(float) {}
void art_craft_oregami_view::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
void art_craft_oregami_view::Touch_Disable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void art_craft_oregami_view::Tap_Sound() { play_effect("tap button.ogg"); }
void art_craft_oregami_view::appriciation() { play_random_appriciation(); }
void art_craft_oregami_view::wrong_appriciation() { play_random_wrong_appriciation(); }

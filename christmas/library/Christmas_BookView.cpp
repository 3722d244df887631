/*
 * Runs a three-stage touch game on one layer: pick the matching choice, spread glue along the torn
 * line, rub the dirt away, then pop the scene. The stages are kept apart largely by where things
 * stand: both tools wait beyond the right edge, out of reach, until callGlue slides the bottle in
 * and glueDone slides the eraser in. onTouchesBegan sets holding and held_kind, onTouchesMoved
 * hands the drag to glueMove or eraserMove, and onTouchesEnded puts the tool back. The counts
 * glued and erased carry the progress from one drag to the next.
 */
#include "christmas/library/Christmas_BookView.h"

#include <vector>

#include "app/BridgeClass.h"
#include "common/Hand_Indication.h"
#include "common/design.h"
#include "common/effects.h"
#include "common/globals.h"
#include "common/rubbing.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/particles.h"
#include "qb/random.h"
#include "qb/render_texture.h"
#include "qb/sprite.h"

using namespace qb;

setting_panel* Christmas_BookView_Setting = nullptr;
Hand_Indication* hnd_BookView = nullptr;

const Vec2 Christmas_BookView::kParking(1e8f, 1e8f);

namespace {

using Book = Christmas_BookView;
constexpr int kEndless = -1;

// Points in the 1024 by 768 design space. Entry 0 is a filler, so k matches the number in the
// picture's file name.
const Vec2 kChoicePoints[Book::kChoices + 1] = {{}, {693, 523}, {912, 523}, {693, 274}, {912, 274}};
const Vec2 kSpotPoints[Book::kSpots + 1] = {{}, {140, 532}, {437, 551}, {148, 336}, {406, 364}};
// The cells follow the tear in three runs: 1 to 9 along the bottom, 10 to 16 up the right side, 17
// to 25 across the top. They are absolute points and not offsets from the book, so they have to be
// shifted together with kBookAt.
const Vec2 kCellPoints[Book::kCells + 1] = {
    {},         {192, 241}, {202, 277}, {234, 270}, {267, 271}, {307, 293}, {349, 306}, {376, 290}, {387, 259},
    {371, 239}, {524, 365}, {503, 373}, {498, 404}, {480, 428}, {494, 460}, {503, 484}, {519, 527}, {172, 644},
    {169, 619}, {210, 623}, {254, 616}, {289, 598}, {332, 595}, {366, 606}, {398, 614}, {400, 638}};

const Vec2 kBookAt(283, 379);
// No flag bars the glue before its stage, so this x must stay beyond the 1024 design width by more
// than half the sprite.
const Vec2 kToolsAway(1500, 260);
const Vec2 kGlueRest(872, 260), kGlueLetGo(872, 232), kGlueGone(1800, 300);
const Vec2 kGlueHintFrom(873, 223), kGlueHintTo(277, 323);
const Vec2 kEraserRest(834, 303), kEraserGone(1834, 303);
const Vec2 kStampOffset(-165, -80);  // the glue's tip from the finger; also where the probe goes
const char* const kClick = "general_click.mp3";

void stopEffect(unsigned id) { AudioEngine::getInstance()->stopEffect(id); }

}  // namespace

// An index outside the table gives the zero point, here and in the two lookups below.
Vec2 Christmas_BookView::cellPoint(int k) { return k >= 1 && k <= kCells ? kCellPoints[k] : Vec2::ZERO; }
Vec2 Christmas_BookView::choicePoint(int k) { return k >= 1 && k <= kChoices ? kChoicePoints[k] : Vec2::ZERO; }
Vec2 Christmas_BookView::spotPoint(int k) { return k >= 1 && k <= kSpots ? kSpotPoints[k] : Vec2::ZERO; }

Scene* Christmas_BookView::createScene() { return scene_frame::create_scene<Christmas_BookView>(); }

Christmas_BookView::~Christmas_BookView() {
  scene_frame::release_globals(this, Christmas_BookView_Setting, hnd_BookView);
}

bool Christmas_BookView::init() {
  if (!Layer::init()) return false;
  const Design d;
  // The glue stamps erase: scale 2, at the glue's tip.
  glue_ = erase_layer::Brush("dummy_dot.png", Vec2(2, 2), kStampOffset, erase_layer::kErase);
  // Drawn before the sprites are built, because it picks the book's texture and decides which
  // choice gets the kRight tag.
  right_number = Random::randInt(1, kChoices);

  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;
  overlay.how_open = 1;
  overlay.overlay_z = 1000;
  overlay.hand_z = 50;
  scene_frame::attach_overlay(this, overlay, Christmas_BookView_Setting, hnd_BookView);

  background = add_sprite(this, "Chrm_BLV_BG.png", Vec2(512, 384));
  book = add_sprite(this, numbered("Chrm_BLV_UseBook%d.png", right_number), kBookAt);
  for (int k = 1; k <= kChoices; ++k) {
    choice[k] = add_sprite(this, numbered("Chrm_BLV_ColorTap%d.png", k), kChoicePoints[k], Placement().ownScale());
    // takeChoice tests this tag, not right_number, so changing right_number after init does not
    // change the answer.
    choice[k]->setTag(k == right_number ? kRight : 0);
    dirt[k] = add_sprite(this, numbered("Chrm_BLV_Dirt%d.png", k), kSpotPoints[k], Placement().ownScale());
  }
  answer_mark = add_sprite(this, "Chrm_BLV_Right.png", kParking, Placement().scaled(1.2f));
  answer_mark->setPosition(kParking);
  tinted_line = add_sprite(this, "Chrm_BLV_BookWhiteLine.png", kBookAt);
  tinted_line->setColor(Color3B(5, 232, 231));
  tinted_line->setVisible(false);
  // Stands on the book's own point at z 2; a right pick fades it in 0.1 s and so uncovers what
  // lies below.
  cover = add_sprite(this, "Chrm_BLV_Book1.png", kBookAt, Placement().atZ(2));
  glue_bottle = add_sprite(this, "Chrm_BLV_UseGlue.png", kToolsAway, Placement().atZ(20).scaled(0.8f));
  eraser = add_sprite(this, "Chrm_BLV_EraserUse.png", kToolsAway, Placement().atZ(20));
  glue_particle = ParticleSystem::create("GlueParticle.plist");
  glue_particle->setPosition(d.at(1000, 1000));
  glue_particle->stopSystem();
  glue_particle->setPositionType(ParticleSystem::PositionType::Grouped);
  addChild(glue_particle, 20);
  star_particle = ParticleSystem::create("partStarSelect.plist");
  star_particle->setPosition(d.at(1000, 1000));
  star_particle->stopSystem();
  star_particle->setPositionType(ParticleSystem::PositionType::Grouped);
  addChild(star_particle, 20);
  // Stands in for the tool in hit tests: cells and dirt are tested against this dot's box and not
  // the tool picture's, so the 1.5 scale sets how wide the glue and the eraser reach.
  tool_probe = add_sprite(this, "dummy_dot.png", Vec2(527, 397), Placement().atZ(-2).scaled(1.5f));

  std::vector<Vec2> points;
  for (int k = 1; k <= kCells; ++k) points.push_back(d.at(kCellPoints[k]));
  cells.create(this, points, 0);
  for (size_t i = 0; i < cells.size(); ++i) cells.dot(i)->setVisible(false);

  // The blink marks the first choice whatever the right number is.
  if (hnd_BookView) hnd_BookView->Blink(choice[1]->getPosition(), 0, 0.5f, 0.7f, kEndless);
  scene_frame::start_frame(this);
  scene_frame::bind_touches(this);
  return true;
}

// --- touches ---------------------------------------------------------------------------------------

bool Christmas_BookView::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // The view points stay raw here; Render_Move converts them when it draws.
  stroke_now = touch->getLocationInView();
  stroke_before = touch->getPreviousLocationInView();

  if (book->getTag() != kRight) {
    for (int k = 1; k <= kChoices; ++k) {
      // The first box that holds the touch ends the search, even when the lock refuses the pick,
      // so one touch tries one choice at most.
      if (!choice[k]->getBoundingBox().containsPoint(touch_point)) continue;
      if (background->getNumberOfRunningActions() == 0) takeChoice(k);
      break;
    }
  }

  // A running action makes the bottle untakeable: the 0.5 s slide in, the 0.5 s slide out after
  // the stage, and the 0.2 s turn upright after a release.
  if (glue_bottle->getBoundingBox().containsPoint(touch_point) && glue_bottle->getNumberOfRunningActions() == 0) {
    if (Christmas_BookView_Setting) Christmas_BookView_Setting->Hide_Panal();
    if (hnd_BookView) hnd_BookView->HideHand();
    glue_bottle->stopAllActions();
    glue_bottle->runAction(RotateTo::create(0.5, -120));
    play_effect(kClick);
    holding = true;
    held_kind = kGlue;
    // Duration -1 keeps the emitter going until stopSystem, and resetSystem starts it again after
    // an earlier stop.
    glue_particle->setDuration(-1);
    glue_particle->resetSystem();
  } else if (erased < kSpots && eraser->getBoundingBox().containsPoint(touch_point)) {
    play_effect(kClick);
    holding = true;
    held_kind = kEraser;
    if (Christmas_BookView_Setting) Christmas_BookView_Setting->Hide_Panal();
    if (hnd_BookView) hnd_BookView->HideHand();
  }
  return true;
}

void Christmas_BookView::takeChoice(int k) {
  Sprite* c = choice[k];
  Scale_In_out(c, 0, 1);
  background->runAction(DelayTime::create(1.0));  // no further choice for 1 s
  if (hnd_BookView) hnd_BookView->HideHand();
  if (c->getTag() == kRight) {
    appriciation();
    star_particle->setPosition(c->getPosition());
    star_particle->resetSystem();
    play_effect("sfxRightObject.mp3");
    // An earlier wrong pick leaves the mark faded out, so its opacity has to be restored or the
    // tick would not be seen.
    answer_mark->setOpacity(255);
    answer_mark->stopAllActions();
    answer_mark->setTexture("Chrm_BLV_Right.png");
    answer_mark->setPosition(c->getPosition());
    answer_mark->runAction(FadeOut::create(0.5));
    cover->runAction(FadeOut::create(0.1));
    // Closes the choices for good. The background's lock ends after 1 s and would otherwise let
    // the child pick again while the choices shrink.
    book->setTag(kRight);
    scheduleOnce(&Christmas_BookView::callGlue, 1.0f);
    return;
  }
  wrong_appriciation();
  play_effect("sfxWrongObject.mp3");
  answer_mark->setRotation(0);
  answer_mark->stopAllActions();
  answer_mark->setTexture("Chrm_BLV_Wrong.png");
  answer_mark->setPosition(c->getPosition());
  FiniteTimeAction* shake =
      Sequence::create(RotateTo::create(0.1, -20), RotateTo::create(0.1, 20), RotateTo::create(0.1, 0), nullptr);
  // The cross takes 0.1 + 2 x 0.3 + 0.2 = 0.9 s, which fits inside the 1 s lock, so the next pick
  // does not cut it short.
  answer_mark->runAction(
      Sequence::create(FadeIn::create(0.1), Repeat::create(shake, 2), FadeOut::create(0.2), nullptr));
}

void Christmas_BookView::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  stroke_now = touch->getLocationInView();
  stroke_before = touch->getPreviousLocationInView();
  if (!holding) return;
  if (held_kind == kGlue)
    glueMove();
  else if (held_kind == kEraser)
    eraserMove();
}

// The finger holds the bottle while the work happens at its tip, down and to the left. A
// touch_point of (500, 400) puts the bottle at (430, 400) and the probe at (335, 320). The probe
// uses the same offset as the stamps, so cells are counted where the line is erased.
void Christmas_BookView::glueMove() {
  glue_bottle->setPosition(touch_point + Vec2(-70, 0));
  tool_probe->setPosition(touch_point + kStampOffset);
  glue_particle->setPosition(touch_point + Vec2(-160, -70));
  Render_Move();
  cells.count(tool_probe->getBoundingBox(), [this] {
    if (hnd_BookView) hnd_BookView->hide_hint();
    // While the 0.36 s guard runs on the background, further cells count in silence, so a fast
    // stroke does not restart the clip at each one.
    if (background->getNumberOfRunningActions() == 0) {
      stopEffect(sound_id);
      sound_id = guarded_clip(background, "Drop.ogg", 0.36f);
    }
    ++glued;
    if (glued == 10 || glued == 18) appriciation();
    if (glued < kCells) return true;
    // The callback answers false after this call because glued has just gone back to 0 and the
    // stage is over.
    glueDone();
    return false;
  });
}

void Christmas_BookView::glueDone() {
  const Design d;
  stopEffect(sound_id);
  glue_particle->stopSystem();
  glued = 0;
  // Without this the release would run the glue branch of onTouchesEnded, which stops the bottle's
  // actions and sets it back on the page, cancelling the exit started below.
  holding = false;
  appriciation();
  glue_bottle->runAction(MoveTo::create(0.5, d.at(kGlueGone)));
  cover->setVisible(false);
  tinted_line->setVisible(false);
  if (hidden_line) hidden_line->setVisible(false);
  if (canvas) canvas->clear(0, 0, 0, 0);
  if (Christmas_BookView_Setting) Christmas_BookView_Setting->Particle1(d.at(505, 307), 0.3f, false, 0);
  // Bringing the eraser in is what opens the last stage; its test in onTouchesBegan already held,
  // but no touch could reach it.
  eraser->runAction(MoveTo::create(0.5, d.at(kEraserRest)));
  if (hnd_BookView) {
    hnd_BookView->HideHand();
    hnd_BookView->OneWayMove(d.at(kEraserRest), book->getPosition(), 0, 1.0f, 0.6f, kEndless);
  }
}

void Christmas_BookView::eraserMove() {
  eraser->setPosition(touch_point + Vec2(0, 50));
  tool_probe->setPosition(touch_point + Vec2(0, 50));
  // A spot loses 10 opacity for each move that touches it: 21 moves leave 255 - 210 = 45, still
  // above 40, and the 22nd leaves 35 and clears it.
  const rubbing rule(nullptr, "", 0, 40, 10);
  unsigned noClip = 0;
  const Rect contact = tool_probe->getBoundingBox();
  const int before = erased;
  for (int k = 1; k <= kSpots; ++k) {
    Sprite* spot = dirt[k];
    // The loop does not stop at the first hit, so one move can rub two spots that both meet the
    // contact box.
    if (spot->getOpacity() == 0 || !spot->getBoundingBox().intersectsRect(contact)) continue;
    if (rule.rub(spot, noClip) != rubbing::Result::Cleared) continue;
    ++erased;
    // The sparkle reads the spot's place, so it comes before the move to kParking. Out there the
    // spot cannot meet the probe and be counted twice.
    if (Christmas_BookView_Setting) Christmas_BookView_Setting->Particle1(spot->getPosition(), 0, false, 0);
    spot->setPosition(kParking);
  }
  // The ending runs on the move that brings erased up to 4; with before already at 4 it is not run
  // again.
  if (erased < kSpots || before == kSpots) return;
  appriciation();
  // Otherwise the release would send the eraser back to its rest and start the hint again while
  // the popup is closing.
  holding = false;
  if (Christmas_BookView_Setting) Christmas_BookView_Setting->Show_Panal();
  eraser->runAction(MoveTo::create(0.5, Design().at(kEraserGone)));
  if (hnd_BookView) hnd_BookView->HideHand();
  scheduleOnce(&Christmas_BookView::go_To_MainView, 2.0f);
}

// Leaves glued, erased and the canvas alone, which is how a dropped tool keeps its progress.
void Christmas_BookView::onTouchesEnded(Touch* touch, Event*) {
  if (!holding) return;
  const Design d;
  touch_point = convertTouchToNodeSpace(touch);
  holding = false;
  stopEffect(sound_id);
  if (Christmas_BookView_Setting) Christmas_BookView_Setting->Show_Panal();
  if (hnd_BookView) hnd_BookView->HideHand();
  if (held_kind == kGlue) {
    glue_bottle->setPosition(d.at(kGlueLetGo));
    // Matters after a quick tap, when the 0.5 s tilt to -120 is still running and would fight the
    // turn back to 0.
    glue_bottle->stopAllActions();
    glue_bottle->runAction(RotateTo::create(0.2, 0));
    glue_particle->stopSystem();
    if (hnd_BookView) hnd_BookView->OneWayMove(d.at(kGlueHintFrom), d.at(kGlueHintTo), 0, 1.0f, 0.5f, kEndless);
  } else if (held_kind == kEraser) {
    eraser->runAction(MoveTo::create(0.5, d.at(kEraserRest)));
    if (hnd_BookView) hnd_BookView->OneWayMove(d.at(kEraserRest), book->getPosition(), 0, 1.0f, 0.6f, kEndless);
  }
}

// --- the glue stage ------------------------------------------------------------------------------

void Christmas_BookView::callGlue(float) {
  const Design d;
  for (int k = 1; k <= kChoices; ++k) choice[k]->runAction(ScaleTo::create(0.3, 0));
  glue_bottle->runAction(MoveTo::create(0.5, d.at(kGlueRest)));
  tinted_line->setVisible(true);
  setRender();
  if (hnd_BookView) {
    hnd_BookView->HideHand();
    hnd_BookView->OneWayMove(d.at(kGlueHintFrom), d.at(kGlueHintTo), 0, 1.0f, 0.5f, kEndless);
  }
}

void Christmas_BookView::setRender() {
  if (canvas) return;  // one canvas for the popup's life
  // Same picture and same point as tinted_line, so the copy drawn into the canvas lies exactly
  // over the tint.
  hidden_line = add_sprite(this, "Chrm_BLV_BookWhiteLine.png", kBookAt, Placement().atZ(-1));
  canvas = RenderTexture::create(1024, 768);
  // On failure canvas stays null, and glueDone tests for that before it clears.
  if (!canvas) return;
  canvas->setPosition(Design().at(512, 384));
  addChild(canvas, 0);
  canvas->drawNode(hidden_line);
}

// One stamp, reused for every unit of the stroke: the stamps leave their pixels in the canvas and
// need not outlive the stroke.
void Christmas_BookView::Render_Move() {
  Director* director = Director::getInstance();
  // View points are first turned into GL coordinates and then into this layer's space, the space
  // the brush's offset is given in.
  const Vec2 now = convertToNodeSpace(director->convertToGL(stroke_now));
  const Vec2 before = convertToNodeSpace(director->convertToGL(stroke_before));
  glue_.stroke(canvas, now, before, nullptr);
}

void Christmas_BookView::go_To_MainView(float) { Director::getInstance()->popScene(); }

void Christmas_BookView::appriciation() { BridgeClass::Appriciation(); }

void Christmas_BookView::wrong_appriciation() {
  static const char* const kClips[] = {"No.mp3", "ohono.mp3", "wrong_ans123.mp3", "girl-oops-try-again.mp3"};
  // The draw is 1 to 4 inclusive, shifted to the table's 0 to 3.
  play_effect(kClips[Random::randInt(1, 4) - 1]);
}

void Christmas_BookView::onKeyReleased(KeyCode, Event*) {}
void Christmas_BookView::KeyBackOn(float) { setKeypadEnabled(true); }
void Christmas_BookView::viewScale(float) {}
// Acts on the director's dispatcher, so this pair switches events for the whole app and not just
// for this layer.
void Christmas_BookView::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
void Christmas_BookView::Touch_Disable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void Christmas_BookView::Tap_Sound() { play_effect(kClick); }
void Christmas_BookView::menuCloseCallback(Ref*) {}

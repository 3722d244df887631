/*
 * Lets the player trace a star figure line by line, each line being a pair of neighbouring entries
 * in a point table. init builds the sky and thumbnails; a tap on a thumbnail goes through
 * chooseFigure to setObjectData, which turns the table into points, invisible dots and empty line
 * slots. From then on next_dot, the odd index of the current line's first dot, steers everything:
 * startLine checks it, pullLine drags that dot, and joinLine fixes the line and moves on by two.
 * When no pair is left, joinLine schedules go_toMainView.
 */
#include "christmas/science_lab/Christmas_DurbinStar.h"

#include "app/BridgeClass.h"
#include "christmas/science_lab/PanZoomLayer.h"
#include "common/Hand_Indication.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/draw_node.h"
#include "qb/particles.h"
#include "qb/sprite.h"

using namespace qb;

setting_panel* stn_Christ_Durbin = nullptr;
Hand_Indication* hnd_DurbinView = nullptr;

// Parking here hides the trail and takes finished dots out of reach of touches and overlap tests.
const Vec2 Christmas_DurbinStar::kParking(1e8f, 1e8f);

namespace {

constexpr int kEndless = -1;
constexpr int kPraiseEvery = 2;
constexpr float kLineRadius = 5;
const Color4F kLineColour(1, 1, 1, 1);
const Vec2 kThumbPlaces[Christmas_DurbinStar::kFigures + 1] = {{},         {151, 755}, {327, 755},
                                                               {504, 755}, {677, 755}, {851, 755}};
const Vec2 kFigurePictureAt(518, 384);

const std::vector<Vec2> kFigure1 = {{511, 250}, {444, 390}, {443, 390}, {247, 343}, {247, 341},
                                    {282, 182}, {283, 182}, {511, 250}, {511, 248}, {667, 337},
                                    {666, 336}, {711, 466}, {710, 467}, {776, 587}};
const std::vector<Vec2> kFigure2 = {{414, 516}, {684, 516}, {414, 516}, {293, 395}, {683, 512}, {613, 388},
                                    {684, 510}, {766, 421}, {291, 386}, {615, 386}, {615, 386}, {767, 422},
                                    {292, 392}, {292, 226}, {611, 382}, {611, 224}, {288, 228}, {617, 228},
                                    {768, 420}, {768, 276}, {616, 226}, {769, 276}};
// The shortest table: six entries, three lines.
const std::vector<Vec2> kFigure3 = {{568, 496}, {350, 230}, {350, 230}, {763, 230}, {761, 245}, {569, 496}};
const std::vector<Vec2> kFigure4 = {{475, 529}, {247, 193}, {476, 532}, {498, 350}, {498, 353},
                                    {245, 196}, {496, 350}, {711, 281}, {246, 196}, {711, 281},
                                    {476, 532}, {729, 497}, {729, 497}, {714, 282}};
const std::vector<Vec2> kFigure5 = {{559, 575}, {425, 451}, {559, 578}, {695, 450}, {424, 455}, {693, 452},
                                    {507, 450}, {372, 314}, {609, 450}, {749, 312}, {375, 312}, {747, 313},
                                    {450, 313}, {325, 181}, {669, 312}, {795, 181}, {324, 182}, {796, 180}};

// A started particle system that keeps its particles with the emitter.
ParticleSystem* addSky(Node* parent, const std::string& plist, Vec2 at) {
  ParticleSystem* p = ParticleSystem::create(plist);
  // Grouped particles follow the emitter, so moving draw_trail to the parking point carries its
  // live particles away at once instead of leaving them to fade.
  p->setPositionType(ParticleSystem::PositionType::Grouped);
  p->setPosition(at);
  p->setScale(1);
  parent->addChild(p);
  p->resetSystem();
  return p;
}

}  // namespace

const std::vector<Vec2>& Christmas_DurbinStar::figurePoints(int n) {
  // Static, so the reference returned for an unknown number, such as 0, stays valid after the
  // call.
  static const std::vector<Vec2> kNone;
  switch (n) {
    case 1: return kFigure1;
    case 2: return kFigure2;
    case 3: return kFigure3;
    case 4: return kFigure4;
    case 5: return kFigure5;
    default: return kNone;
  }
}

Scene* Christmas_DurbinStar::createScene() { return scene_frame::create_scene<Christmas_DurbinStar>(); }

Christmas_DurbinStar::~Christmas_DurbinStar() { scene_frame::release_globals(this, stn_Christ_Durbin, hnd_DurbinView); }

bool Christmas_DurbinStar::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;  // the layout stays as the lab set it
  overlay.overlay_z = 110;
  overlay.hand_z = 99;
  scene_frame::attach_overlay(this, overlay, stn_Christ_Durbin, hnd_DurbinView);

  sky_layer = Layer::create();
  Placement stretched;
  stretched.design_point = false;  // the window centre, stretched by the design factors
  sky = add_sprite(sky_layer, numbered("Chrm_StarBG%d.png", 1), d.centre(), stretched);
  sky->setColor(Color3B::WHITE);
  star_effect = add_sprite(this, "Chrm_StarEffect.png", d.centre(), Placement().windowPoint().atZ(1));
  // Waits 1 s and grows for 3 s. The callback clears the member before RemoveSelf drops the
  // sprite, so the pointer does not outlive the node.
  star_effect->runAction(Sequence::create(DelayTime::create(1.0f), ScaleTo::create(3.0f, 5.0f),
                                          CallFunc::create([this] { star_effect = nullptr; }), RemoveSelf::create(),
                                          nullptr));

  pan_layer = PanZoomLayer::create();
  const Size sky_size = sky_layer->getContentSize();
  pan_layer->SetPanBoundsRect(Rect(-sky_size.width, -sky_size.height, sky_size.width, sky_size.height));
  pan_layer->SetMinScale(1.0f);
  pan_layer->SetMaxScale(2.0f);
  addChild(pan_layer, 0);
  pan_layer->addChild(sky_layer);
  shooting_star = add_sprite(pan_layer, "Chrm_SV_WindowStar.png", Vec2(1102, 736), Placement().ownScale());
  // Each round starts by putting the star back at its first point, without which the second flight
  // would begin where the first ended. A round takes 11 s: 10 of flight and 1 of pause.
  shooting_star->runAction(RepeatForever::create(Sequence::create(
      qb::Place::create(d.at(1102, 736)), MoveTo::create(10.0f, d.at(-224, 170)), DelayTime::create(1.0f), nullptr)));
  space = addSky(pan_layer, "partSpace.plist", d.centre());
  twinkle = addSky(pan_layer, "partTwinkle.plist", d.centre());
  glitter = addSky(pan_layer, "partSkyGillter.plist", d.centre());

  for (int n = 1; n <= kFigures; ++n) {
    thumb_places[n] = d.at(kThumbPlaces[n]);
    thumbs[n] = add_sprite(this, numbered("Chrm_StarThumb%d.png", n), kThumbPlaces[n], Placement().ownScale());
    // With the anchor at the top edge and a height of 0, the thumbnail unrolls downwards instead
    // of growing from its middle.
    thumbs[n]->setAnchorPoint(Vec2(0.5f, 1.0f));
    thumbs[n]->setScale(1, 0);
    // The wait grows with n: the first thumbnail starts at 1.5 s and the fifth at 3.5 s.
    thumbs[n]->runAction(Sequence::create(DelayTime::create(1.0f), DelayTime::create(float(n) * 0.5f),
                                          EaseBackOut::create(ScaleTo::create(0.7f, 1, 1)), nullptr));
  }
  // Waits at the parking point until startLine brings it to the finger.
  draw_trail = addSky(pan_layer, "partDrawmove.plist", kParking);

  scene_frame::start_frame(this);
  setScaleY(BridgeClass::scaleMyView());
  scene_frame::bind_touches(this);
  return true;
}

// --- choosing a figure ---------------------------------------------------------------------------

void Christmas_DurbinStar::chooseFigure(int n) {
  // Sends later touches to the line drawing branch, so a figure can be chosen only once.
  figure_chosen = true;
  play_effect("tap button.mp3");
  // Must be set before setObjectData, which picks the pictures and the point table by it.
  figure = n;
  thumbs[n]->setTag(kUsed);
  thumbs[n]->runAction(Sequence::create(ScaleTo::create(0.5f, 1.1f), ScaleTo::create(0.5f, 1.0f), nullptr));
  setObjectData();
}

void Christmas_DurbinStar::setObjectData() {
  const Design d;
  for (int n = 1; n <= kFigures; ++n) {
    if (n == figure) continue;
    thumbs[n]->setTag(kUsed);
    thumbs[n]->setOpacity(150);
  }
  lines_preview = add_sprite(this, numbered("Chrm_DV_UseLines%d.png", figure), kFigurePictureAt, Placement().ownScale());
  lines_preview->setOpacity(150);
  // Shows the finished figure as five blinks within 1 s and then hides it; the first hint is due
  // at the same moment.
  lines_preview->runAction(Sequence::create(Blink::create(1.0f, 5), Hide::create(), nullptr));

  const std::vector<Vec2>& table = figurePoints(figure);
  point_count = int(table.size());
  // Slot 0 is filled with a dummy here and in dots, so that both count from 1 like next_dot.
  points.assign(1, Vec2());
  dots.assign(1, nullptr);
  // Indexed by a line's first dot, so only odd entries ever get a node: 1, 3 and 5 for a figure of
  // six points.
  line_drawings.assign(size_t(point_count) + 1, nullptr);
  for (const Vec2& p : table) points.push_back(d.at(p));
  for (int k = 1; k <= point_count; ++k) {
    Sprite* dot = Sprite::create("dummy_dot.png");
    // Enlarged to give the finger a bigger target. Hiding the dot below does not matter to the
    // tests, which use only its bounding box.
    dot->setScale(3);
    addChild(dot);
    dot->setPosition(points[size_t(k)]);
    dot->setVisible(false);
    dots.push_back(dot);
  }
  dots_picture = add_sprite(this, numbered("Chrm_DV_UseDots%d.png", figure), kFigurePictureAt, Placement().ownScale());
  scheduleOnce(&Christmas_DurbinStar::setHint, 1.0f);
}

void Christmas_DurbinStar::setHint(float) {
  // Guards the read of next_dot + 1. With six points, 5 still gives a hint from dot 5 to dot 6,
  // while 7 returns.
  if (!hnd_DurbinView || next_dot + 1 > point_count) return;
  hnd_DurbinView->HideHand();
  hnd_DurbinView->OneWayMove(points[size_t(next_dot)], points[size_t(next_dot + 1)], 0, 1.0f, 0.5f, kEndless);
}

void Christmas_DurbinStar::hintAgainIn(float seconds) {
  // Drops a hint still pending, so the new delay counts from now.
  unschedule(&Christmas_DurbinStar::setHint);
  scheduleOnce(&Christmas_DurbinStar::setHint, seconds);
}

// --- drawing a line ------------------------------------------------------------------------------

bool Christmas_DurbinStar::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (!figure_chosen) {
    for (int n = 1; n <= kFigures; ++n) {
      if (thumbs[n]->getTag() == kUsed || !thumbs[n]->getBoundingBox().containsPoint(touch_point)) continue;
      chooseFigure(n);
      break;
    }
  } else if (next_dot <= point_count) {
    // Reached only while a line is left. After the last one next_dot is point_count + 1, which
    // would index past the end of dots.
    startLine();
  }
  return true;
}

void Christmas_DurbinStar::startLine() {
  Sprite* dot = dots[size_t(next_dot)];
  // Only the current line's first dot can start a drag; starting from its partner or from a later
  // line does nothing.
  if (dot->getTag() == kUsed || !dot->getBoundingBox().containsPoint(touch_point)) return;
  drawing = true;
  drag_start = next_dot;
  // Saved because pullLine moves the dot itself, while the band must stay fixed at this end.
  line_start = dot->getPosition();
  if (hnd_DurbinView) hnd_DurbinView->HideHand();
  draw_trail->setPosition(touch_point);
}

DrawNode* Christmas_DurbinStar::lineDrawing(int dot) {
  // A reference to the vector's entry, so the node created below is stored there and found again
  // on the next call.
  DrawNode*& line = line_drawings[size_t(dot)];
  if (!line) {
    line = DrawNode::create();
    addChild(line);
  }
  return line;
}

void Christmas_DurbinStar::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  if (drawing) pullLine();
}

void Christmas_DurbinStar::pullLine() {
  // The invisible dot travels with the finger, and its box is what pullLine tests against the
  // partner.
  dots[size_t(drag_start)]->setPosition(touch_point);
  draw_trail->setPosition(touch_point);
  // The sky serves as a timer: the 2 s delay run on it below blocks a restart of the pencil sound
  // until it ends, so moves in quick succession do not retrigger it. Another action on the sky
  // would hold the sound back as well.
  if (sky->getNumberOfRunningActions() == 0) {
    AudioEngine* audio = AudioEngine::getInstance();
    audio->stopEffect(pencil_sound);
    pencil_sound = play_effect("pencil_color.ogg");
    sky->runAction(DelayTime::create(2.0f));
  }
  // One drawing per line: the rubber band is redrawn, not stacked up move after move.
  DrawNode* band = lineDrawing(next_dot);
  band->clear();
  band->drawSegment(line_start, touch_point, kLineRadius, kLineColour);
  // Touching boxes are enough, so the player need not hit the partner exactly; joinLine then draws
  // the exact line.
  if (dots[size_t(next_dot)]->getBoundingBox().intersectsRect(dots[size_t(next_dot + 1)]->getBoundingBox()))
    joinLine();
}

void Christmas_DurbinStar::joinLine() {
  drawing = false;
  draw_trail->setPosition(kParking);
  DrawNode* line = lineDrawing(next_dot);
  line->clear();
  // Uses the stored points and not the dots' positions, since the first dot is at the finger by
  // now. The loose band is thus replaced by a line between the table's ends.
  line->drawSegment(points[size_t(next_dot)], points[size_t(next_dot + 1)], kLineRadius, kLineColour);
  Sprite* from = dots[size_t(next_dot)];
  Sprite* to = dots[size_t(next_dot + 1)];
  from->setTag(kUsed);
  to->setTag(kUsed);
  if (hnd_DurbinView) hnd_DurbinView->HideHand();
  // Moved out of the way, because the next line's first dot may lie on the same corner.
  from->setPosition(kParking);
  to->setPosition(kParking);
  // Steps to the next pair, so next_dot stays odd: 1, 3, 5 and so on.
  next_dot += 2;
  if (++praise_count == kPraiseEvery) {
    praise_count = 0;
    BridgeClass::Appriciation();
  }
  // With six points, 5 after the second line means one more to draw, while 7 after the third means
  // the figure is done.
  if (next_dot < point_count) {
    hintAgainIn(0.3f);
    return;
  }
  if (stn_Christ_Durbin) stn_Christ_Durbin->Particle1(Design().centre(), 0.5f, false, 0);
  unschedule(&Christmas_DurbinStar::setHint);
  scheduleOnce(&Christmas_DurbinStar::go_toMainView, 1.0f);
}

void Christmas_DurbinStar::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // A release after joinLine stops here, so a finished line is not cleared.
  if (!drawing) return;
  drawing = false;
  draw_trail->setPosition(kParking);
  lineDrawing(next_dot)->clear();
  // Puts the dragged dot back on its table point, so the same line can be tried again; next_dot
  // has not moved.
  dots[size_t(drag_start)]->setPosition(points[size_t(drag_start)]);
  hintAgainIn(1.0f);
}

// --- the frame -----------------------------------------------------------------------------------

void Christmas_DurbinStar::go_toMainView(float) { Director::getInstance()->popScene(); }

void Christmas_DurbinStar::onKeyReleased(KeyCode, Event*) {}
void Christmas_DurbinStar::KeyBackOn(float) { setKeypadEnabled(true); }
void Christmas_DurbinStar::viewScale(float) { setScaleY(BridgeClass::scaleMyView()); }
void Christmas_DurbinStar::menuCloseCallback(Ref*) {}
void Christmas_DurbinStar::Tap_Sound() { play_effect("tap button.mp3"); }
// Acts on the Director's dispatcher and so on more than this layer.
void Christmas_DurbinStar::Touch_Enable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(true); }
void Christmas_DurbinStar::Touch_Disable(float) { Director::getInstance()->getEventDispatcher()->setEnabled(false); }
void Christmas_DurbinStar::appriciation() { BridgeClass::Appriciation(); }

/*
 * Runs the pool wall repair as a state machine driven by one finger. onTouchesBegan hands the
 * touch to pickTool or pickTile, which set step or selected_tile and raise active; onTouchesMoved
 * then drags the held thing and does its work, and onTouchesEnded puts it home or drops it. The
 * end of a step (check_hammer_done, endRubbing) lowers active itself, so a finger still down does
 * nothing more, and slides in what comes next. Both rubbing steps share one render texture, one
 * set of probes and one counter, which must be emptied, restored and zeroed between them.
 */
#include "rooms/garden/ground_water_titles_repairing.h"

#include <vector>

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/jigsaw.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/audio.h"
#include "qb/director.h"
#include "qb/event.h"
#include "qb/particles.h"
#include "qb/render_texture.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "rooms/garden/ground_garden_pond_clean.h"
#include "rooms/garden/ground_garden_pond_nal.h"

using namespace qb;

// Both pointers go to attach_overlay in init and to release_globals in the destructor. Between
// those two calls each use tests for null first, and new code has to do the same.
Hand_Indication* ground_water_titles_hand = nullptr;
setting_panel* ground_water_titles_setting = nullptr;

namespace {

using Tiles = ground_water_titles_repairing;

constexpr int kEndless = -1;

const Vec2 kTilePositions[Tiles::kTiles + 1] = {{}, {373, 390}, {475, 374}, {602, 377}};
// Where the hammer is put for the blow, not where the tile is. Adding the hammer's contact offset
// (-110, -25) to the first point (500, 428) gives (390, 403), close to tile 1 at (373, 390).
const Vec2 kStrikePoints[Tiles::kTiles + 1] = {{}, {500, 428}, {599, 409}, {713, 407}};
const Vec2 kNewTileHomes[Tiles::kTiles + 1] = {{}, {371, 496}, {496, 473}, {649, 475}};
const Vec2 kToolHomes[Tiles::kTools + 1] = {{}, {613, 221}, {639, 282}, {537, 204}};
const Vec2 kToolAnchors[Tiles::kTools + 1] = {{}, {0.8f, 0.4f}, {0.8f, 0.8f}, {0.1f, 0.2f}};
const char* const kToolPictures[Tiles::kTools + 1] = {"", "tile_repair_thumb_tool_1.png", "tile_repair_thumb_tool_2.png",
                                                      "ZW_Gitar_Use_Tool_2.png"};
// Where each tool is drawn and where its contact probe sits, from the touch (as written).
const Vec2 kToolDrawn[Tiles::kTools + 1] = {{}, {0, 0}, {0, 0}, {0, 50}};
// Added to the touch point without scaling. With the glue tool and a touch at (500, 400), the tool
// stands at (500, 450) and the probe at (560, 503). The brushes take their offsets from this same
// table, so the rubbed patch and the probe stay together.
const Vec2 kContact[Tiles::kTools + 1] = {{}, {-110, -25}, {-68, -85}, {60, 103}};
const float kToolLeaveX[Tiles::kTools + 1] = {0, 2500, 2000, 2000};
const Vec2 kProbePoints[Tiles::kProbes + 1] = {
    {},         {355, 413}, {333, 396}, {382, 409}, {357, 386}, {382, 378}, {408, 400}, {409, 373}, {435, 392},
    {434, 365}, {462, 362}, {457, 388}, {480, 388}, {488, 363}, {506, 384}, {511, 360}, {533, 382}, {540, 356},
    {556, 387}, {569, 359}, {581, 385}, {591, 362}, {608, 391}, {616, 365}, {634, 394}, {639, 367}, {647, 380}};
const Vec2 kWall(489, 384), kWallSparkle(489, 379), kSweepFrom(352, 401), kSweepTo(626, 378);
const Vec2 kTileLift(0, 70), kTileDrop(0, 30);
constexpr float kTileSquare = 50;

// Switches the dispatcher of the whole application, not just this layer, so a call with false
// needs a later call with true. strike relies on afterStrike for that.
void input(bool on) { Director::getInstance()->getEventDispatcher()->setEnabled(on); }

// The delay is itself a running action, so pickable refuses the tool from this call until it
// stands at home. The hammer, started with a delay of 1.0 s, cannot be taken before 1.5 s.
ActionInterval* slideIn(Vec2 home, float delay) {
  return Sequence::create(DelayTime::create(delay),
                          Spawn::create(MoveTo::create(0.5f, home), SoundAction::create("Panel Entry.ogg", 0.5f), nullptr),
                          nullptr);
}

// A sprite counts as free only when no action runs on it, which covers sliding in, sliding out and
// the hold time pickTool adds. The tag shuts out what is finished, even when it is standing still.
bool pickable(const Sprite* s, Vec2 point) {
  return s->getBoundingBox().containsPoint(point) && s->getNumberOfRunningActions() == 0 && s->getTag() != Tiles::kUsed;
}

}  // namespace

Scene* ground_water_titles_repairing::createScene() { return scene_frame::create_scene<ground_water_titles_repairing>(); }

ground_water_titles_repairing* ground_water_titles_repairing::create() {
  return createAndInit<ground_water_titles_repairing>();
}

ground_water_titles_repairing::~ground_water_titles_repairing() {
  scene_frame::release_globals(this, ground_water_titles_hand, ground_water_titles_setting);
}

bool ground_water_titles_repairing::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;  // the layout the pond popup left
  overlay.hand_first = true;
  scene_frame::attach_overlay(this, overlay, ground_water_titles_setting, ground_water_titles_hand);

  const popup_opening::Opened backdrop = ground_garden_pond_clean::open_backdrop(this, 1.0f);
  sheet = backdrop.dim;
  board_layer = backdrop.panel;
  board = add_sprite(board_layer, "pond_title_repairing_popup.png", Vec2(512, 384), Placement().ownScale());

  plaster = add_sprite(this, "tiles_plaster.png", kWall, Placement().ownScale());
  plaster->setVisible(false);
  // A second plaster picture kept only as the source for drawNode in the glue step. The first one
  // stays on show as the wall's own plaster until finish hides it.
  plaster_copy = add_sprite(this, "tiles_plaster.png", kWall, Placement().atZ(-1).ownScale());
  glue = add_sprite(this, "tiles_glue.png", kWall, Placement().ownScale());
  glue->setVisible(false);

  for (int i = 1; i <= kTiles; ++i) {
    tile_positions[i] = d.at(kTilePositions[i]);
    new_tile_homes[i] = d.at(kNewTileHomes[i]);
    strike_points[i] = d.at(kStrikePoints[i]);
  }
  for (int t = 1; t <= kTools; ++t) tool_homes[t] = d.at(kToolHomes[t]);

  for (int i = 1; i <= kTiles; ++i) {
    old_tiles[i] = add_sprite(this, numbered("tiles_final_%d.png", i), kTilePositions[i], Placement().ownScale());
    // The tiles are at full size 1.2 s after init and the hammer arrives at 1.5 s, so no blow can
    // be tested against a tile of zero size.
    old_tiles[i]->setScale(0);
    old_tiles[i]->runAction(Sequence::create(DelayTime::create(1.0f), ScaleTo::create(0.2f, d.fx, d.fy), nullptr));
    const Size size = old_tiles[i]->getContentSize();
    // Child coordinates start at the parent's lower left corner, so half the content size centres
    // the mark. As a child it also shares the tile's shaking in strike.
    crack_marks[i] = add_sprite(old_tiles[i], numbered("tiles_up_crack_%d.png", i),
                                Vec2(size.width / 2, size.height / 2), Placement().windowPoint().scaled(0.7f));
    new_tiles[i] = add_sprite(this, numbered("tiles_final_%d.png", i), Vec2(1500, new_tile_homes[i].y),
                              Placement().windowPoint().scaled(d.fx, d.fy));
  }

  // The canvas for both rubbing steps. It stays empty until pickTool draws the broken tiles, and
  // later the plaster, into it.
  dirt_texture = RenderTexture::create(1024, 768);
  dirt_texture->setPosition(d.win.width * 0.5f, 384);
  addChild(dirt_texture, 0);

  for (int t = 1; t <= kTools; ++t) {
    tool_pictures[t] = kToolPictures[t];
    tools[t] = add_sprite(this, tool_pictures[t], Vec2(1500, kToolHomes[t].y));
    tools[t]->setAnchorPoint(kToolAnchors[t]);
  }
  glue_particle = ParticleSystem::create("glue_particle.plist");
  glue_particle->setPosition(91, 80);
  // As a child of the glue tool this effect follows it unaided. The wall effect below belongs to
  // the layer and has to be positioned by strike and rubWall.
  tools[kGlue]->addChild(glue_particle, -1);
  glue_particle->stopSystem();
  contact_probe = add_sprite(this, "dummy_dot.png", Vec2(527, 397), Placement().atZ(-2000).scaled(1.5f));
  wall_particle = ParticleSystem::create("swiming_poool_wall_part_break.plist");
  wall_particle->setScale(d.fx, d.fy);
  wall_particle->setPosition(d.at(527, 397));
  addChild(wall_particle, 10);
  wall_particle->stopSystem();

  std::vector<Vec2> points;
  for (int i = 1; i <= kProbes; ++i) points.push_back(d.at(kProbePoints[i]));
  // The dots are created once and serve the plaster step and the glue step alike; pickTool
  // restores them in between.
  probes.create(this, points, -1000);
  for (int i = 1; i <= kProbes; ++i) probe(i)->setScale(d.fx, d.fy);
  plaster_brush = erase_layer::Brush("dummy_dot.png", Vec2(2, 2), kContact[kPlaster]);
  glue_brush = erase_layer::Brush("dummy_dot.png", Vec2(1, 1), kContact[kGlue]);

  if (ground_water_titles_hand)
    ground_water_titles_hand->OneWayMove(tool_homes[kHammer], tile_positions[1], 45, 1.5f, 0.4f, kEndless);
  scene_frame::start_frame(this, false);  // it stands inside the pond popup, which is squeezed
  scene_frame::bind_touches(this);
  tools[kHammer]->runAction(slideIn(tool_homes[kHammer], 1.0f));
  return true;
}

void ground_water_titles_repairing::onKeyReleased(KeyCode, Event*) {}
void ground_water_titles_repairing::KeyBackOn(float) { setKeypadEnabled(true); }
void ground_water_titles_repairing::viewScale(float) {}

Vec2 ground_water_titles_repairing::viewToLayer(Vec2 view) const {
  // View coordinates count y downwards from the top, so convertToGL flips them before the layer's
  // own position and scale are taken out. In a view 768 high, y = 100 becomes 668.
  return convertToNodeSpace(Director::getInstance()->convertToGL(view));
}

// --- picking -------------------------------------------------------------------------------------

bool ground_water_titles_repairing::onTouchesBegan(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // The hammer, new tile 1, the plaster tool, new tile 2, the glue tool, new tile 3.
  for (int i = 1; i <= kTiles; ++i) {
    // One index can serve both arrays because kTiles and kTools are both 3. The break leaves a
    // touch with one object, and where two overlap the earlier one in this order wins.
    if (pickable(tools[i], touch_point)) {
      pickTool(i);
      break;
    }
    if (pickable(new_tiles[i], touch_point)) {
      pickTile(i);
      break;
    }
  }
  // The touch is accepted even when it hit nothing; active stays false then, and the other two
  // handlers leave the tools and tiles alone.
  return true;
}

void ground_water_titles_repairing::pickTool(int t) {
  if (ground_water_titles_setting) ground_water_titles_setting->Hide_Panal();
  if (ground_water_titles_hand) ground_water_titles_hand->HideHand();
  play_effect("tap button.ogg");
  step = t;
  active = true;
  Sprite* tool = tools[t];
  tool->setLocalZOrder(15);
  // What blocks a second pick is the action that runs for 1.0 s, since pickable looks at running
  // actions and not at the opacity.
  tool->setOpacity(254);
  tool->runAction(Sequence::create(DelayTime::create(1.0f), FadeTo::create(0, 255), nullptr));
  show_hint();
  if (t == kPlaster && !plaster_loaded) {
    // The tiles must be drawn into the texture before they are hidden, because an invisible node
    // draws nothing. Hidden, they still supply positions to pickTile and boxes to dropTile. The
    // flag keeps a later pick from painting the rubbed parts back.
    for (int i = 1; i <= kTiles; ++i) dirt_texture->drawNode(old_tiles[i]);
    for (int i = 1; i <= kTiles; ++i) old_tiles[i]->setVisible(false);
    plaster->setVisible(true);
    plaster_loaded = true;
  }
  if (t == kGlue && !glue_loaded) {
    dirt_texture->clear(0, 0, 0, 0);
    // Without this the dots wiped in the plaster step would stay wiped and the glue step could
    // never reach its count. endRubbing has already set wiped back to 0.
    probes.restoreAll();
    dirt_texture->drawNode(plaster_copy);
    glue->setVisible(true);
    glue_loaded = true;
  }
}

void ground_water_titles_repairing::pickTile(int i) {
  if (ground_water_titles_setting) ground_water_titles_setting->Hide_Panal();
  if (ground_water_titles_hand) ground_water_titles_hand->HideHand();
  play_effect("tap button.ogg");
  // From here on the move and end handlers look at the tile before the step. The index is not
  // cleared after a drop; active alone tells whether a tile is in hand.
  selected_tile = i;
  new_tiles[i]->setLocalZOrder(100);
  active = true;
  if (ground_water_titles_hand) {
    ground_water_titles_hand->HideArrow();
    ground_water_titles_hand->ArrowHint(old_tiles[i]->getPosition(), 0, 0, 0.4f, kEndless);
  }
}

void ground_water_titles_repairing::show_hint() {
  if (!ground_water_titles_hand) return;
  const Design d;
  if (step == kHammer) {
    for (int i = 1; i <= kTiles; ++i) {
      // strike tags a tile as soon as it is hit, so the arrow goes to the first tile still whole.
      if (old_tiles[i]->getTag() == kUsed) continue;
      ground_water_titles_hand->ArrowHint(old_tiles[i]->getPosition(), 0, 0, 0.4f, kEndless);
      break;
    }
  } else if ((step == kPlaster || step == kGlue) && tools[step]->getTag() != kUsed) {
    ground_water_titles_hand->TowWayMove(d.at(kSweepFrom), d.at(kSweepTo), 0, 0, 0.4f, kEndless);
  }
}

// --- moving --------------------------------------------------------------------------------------

void ground_water_titles_repairing::onTouchesMoved(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  current_view = touch->getLocationInView();
  previous_view = touch->getPreviousLocationInView();
  // False after a blow or a finished step although the finger may still be down, so the rest of
  // that drag moves nothing.
  if (!active) return;
  if (selected_tile >= 1) {
    new_tiles[selected_tile]->setPosition(touch_point + kTileLift);
    return;
  }
  // Step 0 means no tool, and tools[0] is null, so the range is checked before indexing.
  if (step < kHammer || step > kGlue) return;
  const Design d;
  tools[step]->setPosition(touch_point + kToolDrawn[step]);
  contact_probe->setPosition(touch_point + kContact[step]);
  if (step == kHammer) {
    contact_probe->setScale(1.5f * d.fx, 1.5f * d.fy);
    const Rect head = contact_probe->getBoundingBox();
    for (int i = 1; i <= kTiles; ++i) {
      // Only the first whole tile under the head is struck, even if the probe touches two. strike
      // lowers active, so the next tile needs a new pick of the hammer.
      if (old_tiles[i]->getTag() != kUsed && old_tiles[i]->getBoundingBox().intersectsRect(head)) {
        strike(i);
        break;
      }
    }
    return;
  }
  contact_probe->setScale(2);
  rubWall();
}

// Several actions run side by side and must be over when afterStrike comes at 2 x (0.2 + 0.17) +
// 0.3 = 1.04 s. The shaking ends at 0.2 + 3 x 0.18 = 0.74 s, the hammer's swing at 0.8 s, and the
// crack mark hides at 1.0 s. Lengthening one of them means lengthening that last delay too.
void ground_water_titles_repairing::strike(int i) {
  const Design d;
  input(false);
  crack_marks[i]->runAction(Sequence::create(DelayTime::create(0.2f), ScaleTo::create(0.2f, 1.0f),
                                             DelayTime::create(0.6f), Hide::create(), nullptr));
  runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([this, i] {
                               wall_particle->setPosition(old_tiles[i]->getPosition());
                               wall_particle->resetSystem();
                             }),
                             nullptr));
  if (ground_water_titles_hand) ground_water_titles_hand->HideArrow();
  old_tiles[i]->runAction(Sequence::create(
      DelayTime::create(0.2f),
      Repeat::create(Sequence::create(RotateBy::create(0.09f, 5), RotateBy::create(0.09f, -5), nullptr), 3), nullptr));
  runAction(Sequence::create(
      Repeat::create(Sequence::create(DelayTime::create(0.2f), SoundAction::create("Hammer 1.ogg", 0.17f), nullptr), 2),
      DelayTime::create(0.3f), CallFunc::create([this, i] { afterStrike(i); }), nullptr));
  Sprite* hammer = tools[kHammer];
  hammer->setPosition(strike_points[i]);
  hammer->runAction(Repeat::create(Sequence::create(RotateBy::create(0.2f, 20), RotateBy::create(0.2f, -20), nullptr), 2));
  if (ground_water_titles_hand) ground_water_titles_hand->Particle(old_tiles[i]->getPosition(), 1.0f, false);
  // Counted and tagged at once, not in the callback, so the tile is out of play from the moment of
  // the blow.
  ++hits;
  active = false;
  old_tiles[i]->setTag(kUsed);
}

void ground_water_titles_repairing::afterStrike(int i) {
  // Brings the hammer home without waiting for the finger to lift. It comes before
  // check_hammer_done, which reads the hammer's height for the way out.
  tool_end();
  old_tiles[i]->setTexture(numbered("tiles_crack_%d.png", i));
  input(true);
  check_hammer_done();
}

void ground_water_titles_repairing::check_hammer_done() {
  if (hits < kTiles) return;
  active = false;
  Sprite* hammer = tools[kHammer];
  hammer->setTag(kUsed);
  // The hammer leaves between 0.8 s and 1.3 s, and the plaster tool, delayed by 1.3 s, starts in
  // just as it is gone and arrives at 1.8 s.
  hammer->runAction(Sequence::create(DelayTime::create(0.8f),
                                     MoveTo::create(0.5f, Vec2(kToolLeaveX[kHammer], hammer->getPositionY())),
                                     DelayTime::create(0.5f), CallFunc::create([] { input(true); }), nullptr));
  tools[kPlaster]->runAction(slideIn(tool_homes[kPlaster], 1.3f));
  if (ground_water_titles_hand)
    ground_water_titles_hand->OneWayMove(tool_homes[kPlaster], tile_positions[1], 45, 1.8f, 0.4f, kEndless);
  hits = 0;
}

// --- the plaster and the glue --------------------------------------------------------------------

void ground_water_titles_repairing::Render_Move() {
  // Both ends of the finger's last movement go in, already in layer coordinates. Render_Move1
  // differs only in its brush, which has another stamp size and contact offset.
  plaster_brush.stroke(dirt_texture, viewToLayer(current_view), viewToLayer(previous_view), nullptr);
}

void ground_water_titles_repairing::Render_Move1() {
  glue_brush.stroke(dirt_texture, viewToLayer(current_view), viewToLayer(previous_view), nullptr);
}

void ground_water_titles_repairing::rubWall() {
  const bool plastering = step == kPlaster;
  if (plastering) {
    wall_particle->setPosition(touch_point + kContact[kPlaster]);
    Render_Move();
  } else {
    Render_Move1();
  }
  // The callback answers whether counting may go on. It must return false once endRubbing has run,
  // because the step and its counter are then already reset.
  probes.count(contact_probe->getBoundingBox(), [this, plastering] {
    if (ground_water_titles_hand) ground_water_titles_hand->HideHand();
    (plastering ? wall_particle : glue_particle)->resetSystem();
    // The board serves as a timer: while its empty 1.59 s delay runs, the sound is not started
    // again. Another action on the board would silence the rubbing for as long as it ran.
    if (board->getNumberOfRunningActions() == 0) {
      rub_clip = play_effect("sponge.ogg");
      board->runAction(DelayTime::create(1.59f));
    }
    // With kWipedDone at 25 the first 25 dots carry on and the 26th ends the step, so all 26
    // probes have to be met.
    if (++wiped <= kWipedDone) return true;
    endRubbing();
    return false;
  });
}

void ground_water_titles_repairing::endRubbing() {
  const Design d;
  const int t = step;
  Sprite* tool = tools[t];
  tool->setTag(kUsed);
  AudioEngine::getInstance()->stopEffect(rub_clip);
  (t == kPlaster ? wall_particle : glue_particle)->stopSystem();
  wiped = 0;
  dirt_texture->clear(0, 0, 0, 0);
  active = false;
  TextureCache::getInstance()->removeUnusedTextures();
  if (ground_water_titles_hand) ground_water_titles_hand->Particle(d.at(kWallSparkle), 0.3f, false);
  // The tool leaves from where the finger held it, at that height. Since active is already false,
  // lifting the finger does not call tool_end and pull it back.
  tool->runAction(MoveTo::create(0.5f, Vec2(kToolLeaveX[t], tool->getPositionY())));
  if (t == kPlaster) {
    tools[kGlue]->runAction(slideIn(tool_homes[kGlue], 0.5f));
    if (ground_water_titles_hand)
      ground_water_titles_hand->OneWayMove(tool_homes[kGlue], tile_positions[1], 45, 1.0f, 0.4f, kEndless);
    return;  // the step stays the plaster's until the glue tool is picked
  }
  step = 0;
  for (int i = 1; i <= kTiles; ++i) {
    // The starts are staggered: tile 1 sets off at 0.7 s, tile 2 at 0.9 s and tile 3 at 1.1 s,
    // each landing 0.3 s later. Until it lands, pickable refuses it.
    new_tiles[i]->runAction(Sequence::create(DelayTime::create(0.5f), DelayTime::create(0.2f * float(i)),
                                             MoveTo::create(0.3f, new_tile_homes[i]), nullptr));
  }
  if (ground_water_titles_hand)
    ground_water_titles_hand->OneWayMove(new_tile_homes[1], tile_positions[1], 0, 1.5f, 0.4f, kEndless);
}

// Serves both a lifted finger and the end of a blow. The step is left as it is; the next pickTool
// overwrites it.
void ground_water_titles_repairing::tool_end() {
  if (ground_water_titles_hand) {
    ground_water_titles_hand->HideHand();
    ground_water_titles_hand->HideArrow();
  }
  if (step >= kHammer && step <= kGlue) {
    tools[step]->setPosition(tool_homes[step]);
    tools[step]->setLocalZOrder(1);
  }
  if (step == kPlaster) wall_particle->stopSystem();
  if (step == kGlue) glue_particle->stopSystem();
  active = false;
}

// --- letting go ----------------------------------------------------------------------------------

void ground_water_titles_repairing::onTouchesEnded(Touch* touch, Event*) {
  touch_point = convertTouchToNodeSpace(touch);
  // The sound is stopped and the panel shown before active is tested, because a step may have
  // ended while the finger was still down.
  AudioEngine::getInstance()->stopEffect(rub_clip);
  if (ground_water_titles_setting) ground_water_titles_setting->Show_Panal();
  if (!active) return;
  if (selected_tile >= 1) {
    dropTile();
    return;
  }
  tool_end();
  if (ground_water_titles_hand) ground_water_titles_hand->HideArrow();
}

void ground_water_titles_repairing::dropTile() {
  const Design d;
  const int s = selected_tile;
  Sprite* tile = new_tiles[s];
  // While dragged the tile floats 70 above the finger, but it is judged 30 above it. A lift at
  // (475, 344) tests tile 2 at (475, 374), its own place when the design scale is 1.
  tile->setPosition(touch_point + kTileDrop);
  active = false;
  if (ground_water_titles_hand) ground_water_titles_hand->HideArrow();
  // Only the old tile with the same number is compared, so a tile dropped on another's place
  // counts as a miss. It goes home without the tag and can be picked again.
  if (!jigsaw::boxesMeet(tile, old_tiles[s], kTileSquare * d.fx, kTileSquare * d.fy)) {
    tile->setPosition(new_tile_homes[s]);
    tile->setLocalZOrder(1);
    return;
  }
  play_effect("Puzzle Put.ogg");
  tile->setTag(kUsed);
  tile->setLocalZOrder(1);
  tile->setPosition(tile_positions[s]);
  if (ground_water_titles_hand) ground_water_titles_hand->Particle(tile_positions[s], 0.1f, false);
  // A placed tile carries kUsed and cannot be picked again, so each one adds a single count and
  // finish runs once.
  if (++placed == kTiles) finish();
}

void ground_water_titles_repairing::finish() {
  plaster->setVisible(false);
  glue->setVisible(false);
  dirt_texture->clear(0, 0, 0, 0);
  if (ground_water_titles_hand) ground_water_titles_hand->Particle(Design().centre(), 0.1f, true);
  scheduleOnce(&ground_water_titles_repairing::change_scene, 2.0f);
}

void ground_water_titles_repairing::change_scene(float) {
  // The next layer becomes a child of this one, which therefore stays alive beneath it. If it
  // cannot be created, nothing is added.
  if (ground_garden_pond_nal* pipe = ground_garden_pond_nal::create()) addChild(pipe, 3);
}

/*
 * Runs a drag-and-drop puzzle in which shuffled thumbs are matched to hidden target sprites by
 * node name. init shuffles piece_order first and then builds targets and thumbs from it. A touch
 * picks a thumb and records drag_index and home_position, moves drag it, and the release ends
 * either in hit, which fills the target and advances the queue, or in tool_end, which sends the
 * thumb home. placed_count decides when the panel leaves and the exit is scheduled. Running
 * actions on thumb_panel serve as the lock on picking.
 */
#include "rooms/toilets/toilet_pipe_jigsaw.h"

#include "common/Hand_Indication.h"
#include "common/SoundAction.h"
#include "common/design.h"
#include "common/globals.h"
#include "common/jigsaw.h"
#include "common/scene_frame.h"
#include "common/scene_helpers.h"
#include "common/setting_panel.h"
#include "qb/actions.h"
#include "qb/sprite.h"
#include "rooms/garden/ground_water_pipe_puzzle.h"

using namespace qb;

Hand_Indication* hand_toilet_pipe = nullptr;
setting_panel* setting_toilet_pipe = nullptr;

namespace {

using Popup = toilet_pipe_jigsaw;
// Target places in design units, indexed by piece number; entry 0 is filler.
const Vec2 kPiecePos[Popup::kPieces + 1] = {{}, {515, 363}, {779, 400}, {721, 240}, {595, 482}, {749, 530}};
const Vec2 kSlotPos[Popup::kSlots + 1] = {{}, {211, 563}, {211, 402}, {211, 218}};
const Vec2 kParked(jigsaw::kParked, jigsaw::kParked);

// Builds a fresh action on each call, because an action object holds the progress of a single run
// and can't be shared between sprites.
ActionInterval* panelSound() { return SoundAction::create("Panel Entry.ogg", 0.5f); }

}  // namespace

Scene* toilet_pipe_jigsaw::createScene() { return scene_frame::create_scene<toilet_pipe_jigsaw>(); }

toilet_pipe_jigsaw::~toilet_pipe_jigsaw() {
  scene_frame::release_globals(this, hand_toilet_pipe, setting_toilet_pipe);
}

bool toilet_pipe_jigsaw::init() {
  if (!Layer::init()) return false;
  const Design d;
  isFullAdShouldShow = false;
  scene_frame::OverlayConfig overlay;  // how_open as the sink popup left it
  overlay.hand_first = true;
  overlay.hand_z = 1000;
  overlay.overlay_z = 1001;
  scene_frame::attach_overlay(this, overlay, setting_toilet_pipe, hand_toilet_pipe);

  add_sprite(this, "Toilet_sink_bg.png", Vec2(512, 384), Placement().windowPoint());
  dim_sheet = add_sprite(this, "black_image.png", Vec2(512, 384), Placement().windowPoint());
  panel_layer = Layer::create();
  panel_layer->setScale(0);
  addChild(panel_layer, 0);
  panel_layer->runAction(
      Spawn::create(EaseBackOut::create(ScaleTo::create(1.0f, 1.0f)), panelSound(), nullptr));
  board = add_sprite(panel_layer, "bus_tyre_fill_popup.png", Vec2(632, 401), Placement().ownScale());
  pipe_shadow = add_sprite(panel_layer, "toilet_pipe_shedow.png", Vec2(632, 411), Placement().ownScale());
  broken_pipe = add_sprite(panel_layer, "toilet_pipe_brocken.png", Vec2(632, 427), Placement().ownScale());

  thumb_panel = add_sprite(this, "Comman_Panel.png", Vec2(-400, 397));
  // The panel waits out the one-second board pop and slides for 0.5 s, so it stands still at 1.5
  // s, when the delays of the thumbs begin to count past it.
  thumb_panel->runAction(
      Sequence::create(DelayTime::create(1.0f), Spawn::create(MoveTo::create(0.5f, d.at(210, 397)), panelSound(), nullptr),
                       nullptr));

  // Must run before the loop below, which reads piece_order for the thumb pictures and names.
  generate_random(kPieces);
  for (int k = 1; k <= kSlots; ++k) slot_pos[k] = d.at(kSlotPos[k]);
  for (int k = 1; k <= kPieces; ++k) {
    piece_pos[k] = d.at(kPiecePos[k]);
    piece[k] = add_sprite(this, numbered("toilet_pipe_use_%d.png", k), kPiecePos[k]);
    // A hidden piece still has a bounding box, so it works as the drop target until it is filled.
    piece[k]->setVisible(false);
    piece[k]->setName(numbered("Jigsaw_%d", k));
    // piece_order counts from 0 and thumbs from 1. If piece_order[0] is 4, thumb[1] shows picture
    // 4 and is named Jigsaw_4, which pairs it with piece[4].
    thumb[k] = add_sprite(this, numbered("toilet_pipe_thumb_%d.png", piece_order[k - 1]), Vec2(0, 0),
                          Placement().atZ(1));
    thumb[k]->setTag(k);
    thumb[k]->setPosition(kParked);
    if (k <= kSlots) {
      thumb[k]->setScale(0);
      thumb[k]->setPosition(slot_pos[k]);
      // The slots fill one after another: the thumbs start growing at 1.8, 2.1 and 2.4 s.
      thumb[k]->runAction(Sequence::create(
          DelayTime::create(1.5f), DelayTime::create(0.3f * float(k)),
          Spawn::create(ScaleTo::create(0.29f, d.fx, d.fy), panelSound(), nullptr), nullptr));
    }
    thumb[k]->setName(numbered("Jigsaw_%d", piece_order[k - 1]));
  }

  scene_frame::start_frame(this, false);
  scene_frame::bind_touches(this);
  // The hint runs from the top slot to the place where that slot's shuffled piece belongs, so it
  // shows a correct move.
  if (hand_toilet_pipe) hand_toilet_pipe->OneWayMove(slot_pos[1], piece_pos[piece_order[0]], 0, 2.0f, 0.4f, -1);
  scene_frame::squeeze(this);
  return true;
}

void toilet_pipe_jigsaw::KeyBackOn(float) { setKeypadEnabled(true); }
void toilet_pipe_jigsaw::viewScale(float) {}
void toilet_pipe_jigsaw::onKeyReleased(KeyCode, Event*) {}

void toilet_pipe_jigsaw::generate_random(int n) { jigsaw::generate_random(n, piece_order, shuffle_buf, kOrderSize); }

bool toilet_pipe_jigsaw::onTouchesBegan(Touch* touch, Event*) {
  touch_pos = convertTouchToNodeSpace(touch);
  // Any action on the panel blocks picking: its entry with the delay before it, the pause after a
  // miss, and the final slide out.
  if (thumb_panel->getNumberOfRunningActions() != 0) return true;
  const int k = jigsaw::pick(thumb, kPieces, touch_pos, jigsaw::PickOpacity::Full);
  if (k == 0) return true;
  if (setting_toilet_pipe) setting_toilet_pipe->Hide_Panal();
  play_effect("tap button.ogg");
  if (hand_toilet_pipe) hand_toilet_pipe->HideHand();
  drag_index = k;
  is_dragging = true;
  thumb[k]->setLocalZOrder(100);
  // Must be saved before the first drag step moves the thumb, since tool_end returns it to this
  // point.
  home_position = thumb[k]->getPosition();
  // While held, the thumb shows the picture used on the board; tool_end puts the small one back.
  // Both look up piece_order by array index, not by the tag.
  thumb[k]->setTexture(numbered("toilet_pipe_use_%d.png", piece_order[k - 1]));
  return true;
}

void toilet_pipe_jigsaw::onTouchesMoved(Touch* touch, Event*) {
  touch_pos = convertTouchToNodeSpace(touch);
  if (is_dragging) jigsaw::drag(thumb[drag_index], touch_pos, kLift);
}

void toilet_pipe_jigsaw::onTouchesEnded(Touch* touch, Event*) {
  touch_pos = convertTouchToNodeSpace(touch);
  if (setting_toilet_pipe) setting_toilet_pipe->Show_Panal();
  // drag_index keeps its old value after a drop, so is_dragging is what tells a live drag from a
  // stray release.
  if (!is_dragging || drag_index < 1) return;
  const Design d;
  Sprite* held = thumb[drag_index];
  // The first unfilled place the thumb's square meets decides; no later piece is tried.
  for (int k = 1; k <= kPieces; ++k) {
    if (piece[k]->getTag() == kPlaced || !jigsaw::boxesMeet(held, piece[k], kSquare * d.fx, kSquare * d.fy)) continue;
    if (piece[k]->getName() == held->getName() && !piece[k]->isVisible()) hit(k);
    break;
  }
  // The way home is chosen by opacity and not by the loop's result. A held thumb still at 255
  // flies back, so a hit depends on its opacity having changed by now.
  if (held->getOpacity() == 255) tool_end();
}

void toilet_pipe_jigsaw::hit(int k) {
  const Design d;
  is_dragging = false;
  // The tag takes this place out of later drop tests, so a piece is counted once.
  piece[k]->setTag(kPlaced);
  jigsaw::fill(thumb[drag_index], piece[k], hand_toilet_pipe, 0.3f);
  ++placed_count;
  change_position();
  // The count rises by one per filled place, so it equals kPieces a single time and one exit is
  // scheduled.
  if (placed_count == kPieces) {
    thumb_panel->runAction(Spawn::create(MoveTo::create(0.5f, d.at(-400, 380)), panelSound(), nullptr));
    scheduleOnce(ground_water_pipe_puzzle::ChangeScene, 2.0f, "ChangeScene");
  }
}

void toilet_pipe_jigsaw::change_position() { jigsaw::change_position(thumb, kPieces, drag_index, slot_pos, kSlots); }

void toilet_pipe_jigsaw::tool_end() {
  is_dragging = false;
  Sprite* held = thumb[drag_index];
  held->setTexture(numbered("toilet_pipe_thumb_%d.png", piece_order[drag_index - 1]));
  // The lambda captures the sprite itself, so it lowers the right thumb from its drag order of 100
  // even if drag_index has moved on.
  jigsaw::tool_end(held, home_position, "sfx_wrong.ogg", 0.44f, [held] { held->setLocalZOrder(1); });
  thumb_panel->runAction(DelayTime::create(0.5f));
}

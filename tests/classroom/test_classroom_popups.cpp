// The classroom's popups and the jigsaw rules they share: the shuffle (a permutation that replays
// within a second and reaches every order), the queue shift, pick by opacity and running action, the
// inclusive drop tolerance and the name test; the painting jigsaw (thumbs growing in, the hint until
// the first pick, a miss going home, the middle slot's shift, all nine placed and the pop 1.0 s
// later); the globe (the glue run's freeze and path, the pieces' squares reaching up and right, the
// twenty spin frames and the pop 6.1 s after the second piece); the alphabet (the rise into the
// queue, match and miss sounds, the 30-unit tolerance, four letters left after 22, the pop); and the
// balloon game (the pace table, coins on arrival, lives, the band, the newest of two, the bound of
// its balloon table).
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/jigsaw.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/actions.h"
#include "qb/director.h"
#include "qb/label.h"
#include "qb/menu.h"
#include "qb/particles.h"
#include "qb/progress_timer.h"
#include "qb/random.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "rooms/classroom/classroom_abcd_matching.h"
#include "rooms/classroom/classroom_ballon_mini_game.h"
#include "rooms/classroom/classroom_earth_glob.h"
#include "rooms/classroom/classroom_painting.h"

using namespace qb;

namespace {

// Thumbs that have no slot yet wait at this far-off point. Tests compare with it exactly, so it
// has to match the value the popups use.
const Vec2 kParked(1e8f, 1e8f);

std::string textureName(const Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }

int count(const std::vector<std::string>& v, const std::string& what) {
  // The cast to int lets callers compare with plain numbers without mixing signed and unsigned
  // values.
  return int(std::count(v.begin(), v.end(), what));
}

// --- popups over a room -------------------------------------------------------------------------

class PopupTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    installRecordingAudio();
    // A popup ends by popping itself, so something must lie beneath it. With this scene the depth
    // is 2 while a popup is open and 1 after it has closed.
    runScene(Scene::create());  // the room beneath
  }
  // Pushes a fresh popup of class T over the room (dropping any popup pushed before).
  template <class T>
  T* open() {
    // Scene changes take effect at a frame, hence a tick for each pop. After open returns, a
    // pointer to an earlier popup must not be used, so callers assign the result to their member.
    while (director()->getSceneStack().size() > 1) {
      director()->popScene();
      tick();
    }
    director()->pushScene(T::createScene());
    tick();
    Scene* scene = director()->getRunningScene();
    // The popup layer is expected to be the scene's sole child. Another layout or another class
    // gives null, which SetUp turns into a failed test.
    if (!scene || scene->getChildrenCount() != 1) return nullptr;
    return dynamic_cast<T*>(scene->getChildren()[0]);
  }
  size_t depth() { return director()->getSceneStack().size(); }
  bool inputOn() { return director()->getEventDispatcher()->isEnabled(); }
  // A drag whose last move puts the finger at `to`.
  void dragTo(Vec2 from, Vec2 to) { drag(from.x, from.y, to.x, to.y, 0.2f); }
};

// --- painting -----------------------------------------------------------------------------------

class PaintingTest : public PopupTest {
 protected:
  void SetUp() override {
    PopupTest::SetUp();
    p = open<classroom_painting>();
    ASSERT_NE(p, nullptr);
  }
  // Thumbs are numbered from 1 but the order table from 0, so thumb 1 shows piece thumb_order[0].
  int pieceOf(int thumb) const { return p->thumb_order[thumb - 1]; }
  // The thumb waiting in `slot` (a tag and fully opaque), 0 when the slot is empty.
  int thumbIn(int slot) const {
    // The opacity test keeps out placed thumbs, which turn transparent and are not removed. Only a
    // thumb at 255 counts as waiting in its slot.
    for (int i = 1; i <= 9; ++i)
      if (p->thumbs[i]->getTag() == slot && p->thumbs[i]->getOpacity() == 255) return i;
    return 0;
  }
  // Drags thumb i so that its centre ends at `at` (the finger 80 below).
  void dropThumbAt(int i, Vec2 at) { dragTo(p->thumbs[i]->getPosition(), at - Vec2(0, 80)); }
  // Goes from thumb to piece to target: if thumb 1 shows piece 7, it is dropped on target 7. The
  // shuffle differs between popups, so no target is written down as a number.
  void dropOnItsPlace(int i) { dropThumbAt(i, p->target_positions[pieceOf(i)]); }
  classroom_painting* p = nullptr;
};

TEST_F(PaintingTest, SetUpWritesTheOverlayLayoutAndNamesEveryPieceOnce) {
  EXPECT_EQ(how_open, 2);
  EXPECT_FALSE(isFullAdShouldShow);
  EXPECT_EQ(classroom_painting_setting->getLocalZOrder(), 101);
  EXPECT_EQ(classroom_painting_hand->getLocalZOrder(), 10);
  std::set<std::string> thumbNames, pieceNames;
  for (int i = 1; i <= 9; ++i) {
    thumbNames.insert(p->thumbs[i]->getName());
    pieceNames.insert(p->target_pieces[i]->getName());
    EXPECT_EQ(p->thumbs[i]->getTag(), i);
    EXPECT_EQ(textureName(p->thumbs[i]), "classroom_painting_part_thumb_" + std::to_string(pieceOf(i)) + ".png");
    EXPECT_EQ(p->thumbs[i]->getName(), "Jigsaw_" + std::to_string(pieceOf(i)));
    EXPECT_FALSE(p->target_pieces[i]->isVisible());
  }
  // Equal sets of nine different names prove that the shuffle lost no piece and repeated none. A
  // repeat would shrink the set of thumb names.
  EXPECT_EQ(thumbNames, pieceNames);
  EXPECT_EQ(thumbNames.size(), 9u);
}

TEST_F(PaintingTest, ThumbsGrowInOneByOneAndCanOnlyBePickedOnceGrown) {
  const struct {
    double at;
    int shown;
  } timeline[] = {{1.65, 0}, {1.75, 1}, {1.95, 2}, {2.15, 3}, {3.0, 3}};
  double now = 0;
  for (const auto& step : timeline) {
    // The table holds absolute times, so the clock moves by the difference to the step before.
    advance(step.at - now);
    now = step.at;
    int shown = 0;
    for (int i = 1; i <= 9; ++i) shown += p->thumbs[i]->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, step.shown) << "at " << step.at;
    if (step.at == 1.75) {
      touchDown(p->slot_positions[1].x, p->slot_positions[1].y);
      EXPECT_FALSE(p->is_dragging) << "still growing";
      touchUp(p->slot_positions[1].x, p->slot_positions[1].y);
      // The touch down and the touch up took a frame each. Leaving them out would shift the later
      // samples by 2/60 s.
      now += 2.0 / 60;
    }
  }
  // One sound for each thumb that appeared. The refused touch above added none.
  EXPECT_EQ(count(soundsPlayed(), "Put_Sound.ogg"), 3);
  touchDown(p->slot_positions[3].x, p->slot_positions[3].y);
  EXPECT_TRUE(p->is_dragging);
  EXPECT_EQ(p->picked_thumb, 3);
  EXPECT_EQ(p->thumbs[3]->getLocalZOrder(), 100);
}

TEST_F(PaintingTest, ReleasingWithoutMovingSendsTheThumbHome) {
  advance(2.5);
  clearTrace();
  const Vec2 slot = p->slot_positions[1];
  touchDown(slot.x, slot.y);
  EXPECT_FALSE(classroom_painting_setting->gearItem->isVisible()) << "the overlay hides while a piece is held";
  touchUp(slot.x, slot.y);
  EXPECT_TRUE(classroom_painting_setting->gearItem->isVisible());
  // The exact list shows the order, pick-up then return, and that a plain press causes no placing
  // sound and no praise.
  EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"tap button.ogg", "Put_Sound.ogg"}));
  advance(0.35);
  EXPECT_EQ(p->thumbs[1]->getPosition(), slot);
  EXPECT_EQ(p->thumbs[1]->getLocalZOrder(), 1);
  EXPECT_EQ(p->thumbs[1]->getOpacity(), 255);
  EXPECT_EQ(p->placed_count, 0);
}

TEST_F(PaintingTest, TheHeldThumbRidesEightyAboveTheFinger) {
  advance(2.5);
  touchDown(p->slot_positions[2].x, p->slot_positions[2].y);
  touchMove(400, 300);
  // The thumb is drawn above the finger so that the hand does not cover it: 300 + 80 = 380, with x
  // unchanged.
  EXPECT_EQ(p->thumbs[2]->getPosition(), Vec2(400, 380));
}

TEST_F(PaintingTest, ADropOnANeighboursPlaceGoesHomeAndLeavesThatPieceHidden) {
  advance(2.5);
  // Piece 5 is the wrong place unless thumb 1 itself shows piece 5, in which case 4 is used. The
  // chosen target is thus wrong under any shuffle.
  const int other = pieceOf(1) == 5 ? 4 : 5;
  clearTrace();
  dropThumbAt(1, p->target_positions[other]);
  EXPECT_EQ(count(soundsPlayed(), "Put_Sound.ogg"), 1);
  EXPECT_EQ(count(soundsPlayed(), "Puzzle Put.ogg"), 0);
  for (int k = 1; k <= 9; ++k) EXPECT_FALSE(p->target_pieces[k]->isVisible());
  advance(0.35);
  EXPECT_EQ(p->thumbs[1]->getPosition(), p->slot_positions[1]);
}

TEST_F(PaintingTest, DropToleranceIsFiftyUnitsInclusive) {
  const struct {
    Vec2 offset;
    bool placed;
  } cases[] = {{{50, 0}, true}, {{0, -50}, true}, {{-50, 50}, true}, {{51, 0}, false}, {{0, 51}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset.x);
    SCOPED_TRACE(c.offset.y);
    // A placed thumb cannot be dropped again, so the cases start from a new popup. Its shuffle is
    // new too, hence pieceOf is read after opening.
    p = open<classroom_painting>();
    advance(2.5);
    dropThumbAt(1, p->target_positions[pieceOf(1)] + c.offset);
    EXPECT_EQ(p->target_pieces[pieceOf(1)]->isVisible(), c.placed);
    EXPECT_EQ(p->placed_count, c.placed ? 1 : 0);
  }
}

TEST_F(PaintingTest, PlacingTheMiddleThumbShiftsOnlyTheLaterOnes) {
  advance(2.5);
  clearTrace();
  dropOnItsPlace(2);
  EXPECT_EQ(count(soundsPlayed(), "Puzzle Put.ogg"), 1);
  EXPECT_EQ(p->thumbs[2]->getOpacity(), 0);
  EXPECT_TRUE(p->target_pieces[pieceOf(2)]->isVisible());
  EXPECT_EQ(thumbIn(1), 1);
  EXPECT_EQ(p->thumbs[1]->getPosition(), p->slot_positions[1]);
  // The shift is immediate: thumb 3 is already in slot 2 and thumb 4 in slot 3, with no waiting
  // for a slide or for growing in.
  EXPECT_EQ(thumbIn(2), 3);
  EXPECT_EQ(p->thumbs[3]->getPosition(), p->slot_positions[2]);
  EXPECT_EQ(thumbIn(3), 4);
  EXPECT_TRUE(p->thumbs[4]->isVisible());
  EXPECT_EQ(p->thumbs[4]->getPosition(), p->slot_positions[3]);
  // A single place became free, so a single waiting thumb is let in. The others stay parked.
  for (int i = 5; i <= 9; ++i) EXPECT_EQ(p->thumbs[i]->getPosition(), kParked);
  // The sparkle with its sound and praise, at the piece's place.
  tick();
  // The burst marks the target, not the point of release. The alphabet popup does this
  // differently.
  EXPECT_EQ(classroom_painting_hand->step_burst->getPosition(), p->target_positions[pieceOf(2)]);
  EXPECT_EQ(count(soundsPlayed(), "tool_particle.ogg"), 1);
  advance(0.4);
  EXPECT_FLOAT_EQ(p->target_pieces[pieceOf(2)]->getScaleX(), 1.0f) << "the piece pops in and settles";
}

TEST_F(PaintingTest, TheHintRunsFromThreeSecondsUntilTheFirstPickAndNeverAgain) {
  advance(2.9);
  EXPECT_FALSE(p->hint_skeleton->isVisible());
  advance(0.2);
  EXPECT_TRUE(p->hint_skeleton->isVisible());
  advance(0.95);
  // About 4.05 s in, the hint has reached the target of the first thumb. The offset (25, -22)
  // belongs to the hint's picture, not to the target.
  EXPECT_EQ(p->hint_skeleton->getPosition(), p->target_positions[pieceOf(1)] + Vec2(25, -22));
  touchDown(p->slot_positions[1].x, p->slot_positions[1].y);
  EXPECT_FALSE(p->hint_skeleton->isVisible());
  touchUp(p->slot_positions[1].x, p->slot_positions[1].y);
  advance(5);
  EXPECT_FALSE(p->hint_skeleton->isVisible());
  // Hiding alone would leave the loop running, and it could show the hint again. No running
  // actions means that the pick really stopped it.
  EXPECT_EQ(p->hint_skeleton->getNumberOfRunningActions(), 0u);
}

TEST_F(PaintingTest, AllNinePlacedUncoverThePaintingAndPopOneSecondLater) {
  advance(2.5);
  for (int n = 1; n <= 9; ++n) {
    SCOPED_TRACE(n);
    // The queue closes up after each placement, so slot 1 holds a thumb until the last one is
    // gone. Zero here would mean that the shift had failed.
    const int i = thumbIn(1);
    ASSERT_NE(i, 0);
    dropOnItsPlace(i);
    EXPECT_EQ(p->placed_count, n);
  }
  EXPECT_EQ(depth(), 2u);
  EXPECT_TRUE(p->shadow->isVisible());
  advance(0.15);
  // The shadow and the nine pieces vanish together, leaving the single whole picture to be
  // stretched as one sprite.
  EXPECT_FALSE(p->shadow->isVisible());
  for (int k = 1; k <= 9; ++k) EXPECT_FALSE(p->target_pieces[k]->isVisible());
  advance(0.15);  // the end of the first stretch
  EXPECT_NEAR(p->painting->getScaleX(), 1.1f, 0.01f) << "wider ...";
  EXPECT_NEAR(p->painting->getScaleY(), 1.01f, 0.002f) << "... than tall";
  advance(0.6);
  // At 0.9 s the popup is still open and the thumb panel has slid out to the left. The next 0.15 s
  // cross the one-second mark.
  EXPECT_EQ(depth(), 2u);
  EXPECT_EQ(p->thumb_panel->getPosition(), Vec2(-400, 380));
  advance(0.15);
  EXPECT_EQ(depth(), 1u);
}

TEST_F(PaintingTest, TouchesFindTheThumbsThroughTheWideScreenSqueeze) {
  // The flag is read while the popup is built, so it has to be set before opening again. The popup
  // from SetUp was laid out without the squeeze.
  isIphon5 = true;
  p = open<classroom_painting>();
  EXPECT_FLOAT_EQ(p->getScaleX(), 0.8f);
  advance(2.5);
  const Vec2 slot = p->slot_positions[1];
  // Maps the slot into the squeezed view about x 512. A slot at x 112 would be touched at 512 -
  // 400 * 0.8 = 192.
  touchDown(512 + (slot.x - 512) * 0.8f, slot.y);
  EXPECT_EQ(p->picked_thumb, 1);
  EXPECT_TRUE(p->is_dragging);
}

// --- globe --------------------------------------------------------------------------------------

class GlobeTest : public PopupTest {
 protected:
  void SetUp() override {
    PopupTest::SetUp();
    // The file must exist before the popup is opened. Its duration of -1 means that the particles
    // run until they are stopped, so an inactive system later proves that the popup stopped it.
    writeAsset("glue_particle.plist",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
               "<key>maxParticles</key><integer>10</integer><key>duration</key><real>-1</real>"
               "<key>particleLifespan</key><real>0.5</real></dict></plist>");
    g = open<classroom_earth_glob>();
    ASSERT_NE(g, nullptr);
  }
  Vec2 home(int t) const { return homes[t]; }
  // Takes the glue tube and moves it onto piece A's square in one move: the run starts there.
  void startGlue() {
    touchDown(home(1).x, home(1).y);
    // The tube rides 80 above the finger, so this puts it at (600, 520), within reach of the
    // square that starts at piece A's slot (557, 523).
    touchMove(600, 440);
    touchUp(600, 440);  // dropped: input is frozen
  }
  void glue() {
    startGlue();
    // The run ends between 4.15 and 4.25 s, so after 4.4 s input is back and both pieces can be
    // taken.
    advance(4.4);
  }
  classroom_earth_glob* g = nullptr;
  // Indexed by tool number from 1, with an empty entry at 0: 1 is the tube, 2 piece A and 3 piece
  // B.
  const Vec2 homes[4] = {{}, {355, 199}, {504, 196}, {660, 201}};
  // Only the two pieces have a slot, so entries 0 and 1 are fillers and must not be used.
  const Vec2 slots[4] = {{}, {}, {557, 523}, {575, 453}};
};

TEST_F(GlobeTest, ToolsRiseToTheirHomesAndOnlyTheTubeCanBeTaken) {
  EXPECT_EQ(how_open, 0);
  // Opacity 150 marks a tool that cannot be taken at the moment. The pieces start that way, and
  // the tube ends that way after the run.
  EXPECT_EQ(g->tools[2]->getOpacity(), 150);
  advance(1.4);
  for (int t = 1; t <= 3; ++t) EXPECT_EQ(g->tools[t]->getPosition(), home(t));
  touchDown(home(2).x, home(2).y);
  EXPECT_FALSE(g->touching) << "pieces wait for the glue";
  touchUp(home(2).x, home(2).y);
  EXPECT_TRUE(g->tools[1]->getNumberOfRunningActions() > 0) << "the tube wobbles";
  touchDown(home(1).x, home(1).y);
  EXPECT_TRUE(g->touching);
  EXPECT_EQ(g->held_tool, 1);
  EXPECT_EQ(g->tools[1]->getLocalZOrder(), 100);
  EXPECT_EQ(classroom_earth_hand->arrow_sprite->getPosition(), Vec2(575, 492));
  touchMove(300, 300);
  EXPECT_EQ(g->tools[1]->getPosition(), Vec2(300, 380));
  touchUp(300, 300);
  // No time passes before this check, so the tube does not glide back. The same release also
  // restores its drawing order and resting picture.
  EXPECT_EQ(g->tools[1]->getPosition(), home(1)) << "released short of the crack: home at once";
  EXPECT_EQ(g->tools[1]->getLocalZOrder(), 0);
  EXPECT_EQ(textureName(g->tools[1]), "ZW_Gitar_Panel_Tool_2.png");
}

TEST_F(GlobeTest, TheTubeCanBeTakenWhileItStillRises) {
  advance(1.15);
  const Vec2 at = g->tools[1]->getPosition();
  // Guards the test itself: if the tube had already arrived, the touch below would prove nothing
  // about the rise.
  ASSERT_NE(at, home(1));
  touchDown(at.x, at.y);
  EXPECT_TRUE(g->touching);
}

TEST_F(GlobeTest, TheGlueRunFreezesInputFollowsTheCrackAndLightsThePieces) {
  advance(1.4);
  clearTrace();
  startGlue();
  EXPECT_FALSE(inputOn());
  // The run takes the tube out of the finger's hand, so a later move or release cannot pull it off
  // the crack.
  EXPECT_FALSE(g->touching);
  EXPECT_TRUE(g->glue_particle->isActive());
  // The tube passes through every point of the crack, 0.3 s apart.
  const Vec2 crack[14] = {{458, 519}, {476, 514}, {492, 498}, {478, 477}, {500, 462}, {507, 425}, {513, 389},
                          {537, 392}, {564, 381}, {571, 452}, {549, 461}, {532, 455}, {522, 465}, {501, 464}};
  // Keeps the smallest distance seen to each point. The tube passes points between two frames, so
  // asking for an exact hit would fail.
  float nearest[14];
  std::fill(nearest, nearest + 14, 1e9f);
  for (int frame = 0; frame < 4 * 60; ++frame) {
    tick();
    for (int k = 0; k < 14; ++k) nearest[k] = std::min(nearest[k], g->tools[1]->getPosition().distance(crack[k]));
  }
  for (int k = 0; k < 14; ++k) EXPECT_LT(nearest[k], 5.0f) << "crack point " << k + 1;  // a frame's travel
  // The run began with the move in startGlue, and that move and the release used two frames.
  // Subtracting them makes this moment 4.15 s after the start.
  advance(0.15 - 2.0 / 60);
  EXPECT_FALSE(inputOn()) << "still running at 4.15 s";
  advance(0.1);
  EXPECT_TRUE(inputOn());
  EXPECT_FALSE(g->glue_particle->isActive());
  // The roles swap: the tube is dimmed to 150 and the pieces go to full opacity, which is what
  // makes them available.
  EXPECT_EQ(g->tools[1]->getOpacity(), 150);
  EXPECT_EQ(g->tools[2]->getOpacity(), 255);
  EXPECT_EQ(g->tools[3]->getOpacity(), 255);
  EXPECT_GT(g->tools[2]->getNumberOfRunningActions(), 0u) << "piece A wobbles";
  EXPECT_EQ(g->tools[3]->getNumberOfRunningActions(), 0u) << "piece B never does";
  advance(0.3);
  EXPECT_EQ(g->tools[1]->getPosition(), home(1));
  EXPECT_EQ(count(soundsPlayed(), "Drop.ogg"), 12);
  touchDown(home(1).x, home(1).y);
  EXPECT_FALSE(g->touching) << "the tube is spent";
}

TEST_F(GlobeTest, APieceClicksInOnlyWhereItsBoxMeetsTheSquareUpAndRightOfItsSlot) {
  // Piece B (no wobble, 64 x 64): its box meets the 30 x 30 square from x - 32 to x + 62.
  const struct {
    Vec2 offset;
    bool placed;
  } cases[] = {{{0, 0}, true},    {{-32, 0}, true}, {{62, 0}, true},  {{-33, 0}, false},
               {{63, 0}, false},  {{0, 62}, true},  {{0, -33}, false}};
  // A fresh popup is needed because a placed piece is used up, and the glue run has to be repeated
  // since the pieces cannot be taken before it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset.x);
    SCOPED_TRACE(c.offset.y);
    g = open<classroom_earth_glob>();
    advance(1.4);
    glue();
    // The piece rides 80 above the finger, so the finger stops 80 lower to bring the piece's
    // centre to the slot plus the offset.
    dragTo(home(3), slots[3] + c.offset - Vec2(0, 80));
    EXPECT_EQ(g->slot_sprites[3]->isVisible(), c.placed);
    EXPECT_EQ(g->tools[3]->isVisible(), !c.placed);
    if (!c.placed) {
      EXPECT_EQ(g->tools[3]->getPosition(), home(3));
      EXPECT_EQ(textureName(g->tools[3]), "CR_glob_thumb_2.png");
    }
  }
}

TEST_F(GlobeTest, BothPiecesSpinTheWholeGlobeAndPopSixPointOneSecondsLater) {
  advance(1.4);
  glue();
  clearTrace();
  // Piece B goes first. Nothing may start yet, so the cracked globe is still checked as visible
  // after both drops.
  dragTo(home(3), slots[3] - Vec2(0, 80));  // either order
  EXPECT_TRUE(g->slot_sprites[3]->isVisible());
  EXPECT_EQ(count(soundsPlayed(), "Puzzle Put.ogg"), 1);
  dragTo(home(2), slots[2] - Vec2(0, 80));
  ASSERT_TRUE(g->slot_sprites[2]->isVisible());
  EXPECT_TRUE(g->cracked_globe->isVisible());
  advance(0.12);
  EXPECT_FALSE(g->cracked_globe->isVisible());
  EXPECT_TRUE(g->whole_globe->isVisible());
  // The placed pieces are scaled to nothing and not hidden, so their visibility flag says nothing
  // about whether they can be seen from here on.
  EXPECT_EQ(g->slot_sprites[2]->getScaleX(), 0.0f);
  EXPECT_EQ(g->slot_sprites[3]->getScaleX(), 0.0f);
  for (int frame = 1; frame <= 20; ++frame) {
    EXPECT_EQ(textureName(g->whole_globe), "CR_earth_glob_" + std::to_string(frame) + ".png");
    // Frames change every 0.2 s. Starting 0.12 s after the last piece, the samples fall inside a
    // frame's time and not on a change. Twenty of them take 4.0 s.
    advance(0.2);
  }
  advance(1.0);
  EXPECT_EQ(textureName(g->whole_globe), "CR_earth_glob_20.png") << "the last frame stays";
  EXPECT_EQ(depth(), 2u);
  advance(0.9);  // 6.02 s after the second piece
  EXPECT_EQ(depth(), 2u);
  advance(0.15);
  EXPECT_EQ(depth(), 1u);
}

// --- alphabet -----------------------------------------------------------------------------------

class AlphabetTest : public PopupTest {
 protected:
  void SetUp() override {
    PopupTest::SetUp();
    a = open<classroom_abcd_matching>();
    ASSERT_NE(a, nullptr);
  }
  // A letter's name begins with the letter itself, so 'a' gives shadow 1 and 'c' gives shadow 3.
  int shadowOf(int letter) const { return a->thumbs[letter]->getName()[0] - 'a' + 1; }
  int letterIn(int slot) const {
    // A matched letter becomes transparent, so its tag must not count any more. Zero is returned
    // when no letter waits in the slot.
    for (int i = 1; i <= 26; ++i)
      if (a->thumbs[i]->getTag() == slot && a->thumbs[i]->getOpacity() != 0) return i;
    return 0;
  }
  // Letters ride 90 above the finger, 10 more than the jigsaw thumbs, so this offset cannot be
  // shared with the painting tests.
  void dropLetterAt(int i, Vec2 at) { dragTo(a->thumbs[i]->getPosition(), at - Vec2(0, 90)); }
  void matchLetter(int i) { dropLetterAt(i, a->target_positions[shadowOf(i)]); }
  classroom_abcd_matching* a = nullptr;
};

TEST_F(AlphabetTest, ShadowsPopUpThenLettersRiseIntoTheQueue) {
  EXPECT_EQ(how_open, 0);
  EXPECT_EQ(classroom_abcd_setting->getLocalZOrder(), 100);
  advance(1.25);
  EXPECT_GT(a->target_pieces[1]->getScaleX(), 0.5f);
  // The shadows pop up one after another: at 1.25 s the first is already past half size while the
  // last has not begun. By 4.05 s the last one is full size.
  EXPECT_EQ(a->target_pieces[26]->getScaleX(), 0.0f);
  advance(2.8);
  EXPECT_FLOAT_EQ(a->target_pieces[26]->getScaleX(), 1.0f);
  for (int i = 1; i <= 5; ++i) EXPECT_FALSE(a->thumbs[i]->isVisible());
  advance(2.4);  // 6.45 s: every rise has settled
  for (int i = 1; i <= 26; ++i) {
    SCOPED_TRACE(i);
    // Dropping the first 21 characters of the picture name leaves the part that starts with the
    // letter. shadowOf depends on the name having this form.
    EXPECT_EQ(a->thumbs[i]->getName(), a->letter_images[0][a->thumb_order[i - 1]].substr(21));
    if (i <= 5) {
      EXPECT_TRUE(a->thumbs[i]->isVisible());
      EXPECT_EQ(a->thumbs[i]->getPosition(), a->slot_positions[i]);
      EXPECT_EQ(a->thumbs[i]->getNumberOfRunningActions(), 0u);
    } else {
      EXPECT_FALSE(a->thumbs[i]->isVisible());
      // Letters beyond the five slots are hidden and also parked, so a touch in the queue cannot
      // reach them.
      EXPECT_EQ(a->thumbs[i]->getPosition(), kParked);
    }
  }
  EXPECT_TRUE(a->hint_skeleton->isVisible()) << "the hint runs from 6 s";
}

TEST_F(AlphabetTest, AMatchPutsTheLetterOnItsShadowWithBothSounds) {
  advance(6.5);
  clearTrace();
  const int i = 2;
  // Let go 10 off on both axes, inside the tolerance but not exact. That makes it possible to tell
  // the release point from the target below.
  const Vec2 release = a->target_positions[shadowOf(i)] + Vec2(10, -10);
  dropLetterAt(i, release);
  EXPECT_FALSE(a->hint_skeleton->isVisible());
  EXPECT_EQ(a->thumbs[i]->getOpacity(), 0);
  // The letter is not moved into place. The shadow's own sprite takes the coloured picture, and
  // the dragged letter turns transparent.
  EXPECT_EQ(textureName(a->target_pieces[shadowOf(i)]),
            std::string("classroom_letter_use_") + a->thumbs[i]->getName());
  const auto sounds = soundsPlayed();
  EXPECT_EQ(count(sounds, "Put_Sound.ogg"), 1);
  EXPECT_EQ(count(sounds, "Puzzle Put.ogg"), 1);
  advance(0.12);
  EXPECT_EQ(classroom_abcd_hand->step_burst->getPosition(), release) << "the sparkle shows where it was let go";
  // Removing letter 2 moves letters 3 to 5 up by one slot, and letter 6 fills the freed slot 5.
  EXPECT_EQ(letterIn(2), 3);
  EXPECT_EQ(letterIn(5), 6);
  EXPECT_TRUE(a->thumbs[6]->isVisible());
  EXPECT_EQ(a->thumbs[6]->getPosition(), a->slot_positions[5]) << "shows at once, without the rise";
}

TEST_F(AlphabetTest, AMissFliesHomeAndCannotBeTakenUntilItLands) {
  advance(6.5);
  const int i = 1;
  int other = shadowOf(i) == 1 ? 2 : 1;
  const std::string shadowPicture = textureName(a->target_pieces[other]);
  clearTrace();
  dropLetterAt(i, a->target_positions[other]);
  // A match would add "Puzzle Put.ogg". The exact list shows that a miss gives the pick-up and
  // return sounds alone.
  EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"tap button.ogg", "Put_Sound.ogg"}));
  EXPECT_EQ(textureName(a->target_pieces[other]), shadowPicture);
  EXPECT_EQ(a->thumbs[i]->getLocalZOrder(), 100);
  const Vec2 flying = a->thumbs[i]->getPosition();
  touchDown(flying.x, flying.y);
  // A letter in flight still has its old place ahead of it. Taking it now would start a second
  // movement against the running one, so the touch is refused.
  EXPECT_FALSE(a->is_dragging) << "still flying home";
  touchUp(flying.x, flying.y);
  advance(0.3);
  EXPECT_EQ(a->thumbs[i]->getPosition(), a->slot_positions[1]);
  EXPECT_EQ(a->thumbs[i]->getLocalZOrder(), 3);
  touchDown(a->slot_positions[1].x, a->slot_positions[1].y);
  EXPECT_TRUE(a->is_dragging);
}

TEST_F(AlphabetTest, DropToleranceIsThirtyUnitsInclusive) {
  const struct {
    Vec2 offset;
    // (-30, 30) is about 42 from the target and still matches, so x and y are limited separately,
    // as in the painting popup but with 30 instead of 50.
    bool matched;
  } cases[] = {{{30, 0}, true}, {{-30, 30}, true}, {{31, 0}, false}, {{0, -31}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset.x);
    SCOPED_TRACE(c.offset.y);
    a = open<classroom_abcd_matching>();
    advance(6.5);
    dropLetterAt(1, a->target_positions[shadowOf(1)] + c.offset);
    EXPECT_EQ(a->placed_count, c.matched ? 1 : 0);
    EXPECT_EQ(a->thumbs[1]->getOpacity(), c.matched ? 0 : 255);
  }
}

TEST_F(AlphabetTest, TheLastLettersLeaveEmptySlotsAndTheTwentySixthPopsOneSecondLater) {
  advance(6.5);
  for (int n = 1; n <= 22; ++n) {
    // Slot 1 is refilled after each match, so taking from it walks through the queue in order
    // whatever the shuffle was.
    const int i = letterIn(1);
    ASSERT_NE(i, 0) << n;
    matchLetter(i);
    ASSERT_EQ(a->placed_count, n);
  }
  for (int slot = 1; slot <= 4; ++slot) {
    const int i = letterIn(slot);
    ASSERT_NE(i, 0) << slot;
    EXPECT_TRUE(a->thumbs[i]->isVisible());
    EXPECT_EQ(a->thumbs[i]->getPosition(), a->slot_positions[slot]);
  }
  // 26 - 22 = 4 letters are left for five slots. The queue closes towards slot 1, so the gap must
  // be at the end.
  EXPECT_EQ(letterIn(5), 0) << "slot 5 stays empty";
  for (int n = 23; n <= 26; ++n) matchLetter(letterIn(1));
  EXPECT_EQ(a->placed_count, 26);
  // The two waits sample 0.95 and 1.05 s after the last match, one on either side of the pop.
  advance(0.95);
  EXPECT_EQ(depth(), 2u);
  advance(0.1);
  EXPECT_EQ(depth(), 1u);
}

// --- balloon game -------------------------------------------------------------------------------

class BalloonTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    installRecordingAudio();
    runScene(classroom_ballon_mini_game::createScene());
    Scene* scene = director()->getRunningScene();
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    b = dynamic_cast<classroom_ballon_mini_game*>(scene->getChildren()[0]);
    ASSERT_NE(b, nullptr);
  }
  // Makes the next balloon now, holds it still at (x, y) and gives it a letter: the target's when
  // `right`, otherwise one that cannot be the target.
  Sprite* balloonAt(float x, float y, bool right) {
    // Calls the game's own scheduled method by hand, so letter, table entry and counters are set
    // as in play. It can therefore also change the target letter.
    b->create_ballon(0);
    // The table is filled from index 1, so the count is also the index of the newest balloon.
    Sprite* s = b->balloons[b->balloon_count];
    s->stopAllActions();
    s->setPosition(x, y);
    // A pop is judged by the balloon's name. Names run from A to Z, so "#" can never match. The
    // target is read after creation, since creating a balloon may have changed it.
    s->setName(right ? b->target_label->getName() : std::string("#"));
    return s;
  }
  bool making() const { return b->isScheduled(&classroom_ballon_mini_game::create_ballon); }
  // Hides every balloon made so far, so that taps meet only the ones a test places next.
  void clearSky() {
    // A hidden balloon lets taps through, so hiding is enough. The balloons stay in the table and
    // the count is untouched.
    for (int i = 1; i <= b->balloon_count; ++i) b->balloons[i]->setVisible(false);
  }
  // Ends the regular supply, so no balloon of random letter and place can drift in among those a
  // test sets up.
  void stopMaking() { b->unschedule(&classroom_ballon_mini_game::create_ballon); }
  classroom_ballon_mini_game* b = nullptr;
};

TEST_F(BalloonTest, BalloonsComeEveryOneAndAHalfSecondsFasterByTheirCount) {
  advance(1.45);
  EXPECT_EQ(b->balloon_count, 0);
  advance(0.1);
  ASSERT_EQ(b->balloon_count, 1);
  Sprite* first = b->balloons[1];
  EXPECT_NEAR(first->getPositionY(), -200.0f, 20.0f);
  EXPECT_GE(first->getPositionX(), 233.0f);
  EXPECT_LE(first->getPositionX(), 766.0f);
  EXPECT_GE(first->getTag(), 1);
  EXPECT_LE(first->getTag(), 4);
  // The tag doubles as the number of the balloon's picture, from 1 to 4.
  EXPECT_EQ(textureName(first), "minigame_ballon_" + std::to_string(first->getTag()) + ".png");
  const struct {
    int count;
    int seconds;
    const char* label;
  } pace[] = {{1, 10, "1x"}, {15, 10, "1x"}, {16, 9, "2x"}, {30, 9, "2x"}, {31, 8, "3x"},
              {45, 8, "3x"}, {46, 7, "4x"}, {60, 7, "4x"}, {61, 6, "5x"}, {75, 6, "5x"}};
  for (const auto& step : pace) {
    while (b->balloon_count < step.count) advance(1.5);
    SCOPED_TRACE(step.count);
    ASSERT_EQ(b->balloon_count, step.count);
    EXPECT_EQ(b->rise_seconds, step.seconds);
    EXPECT_EQ(b->speed_label->getString(), step.label);
  }
  EXPECT_EQ(b->balloons[1]->getPositionY(), 1500.0f) << "arrived balloons stay off the screen";
  EXPECT_TRUE(b->balloons[1]->getParent() != nullptr) << "and are never removed";
}

TEST_F(BalloonTest, TheTargetChangesAfterSixBalloonsCarriedItAndOldBalloonsKeepTheirLetters) {
  int expected = 0;
  for (int n = 0; n < 40; ++n) {
    // Read before the balloon is made: the sixth match replaces the target during creation, and
    // the new balloon still carries the old letter.
    const std::string target = b->target_label->getName();
    b->create_ballon(0);
    Sprite* s = b->balloons[b->balloon_count];
    ASSERT_EQ(s->getName().size(), 1u);
    EXPECT_GE(s->getName()[0], 'A');
    EXPECT_LE(s->getName()[0], 'Z');
    if (s->getName() == target) ++expected;
    // On the sixth balloon with the target's letter the game's count returns to zero along with
    // the change of target, so the expected count has to wrap as well.
    if (expected == 6) expected = 0;
    EXPECT_EQ(b->answer_count, expected);
    EXPECT_EQ(b->target_label->getString(), b->target_label->getName());
  }
  for (int i = 1; i <= 40; ++i) {
    const Label* l = dynamic_cast<const Label*>(b->balloons[i]->getChildren()[0]);
    ASSERT_NE(l, nullptr);
    // Checked after forty balloons and possibly several targets, so a letter that had been changed
    // later would show up as a label different from the name.
    EXPECT_EQ(l->getString(), b->balloons[i]->getName());
  }
}

TEST_F(BalloonTest, ARightPopEarnsFiveCoinsWhenTheCoinReachesTheCounter) {
  advance(1.0);
  Sprite* s = balloonAt(500, 300, true);
  clearTrace();
  tap(520, 320);
  EXPECT_EQ(b->selected_balloon, b->balloon_count);
  EXPECT_EQ(count(soundsPlayed(), "Coin collect.ogg"), 1);
  EXPECT_EQ(b->wrong_count, 0);
  advance(0.7);
  // The pop and its sound come first, but nothing is earned until the coin lands, between 0.7 and
  // 0.85 s after the tap.
  EXPECT_EQ(b->coins, 0);
  advance(0.15);
  EXPECT_EQ(b->coins, 5);
  EXPECT_EQ(b->coin_label->getString(), "5");
  EXPECT_FALSE(s->isVisible()) << "popped: hidden after 0.6 s";
}

TEST_F(BalloonTest, WrongPopsEmptyTheLivesAndTheSixthStopsNewBalloons) {
  advance(1.2);
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(b->life_markers[i].bar->getPercentage(), 100.0f);
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    // Balloons from the regular supply keep coming between the rounds. Hiding them makes sure that
    // the tap meets the wrong balloon placed next.
    clearSky();
    balloonAt(150.0f + 120 * n, 300, false);
    tap(170.0f + 120 * n, 320);
    EXPECT_EQ(b->wrong_count, n);
    // Long enough for a life bar to run down from 100 to 0, so the bars can be compared with exact
    // values.
    advance(1.05);
    for (int i = 0; i < 5; ++i)
      EXPECT_FLOAT_EQ(b->life_markers[i].bar->getPercentage(), i < std::min(n, 5) ? 0.0f : 100.0f);
    // There are five lives but six wrong pops are needed: the fifth empties the last bar, and the
    // sixth finds none left and stops the supply.
    EXPECT_EQ(making(), n < 6);
  }
  const int made = b->balloon_count;
  advance(5);
  EXPECT_EQ(b->balloon_count, made);
  clearSky();
  // Made by a direct call, which still works after the timer has stopped. Only the regular supply
  // ends, not the game's handling of balloons.
  balloonAt(400, 400, true);
  tap(420, 420);
  EXPECT_GT(b->balloons[b->balloon_count]->getNumberOfRunningActions(), 0u) << "taps still pop";
}

TEST_F(BalloonTest, TapsOutsideTheBandDoNothing) {
  stopMaking();
  Sprite* s = balloonAt(500, 560, false);  // hit box up to y 685
  Sprite* low = balloonAt(300, 60, false);  // hit box from y 35
  const struct {
    Vec2 at;
    bool pops;
  } cases[] = {{{520, 645}, false}, {{520, 644}, true}, {{320, 100}, false}, {{320, 101}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at.y);
    // An earlier case may have left a balloon in the middle of its pop, scaled or hidden. Putting
    // both back lets the cases run in any order.
    for (Sprite* x : {s, low}) {
      x->stopAllActions();
      x->setScale(1);
      x->setVisible(true);
    }
    // Both balloons carry the wrong letter, so a pop raises this count by one and the difference
    // tells whether the tap was taken.
    const int before = b->wrong_count;
    tap(c.at);
    EXPECT_EQ(b->wrong_count - before, c.pops ? 1 : 0);
  }
}

TEST_F(BalloonTest, OnlyTheNewerOfTwoOverlappingBalloonsPops) {
  stopMaking();
  Sprite* older = balloonAt(500, 300, false);
  Sprite* newer = balloonAt(520, 310, true);
  tap(530, 320);
  EXPECT_GT(newer->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(older->getNumberOfRunningActions(), 0u);
  // The older balloon is the wrong one. A zero here shows that the tap did not go on to the
  // balloon beneath after hitting the newer.
  EXPECT_EQ(b->wrong_count, 0);
  // Still hittable while it pops: judged again.
  advance(0.3);
  tap(530, 320);
  EXPECT_EQ(b->selected_balloon, b->balloon_count);
  advance(0.7);
  EXPECT_FALSE(newer->isVisible());
  tap(530, 320);
  // The newest index is skipped because that balloon is now hidden, so the search moves on to the
  // one made before it, which is wrong and costs a life.
  EXPECT_EQ(b->selected_balloon, b->balloon_count - 1) << "a hidden balloon lets the tap through";
  EXPECT_EQ(b->wrong_count, 1);
}

TEST_F(BalloonTest, TheBalloonTableNeverOverflows) {
  // Two hours of play without six wrong pops fill the table; only the count matters here.
  b->balloon_count = classroom_ballon_mini_game::kBalloonTable - 2;
  advance(1.55);
  // Indexes start at 1, so the last usable entry is kBalloonTable - 1. From kBalloonTable - 2
  // there is room for exactly one more balloon.
  EXPECT_EQ(b->balloon_count, classroom_ballon_mini_game::kBalloonTable - 1);
  EXPECT_NE(b->balloons[classroom_ballon_mini_game::kBalloonTable - 1], nullptr);
  advance(1.5);
  EXPECT_EQ(b->balloon_count, classroom_ballon_mini_game::kBalloonTable - 1);
  // The next attempt makes no balloon, logs the full table and ends the schedule, so the count
  // stays at the last index and the message is not repeated at every turn.
  EXPECT_FALSE(making());
  EXPECT_TRUE(std::any_of(logLines().begin(), logLines().end(),
                          [](const std::string& l) { return l.find("balloon table full") != std::string::npos; }));
  advance(6);
  EXPECT_EQ(b->balloon_count, classroom_ballon_mini_game::kBalloonTable - 1);
  // Works on the balloon at the current count, so it also checks that the count still points at a
  // real entry. Level 3 means 8 seconds, as for balloons 31 to 45.
  b->ballon_action(3);  // the newest balloon rises again at level 3's pace
  EXPECT_EQ(b->rise_seconds, 8);
}

}  // namespace

// The Christmas library's book repair popup: the right number and its book, the choices (the 1 s
// busy guard, wrong and right answers, no choice after the right one), the glue over the 25 line
// cells (its praise, a stroke under one unit that still counts, the end during a drag), the eraser's
// 22 moves a spot and the pop, releases that keep the progress, the one reused stamp (the mend) and,
// with a drawing GPU, the stamps that erase the torn line from the canvas.
#include <set>
#include <string>

#include "christmas/library/Christmas_BookView.h"
#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/praise.h"
#include "game_test_support.h"
#include "qb/particles.h"
#include "qb/random.h"
#include "qb/render_texture.h"
#include "qb/sprite.h"
#include "qb/texture.h"

using namespace qb;
using Book = Christmas_BookView;

namespace {

std::string textureName(const Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }

class BookTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    installRecordingAudio();
    isFullAdShouldShow = true;
    how_open = 3;
  }
  void open() {
    book = openPopup<Book>(Book::createScene());
    ASSERT_NE(book, nullptr);
  }
  int wrongNumber() const { return book->right_number % Book::kChoices + 1; }
  // The right choice, then the glue stage's start (1.0 s) and the bottle's arrival (0.5 s).
  void chooseRight() {
    tapAt(Book::choicePoint(book->right_number));
    advance(1.6);
  }
  // The glue's probe lies at the finger + (-165, -80).
  static Vec2 glueFinger(Vec2 cell) { return cell + Vec2(165, 80); }
  static Vec2 glueGrip() { return Vec2(872, 260); }
  void glueAll() {
    down(glueGrip());
    for (int k = 1; k <= Book::kCells; ++k) move(glueFinger(Book::cellPoint(k)));
    up(glueFinger(Book::cellPoint(Book::kCells)));
    advance(0.6);  // the eraser is in
  }
  // The eraser's probe lies 50 above the finger.
  static Vec2 eraserFinger(Vec2 spot) { return spot - Vec2(0, 50); }
  void rubSpot(int k, int moves) {
    for (int m = 0; m < moves; ++m) move(eraserFinger(Book::spotPoint(k)) + Vec2(float(m % 2), 0));
  }
  int praiseClips() const {
    int n = 0;
    for (const char* clip : appriciation_clips) n += timesPlayed(clip);
    return n;
  }

  Book* book = nullptr;
};

TEST_F(BookTest, SetUpValuesAndTheRightNumbersBook) {
  open();
  EXPECT_EQ(how_open, 1);
  EXPECT_FALSE(isFullAdShouldShow);
  EXPECT_NE(Christmas_BookView_Setting, nullptr);
  ASSERT_NE(hnd_BookView, nullptr);
  EXPECT_EQ(hnd_BookView->getLocalZOrder(), 50);
  EXPECT_EQ(textureName(book->book), "Chrm_BLV_UseBook" + std::to_string(book->right_number) + ".png");
  for (int k = 1; k <= Book::kChoices; ++k)
    EXPECT_EQ(book->choice[k]->getTag(), k == book->right_number ? Book::kRight : 0) << k;
  EXPECT_EQ(book->cells.size(), size_t(Book::kCells));
  EXPECT_FALSE(book->cells.dot(0)->isVisible());
  EXPECT_EQ(book->tinted_line->getColor(), Color3B(5, 232, 231));
  EXPECT_FALSE(book->tinted_line->isVisible());
  EXPECT_EQ(book->canvas, nullptr);
  EXPECT_TRUE(near(book->glue_bottle->getPosition(), Vec2(1500, 260)));
  EXPECT_TRUE(near(book->eraser->getPosition(), Vec2(1500, 260)));
  advance(0.6);
  EXPECT_TRUE(near(hnd_BookView->hand_sprite->getPosition(), Book::choicePoint(1))) << "the blink marks choice 1";
}

TEST_F(BookTest, TheRightNumberComesFromTheSeededSourceAndTakesEveryValue) {
  std::set<int> seen;
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    Random::seed(seed);
    const int expected = Random::randInt(1, 4);
    Random::seed(seed);
    runScene(Book::createScene());
    auto* b = dynamic_cast<Book*>(director()->getRunningScene()->getChildren()[0]);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->right_number, expected);
    seen.insert(b->right_number);
  }
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4}));
}

TEST_F(BookTest, AWrongChoiceShakesTheCrossAndChoicesWaitOneSecond) {
  open();
  clearTrace();
  tapAt(Book::choicePoint(wrongNumber()));
  EXPECT_TRUE(played("sfxWrongObject.mp3"));
  int wrongClips = 0;
  for (const char* clip : {"No.mp3", "ohono.mp3", "wrong_ans123.mp3", "girl-oops-try-again.mp3"})
    wrongClips += timesPlayed(clip);
  EXPECT_EQ(wrongClips, 1);
  EXPECT_EQ(textureName(book->answer_mark), "Chrm_BLV_Wrong.png");
  EXPECT_TRUE(near(book->answer_mark->getPosition(), Book::choicePoint(wrongNumber())));
  EXPECT_NE(book->book->getTag(), Book::kRight);

  // Within the second nothing is taken, not even the right one.
  advance(0.5);
  tapAt(Book::choicePoint(book->right_number));
  EXPECT_FALSE(played("sfxRightObject.mp3"));
  advance(0.6);
  tapAt(Book::choicePoint(book->right_number));
  EXPECT_TRUE(played("sfxRightObject.mp3"));
}

TEST_F(BookTest, TheRightChoiceUncoversTheBookAndTheGlueComesASecondLater) {
  open();
  tapAt(Book::choicePoint(book->right_number));
  EXPECT_EQ(book->book->getTag(), Book::kRight);
  EXPECT_EQ(textureName(book->answer_mark), "Chrm_BLV_Right.png");
  advance(0.2);
  EXPECT_EQ(book->cover->getOpacity(), 0);
  advance(0.7);
  EXPECT_EQ(book->canvas, nullptr);
  advance(0.2);
  ASSERT_NE(book->canvas, nullptr);
  EXPECT_TRUE(book->tinted_line->isVisible());
  ASSERT_NE(book->hidden_line, nullptr);
  EXPECT_EQ(book->hidden_line->getLocalZOrder(), -1);
  advance(0.5);
  EXPECT_TRUE(near(book->glue_bottle->getPosition(), Vec2(872, 260)));
  for (int k = 1; k <= Book::kChoices; ++k) EXPECT_FLOAT_EQ(book->choice[k]->getScaleX(), 0);

  // The choices no longer react.
  clearTrace();
  tapAt(Book::choicePoint(wrongNumber()));
  EXPECT_FALSE(played("sfxWrongObject.mp3"));
}

TEST_F(BookTest, GlueCoversTheCellsWithPraiseAt10And18AndEndsDuringTheDrag) {
  open();
  chooseRight();
  clearTrace();
  down(glueGrip());
  EXPECT_TRUE(book->holding);
  EXPECT_EQ(book->held_kind, Book::kGlue);
  move(glueFinger(Book::cellPoint(9)));
  EXPECT_TRUE(near(book->glue_bottle->getPosition(), glueFinger(Book::cellPoint(9)) + Vec2(-70, 0)));
  EXPECT_TRUE(near(book->tool_probe->getPosition(), Book::cellPoint(9)));
  EXPECT_TRUE(near(book->glue_particle->getPosition(), glueFinger(Book::cellPoint(9)) + Vec2(-160, -70)));
  EXPECT_EQ(timesPlayed("Drop.ogg"), 1) << "one drop clip per 0.36 s";
  // The praise comes as the count passes 10 and 18, and once more at the end.
  int praisedAt10 = -1, praisedAt18 = -1;
  for (int k = 1; k <= Book::kCells && book->holding; ++k) {
    move(glueFinger(Book::cellPoint(k)));
    if (praisedAt10 < 0 && book->glued >= 10) praisedAt10 = praiseClips();
    if (praisedAt18 < 0 && book->glued >= 18) praisedAt18 = praiseClips();
  }
  EXPECT_EQ(praisedAt10, 1);
  EXPECT_EQ(praisedAt18, 2);
  EXPECT_EQ(praiseClips(), 3);
  EXPECT_FALSE(book->holding);
  EXPECT_EQ(book->glued, 0);
  EXPECT_EQ(book->cells.remaining(), 0);
  move(Vec2(600, 600));  // the rest of the drag and its release do nothing
  up(Vec2(600, 600));
  advance(0.6);
  EXPECT_TRUE(near(book->glue_bottle->getPosition(), Vec2(1800, 300)));
  EXPECT_TRUE(near(book->eraser->getPosition(), Vec2(834, 303)));
  EXPECT_FALSE(book->cover->isVisible());
  EXPECT_FALSE(book->tinted_line->isVisible());
  EXPECT_FALSE(book->hidden_line->isVisible());
  EXPECT_TRUE(played("tool_particle.mp3"));
}

TEST_F(BookTest, AStrokeUnderOneUnitStillCountsTheCellUnderTheProbe) {
  open();
  chooseRight();
  const Vec2 finger = glueFinger(Book::cellPoint(10));
  down(glueGrip());
  move(finger);
  const int before = book->glued;
  book->cells.restoreAll();
  move(finger + Vec2(0.5f, 0));
  EXPECT_GT(book->glued, before);
  up(finger);
}

TEST_F(BookTest, LettingGoKeepsTheProgressAndSendsTheToolBack) {
  open();
  chooseRight();
  down(glueGrip());
  move(glueFinger(Book::cellPoint(1)));
  const int glued = book->glued;
  up(glueFinger(Book::cellPoint(1)));
  EXPECT_FALSE(book->holding);
  EXPECT_TRUE(near(book->glue_bottle->getPosition(), Vec2(872, 232)));
  EXPECT_TRUE(near(hnd_BookView->hand_sprite->getPosition(), Vec2(873, 223))) << "the glue hint again";
  advance(0.3);
  EXPECT_FLOAT_EQ(book->glue_bottle->getRotation(), 0);
  EXPECT_EQ(book->glued, glued);

  down(Vec2(872, 232));
  EXPECT_EQ(book->held_kind, Book::kGlue);
  for (int k = 2; k <= Book::kCells; ++k) move(glueFinger(Book::cellPoint(k)));
  up(glueFinger(Book::cellPoint(Book::kCells)));
  advance(0.6);
  down(Vec2(834, 303));
  EXPECT_EQ(book->held_kind, Book::kEraser);
  rubSpot(1, 5);
  up(eraserFinger(Book::spotPoint(1)));
  advance(0.6);
  EXPECT_TRUE(near(book->eraser->getPosition(), Vec2(834, 303)));
  EXPECT_EQ(book->dirt[1]->getOpacity(), 205);
}

TEST_F(BookTest, ASpotNeeds22EraserMovesAndFourSpotsPopThePopupTwoSecondsLater) {
  open();
  chooseRight();
  glueAll();
  down(Vec2(834, 303));
  rubSpot(1, 21);
  EXPECT_EQ(book->dirt[1]->getOpacity(), 45);
  rubSpot(1, 1);
  EXPECT_EQ(book->dirt[1]->getOpacity(), 0);
  EXPECT_TRUE(near(book->dirt[1]->getPosition(), Book::kParking));
  EXPECT_EQ(book->erased, 1);
  for (int k = 2; k <= Book::kSpots; ++k) rubSpot(k, 22);
  EXPECT_EQ(book->erased, 4);
  EXPECT_FALSE(book->holding);
  up(eraserFinger(Book::spotPoint(4)));
  advance(0.6);
  EXPECT_TRUE(near(book->eraser->getPosition(), Vec2(1834, 303)));
  // The eraser is leaving: it is not taken again.
  EXPECT_EQ(director()->getSceneStack().size(), 2u);
  advance(1.3);
  EXPECT_EQ(director()->getSceneStack().size(), 2u);
  advance(0.2);
  EXPECT_EQ(director()->getSceneStack().size(), 1u);
}

TEST_F(BookTest, TheLeavingEraserIsNotTakenAgain) {
  open();
  chooseRight();
  glueAll();
  down(Vec2(834, 303));
  for (int k = 1; k <= Book::kSpots; ++k) rubSpot(k, 22);
  up(eraserFinger(Book::spotPoint(4)));
  tick(2);
  down(book->eraser->getPosition());
  EXPECT_FALSE(book->holding);
  up(book->eraser->getPosition());
}

// Mend: each unit of a stroke kept a stamp sprite alive until the glue stage ended.
TEST_F(BookTest, GlueStrokesStampWithOneSpriteWhateverTheirLength) {
  open();
  chooseRight();
  down(glueGrip());
  move(Vec2(700, 700));
  move(Vec2(690, 700));  // the first stamp makes the brush's one sprite
  const size_t alive = Node::aliveCount();
  for (int i = 0; i < 10; ++i) move(Vec2(680 - 40 * float(i), 700 - 5 * float(i)));  // hundreds of stamps
  EXPECT_EQ(Node::aliveCount(), alive);
  up(Vec2(300, 650));
}

class BookPixels : public BookTest {
 protected:
  bool wantsEgl() const override { return true; }
  void SetUp() override {
    BookTest::SetUp();
    if (!hasEgl()) GTEST_SKIP() << "no headless EGL here";
    writeAsset("Chrm_BLV_BookWhiteLine.png", solidPng(1024, 768, Color4B::WHITE));
    writeAsset("dummy_dot.png", solidPng(4, 4, Color4B::WHITE));
  }
  Color4B canvasAt(int x, int y) { return pixelAt(readBack(book->canvas), x, y); }
};

TEST_F(BookPixels, TheCanvasShowsTheLineAndTheGlueErasesItAlongTheStroke) {
  open();
  chooseRight();
  ASSERT_NE(book->canvas, nullptr);
  EXPECT_EQ(canvasAt(710, 180).a, 255) << "the line is drawn into the canvas";
  down(glueGrip());
  move(glueGrip() + Vec2(0.5f, 0));  // under one unit: nothing drawn
  EXPECT_EQ(canvasAt(707, 180).a, 255);
  move(glueGrip() + Vec2(20, 0));  // stamps at y 180 from x 727 back towards x 707
  EXPECT_EQ(canvasAt(717, 180).a, 0);
  EXPECT_EQ(canvasAt(717, 200).a, 255) << "beside the stamps the line stays";
  up(glueGrip() + Vec2(20, 0));
}

}  // namespace

// The laboratory (school room 2): the explosion opening and its input freeze (and the fade that
// lifts it early), the two pieces of litter into the bin, the towel's twelve spots, the sponge
// erasing the floor dust from its render texture and counting its probe dots, the beaker, objects,
// posters, fan and wall with each popup's push and the room's report-back once it has popped, and
// the level-complete popup at the end. The room is played with real touches through the
// dispatcher; popups are closed by popping their scene (playing them is their own tests' and the
// play-through script's job).
#include <cmath>
#include <string>
#include <vector>

#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/director.h"
#include "qb/label.h"
#include "qb/particles.h"
#include "qb/render_texture.h"
#include "qb/renderer.h"
#include "qb/skeleton.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "rooms/laboratory/Laboratory_cleaning.h"

using namespace qb;

namespace {

using Room = Laboratory_cleaning;

std::string textureName(const Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }

// A system that emits until it is stopped (a missing plist would give an inert one).
const char* const kEndlessPlist =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
    "<key>maxParticles</key><integer>10</integer><key>duration</key><real>-1</real>"
    "<key>particleLifespan</key><real>0.5</real></dict></plist>";

class LaboratoryTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    audio = installRecordingAudio();
    audio->lengths["towel RUB.ogg"] = 2.0f;
    audio->lengths["sponge.ogg"] = 2.0f;
    writeAsset("towel RUB.ogg");
    writeAsset("sponge.ogg");
    for (const char* plist : {"smoke_fan.plist", "Wire_Particle.plist", "bubblesSoap.plist"})
      writeAsset(plist, kEndlessPlist);
    runScene(Room::createScene());
    room = dynamic_cast<Room*>(director()->getRunningScene()->getChildren()[0]);
    ASSERT_NE(room, nullptr);
    layer = room;  // touches in room points, through the squeeze
  }

  Hand_Indication* hand() const { return hand_Laboratory_cleaning; }

  // The finger that puts a piece of litter (held 80 above it) over the arrived bin.
  static Vec2 binFinger() { return Vec2(82, 146); }
  void binTrash(int n) { dragLayer(room->litter.home(n), binFinger()); }
  void openAndBinLitter() {
    advance(7.6);  // the opening; the bin is in
    binTrash(1);
    binTrash(2);
    advance(1.6);  // the bin leaves, the towel is in
  }
  Vec2 towelFinger(int spot) const { return room->dirt_points[spot] - Vec2(0, 50); }
  void clearTowelStep() {
    for (int n = 1; n <= Room::kDirt; ++n) room->dirt[n]->setOpacity(15);
    down(room->tool_homes[1]);
    for (int n = 1; n <= Room::kDirt; ++n) move(towelFinger(n));
    up(towelFinger(Room::kDirt));
    advance(1.5);  // input back, the sponge in
  }
  // The finger path that sweeps the sponge's contact (which trails at the previous touch + 40 up)
  // over the whole probe grid: two rows of moves across x 780 .. 0.
  std::vector<Vec2> spongeSweep() const {
    std::vector<Vec2> path;
    for (float x = 780; x >= 0; x -= 20) path.emplace_back(x, 440);
    for (float x = 0; x <= 780; x += 20) path.emplace_back(x, 640);
    return path;
  }
  void clearSpongeStep() {
    down(room->tool_homes[2]);
    for (Vec2 p : spongeSweep()) move(p);
    up(Vec2(780, 640));
    advance(0.5);
  }
  void playToBeaker() {
    openAndBinLitter();
    clearTowelStep();
    clearSpongeStep();
  }
  // Taps the beaker, pops the bottle jigsaw and waits for both report-backs.
  void mendBeaker() {
    tapAt(room->floor_points[5]);
    tick();
    director()->popScene();
    tick();
    advance(1.2);
  }
  void placeObject(int n) { dragLayer(room->floor_points[n], room->place_points[n] - Vec2(0, 70)); }
  void placeAllObjects() {
    tapAt(room->floor_points[1]);  // object 1 stands up first
    advance(0.4);
    for (int n = 1; n <= Room::kObjects; ++n) placeObject(n);
  }
  Node* levelCompletePopup() const {
    if (!setting_Laboratory_cleaning) return nullptr;
    for (Node* c : setting_Laboratory_cleaning->getChildren())
      if (c->className() == "Level_ComplatePopUp") return c;
    return nullptr;
  }

  RecordingAudio* audio = nullptr;
  Room* room = nullptr;
};

// --- set-up and the opening ---------------------------------------------------------------

TEST_F(LaboratoryTest, SetUpShowsATidyRoomWithInputOff) {
  EXPECT_TRUE(isFullAdShouldShow);
  EXPECT_EQ(how_open, 1);
  ASSERT_NE(setting_Laboratory_cleaning, nullptr);
  ASSERT_NE(hand(), nullptr);
  EXPECT_EQ(setting_Laboratory_cleaning->getLocalZOrder(), 500);
  EXPECT_EQ(hand()->getLocalZOrder(), 10);
  EXPECT_FLOAT_EQ(room->getScaleX(), 0.8f);
  EXPECT_TRUE(near(room->getAnchorPoint(), Vec2(0.5f, 1.0f)));
  EXPECT_FALSE(inputOn());

  // Everything the blast will throw about is there but invisible; the objects stand in place.
  EXPECT_EQ(room->dust_picture->getOpacity(), 0);
  EXPECT_FALSE(room->dust_picture->isVisible());
  for (int n = 1; n <= Room::kDirt; ++n) EXPECT_EQ(room->dirt[n]->getOpacity(), 0) << "dirt " << n;
  for (int n = 1; n <= Room::kTrash; ++n) EXPECT_EQ(room->litter.piece(n)->getOpacity(), 0) << "trash " << n;
  EXPECT_EQ(room->wall->getOpacity(), 0);
  for (int n = 1; n <= Room::kCracks; ++n) EXPECT_EQ(room->cracks[n]->getOpacity(), 0) << "crack " << n;
  for (int n = 1; n <= Room::kObjects; ++n) {
    EXPECT_EQ(room->objects[n]->getOpacity(), 0) << "object " << n;
    EXPECT_EQ(room->object_places[n]->getOpacity(), 255) << "object " << n;
  }
  EXPECT_FLOAT_EQ(room->posters[1]->getRotation(), 0);
  EXPECT_FLOAT_EQ(room->posters[2]->getRotation(), 0);
  EXPECT_FLOAT_EQ(room->objects[1]->getRotation(), -90);
  EXPECT_EQ(textureName(room->objects[5]), "bikar_break.png");
  EXPECT_FLOAT_EQ(room->objects[10]->getScaleX(), 0.6f);
  EXPECT_TRUE(near(room->wall->getPosition(), Vec2(512, 657)));
  EXPECT_TRUE(near(room->crack_points[1], Vec2(510, 681)));

  EXPECT_TRUE(near(room->bin->getPosition(), Vec2(-500, 40)));
  EXPECT_EQ(room->bin_label->getString(), "2");
  EXPECT_EQ(room->litter.left(), 2);
  for (int n = 1; n <= 2; ++n) EXPECT_TRUE(near(room->tools[n]->getPosition(), Vec2(1943, 318))) << "tool " << n;
  EXPECT_TRUE(room->fan_sparks->isActive());
  EXPECT_FALSE(room->fan_smoke->isActive());
  EXPECT_FALSE(room->bubbles->isActive());
  EXPECT_FALSE(room->blast_sprite->isVisible());
  EXPECT_TRUE(near(room->blast_sprite->getPosition(), Vec2(512, 384)));

  // The probe grid: 18 columns of 12, column by column, in window points behind everything.
  ASSERT_EQ(room->probes.size(), 216u);
  EXPECT_TRUE(near(room->probes.dot(0)->getPosition(), Vec2(50, 420)));
  EXPECT_TRUE(near(room->probes.dot(11)->getPosition(), Vec2(50, 750)));
  EXPECT_TRUE(near(room->probes.dot(12)->getPosition(), Vec2(90, 420)));
  EXPECT_TRUE(near(room->probes.dot(215)->getPosition(), Vec2(730, 750)));
  EXPECT_EQ(room->probes.dot(100)->getLocalZOrder(), -100);
  EXPECT_EQ(room->dust_layer->getPixelsWide(), 1024);
  EXPECT_EQ(room->dust_layer->getPixelsHigh(), 768);
}

TEST_F(LaboratoryTest, DirtSpotsTakeTheirPicturesAndLayers) {
  struct Spot {
    int image, z;
  };
  // Spots 9 to 12 reuse the pictures of 7 to 10 and lie one layer lower than 1 to 6.
  const Spot expected[Room::kDirt + 1] = {{}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2},
                                          {7, 1}, {8, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}};
  for (int n = 1; n <= Room::kDirt; ++n) {
    EXPECT_EQ(textureName(room->dirt[n]), "laboratory_nepkin_dirt_" + std::to_string(expected[n].image) + ".png")
        << "spot " << n;
    EXPECT_EQ(room->dirt[n]->getLocalZOrder(), expected[n].z) << "spot " << n;
  }
}

TEST_F(LaboratoryTest, TheFanBlowsUpAtThreeSecondsAndTheLitterPhaseStartsAtSeven) {
  advance(2.9);
  EXPECT_FALSE(played("bomb_blast.ogg"));
  EXPECT_NE(room->fan->getRotation(), 0) << "the fan spins from the start";

  advance(0.2);  // 3.1 s: the blast
  EXPECT_TRUE(played("bomb_blast.ogg"));
  EXPECT_TRUE(room->blast_sprite->isVisible());
  EXPECT_TRUE(room->fan_smoke->isActive());
  EXPECT_FALSE(room->fan_sparks->isActive());
  EXPECT_EQ(room->dirt[1]->getOpacity(), 0);

  advance(0.5);  // 3.6 s: the dirt fades in, the posters tilt, the objects fall
  EXPECT_GT(room->dirt[1]->getOpacity(), 0);
  EXPECT_LT(room->dirt[1]->getOpacity(), 255);
  for (int n = 1; n <= Room::kObjects; ++n) EXPECT_EQ(room->object_places[n]->getOpacity(), 0) << "object " << n;

  advance(0.65);  // 4.25 s
  for (int n = 1; n <= Room::kDirt; ++n) EXPECT_EQ(room->dirt[n]->getOpacity(), 255) << "dirt " << n;
  EXPECT_EQ(room->litter.piece(2)->getOpacity(), 255);
  EXPECT_EQ(room->objects[7]->getOpacity(), 255);
  EXPECT_FLOAT_EQ(room->posters[1]->getRotation(), 30);
  EXPECT_FLOAT_EQ(room->posters[2]->getRotation(), -20);
  EXPECT_FALSE(room->dust_picture->isVisible()) << "the dust shows only through the texture";
  EXPECT_TRUE(room->blast_sprite->isVisible());

  advance(0.15);  // 4.4 s: the blast is over, the smoke stops and the blades stand still
  EXPECT_FALSE(room->blast_sprite->isVisible());
  EXPECT_FALSE(room->fan_smoke->isActive());
  const float stopped = room->fan->getRotation();
  advance(1.0);
  EXPECT_FLOAT_EQ(room->fan->getRotation(), stopped);

  advance(1.5);  // 6.9 s
  EXPECT_FALSE(inputOn());
  EXPECT_TRUE(near(room->bin->getPosition(), Vec2(-500, 40)));
  advance(0.2);  // 7.1 s
  EXPECT_TRUE(inputOn());
  EXPECT_GT(room->bin->getPositionX(), -500);
  advance(0.5);
  EXPECT_TRUE(near(room->bin->getPosition(), Vec2(82, 226)));
  // The hint slides from 10 and 20 points short of trash 1's home towards the bin.
  EXPECT_TRUE(room->hint_skeleton->isVisible());
  EXPECT_LT(room->hint_skeleton->getPositionX(), 440);
}

// With the asset-less 64 x 64 placeholder, the dust is a square at (512, 514) in the texture.
class LaboratoryPixelsTest : public LaboratoryTest {
 protected:
  bool wantsEgl() const override { return true; }
  void SetUp() override {
    LaboratoryTest::SetUp();
    if (!hasEgl()) GTEST_SKIP() << "no headless EGL here";
  }
  uint8_t dustAlpha(int x, int y) {
    Renderer* r = director()->getRenderer();
    RenderTexture* rt = room->dust_layer;
    std::vector<uint8_t> px;
    r->pushTarget(*rt->getTexture());
    EXPECT_TRUE(r->readPixels(0, 0, rt->getPixelsWide(), rt->getPixelsHigh(), px));
    r->popTarget();
    const size_t i = (size_t(rt->getPixelsHigh() - 1 - y) * size_t(rt->getPixelsWide()) + size_t(x)) * 4;
    return i + 3 < px.size() ? px[i + 3] : 0;
  }
};

TEST_F(LaboratoryPixelsTest, TheDustIsDrawnIntoTheTextureSevenTenthsAfterTheDirtAppears) {
  advance(4.1);
  EXPECT_EQ(dustAlpha(512, 514), 0);
  advance(0.2);
  EXPECT_EQ(dustAlpha(512, 514), 255);
  EXPECT_EQ(dustAlpha(512, 600), 0) << "outside the picture";
}

TEST_F(LaboratoryPixelsTest, TheSpongeErasesWhereItsStampsFallAndTheEndClearsTheRest) {
  playToBeaker();  // dust drawn; litter and towel done; then a full sweep ends the step
  ASSERT_TRUE(room->sponge_done);
  EXPECT_EQ(dustAlpha(512, 514), 0);
  EXPECT_EQ(dustAlpha(482, 484), 0) << "whatever was left went with the texture";
  EXPECT_EQ(dustAlpha(541, 543), 0);
}

TEST_F(LaboratoryPixelsTest, AStrokeClearsOnlyUnderItsStamps) {
  openAndBinLitter();
  clearTowelStep();
  ASSERT_EQ(dustAlpha(500, 514), 255);
  const Vec2 home = room->tool_homes[2];
  down(home);
  ASSERT_EQ(room->held_kind, Room::kHeldSponge);
  // Stamps run from the finger back towards the previous touch, 40 up, each 192 x 128. The dust
  // square spans x 480..543: only the last stroke, ending at x 620, reaches into it (x >= 524).
  move(Vec2(943, 474));
  move(Vec2(720, 474));
  move(Vec2(640, 474));
  EXPECT_EQ(dustAlpha(540, 514), 255);
  move(Vec2(620, 474));
  EXPECT_EQ(dustAlpha(540, 514), 0);
  EXPECT_EQ(dustAlpha(526, 514), 0);
  EXPECT_EQ(dustAlpha(500, 514), 255);
  // A move of one unit draws nothing and leaves the contact where it was.
  const Vec2 contact = room->sponge_contact->getPosition();
  move(Vec2(619.2f, 474));
  EXPECT_TRUE(near(room->sponge_contact->getPosition(), contact));
  EXPECT_EQ(dustAlpha(500, 514), 255);
  up(Vec2(619, 474));
}

// --- step 1: litter -----------------------------------------------------------------------

TEST_F(LaboratoryTest, OpenedThroughAFadeInputReturnsEarlyAndADropBeforeTheBinGoesHome) {
  director()->replaceScene(TransitionFade::create(1.0f, Room::createScene()));
  advance(0.5);
  EXPECT_FALSE(inputOn());
  advance(0.6);
  EXPECT_TRUE(inputOn()) << "the fade's end switches input on, whatever the room froze";
  Room* faded = dynamic_cast<Room*>(director()->getRunningScene()->getChildren()[0]);
  ASSERT_NE(faded, nullptr);
  room = faded;
  layer = room;

  advance(5.4);  // the litter is out; the bin is still parked
  ASSERT_EQ(room->litter.piece(1)->getOpacity(), 255);
  ASSERT_TRUE(near(room->bin->getPosition(), Vec2(-500, 40)));
  dragLayer(room->litter.home(1), binFinger());
  EXPECT_FALSE(room->is_holding);
  EXPECT_EQ(room->litter.left(), 2);
  EXPECT_EQ(room->litter.piece(1)->getParent(), room);
  advance(0.25);
  EXPECT_TRUE(near(room->litter.piece(1)->getPosition(), room->litter.home(1)));
  EXPECT_EQ(room->litter.piece(1)->getLocalZOrder(), 1);

  // The bin still comes at 7 s and takes the same piece.
  advance(2.2);
  binTrash(1);
  EXPECT_EQ(room->litter.left(), 1);
}

TEST_F(LaboratoryTest, NoLitterLiftsWhileTheBinMovesIn) {
  advance(7.1);
  ASSERT_TRUE(inputOn());
  down(room->litter.home(1));
  EXPECT_FALSE(room->is_holding);
  up(room->litter.home(1));
  advance(0.5);
  down(room->litter.home(1));
  EXPECT_TRUE(room->is_holding);
  EXPECT_EQ(room->held_kind, Room::kHeldTrash);
  EXPECT_EQ(room->litter.piece(1)->getLocalZOrder(), 1000);
  move(Vec2(300, 300));
  EXPECT_TRUE(near(room->litter.piece(1)->getPosition(), Vec2(300, 380)));
  up(Vec2(300, 300));
}

TEST_F(LaboratoryTest, TheBinCountsTwoPiecesDownAndTheTowelComesASecondAfterTheSecond) {
  advance(7.6);
  clearTrace();
  binTrash(1);
  EXPECT_TRUE(played("tap button.ogg"));
  EXPECT_TRUE(played("Trash_Object.ogg"));
  EXPECT_EQ(room->bin_label->getString(), "1");
  Sprite* first = room->litter.piece(1);
  EXPECT_EQ(first->getParent(), room->bin);
  EXPECT_EQ(first->getTag(), 10);
  EXPECT_EQ(first->getOpacity(), 250);
  const Vec2 land = room->litter.landing();
  EXPECT_GE(land.x, 50);
  EXPECT_LE(land.x, 60);
  EXPECT_GE(land.y, 100);
  EXPECT_LE(land.y, 130);
  // The next hint starts at trash 2's home itself.
  EXPECT_TRUE(near(room->hint_skeleton->getPosition(), Vec2(770, 180)));
  EXPECT_EQ(hand()->arrow_sprite->getOpacity(), 0);
  advance(0.35);
  EXPECT_TRUE(near(first->getPosition(), land));
  EXPECT_FALSE(room->trash_done);

  binTrash(2);
  EXPECT_EQ(room->bin_label->getString(), "0");
  EXPECT_TRUE(room->trash_done);
  advance(0.9);
  EXPECT_TRUE(near(room->bin->getPosition(), Vec2(82, 226)));
  EXPECT_TRUE(near(room->tools[1]->getPosition(), Vec2(1943, 318)));
  advance(0.2);
  EXPECT_TRUE(near(room->bin->getPosition(), Vec2(82, 226))) << "it turns upright first";
  advance(0.5);
  EXPECT_TRUE(near(room->tools[1]->getPosition(), room->tool_homes[1]));
  advance(0.5);
  EXPECT_TRUE(near(room->bin->getPosition(), Vec2(-500, 226)));
  EXPECT_TRUE(played("entry_Sound.ogg"));
}

TEST_F(LaboratoryTest, LitterDroppedOffTheBinGoesHomeWithoutAHint) {
  advance(7.6);
  dragLayer(room->litter.home(2), Vec2(500, 500));
  EXPECT_EQ(room->litter.left(), 2);
  EXPECT_FALSE(room->hint_skeleton->isVisible());
  advance(0.25);
  EXPECT_TRUE(near(room->litter.piece(2)->getPosition(), room->litter.home(2)));
  EXPECT_EQ(room->litter.piece(2)->getLocalZOrder(), 1);
  advance(1.0);
  EXPECT_FALSE(room->hint_skeleton->isVisible());
}

// --- step 2: towel ------------------------------------------------------------------------

TEST_F(LaboratoryTest, TheTowelFadesASpotByFiveAndClearsItAtTen) {
  openAndBinLitter();
  clearTrace();
  down(room->tool_homes[1]);
  ASSERT_EQ(room->held_kind, Room::kHeldTowel);
  EXPECT_EQ(room->tools[1]->getLocalZOrder(), 100);
  EXPECT_TRUE(near(room->hint_skeleton->getPosition(), room->dirt_points[1] - Vec2(10, 50)));
  for (int i = 1; i <= 40; ++i) move(towelFinger(1));
  EXPECT_EQ(timesPlayed("towel RUB.ogg"), 1) << "40 moves in 0.67 s: the guard holds the clip back";
  for (int i = 41; i <= 48; ++i) move(towelFinger(1));
  EXPECT_EQ(room->dirt[1]->getOpacity(), 15);
  EXPECT_TRUE(near(room->tools[1]->getPosition(), room->dirt_points[1], 0.05f));
  move(towelFinger(1));
  EXPECT_EQ(room->dirt[1]->getOpacity(), 0);
  EXPECT_EQ(room->step_count, 1);
  // The hint moves on to spot 2; the end of the touch stops the clip and puts the towel home.
  EXPECT_TRUE(near(room->hint_skeleton->getPosition(), room->dirt_points[2] - Vec2(10, 50)));
  clearTrace();
  up(towelFinger(1));
  EXPECT_TRUE(hasTrace("sound stop id=" + std::to_string(room->rub_sound_id)));
  EXPECT_TRUE(near(room->tools[1]->getPosition(), room->tool_homes[1]));
  EXPECT_EQ(room->tools[1]->getLocalZOrder(), 0);
}

TEST_F(LaboratoryTest, TheTowelChangesAtTheFifthAndTenthSpotAndTheSpongeFollows) {
  openAndBinLitter();
  for (int n = 1; n <= Room::kDirt; ++n) room->dirt[n]->setOpacity(15);
  down(room->tool_homes[1]);
  for (int n = 1; n <= 4; ++n) move(towelFinger(n));
  EXPECT_EQ(textureName(room->tools[1]), "QB_Towel_Use.png");
  move(towelFinger(5));
  EXPECT_EQ(textureName(room->tools[1]), "QB_Towel_Use_2.png");
  for (int n = 6; n <= 9; ++n) move(towelFinger(n));
  EXPECT_EQ(textureName(room->tools[1]), "QB_Towel_Use_2.png");
  move(towelFinger(10));
  EXPECT_EQ(textureName(room->tools[1]), "QB_Towel_Use_3.png");
  move(towelFinger(11));
  EXPECT_FALSE(room->towel_done);
  move(towelFinger(12));
  EXPECT_TRUE(room->towel_done);
  EXPECT_FALSE(room->is_holding);
  EXPECT_EQ(room->step_count, 0);
  EXPECT_FALSE(inputOn());
  up(towelFinger(12));  // dropped by the freeze
  advance(0.55);
  EXPECT_TRUE(near(room->tools[2]->getPosition(), room->tool_homes[2]));
  EXPECT_EQ(room->tools[1]->getOpacity(), 0);
  EXPECT_FALSE(inputOn());
  advance(0.9);
  EXPECT_TRUE(inputOn()) << "1.4 s after the last spot";
  EXPECT_TRUE(room->hint_skeleton->isVisible());
}

// --- step 3: sponge -----------------------------------------------------------------------

TEST_F(LaboratoryTest, TheSpongeCountsTheProbesItsContactMeetsAndARelease) {
  openAndBinLitter();
  clearTowelStep();
  down(room->tool_homes[2]);
  ASSERT_EQ(room->held_kind, Room::kHeldSponge);
  EXPECT_EQ(textureName(room->tools[2]), "spanch_use.png");
  EXPECT_TRUE(near(room->hint_skeleton->getPosition(), Vec2(500, 634)));
  move(Vec2(400, 500));
  move(Vec2(300, 500));
  EXPECT_TRUE(near(room->tools[2]->getPosition(), Vec2(300, 560)));
  EXPECT_TRUE(near(room->bubbles->getPosition(), Vec2(300, 500)));
  // The contact stands on the last stamp, one unit short of the previous touch, 40 up. (After the
  // first move it stood near the sponge's home, out of the grid's reach.)
  EXPECT_TRUE(near(room->sponge_contact->getPosition(), Vec2(399, 540), 0.05f));
  EXPECT_GT(room->probe_count, 0);
  EXPECT_EQ(room->probe_count, 216 - room->probes.remaining());
  const Rect contact = room->sponge_contact->getBoundingBox();
  for (size_t i = 0; i < room->probes.size(); ++i) {
    Sprite* dot = room->probes.dot(i);
    EXPECT_EQ(dot->getOpacity() == 0, dot->getBoundingBox().intersectsRect(contact)) << "dot " << i;
  }
  EXPECT_EQ(room->probes.dot(215)->getOpacity(), 255) << "(730, 750) is out of reach";
  EXPECT_TRUE(played("sponge.ogg"));

  up(Vec2(300, 500));
  EXPECT_FALSE(room->is_holding);
  EXPECT_TRUE(near(room->tools[2]->getPosition(), room->tool_homes[2]));
  EXPECT_EQ(textureName(room->tools[2]), "spanch_thamb.png");
  EXPECT_FALSE(room->bubbles->isActive());
  advance(0.7);
  EXPECT_TRUE(room->hint_skeleton->isVisible()) << "the sponge hint comes back";
}

TEST_F(LaboratoryTest, TheSpongeStepEndsAtThe210thProbeAndArmsTheBeaker) {
  openAndBinLitter();
  clearTowelStep();
  down(room->tool_homes[2]);
  for (Vec2 p : spongeSweep()) {
    move(p);
    if (room->sponge_done) break;
  }
  ASSERT_TRUE(room->sponge_done);
  EXPECT_EQ(room->probes.remaining(), 6) << "the count stops at the 210th dot";
  EXPECT_EQ(room->probe_count, 0);
  EXPECT_FALSE(room->is_holding);
  EXPECT_FALSE(room->bubbles->isVisible());
  EXPECT_FALSE(inputOn());
  EXPECT_EQ(room->objects[5]->getTag(), Room::kBeakerArmed);
  EXPECT_TRUE(near(room->tools[2]->getPosition(), room->tool_homes[2]));
  up(Vec2(0, 0));
  advance(0.45);
  EXPECT_TRUE(inputOn());
  EXPECT_EQ(room->tools[2]->getOpacity(), 0);
  EXPECT_TRUE(near(room->tools[2]->getPosition(), room->tool_homes[2] - Vec2(700, 0)));
  EXPECT_TRUE(near(hand()->arrow_sprite->getPosition(), Vec2(588, 268), 6));
  EXPECT_FALSE(room->hint_skeleton->isVisible());
}

// --- steps 4 to 9 -------------------------------------------------------------------------

TEST_F(LaboratoryTest, OpenersThatAreNotArmedDoNothing) {
  openAndBinLitter();
  for (Vec2 p : {room->floor_points[5], room->poster_points[1], room->poster_points[2], Vec2(943, 702),
                 Vec2(512, 657)})
    tapAt(p);
  tick(30);
  EXPECT_EQ(stackClasses(), "Laboratory_cleaning");
  EXPECT_EQ(room->objects[5]->getTag(), -1);
  EXPECT_EQ(room->fan->getTag(), -1);
  EXPECT_EQ(room->wall->getTag(), -1);
  EXPECT_EQ(room->posters[1]->getTag(), -1);
}

TEST_F(LaboratoryTest, TheBeakerOpensTheBottleJigsawAndComesBackMendedThenArmsTheObjects) {
  playToBeaker();
  ASSERT_EQ(room->objects[5]->getTag(), Room::kBeakerArmed);
  tapAt(room->floor_points[5]);
  EXPECT_EQ(room->objects[5]->getTag(), Room::kBeakerOpened);
  tick();
  EXPECT_EQ(stackClasses(), "Laboratory_cleaning Laboratory_bottle_jigsaw");
  advance(3.0);  // the room waits, paused, under the popup
  EXPECT_EQ(textureName(room->objects[5]), "bikar_break.png");
  director()->popScene();
  tick();
  advance(0.15);
  EXPECT_EQ(textureName(room->objects[5]), "Laboratory_floor_thumb_5.png");
  EXPECT_NE(room->objects[5]->getScaleX(), 1.0f) << "it pulses";
  EXPECT_EQ(room->objects[3]->getTag(), -1);
  advance(1.0);
  for (int n = 1; n <= Room::kObjects; ++n) EXPECT_EQ(room->objects[n]->getTag(), Room::kArmed) << "object " << n;
  EXPECT_TRUE(near(hand()->hand_sprite->getPosition(), room->floor_points[5], 1));
}

TEST_F(LaboratoryTest, ObjectsGoBackToTheirOwnPlacesOnly) {
  playToBeaker();
  mendBeaker();
  // Object 1 lies on its side: the first touch only stands it up and rests input for 0.3 s.
  tapAt(room->floor_points[1]);
  EXPECT_FALSE(room->is_holding);
  EXPECT_FALSE(inputOn());
  EXPECT_EQ(room->objects[1]->getLocalZOrder(), 1000);
  advance(0.35);
  EXPECT_TRUE(inputOn());
  EXPECT_FLOAT_EQ(room->objects[1]->getRotation(), 0);

  // Onto object 2's place: a miss, back at once, now below the stand.
  down(room->floor_points[1]);
  ASSERT_TRUE(room->is_holding);
  EXPECT_EQ(textureName(room->objects[1]), "Laboratory_floor_use_1.png");
  move(room->place_points[2] - Vec2(0, 70));
  EXPECT_TRUE(near(room->objects[1]->getPosition(), room->place_points[2]));
  up(room->place_points[2] - Vec2(0, 70));
  EXPECT_TRUE(near(room->objects[1]->getPosition(), room->floor_points[1]));
  EXPECT_EQ(room->objects[1]->getLocalZOrder(), 0);
  EXPECT_EQ(textureName(room->objects[1]), "Laboratory_floor_thumb_1.png");
  EXPECT_EQ(room->object_places[1]->getOpacity(), 0);
  EXPECT_EQ(room->step_count, 0);

  clearTrace();
  placeObject(1);
  EXPECT_EQ(room->objects[1]->getTag(), Room::kPlaced);
  EXPECT_FALSE(room->objects[1]->isVisible());
  EXPECT_EQ(room->object_places[1]->getOpacity(), 255);
  EXPECT_TRUE(played("Puzzle Put.ogg"));
  EXPECT_TRUE(near(hand()->hand_sprite->getPosition(), room->floor_points[2], 1)) << "the hint shows the next";

  // Object 10 is a small copy of object 6; its place pulses from 0.6.
  for (int n = 2; n <= 9; ++n) placeObject(n);
  EXPECT_FALSE(room->objects_done);
  down(room->floor_points[10]);
  EXPECT_EQ(textureName(room->objects[10]), "Laboratory_floor_use_6.png");
  up(room->floor_points[10]);
  EXPECT_EQ(textureName(room->objects[10]), "Laboratory_floor_thumb_6.png");
  placeObject(10);
  advance(0.2);
  EXPECT_NEAR(room->object_places[10]->getScaleX(), 0.66f, 0.015f);
  EXPECT_TRUE(room->objects_done);
  EXPECT_EQ(room->step_count, 0);
  EXPECT_EQ(room->posters[1]->getTag(), Room::kArmed);
  EXPECT_EQ(room->posters[2]->getTag(), Room::kArmed);
}

TEST_F(LaboratoryTest, PostersThenFanThenWallEachReportBackAndTheRoomCompletes) {
  playToBeaker();
  mendBeaker();
  placeAllObjects();
  ASSERT_TRUE(room->objects_done);

  // One poster moves the arrow to the other; the fan is armed once both are straight.
  tapAt(room->poster_points[2]);
  EXPECT_EQ(room->posters[2]->getTag(), Room::kDone);
  EXPECT_TRUE(near(hand()->arrow_sprite->getPosition(), Vec2(178, 689)));
  EXPECT_EQ(room->fan->getTag(), -1);
  tapAt(room->poster_points[1]);
  advance(0.25);
  EXPECT_FLOAT_EQ(room->posters[1]->getRotation(), 0);
  EXPECT_EQ(room->fan->getTag(), Room::kArmed);

  // The fan's popup covers the room 0.3 s after the tap; after it the fan spins for good.
  tapAt(Vec2(943, 702));
  EXPECT_EQ(room->fan->getTag(), Room::kDone);
  advance(0.2);
  EXPECT_EQ(stackClasses(), "Laboratory_cleaning");
  advance(0.15);
  EXPECT_EQ(stackClasses(), "Laboratory_cleaning Laboratory_fan_wire_repair");
  director()->popScene();
  tick();
  EXPECT_EQ(room->wall->getTag(), -1);
  advance(0.15);
  EXPECT_EQ(room->wall->getTag(), Room::kArmed);
  const float turned = room->fan->getRotation();
  advance(0.5);
  EXPECT_NE(room->fan->getRotation(), turned);

  // The wall's popup covers the room at once; the patch vanishes 0.1 s after it pops and the
  // level-complete popup comes 0.1 s later, with the star shower 0.1 s after that.
  tapAt(Vec2(512, 657));
  EXPECT_EQ(room->wall->getTag(), Room::kDone);
  EXPECT_EQ(stackClasses(), "Laboratory_cleaning Laboratory_wall_repair");
  director()->popScene();
  tick();
  advance(0.12);
  EXPECT_FALSE(room->wall->isVisible());
  for (int n = 1; n <= Room::kCracks; ++n) EXPECT_FALSE(room->cracks[n]->isVisible());
  EXPECT_EQ(levelCompletePopup(), nullptr);
  clearTrace();
  advance(0.1);
  ASSERT_NE(levelCompletePopup(), nullptr);
  EXPECT_EQ(levelCompletePopup()->getLocalZOrder(), 200);
  advance(0.15);
  EXPECT_TRUE(played("ending particle.ogg"));
}

TEST_F(LaboratoryTest, TheRoomNeverServesTheBackKeyItselfAndItsGlobalsGoWithIt) {
  advance(8);
  EXPECT_FALSE(room->isKeypadEnabled());
  ASSERT_NE(hand_Laboratory_cleaning, nullptr);
  director()->replaceScene(Scene::create());
  tick(2);
  EXPECT_EQ(hand_Laboratory_cleaning, nullptr);
  EXPECT_EQ(setting_Laboratory_cleaning, nullptr);
}

}  // namespace

// The pond popup: its first state, the six floating objects into the bin (taken only while the bin
// is idle, a miss splashes home), the ten net items (several in one move), the draining, the sponge
// on the erase layer (65 of 77 probes, its clip at most once per 1.59 s) and the hand-over to the
// tile layer, after which the popup ignores every touch. The mends: drag and drop, the net's and the
// sponge's release act only on what is in hand; a floating thing's drift stops while it is held and
// starts again from its home after a miss.
#include <string>

#include "common/Hand_Indication.h"
#include "common/float_drift.h"
#include "common/globals.h"
#include "game_test_support.h"
#include "qb/director.h"
#include "qb/label.h"
#include "qb/particles.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "rooms/garden/ground_garden_pond_clean.h"
#include "rooms/garden/ground_water_titles_repairing.h"

using namespace qb;

namespace {

using Popup = ground_garden_pond_clean;

const Vec2 kBinFinger(100, 160);  // a thing held 80 above it meets the bin's mouth
const Vec2 kNetHome(956, 271), kSpongeHome(872, 232);

std::string picture(const Sprite* s) { return s->getTexture() ? s->getTexture()->getName() : std::string(); }

class PondTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    popup = openPopup<Popup>(Popup::createScene());
    ASSERT_NE(popup, nullptr);
  }
  void throwObject(int i) { dragLayer(popup->objects[i]->getPosition(), kBinFinger); }
  void allThrown() {
    advance(1.6);  // the bin is in
    for (int i = 1; i <= Popup::kObjects; ++i) throwObject(i);
    advance(2.6);  // the bin has left, the net is in
  }
  Vec2 netGrip() const { return popup->net->getBoundingBox().center(); }
  // The net taken and moved over every item: its contact dot rides 160 left of the finger.
  void scoopAll() {
    allThrown();
    down(netGrip());
    for (int i = 1; i <= Popup::kItems; ++i) move(popup->item_homes[i] + Vec2(160, 0));
    up(Vec2(700, 500));
    advance(4.2);  // the sponge is in
  }
  int cleaned() const {
    int n = 0;
    for (size_t k = 0; k < popup->probes.size(); ++k) n += popup->probes.dot(k)->getOpacity() == 0;
    return n;
  }
  // Down on the sponge, then moves that put the contact (80 above the finger) on the first probe
  // not cleaned yet, until `n` are cleaned or the phase ends; the finger stays down.
  void rubUntil(int n) {
    down(popup->sponge->getPosition());
    for (int guard = 0; guard < 100 && popup->holding && cleaned() < n; ++guard) {
      size_t k = 0;
      while (k < popup->probes.size() && popup->probes.dot(k)->getOpacity() != 255) ++k;
      if (k == popup->probes.size()) break;
      move(popup->probes.dot(k)->getPosition() - Vec2(0, 80));
    }
  }
  bool handShown() const { return ground_pond_hand->hand_sprite->getOpacity() > 0; }

  Popup* popup = nullptr;
};

TEST_F(PondTest, AFreshPopupGrowsItsBoardAndLetsItsThingsFloat) {
  EXPECT_EQ(how_open, 0);
  EXPECT_FALSE(isFullAdShouldShow);
  ASSERT_NE(ground_pond_hand, nullptr);
  ASSERT_NE(ground_pond_setting, nullptr);
  EXPECT_FLOAT_EQ(layer->getScaleX(), 0.8f);
  EXPECT_EQ(popup->counter->getString(), "6");
  EXPECT_TRUE(near(popup->net->getPosition(), Vec2(1500, 271)));
  EXPECT_TRUE(near(popup->sponge->getPosition(), Vec2(1500, 232)));
  ASSERT_EQ(popup->probes.size(), 77u);
  EXPECT_TRUE(near(popup->probe(1, 1)->getPosition(), Vec2(320, 162)));
  EXPECT_TRUE(near(popup->probe(1, 2)->getPosition(), Vec2(320, 202)));
  EXPECT_TRUE(near(popup->probe(11, 7)->getPosition(), Vec2(720, 402)));
  EXPECT_EQ(popup->dirt_picture->getLocalZOrder(), -1);
  EXPECT_FLOAT_EQ(popup->objects[5]->getRotation(), 45);
  EXPECT_FLOAT_EQ(popup->items[10]->getRotation(), 200);
  EXPECT_FLOAT_EQ(popup->objects[1]->getScaleX(), 0);
  for (int i = 1; i <= Popup::kItems; ++i) EXPECT_TRUE(float_drift::drifting(popup->items[i])) << i;
  advance(0.8);
  EXPECT_FLOAT_EQ(popup->board_layer->getScale(), 1.0f);
  EXPECT_FLOAT_EQ(popup->objects[1]->getScaleX(), 1.0f) << "grown in by 0.7 s";
  EXPECT_TRUE(near(popup->dustbin->getPosition(), Vec2(-500, 174)));
  advance(0.8);
  EXPECT_TRUE(near(popup->dustbin->getPosition(), Vec2(95, 164)));
  EXPECT_TRUE(handShown() || ground_pond_hand->hand_sprite->getNumberOfRunningActions() > 0) << "the hint";
}

TEST_F(PondTest, ObjectsAreTakenOnlyWhileTheBinIsIdleAndAMissSplashesHome) {
  advance(0.8);  // the bin still waits off screen: taking is allowed
  Sprite* object = popup->objects[1];
  down(popup->object_homes[1]);
  EXPECT_EQ(popup->dragged, 1);
  EXPECT_EQ(object->getLocalZOrder(), 1000);
  EXPECT_EQ(picture(object), "ground_pond_use_dust_1.png");
  up(Vec2(500, 500));
  EXPECT_TRUE(played("WaterPut.ogg"));
  EXPECT_TRUE(near(object->getPosition(), popup->object_homes[1], 1.0f)) << "home at once (and drifting on)";
  EXPECT_EQ(picture(object), "ground_pond_thumb_dust_1.png");
  EXPECT_EQ(object->getLocalZOrder(), 0);
  EXPECT_TRUE(near(popup->splash->getPosition(), popup->object_homes[1])) << "the splash where it falls back";
  advance(0.3);  // the bin moves in
  down(popup->object_homes[2]);
  EXPECT_FALSE(popup->holding) << "not while the bin moves";
  up(popup->object_homes[2]);
}

// Mend: the drift was made of relative moves and went on under the finger, pulling the held object
// along it; and after a miss it must start again from the home the object was put back on.
TEST_F(PondTest, AHeldObjectStopsDriftingAndDriftsAgainFromItsHomeAfterAMiss) {
  advance(1.6);
  Sprite* object = popup->objects[6];
  down(object->getPosition() - Vec2(20, 0));  // clear of the neighbours however they drift
  ASSERT_EQ(popup->dragged, 6);
  EXPECT_FALSE(float_drift::drifting(object));
  move(Vec2(500, 500));
  advance(3.0);
  EXPECT_TRUE(near(object->getPosition(), Vec2(500, 580))) << "where the finger holds it";
  up(Vec2(500, 500));
  EXPECT_TRUE(near(object->getPosition(), popup->object_homes[6], 1.0f));
  EXPECT_TRUE(float_drift::drifting(object));
  advance(12.0);
  const Vec2 off = object->getPosition() - popup->object_homes[6];
  EXPECT_LE(std::abs(off.x), 10.01f) << "it drifts about its home";
  EXPECT_LE(std::abs(off.y), 10.01f);
}

TEST_F(PondTest, SixThrowsCountDownAndBringTheNet) {
  advance(1.6);
  throwObject(1);
  Sprite* first = popup->objects[1];
  EXPECT_EQ(first->getParent(), popup->dustbin);
  EXPECT_EQ(first->getTag(), Popup::kThrown);
  EXPECT_TRUE(played("Trash_Object.ogg"));
  EXPECT_EQ(popup->counter->getString(), "5");
  advance(0.6);
  const Vec2 landed = first->getPosition();
  EXPECT_GE(landed.x, 50);
  EXPECT_LE(landed.x, 100);
  EXPECT_GE(landed.y, 100);
  EXPECT_LE(landed.y, 150);
  // Mend: a later touch with nothing in hand neither splashes nor pulls the thrown object out.
  clearTrace();
  tapAt(Vec2(800, 600));
  EXPECT_FALSE(played("WaterPut.ogg"));
  EXPECT_EQ(first->getParent(), popup->dustbin);
  EXPECT_TRUE(near(first->getPosition(), landed));
  // A missed throw leaves the moving hint hidden; only a counted throw brings it back.
  dragLayer(popup->objects[2]->getPosition(), Vec2(500, 500));
  advance(1.0);
  EXPECT_FALSE(handShown());
  for (int i = 2; i <= Popup::kObjects; ++i) throwObject(i);
  EXPECT_EQ(popup->counter->getString(), "0");
  EXPECT_TRUE(popup->all_thrown);
  advance(2.05);
  EXPECT_TRUE(near(popup->dustbin->getPosition(), Vec2(-500, 164))) << "turned upright, then out";
  advance(0.5);
  EXPECT_TRUE(near(popup->net->getPosition(), kNetHome));
}

TEST_F(PondTest, TheNetScoopsSeveralItemsInOneMoveAndTheTenthDrainsTheWater) {
  allThrown();
  down(netGrip());
  EXPECT_EQ(popup->tool_in_hand, Popup::kNet);
  move(Vec2(335, 334) + Vec2(160, 0));
  EXPECT_EQ(popup->step_count, 3) << "items 1, 3 and 10 under one contact";
  for (int i : {1, 3, 10}) {
    EXPECT_EQ(popup->items[i]->getParent(), popup->net) << i;
    EXPECT_EQ(popup->items[i]->getTag(), Popup::kScooped);
    EXPECT_FALSE(float_drift::drifting(popup->items[i]));
  }
  up(Vec2(700, 500));
  EXPECT_TRUE(near(popup->net->getPosition(), kNetHome)) << "a lift sends the net back at once";
  down(netGrip());
  for (int i = 1; i <= Popup::kItems; ++i) move(popup->item_homes[i] + Vec2(160, 0));
  EXPECT_FALSE(popup->holding) << "the tenth ends the phase";
  EXPECT_EQ(popup->step_count, 0);
  up(Vec2(700, 500));
  EXPECT_FALSE(near(popup->net->getPosition(), kNetHome, 1.0f)) << "mend: the leaving net is not snapped back";
  advance(3.0);
  EXPECT_FLOAT_EQ(popup->water->getScaleY(), 0) << "drained";
  EXPECT_TRUE(played("warer_fill.ogg"));
  EXPECT_FLOAT_EQ(popup->net->getPositionX(), 1500);
  advance(1.1);
  EXPECT_TRUE(near(popup->sponge->getPosition(), kSpongeHome));
}

TEST_F(PondTest, TheSpongeEndsAtTheSixtyFifthProbeAndHandsOverToTheTileLayer) {
  RecordingAudio* audio = installRecordingAudio();
  writeAsset("sponge.ogg");
  audio->lengths["sponge.ogg"] = 100;
  scoopAll();
  rubUntil(20);
  EXPECT_TRUE(popup->bubbles->isVisible());
  EXPECT_EQ(audio->count("start", "sponge.ogg"), 1) << "at most once per 1.59 s";
  const int kept = cleaned();
  up(Vec2(500, 100));
  EXPECT_TRUE(near(popup->sponge->getPosition(), kSpongeHome));
  EXPECT_FALSE(popup->bubbles->isVisible());
  EXPECT_EQ(audio->count("stop"), 1) << "the lift stops the clip";
  EXPECT_EQ(cleaned(), kept) << "cleaned probes stay cleaned";
  // All but the last 13 cleaned by hand: one move over the last column cleans more than one probe,
  // but the 65th ends the phase.
  for (size_t k = 0; k < 64; ++k) popup->probes.dot(k)->setOpacity(0);
  popup->probe_count = 64;
  down(popup->sponge->getPosition());
  move(popup->probe(10, 4)->getPosition() - Vec2(0, 80));
  EXPECT_EQ(cleaned(), 65);
  EXPECT_FALSE(popup->holding);
  EXPECT_EQ(popup->probe_count, 0);
  EXPECT_FALSE(popup->bubbles->isVisible());
  up(Vec2(500, 100));
  EXPECT_FALSE(near(popup->sponge->getPosition(), kSpongeHome, 1.0f)) << "mend: the leaving sponge is not snapped back";
  advance(1.9);
  EXPECT_FALSE(popup->handedOver());
  advance(0.2);
  EXPECT_TRUE(popup->handedOver());
  ground_water_titles_repairing* tiles = nullptr;
  for (Node* n : popup->getChildren())
    if (auto* t = dynamic_cast<ground_water_titles_repairing*>(n)) tiles = t;
  ASSERT_NE(tiles, nullptr);
  EXPECT_EQ(tiles->getLocalZOrder(), 0);
  EXPECT_EQ(popup->getChildren().back(), tiles) << "the last child at z 0, under the bin, hand and overlay";
  EXPECT_FLOAT_EQ(tiles->getScaleX(), 1.0f) << "it stands in the squeezed popup";
  // From now on the popup only moves its touch probe.
  down(Vec2(400, 400));
  EXPECT_TRUE(near(popup->touch_probe->getPosition(), Vec2(400, 400)));
  up(Vec2(400, 400));
  EXPECT_TRUE(near(popup->touch_probe->getPosition(), Popup::kParking));
}

}  // namespace

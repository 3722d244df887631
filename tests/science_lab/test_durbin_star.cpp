// The telescope's star popup, pushed over an empty scene and played with real touches in its own
// squeezed points (the 64 x 64 dot placeholder at scale 3 gives 192-point dot boxes): its set-up
// and the sky on its pan-and-zoom layer, the thumbnails dropping in and the one figure chosen, the
// dots and the hint, a line dragged from its first dot to its partner (one drawing per line however
// many moves), a drag let go short of it, the praise on every second line, figures 3 and 2 to
// their ends with the sparkle and the pop, and the sky that pans only once zoomed while the lines
// stay put.
#include <string>
#include <vector>

#include "christmas/science_lab/Christmas_DurbinStar.h"
#include "christmas/science_lab/PanZoomLayer.h"
#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/setting_panel.h"
#include "qb/draw_node.h"
#include "qb/particles.h"
#include "science_lab_test.h"

using namespace qb;

namespace {

class DurbinStarTest : public ScienceLabTest {
 protected:
  using Popup = Christmas_DurbinStar;
  void SetUp() override {
    ScienceLabTest::SetUp();
    stars = openPopup<Popup>(Popup::createScene());
    ASSERT_NE(stars, nullptr);
  }
  // Waits for every thumbnail to drop in, then chooses figure n.
  void choose(int n) {
    advance(4.3);
    tapAt(stars->thumb_places[n] - Vec2(0, 20));
    ASSERT_EQ(stars->figure, n);
  }
  Vec2 point(int k) const { return stars->points[size_t(k)]; }
  // Drags the next line's first dot towards its partner, one move a frame, and lets go as soon
  // as the line has joined.
  void drawLine() {
    const int k = stars->next_dot;
    const Vec2 from = point(k), to = point(k + 1);
    down(from);
    Vec2 at = from;
    for (int i = 1; i <= 8 && stars->next_dot == k; ++i) move(at = from + (to - from) * (float(i) / 8));
    up(at);
  }
  int drawNodes() const {
    int n = 0;
    for (Node* c : stars->getChildren()) n += dynamic_cast<DrawNode*>(c) != nullptr;
    return n;
  }
  Sprite* hand() const { return hnd_DurbinView ? hnd_DurbinView->hand_sprite : nullptr; }
  Popup* stars = nullptr;
};

TEST_F(DurbinStarTest, SetsUpTheSkyOnItsPanLayerAndDropsTheThumbnailsInOneAfterAnother) {
  EXPECT_FALSE(isFullAdShouldShow);
  ASSERT_NE(stn_Christ_Durbin, nullptr);
  EXPECT_EQ(stn_Christ_Durbin->getLocalZOrder(), 110);
  EXPECT_EQ(hnd_DurbinView->getLocalZOrder(), 99);
  EXPECT_FLOAT_EQ(stars->getScaleX(), 0.8f);
  ASSERT_NE(stars->pan_layer, nullptr);
  EXPECT_EQ(stars->pan_layer->getParent(), stars);
  EXPECT_EQ(stars->sky_layer->getParent(), stars->pan_layer);
  EXPECT_EQ(stars->sky->getParent(), stars->sky_layer);
  EXPECT_TRUE(stars->pan_layer->panBounds() == Rect(-1024, -768, 1024, 768));
  EXPECT_FLOAT_EQ(stars->pan_layer->GetMinScale(), 1.0f);
  EXPECT_FLOAT_EQ(stars->pan_layer->GetMaxScale(), 2.0f);
  EXPECT_EQ(picture(stars->sky), "Chrm_StarBG1.png");
  for (ParticleSystem* p : {stars->space, stars->twinkle, stars->glitter, stars->draw_trail}) {
    EXPECT_EQ(p->getParent(), stars->pan_layer);
    EXPECT_EQ(p->getPositionType(), ParticleSystem::PositionType::Grouped);
  }
  EXPECT_EQ(stars->star_effect->getLocalZOrder(), 1);

  for (int n = 1; n <= Popup::kFigures; ++n) {
    EXPECT_TRUE(near(stars->thumbs[n]->getAnchorPoint(), Vec2(0.5f, 1.0f)));
    EXPECT_FLOAT_EQ(stars->thumbs[n]->getScaleY(), 0) << n;
  }
  // Thumbnail n starts growing at 1 + n / 2 s, for 0.7 s.
  advance(1.4);
  tapAt(stars->thumb_places[1] - Vec2(0, 20));
  EXPECT_FALSE(stars->figure_chosen) << "not in yet: no box";
  advance(0.9);  // 2.3 s
  EXPECT_FLOAT_EQ(stars->thumbs[1]->getScaleY(), 1);
  EXPECT_GT(stars->thumbs[2]->getScaleY(), 0);
  EXPECT_FLOAT_EQ(stars->thumbs[3]->getScaleY(), 0);
  advance(2.0);  // 4.3 s
  EXPECT_FLOAT_EQ(stars->thumbs[5]->getScaleY(), 1);
  EXPECT_EQ(stars->star_effect, nullptr) << "the star effect has grown and gone";
}

TEST_F(DurbinStarTest, TheFirstThumbnailTappedIsTheFigureAndTheOthersAreIgnored) {
  choose(3);
  EXPECT_TRUE(stars->figure_chosen);
  EXPECT_TRUE(played("tap button.mp3"));
  for (int n = 1; n <= Popup::kFigures; ++n) {
    EXPECT_EQ(stars->thumbs[n]->getTag(), Popup::kUsed) << n;
    EXPECT_EQ(stars->thumbs[n]->getOpacity(), n == 3 ? 255 : 150) << n;
  }
  EXPECT_EQ(picture(stars->lines_preview), "Chrm_DV_UseLines3.png");
  EXPECT_EQ(picture(stars->dots_picture), "Chrm_DV_UseDots3.png");
  ASSERT_EQ(stars->point_count, 6);
  EXPECT_TRUE(near(point(1), Vec2(568, 496)));
  EXPECT_TRUE(near(point(6), Vec2(569, 496)));
  for (int k = 1; k <= 6; ++k) {
    EXPECT_FALSE(stars->dots[size_t(k)]->isVisible());
    EXPECT_FLOAT_EQ(stars->dots[size_t(k)]->getScaleX(), 3);
  }
  advance(1.1);
  EXPECT_FALSE(stars->lines_preview->isVisible()) << "it blinked and hid";
  EXPECT_TRUE(near(hand()->getPosition(), point(1))) << "the hint runs from dot 1 to dot 2";
  tapAt(stars->thumb_places[1] - Vec2(0, 20));
  EXPECT_EQ(stars->figure, 3);
}

TEST_F(DurbinStarTest, ALineJoinsItsDotsWithOneDrawingHoweverManyMoves) {
  choose(3);
  // A touch beside the next dot draws nothing.
  down(point(1) + Vec2(150, 0));
  EXPECT_FALSE(stars->drawing);
  up(point(1) + Vec2(150, 0));

  const int before = drawNodes();
  down(point(1));
  EXPECT_TRUE(stars->drawing);
  EXPECT_EQ(stars->drag_start, 1);
  // Ten moves that stay short of dot 2: one rubber band, redrawn.
  for (int i = 1; i <= 10; ++i) move(point(1) + Vec2(-float(i), -float(i)));
  EXPECT_EQ(drawNodes(), before + 1);
  ASSERT_NE(stars->line_drawings[1], nullptr);
  EXPECT_EQ(stars->line_drawings[1]->getTriangles().empty(), false);
  EXPECT_TRUE(near(stars->dots[1]->getPosition(), point(1) + Vec2(-10, -10)));
  EXPECT_EQ(timesPlayed("pencil_color.ogg"), 1) << "once per 2 s";

  // Let go short: the dot returns, the band is cleared, the hint comes back after 1 s.
  up(point(1) + Vec2(-10, -10));
  EXPECT_FALSE(stars->drawing);
  EXPECT_TRUE(near(stars->dots[1]->getPosition(), point(1)));
  EXPECT_TRUE(stars->line_drawings[1]->getTriangles().empty());
  advance(1.1);
  EXPECT_TRUE(near(hand()->getPosition(), point(1)));

  drawLine();
  EXPECT_EQ(stars->next_dot, 3);
  EXPECT_EQ(drawNodes(), before + 1) << "the finished line keeps the band's node";
  EXPECT_FALSE(stars->line_drawings[1]->getTriangles().empty());
  EXPECT_EQ(stars->dots[1]->getTag(), Popup::kUsed);
  EXPECT_EQ(stars->dots[2]->getTag(), Popup::kUsed);
  EXPECT_TRUE(near(stars->dots[1]->getPosition(), Popup::kParking));
  EXPECT_TRUE(near(stars->draw_trail->getPosition(), Popup::kParking));
}

TEST_F(DurbinStarTest, FigureThreeEndsAfterThreeLinesWithTheSparkleThenThePop) {
  choose(3);
  advance(1.1);
  std::vector<int> praisedAfter;
  for (int line = 1; line <= 3; ++line) {
    clearTrace();
    drawLine();
    if (praises() > 0) praisedAfter.push_back(line);
  }
  EXPECT_EQ(praisedAfter, (std::vector<int>{2}));
  EXPECT_EQ(stars->next_dot, 7);
  clearTrace();
  advance(0.45);
  EXPECT_FALSE(played("tool_particle.mp3"));
  advance(0.1);
  EXPECT_TRUE(played("tool_particle.mp3"));
  EXPECT_EQ(runningClass(), "Christmas_DurbinStar");
  advance(0.5);
  EXPECT_NE(runningClass(), "Christmas_DurbinStar");
}

TEST_F(DurbinStarTest, FigureTwoTakesElevenLinesPraisedOnEveryEvenOne) {
  choose(2);
  ASSERT_EQ(stars->point_count, 22);
  std::vector<int> praisedAfter;
  for (int line = 1; line <= 11; ++line) {
    clearTrace();
    drawLine();
    ASSERT_EQ(stars->next_dot, 2 * line + 1) << "line " << line;
    if (praises() > 0) praisedAfter.push_back(line);
    advance(0.4);
  }
  EXPECT_EQ(praisedAfter, (std::vector<int>{2, 4, 6, 8, 10}));
  advance(0.7);
  EXPECT_NE(runningClass(), "Christmas_DurbinStar");
}

TEST_F(DurbinStarTest, TheSkyPansOnlyOnceZoomedInAndTheLinesStayPut) {
  choose(4);
  drawLine();
  const Vec2 dot = stars->dots[3]->getPosition();
  PanZoomLayer* pan = stars->pan_layer;
  // One finger at scale 1: the sky stays where it is.
  dragLayer(Vec2(100, 100), Vec2(200, 150));
  EXPECT_TRUE(near(pan->getPosition(), Vec2(0, 0)));
  // Two fingers spread: zoomed (at most 2); then a drag moves the sky, within its bounds.
  down(Vec2(150, 150), 1);
  down(Vec2(250, 150), 2);
  move(Vec2(400, 150), 2);
  EXPECT_GT(pan->getScaleX(), 1.0f);
  EXPECT_LE(pan->getScaleX(), 2.0f);
  up(Vec2(400, 150), 2);
  up(Vec2(150, 150), 1);
  advance(1.0);
  const Vec2 zoomed = pan->getPosition();
  dragLayer(Vec2(100, 100), Vec2(160, 130), 6);
  EXPECT_NE(pan->getPosition(), zoomed);
  const Vec2 p = pan->getPosition();
  const float reach = 1024 * (pan->getScaleX() - 1);
  EXPECT_TRUE(p.x <= 0 && p.x >= -reach - 0.01f) << p.x;
  EXPECT_TRUE(near(stars->dots[3]->getPosition(), dot)) << "the dots belong to the popup";
  EXPECT_EQ(stars->line_drawings[1]->getParent(), stars);
}

}  // namespace

// The other-apps panel: closed at creation (nothing on screen takes a touch), open and close with
// the promotion flag and the banner requests, the close button only on a completed press, the play
// buttons (store link, 1.0 s input freeze with or without a link, a press that turns into a scroll
// opens nothing), the rows' layout and the list's vertical scroll with bounce.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "app/java_classes.h"
#include "common/globals.h"
#include "game_test_support.h"
#include "qb/java_call.h"
#include "qb/label.h"
#include "qb/menu.h"
#include "qb/texture.h"
#include "qb/ui_scroll_view.h"
#include "shell/More_Game.h"

using namespace qb;

namespace {

// Row panels as large as the real art, so that the play buttons fall inside the list's window.
constexpr int kPanelW = 700, kPanelH = 120;

// Shared set-up and helpers for the panel's tests. open() has to run before at(), because at()
// counts from the start_ that open() records.
class MoreGameTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // Both banner methods are registered before a scene is built, so that the requests made by
    // opening and closing can be found in hostCalls(). The signature "()V" is JNI for no arguments
    // and no result.
    JavaCall::registerMethod(java_classes::kPromovaBridge, "bannerAdBottom", "()V");
    JavaCall::registerMethod(java_classes::kPromovaBridge, "hideBanner", "()V");
  }

  // Encodes a plain w by h picture, four bytes a pixel and every byte 200, and stores it as an
  // asset. A failed encoding ends only this helper, since ASSERT_TRUE returns from the function it
  // stands in; the calling test goes on.
  void writePicture(const std::string& name, int w, int h) {
    std::vector<uint8_t> rgba(size_t(w) * h * 4, 200), png;
    ASSERT_TRUE(encodePng(w, h, rgba.data(), png));
    writeAsset(name, std::string(png.begin(), png.end()));
  }

  // The panel picture has to be written before createScene(), because the rows and the list take
  // their size from it. The result is null when the scene has no child or its first child is not a
  // More_Game.
  More_Game* open(bool realPanels = true) {
    if (realPanels) writePicture("NT_MA_Panel.png", kPanelW, kPanelH);
    runScene(More_Game::createScene());
    Scene* s = director()->getRunningScene();
    start_ = director()->getTotalTime();
    return s && s->getChildrenCount() ? dynamic_cast<More_Game*>(s->getChildren()[0]) : nullptr;
  }
  // Turns a time since open() into the step still to go: with 1.9 s gone, at(2.1) advances 0.2 s.
  // A time already past does nothing, so calls must come in rising order.
  void at(double t) {
    const double now = director()->getTotalTime() - start_;
    if (t > now) advance(t - now);
  }

  // A node's position is given in its parent's space, so the parent does the conversion. The node
  // must therefore have a parent.
  static Vec2 onScreen(Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }
  static bool onVisibleScreen(Vec2 p) { return p.x >= 0 && p.x <= 1024 && p.y >= 0 && p.y <= 768; }

  // Counts lines that hold the method as a whole word: with a space on both sides, or at the start
  // with a space after it. A longer name that merely contains this one is not counted.
  int calls(const std::string& method) const {
    int n = 0;
    for (const std::string& c : GameTest::hostCalls())
      if (c.find(" " + method + " ") != std::string::npos || c.rfind(method + " ", 0) == 0) ++n;
    return n;
  }
  // The prefix "host openURL " is 13 characters long, so substr(13) leaves just the link. The list
  // covers what was traced since the last clearTrace().
  std::vector<std::string> linksOpened() const {
    std::vector<std::string> out;
    for (const std::string& l : traceStarting("host openURL ")) out.push_back(l.substr(13));
    return out;
  }
  int played(const std::string& file) const {
    int n = 0;
    for (const std::string& s : soundsPlayed()) n += s == file;
    return n;
  }
  // The input freeze shows as a disabled event dispatcher, which is why it holds back the close
  // button as well as the play buttons.
  bool inputOn() { return director()->getEventDispatcher()->isEnabled(); }

  double start_ = 0;
};

// Gives an empty name when the button, its normal renderer or its texture is missing, so that a
// comparison fails instead of the test crashing on a null pointer.
std::string pictureOf(ui::Button* b) {
  return b && b->getRendererNormal() && b->getRendererNormal()->getTexture()
             ? b->getRendererNormal()->getTexture()->getName()
             : "";
}

// --- creation -----------------------------------------------------------------------------------

TEST_F(MoreGameTest, BuildsClosedAndMarksThePromotionClosed) {
  // Starts from true, so that the false checked below can only come from building the panel.
  isPromotionOpen = true;
  More_Game* panel = open();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(isPromotionOpen);
  EXPECT_EQ(panel->content()->getPosition(), Vec2(0, -1200));
  EXPECT_EQ(panel->getAnchorPoint(), Vec2(0.5f, 1.0f));
  EXPECT_TRUE(hostCalls().empty()) << "building asks nothing of the SDK";
  // Nothing of the content reaches the visible screen.
  std::vector<Node*> parts = {panel->dimButton(), panel->background(), panel->closeButton(), panel->scrollView()};
  for (Node* part : parts) {
    const Rect box = part->getBoundingBox();
    // Once the top right corner is below y 0, the whole box is under the screen. The close button,
    // at 683 on an open panel, is centred at 683 - 1200 = -517 here.
    const Vec2 top = part->getParent()->convertToWorldSpace(Vec2(box.getMaxX(), box.getMaxY()));
    EXPECT_LT(top.y, 0.0f) << part->className();
  }
}

TEST_F(MoreGameTest, ClosedPanelIgnoresTapsWhereItsButtonsWouldBe) {
  More_Game* panel = open();
  // Where the buttons stand once the panel is open: tap those spots while it is closed.
  std::vector<Vec2> spots = {Vec2(937, 683)};
  std::vector<Node*> plays;
  for (int r = 1; r <= More_Game::kRows; ++r) plays.push_back(panel->rowPlay(r));
  // Adding 1200 undoes the offset of the closed content and gives the place on the open panel. Row
  // 1's play button comes to y 555, while row 6's comes to -95 and is left out by the
  // visible-screen test below.
  for (Node* play : plays) spots.push_back(onScreen(play) + Vec2(0, 1200));
  for (const Vec2& p : spots) {
    if (!onVisibleScreen(p)) continue;
    tap(p);
  }
  advance(1.2);
  EXPECT_TRUE(soundsPlayed().empty());
  EXPECT_TRUE(hostCalls().empty());
  EXPECT_TRUE(inputOn());
  EXPECT_FALSE(isPromotionOpen);
  EXPECT_EQ(panel->content()->getPosition(), Vec2(0, -1200));
}

TEST_F(MoreGameTest, RowsStandFromTheTopDownTenPointsApart) {
  More_Game* panel = open();
  ui::ScrollView* list = panel->scrollView();
  EXPECT_EQ(list->getDirection(), ui::ScrollView::Direction::VERTICAL);
  EXPECT_TRUE(list->isBounceEnabled());
  EXPECT_EQ(list->getScrollBarOpacity(), 0) << "no scroll bar shows";
  EXPECT_EQ(list->getPosition(), Vec2(130, 90));
  EXPECT_EQ(list->getContentSize(), Size(kPanelW, 530));
  EXPECT_EQ(list->getInnerContainerSize(), Size(kPanelW, 6.5f * kPanelH));

  // The content is 6.5 panels tall; the first row's centre is half a panel below its top.
  const float expectedY[More_Game::kRows] = {720, 590, 460, 330, 200, 70};
  // A set drops duplicates, so six entries at the end mean that no two rows share a title or a
  // link.
  std::set<std::string> titles, links;
  for (int r = 1; r <= More_Game::kRows; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    ui::Button* row = panel->rowPanel(r);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getParent(), list->getInnerContainer());
    EXPECT_EQ(row->getPosition(), Vec2(kPanelW / 2.0f, expectedY[r - 1]));
    if (r > 1) {
      // Y grows upwards, so the gap is the upper panel's bottom less the lower panel's top: for
      // rows 1 and 2, 660 - 650 = 10.
      const Rect above = panel->rowPanel(r - 1)->getBoundingBox(), here = row->getBoundingBox();
      EXPECT_FLOAT_EQ(above.getMinY() - here.getMaxY(), 10.0f) << "gap between panels";
    }
    EXPECT_EQ(pictureOf(panel->rowIcon(r)), "NT_MA_Icon_" + std::to_string(r) + ".png");
    EXPECT_EQ(panel->rowIcon(r)->getPosition(), Vec2(75, 80));
    EXPECT_EQ(panel->rowIcon(r)->getLocalZOrder(), 1);
    EXPECT_EQ(panel->rowPlay(r)->getTag(), r);
    // The place is in the row panel's own space and is measured from its right edge: 700 - 100 =
    // 600 with this picture.
    EXPECT_EQ(panel->rowPlay(r)->getPosition(), Vec2(kPanelW - 100, 55));

    Label* title = panel->rowTitle(r);
    Label* description = panel->rowDescription(r);
    EXPECT_EQ(title->getParent(), row);
    EXPECT_EQ(title->getPosition(), Vec2(560, 118));
    EXPECT_EQ(title->getFontSize(), 30.0f);
    EXPECT_EQ(title->getDimensions().width, 800.0f);
    EXPECT_EQ(description->getPosition(), Vec2(380, 50));
    EXPECT_EQ(description->getFontSize(), 24.0f);
    EXPECT_EQ(description->getDimensions().width, 440.0f);
    for (Label* l : {title, description}) {
      EXPECT_EQ(l->getFontFile(), "Arial_Rounded_MT_ExtraBold_1.ttf");
      EXPECT_EQ(l->getTextColor().r, 64);
      EXPECT_EQ(l->getTextColor().g, 18);
      EXPECT_EQ(l->getTextColor().b, 22);
      EXPECT_FALSE(l->getString().empty());
    }
    titles.insert(title->getString());
    links.insert(More_Game::storeLink(r));
  }
  EXPECT_EQ(titles.size(), size_t(More_Game::kRows)) << "six different apps";
  EXPECT_EQ(links.size(), size_t(More_Game::kRows));
  // Rows count from 1, so 0 and 7 are the nearest numbers on either side of the valid range. Both
  // must give an empty link and not a neighbour's.
  EXPECT_EQ(More_Game::storeLink(0), "");
  EXPECT_EQ(More_Game::storeLink(7), "");
}

// --- open and close -----------------------------------------------------------------------------

TEST_F(MoreGameTest, OpenShowsThePanelAndHidesTheBanner) {
  More_Game* panel = open();
  panel->MoreAppOpen();
  EXPECT_TRUE(isPromotionOpen);
  EXPECT_EQ(panel->content()->getPosition(), Vec2::ZERO);
  // No clearTrace() is needed before this count, because building the panel makes no host call;
  // the one request comes from MoreAppOpen().
  EXPECT_EQ(calls("hideBanner"), 1);
  EXPECT_EQ(calls("bannerAdBottom"), 0);
}

// One way of closing the panel. The name becomes the end of the test's name, so it may hold only
// letters, digits and underscores.
struct CloseCase {
  const char* name;
  bool byButton;  // the close button, else MoreAppClose()
};

// Joins the panel's helpers with GetParam(), so that a single test body checks that both ways of
// closing leave the same state.
class MoreGameCloseTest : public MoreGameTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(MoreGameCloseTest, ClosesAtOnceAndAsksForTheBanner) {
  More_Game* panel = open();
  panel->MoreAppOpen();
  tick();
  // Drops the hideBanner call made by opening, so that the checks below see only what closing
  // does.
  clearTrace();
  if (GetParam().byButton) {
    const Vec2 p = onScreen(panel->closeButton());
    EXPECT_EQ(p, Vec2(937, 683));
    // Press and release are sent apart, so that the state between them can be checked: the panel
    // must still be open while the finger is down.
    touchDown(p.x, p.y);
    EXPECT_TRUE(isPromotionOpen) << "a press alone does not close";
    touchUp(p.x, p.y);
    EXPECT_EQ(played("tap button.mp3"), 1);
  } else {
    panel->MoreAppClose();
  }
  EXPECT_FALSE(isPromotionOpen);
  EXPECT_EQ(panel->content()->getPosition(), Vec2(0, -1200)) << "no animation";
  EXPECT_EQ(calls("bannerAdBottom"), 1);
  EXPECT_TRUE(inputOn()) << "closing does not freeze input";
}

// The lambda names each run after its case, so a failure reads as .../CloseButton or
// .../MoreAppClose and not as a bare index.
INSTANTIATE_TEST_SUITE_P(Ways, MoreGameCloseTest,
                         ::testing::Values(CloseCase{"CloseButton", true}, CloseCase{"MoreAppClose", false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(MoreGameTest, ClosePressThatEndsElsewhereDoesNotClose) {
  More_Game* panel = open();
  panel->MoreAppOpen();
  tick();
  clearTrace();
  const Vec2 p = onScreen(panel->closeButton());
  touchDown(p.x, p.y);
  // The finger leaves the button before it lifts. That makes the press incomplete, so neither the
  // close nor the click sound may follow.
  touchMove(p.x - 200, p.y - 200);
  touchUp(p.x - 200, p.y - 200);
  EXPECT_TRUE(isPromotionOpen);
  EXPECT_EQ(panel->content()->getPosition(), Vec2::ZERO);
  EXPECT_EQ(played("tap button.mp3"), 0);
}

// --- play buttons -------------------------------------------------------------------------------

TEST_F(MoreGameTest, EveryPlayButtonOpensItsOwnStorePageAndFreezesInputForOneSecond) {
  More_Game* panel = open();
  panel->MoreAppOpen();
  tick();
  for (int r = 1; r <= More_Game::kRows; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    // Rows 5 and 6 lie below the list's window until the list is scrolled to its end.
    if (r == 5) {
      // Before the jump row 5's button stands at y 35, under the list's lower edge at 90. It is on
      // the screen but outside the list's window, so it must not take a touch.
      EXPECT_FALSE(panel->rowPlay(5)->isHittableAt(onScreen(panel->rowPlay(5))));
      // The jump moves the container from -250 to 0. Row 5's button rises to y 285 and row 6's to
      // 155, so one jump serves both rows.
      panel->scrollView()->jumpToBottom();
      tick();
    }
    // Read anew for each row, because the jump at row 5 moves every button on the screen.
    const Vec2 p = onScreen(panel->rowPlay(r));
    ASSERT_TRUE(panel->rowPlay(r)->isHittableAt(p));
    clearTrace();
    tap(p);
    EXPECT_EQ(played("tap button.mp3"), 1);
    // Comparing with a one-element list checks the link and also that the tap opened nothing else.
    EXPECT_EQ(linksOpened(), std::vector<std::string>{More_Game::storeLink(r)});
    EXPECT_FALSE(inputOn());
    // The checks at 0.9 s and 1.05 s stand on either side of the 1.0 s freeze. Input must be back
    // before the next row's tap, or that tap would be lost.
    advance(0.9);
    EXPECT_FALSE(inputOn());
    advance(0.15);
    EXPECT_TRUE(inputOn());
    EXPECT_TRUE(isPromotionOpen) << "the panel stays open";
  }
}

TEST_F(MoreGameTest, FreezeHoldsBackTouchesForItsSecond) {
  More_Game* panel = open();
  panel->MoreAppOpen();
  tick();
  tap(onScreen(panel->rowPlay(1)));
  clearTrace();
  // A tap on the close button during the freeze is dropped; after it, it works.
  const Vec2 close = onScreen(panel->closeButton());
  tap(close);
  EXPECT_TRUE(isPromotionOpen);
  // A full second after the second tap is more than a full second after the play tap that began
  // the freeze, so the same spot works again.
  advance(1.0);
  tap(close);
  EXPECT_FALSE(isPromotionOpen);
}

TEST_F(MoreGameTest, RowsWithoutAStorePageStillFreezeInput) {
  More_Game* panel = open();
  // These numbers lie outside 1 to 6, so no button can send them; the method is called directly,
  // here on a panel that is still closed.
  for (int row : {0, 7, -1}) {
    SCOPED_TRACE("row " + std::to_string(row));
    clearTrace();
    panel->More_App_Call(row);
    EXPECT_TRUE(linksOpened().empty());
    EXPECT_FALSE(inputOn());
    // Lets the freeze run out before the next round. Otherwise the next inputOn() check would see
    // the old freeze and not a new one.
    advance(1.05);
    EXPECT_TRUE(inputOn());
  }
}

TEST_F(MoreGameTest, PressOnAPlayButtonThatScrollsTheListOpensNothing) {
  More_Game* panel = open();
  panel->MoreAppOpen();
  tick();
  const float before = panel->scrollView()->getInnerContainerPosition().y;
  const Vec2 p = onScreen(panel->rowPlay(3));
  // The finger goes from about y 295 to 445, inside the list's window all the way, so only the
  // scrolling can cancel the press.
  drag(p.x, p.y, p.x, p.y + 150, 0.5f);
  EXPECT_GT(panel->scrollView()->getInnerContainerPosition().y, before) << "the list moved up";
  EXPECT_TRUE(linksOpened().empty());
  EXPECT_TRUE(inputOn());
  EXPECT_EQ(played("tap button.mp3"), 0);
}

// --- scrolling ----------------------------------------------------------------------------------

TEST_F(MoreGameTest, ListScrollsVerticallyAndBouncesBackFromItsEnds) {
  More_Game* panel = open();
  panel->MoreAppOpen();
  tick();
  ui::ScrollView* list = panel->scrollView();
  // With 120-point panels this is 530 - 780 = -250, so the container's resting places run from
  // -250 to 0.
  const float top = 530 - 6.5f * kPanelH;  // the container's lowest place: the list's top shows
  EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, top) << "starts at the top";
  EXPECT_EQ(list->getInnerContainerPosition().x, 0.0f);

  struct Pull {
    const char* name;
    float fromY;   // where the finger lands
    float dy;      // finger travel, window points
    float endsAt;  // where the container settles
  };
  // Downwards past the top, then upwards past the bottom (the container's highest place is 0).
  for (const Pull& pull : {Pull{"past the top", 500, -200, top}, Pull{"past the bottom", 100, 600, 0}}) {
    SCOPED_TRACE(pull.name);
    const Vec2 from(480, pull.fromY);
    touchDown(from.x, from.y);
    // The finger steps 40 points aside at once and then keeps that x, which would show up any
    // sideways scroll. The second pull goes up 600 points, far more than the 250 the list can
    // scroll, so it passes the end.
    for (int i = 1; i <= 30; ++i) touchMove(from.x + 40, from.y + pull.dy * i / 30.0f);
    // Read while the finger is still down, because the overshoot is gone once the list has sprung
    // back after the release.
    const float held = list->getInnerContainerPosition().y;
    EXPECT_EQ(list->getInnerContainerPosition().x, 0.0f) << "no sideways scroll";
    if (pull.dy < 0)
      EXPECT_LT(held, top) << "pulled beyond the end while held";
    else
      EXPECT_GT(held, 0.0f) << "pulled beyond the end while held";
    touchUp(from.x + 40, from.y + pull.dy);
    // The list must be at rest before the next round, since the second pull starts from where the
    // first one settles.
    advance(1.0);
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, pull.endsAt) << "springs back";
  }
  EXPECT_TRUE(linksOpened().empty());
}

// --- frame --------------------------------------------------------------------------------------

TEST_F(MoreGameTest, KeypadComesOnAt2sAndTheBackKeyDoesNothing) {
  More_Game* panel = open();
  panel->MoreAppOpen();
  at(1.9);
  EXPECT_FALSE(panel->isKeypadEnabled());
  at(2.1);
  EXPECT_TRUE(panel->isKeypadEnabled());
  // Drops the hideBanner call made by opening; the check for no host calls would otherwise fail.
  clearTrace();
  backKey();
  EXPECT_TRUE(isPromotionOpen);
  EXPECT_EQ(panel->content()->getPosition(), Vec2::ZERO);
  EXPECT_TRUE(hostCalls().empty());
}

TEST_F(MoreGameTest, VoiceClipsAreTheMp3Sets) {
  More_Game* panel = open();
  const std::set<std::string> praise = {"amzing.mp3", "Excellent.mp3", "GOOD_JOB.mp3", "owsome.mp3",
                                        "perfect.mp3", "Vary_Good.mp3", "Well_Done.mp3"};
  const std::set<std::string> wrong = {"No.mp3", "ohono.mp3", "wrong_ans123.mp3", "girl-oops-try-again.mp3"};
  std::set<std::string> heardPraise, heardWrong;
  // The clips are drawn at random, so the calls are repeated until each should have been heard. If
  // the seven praise clips are equally likely, 200 draws miss one of them less than once in a
  // trillion runs.
  for (int i = 0; i < 200; ++i) {
    clearTrace();
    panel->appriciation();
    // Stops the test when there is not exactly one sound, which also keeps the [0] below from
    // reading an empty list.
    ASSERT_EQ(soundsPlayed().size(), 1u);
    heardPraise.insert(soundsPlayed()[0]);
    clearTrace();
    panel->wrong_appriciation();
    ASSERT_EQ(soundsPlayed().size(), 1u);
    heardWrong.insert(soundsPlayed()[0]);
  }
  // Whole sets are compared, so a clip that is never heard fails the test just as an unlisted one
  // does.
  EXPECT_EQ(heardPraise, praise);
  EXPECT_EQ(heardWrong, wrong);
}

}  // namespace

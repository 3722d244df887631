// The globals a scene class points at its own overlay and hand: set while the scene runs, cleared
// when the scene goes (they would otherwise name freed nodes), and left alone when a newer scene of
// the same class has taken them over.
#include <functional>
#include <string>
#include <vector>

#include "common/Hand_Indication.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/layer.h"
#include "rooms/classroom/classroom_earth_glob.h"
#include "rooms/toilets/toilet_cleaning.h"
#include "rooms/toilets/toilet_paper_color.h"
#include "rooms/toilets/toilet_pipe_jigsaw.h"
#include "rooms/toilets/toilet_sink_repairing.h"
#include "rooms/toilets/toliet_ladies_toilet.h"

using namespace qb;

namespace {

struct Case {
  const char* name;
  std::function<Scene*()> create;
  std::function<std::vector<Node*>()> globals;
};

const Case kCases[] = {
    {"classroom_earth_glob", [] { return classroom_earth_glob::createScene(); },
     [] { return std::vector<Node*>{classroom_earth_setting, classroom_earth_hand}; }},
    {"toilet_cleaning", [] { return toilet_cleaning::createScene(); },
     [] { return std::vector<Node*>{setting_cleaning_hand, toilet_cleaning_hand}; }},
    {"toilet_sink_repairing", [] { return toilet_sink_repairing::createScene(); },
     [] { return std::vector<Node*>{setting_toilet_sink, hand_toilet_sink}; }},
    {"toilet_pipe_jigsaw", [] { return toilet_pipe_jigsaw::createScene(); },
     [] { return std::vector<Node*>{setting_toilet_pipe, hand_toilet_pipe}; }},
    {"toliet_ladies_toilet", [] { return toliet_ladies_toilet::createScene(); },
     [] { return std::vector<Node*>{toilet_ladies_setting, toilet_ladies_hand}; }},
    {"toilet_paper_color", [] { return toilet_paper_color::createScene(); },
     [] { return std::vector<Node*>{setting_paper_color, hand_paper_color}; }},
};

class SceneGlobalsTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    runScene(Scene::create());
  }
  void pushAndPop(const Case& c) {
    director()->pushScene(c.create());
    tick();
  }
};

TEST_F(SceneGlobalsTest, GlobalsGoWithTheirScene) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    pushAndPop(c);
    for (Node* g : c.globals()) EXPECT_NE(g, nullptr) << "set while the scene runs";
    director()->popScene();
    tick(3);
    for (Node* g : c.globals()) EXPECT_EQ(g, nullptr) << "cleared when the scene went";
  }
}

TEST_F(SceneGlobalsTest, ANewerScenesGlobalsStayWhenAnOlderOneGoes) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Scene* older = c.create();
    older->retain();  // made first, freed after the newer one took the globals over
    Scene* newer = c.create();
    director()->pushScene(newer);
    tick();
    const std::vector<Node*> taken = c.globals();
    older->release();
    tick();
    EXPECT_EQ(c.globals(), taken);
    director()->popScene();
    tick(3);
  }
}

}  // namespace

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
#include "rooms/classroom/classroom_abcd_matching.h"
#include "rooms/classroom/classroom_board_drawing.h"
#include "rooms/classroom/classroom_cleaning.h"
#include "rooms/classroom/classroom_earth_glob.h"
#include "rooms/classroom/classroom_painting.h"
#include "rooms/laboratory/Laboratory_bottle_jigsaw.h"
#include "rooms/laboratory/Laboratory_cleaning.h"
#include "rooms/laboratory/Laboratory_fan_wire_repair.h"
#include "rooms/laboratory/Laboratory_wall_repair.h"

using namespace qb;

namespace {

struct Case {
  const char* name;
  std::function<Scene*()> create;
  std::function<std::vector<Node*>()> globals;
};

const Case kCases[] = {
    {"classroom_cleaning", [] { return classroom_cleaning::createScene(); },
     [] {
       return std::vector<Node*>{classroom_setting, classroom_hand};
     }},
    {"classroom_painting", [] { return classroom_painting::createScene(); },
     [] {
       return std::vector<Node*>{classroom_painting_setting, classroom_painting_hand};
     }},
    {"classroom_earth_glob", [] { return classroom_earth_glob::createScene(); },
     [] {
       return std::vector<Node*>{classroom_earth_setting, classroom_earth_hand};
     }},
    {"classroom_abcd_matching", [] { return classroom_abcd_matching::createScene(); },
     [] {
       return std::vector<Node*>{classroom_abcd_setting, classroom_abcd_hand};
     }},
    {"classroom_board_drawing", [] { return classroom_board_drawing::createScene(); },
     [] {
       return std::vector<Node*>{classroom_board_setting, classroom_board_hand};
     }},
    {"Laboratory_cleaning", [] { return Laboratory_cleaning::createScene(); },
     [] {
       return std::vector<Node*>{setting_Laboratory_cleaning, hand_Laboratory_cleaning};
     }},
    {"Laboratory_bottle_jigsaw", [] { return Laboratory_bottle_jigsaw::createScene(); },
     [] {
       return std::vector<Node*>{Laboratory_bottle_setting, Laboratory_bottle_hand};
     }},
    {"Laboratory_fan_wire_repair", [] { return Laboratory_fan_wire_repair::createScene(); },
     [] {
       return std::vector<Node*>{setting_Laboratory_fan_wire, Laboratory_fan_wire};
     }},
    {"Laboratory_wall_repair", [] { return Laboratory_wall_repair::createScene(); },
     [] {
       return std::vector<Node*>{Laboratory_wall_setting, Laboratory_wall_hand};
     }},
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

// The globals a scene class points at its own overlay and hand: set while the scene runs, cleared
// when the scene goes (they would otherwise name freed nodes), and left alone when a newer scene of
// the same class has taken them over.
#include <functional>
#include <string>
#include <vector>

#include "christmas/bus/Christmas_BusCleanView.h"
#include "christmas/bus/Chrm_BusDecoration.h"
#include "christmas/bus/Chrm_BusTyreRepair.h"
#include "christmas/classroom/ChristmasClassRoom.h"
#include "christmas/classroom/ChristmasKabot.h"
#include "christmas/classroom/ChristmasNumberView.h"
#include "christmas/classroom/Christmas_BedroomCleanDecoreView.h"
#include "christmas/classroom/Chrm_BoardDrawing.h"
#include "christmas/garden/Christmas_BallAirFillView.h"
#include "christmas/garden/Christmas_BenchRepair.h"
#include "christmas/garden/Christmas_GardenView.h"
#include "christmas/garden/Christmas_SnowManDecoreView.h"
#include "christmas/garden/Christmas_TreePopupView.h"
#include "christmas/library/ChristmasLibraryView.h"
#include "christmas/library/Christmas_BVPaintView.h"
#include "christmas/library/Christmas_BookView.h"
#include "christmas/library/Christmas_TableClean.h"
#include "christmas/library/Chrm_LVPuzzleView.h"
#include "christmas/science_lab/ChristmasScienceView.h"
#include "christmas/science_lab/Christmas_BetteryView.h"
#include "christmas/science_lab/Christmas_BoardNumber.h"
#include "christmas/science_lab/Christmas_DurbinStar.h"
#include "christmas/tree_making/TreeMakingSelection.h"
#include "christmas/tree_making/Tree_Making.h"
#include "christmas/tree_making/Tree_Making_2.h"
#include "common/Hand_Indication.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/layer.h"
#include "rooms/art_craft/art_craft_beg_Repair.h"
#include "rooms/art_craft/art_craft_cleaning.h"
#include "rooms/art_craft/art_craft_drawing_select.h"
#include "rooms/art_craft/art_craft_drawing_view.h"
#include "rooms/art_craft/art_craft_oregami_select.h"
#include "rooms/art_craft/art_craft_oregami_view.h"
#include "rooms/art_craft/art_craft_window_clean.h"
#include "rooms/bus/bus_break_glass.h"
#include "rooms/bus/bus_cleanview.h"
#include "rooms/bus/bus_inside_wire_popup.h"
#include "rooms/bus/bus_seat_clean_view.h"
#include "rooms/bus/bus_tyre_fill_popup.h"
#include "rooms/canteen/canteen_cleaning.h"
#include "rooms/canteen/canteen_fridge_clean.h"
#include "rooms/canteen/canteen_glass_break.h"
#include "rooms/canteen/canteen_lamp_repair.h"
#include "rooms/canteen/canteen_ovan_minigame.h"
#include "rooms/canteen/ovan_wire_repair.h"
#include "rooms/classroom/classroom_abcd_matching.h"
#include "rooms/classroom/classroom_board_drawing.h"
#include "rooms/classroom/classroom_cleaning.h"
#include "rooms/classroom/classroom_earth_glob.h"
#include "rooms/classroom/classroom_painting.h"
#include "rooms/ground/ground_ball_repair.h"
#include "rooms/ground/ground_cleaning.h"
#include "rooms/ground/ground_gall_popup.h"
#include "rooms/garden/Slide_View.h"
#include "rooms/garden/ground_garden_cleaning.h"
#include "rooms/garden/ground_garden_pond_clean.h"
#include "rooms/garden/ground_garden_pond_nal.h"
#include "rooms/garden/ground_water_pipe_puzzle.h"
#include "rooms/garden/ground_water_titles_repairing.h"
#include "rooms/ground/ground_jali_repair.h"
#include "rooms/laboratory/Laboratory_bottle_jigsaw.h"
#include "rooms/laboratory/Laboratory_cleaning.h"
#include "rooms/laboratory/Laboratory_fan_wire_repair.h"
#include "rooms/laboratory/Laboratory_wall_repair.h"
#include "rooms/library/Library_board_clean.h"
#include "rooms/library/Library_chair_repair.h"
#include "rooms/library/Library_cleaning.h"
#include "rooms/library/Library_jigsaw.h"
#include "rooms/locker_room/locker_cleaning_room.h"
#include "rooms/locker_room/locker_room_door_minigame.h"
#include "rooms/locker_room/locker_room_needle_view.h"
#include "rooms/music_room/drum_popup.h"
#include "rooms/music_room/gitar_crack_popup.h"
#include "rooms/music_room/gitar_dori_popup.h"
#include "rooms/music_room/gitar_repairing.h"
#include "rooms/music_room/gitar_tar_popup.h"
#include "rooms/music_room/music_room_clean.h"
#include "rooms/music_room/piano_popup.h"
#include "rooms/toilets/toilet_cleaning.h"
#include "rooms/toilets/toilet_paper_color.h"
#include "rooms/toilets/toilet_pipe_jigsaw.h"
#include "rooms/toilets/toilet_sink_repairing.h"
#include "rooms/toilets/toliet_ladies_toilet.h"

using namespace qb;

namespace {

// One row of the table: a scene class reduced to a way to make it and a way to read its globals.
// Both tests work through these members alone, so they need no knowledge of the class.
struct Case {
  const char* name;
  // Builds a new scene on every call. The takeover test depends on that, since it calls this twice
  // to get two scenes of one class.
  std::function<Scene*()> create;
  // Returns the values the globals hold at the moment of the call, as a copy. Call it again to see
  // a change: a vector taken earlier keeps the old pointers even after the globals are cleared,
  // which the takeover test uses on purpose.
  std::function<std::vector<Node*>()> globals;
};

// Building the table only stores the lambdas; no scene is made and no global is read until a test
// calls them. To cover another scene class, add a row that lists the globals it sets. Each listed
// global must be set by the end of the scene's first tick and be null again after the scene is
// popped, so an entry that is filled later, or only in some states, would fail the first test.
const Case kCases[] = {
    {"classroom_cleaning", [] { return classroom_cleaning::createScene(); },
     [] {
       // The two globals have different pointer types and are converted to Node* here. That
       // conversion needs the full class definitions, which is why setting_panel.h and
       // Hand_Indication.h are included above. Naming the vector type in the return also fixes the
       // lambda's return type, as none is written out.
       return std::vector<Node*>{classroom_setting, classroom_hand};
     }},
    {"classroom_painting", [] { return classroom_painting::createScene(); },
     [] {
       // Each row must name the globals of its own class. The pair of another class would still be
       // null after the push, or would not follow this scene's life, so a slip between similar
       // names shows up as a failure under this row's name.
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
       // The second global has no hand in its name, unlike its neighbours, but it is held to the
       // same rule: set while the scene runs and null once it is gone.
       return std::vector<Node*>{setting_Laboratory_fan_wire, Laboratory_fan_wire};
     }},
    {"Laboratory_wall_repair", [] { return Laboratory_wall_repair::createScene(); },
     [] {
       return std::vector<Node*>{Laboratory_wall_setting, Laboratory_wall_hand};
     }},
    {"locker_cleaning_room", [] { return locker_cleaning_room::createScene(); },
     [] { return std::vector<Node*>{locker_Setting, locker_cleaning_hand}; }},
    {"locker_room_door_minigame", [] { return locker_room_door_minigame::createScene(); },
     [] { return std::vector<Node*>{locker_room_Setting, locker_room_hand}; }},
    {"locker_room_needle_view", [] { return locker_room_needle_view::createScene(); },
     [] { return std::vector<Node*>{locker_needle_Setting, locker_needle_hand}; }},
    {"music_room_clean", [] { return music_room_clean::createScene(); },
     [] { return std::vector<Node*>{Music_room_Setting, music_room_hand}; }},
    {"drum_popup", [] { return drum_popup::createScene(); },
     [] { return std::vector<Node*>{drum_popup_Setting, drum_popup_hand}; }},
    {"piano_popup", [] { return piano_popup::createScene(); },
     [] { return std::vector<Node*>{Piano_popup_Setting, piano_popup_hand}; }},
    {"gitar_repairing", [] { return gitar_repairing::createScene(); },
     [] { return std::vector<Node*>{gitar_repair_setting, gitar_repairing_hand}; }},
    {"gitar_dori_popup", [] { return gitar_dori_popup::createScene(); },
     [] { return std::vector<Node*>{gitar_dori_setting, gitar_dori_hint}; }},
    {"gitar_crack_popup", [] { return gitar_crack_popup::createScene(); },
     [] { return std::vector<Node*>{gitar_Crack_setting, gitar_crack_hint}; }},
    {"gitar_tar_popup", [] { return gitar_tar_popup::createScene(); },
     [] { return std::vector<Node*>{gitar_tar_setting, gitar_tar_hint}; }},
    {"canteen_cleaning", [] { return canteen_cleaning::createScene(); },
     [] { return std::vector<Node*>{setting_canteen_cleaning, hand_canteen_cleaning}; }},
    {"canteen_glass_break", [] { return canteen_glass_break::createScene(); },
     [] { return std::vector<Node*>{setting_glass_break, hand_glass_break}; }},
    {"canteen_lamp_repair", [] { return canteen_lamp_repair::createScene(); },
     [] { return std::vector<Node*>{setting_lamp_repair, hand_lamp_repair}; }},
    {"canteen_fridge_clean", [] { return canteen_fridge_clean::createScene(); },
     [] { return std::vector<Node*>{setting_canteen_fridge, canteen_fridge_hand}; }},
    {"canteen_ovan_minigame", [] { return canteen_ovan_minigame::createScene(); },
     [] { return std::vector<Node*>{setting_canteen_ovan, hand_canteen_ovan}; }},
    {"ovan_wire_repair", [] { return ovan_wire_repair::createScene(); },
     [] { return std::vector<Node*>{setting_ovan_wire_repair, hand_ovan_wire_repair}; }},
    {"art_craft_cleaning", [] { return art_craft_cleaning::createScene(); },
     [] { return std::vector<Node*>{setting_art_craft_cleaning, hand_art_craft_cleaning}; }},
    {"art_craft_beg_Repair", [] { return art_craft_beg_Repair::createScene(); },
     [] { return std::vector<Node*>{setting_art_craft_beg, hand_art_craft_beg}; }},
    {"art_craft_window_clean", [] { return art_craft_window_clean::createScene(); },
     [] { return std::vector<Node*>{art_craft_window_setting, art_craft_window_hand}; }},
    {"art_craft_drawing_select", [] { return art_craft_drawing_select::createScene(); },
     [] { return std::vector<Node*>{setting_art_craft_drawing, hand_art_craft_drawing}; }},
    {"art_craft_drawing_view", [] { return art_craft_drawing_view::createScene(); },
     [] { return std::vector<Node*>{art_craft_drawing_setting}; }},
    {"art_craft_oregami_select", [] { return art_craft_oregami_select::createScene(); },
     [] { return std::vector<Node*>{setting_art_craft_oregami, hand_art_craft_oregami}; }},
    {"art_craft_oregami_view", [] { return art_craft_oregami_view::createScene(); },
     [] { return std::vector<Node*>{setting_art_craft_oregami_view, hand_art_craft_oregami_view}; }},
    {"Library_cleaning", [] { return Library_cleaning::createScene(); },
     [] { return std::vector<Node*>{Library_cleaning_setting, Library_cleaning_hand}; }},
    {"Library_chair_repair", [] { return Library_chair_repair::createScene(); },
     [] { return std::vector<Node*>{Library_chair_setting, Library_chair_hand}; }},
    {"Library_jigsaw", [] { return Library_jigsaw::createScene(); },
     [] { return std::vector<Node*>{Library_jigsaw_setting, Library_jigsaw_hand}; }},
    {"Library_board_clean", [] { return Library_board_clean::createScene(); },
     [] { return std::vector<Node*>{Library_board_setting, Library_board_hand}; }},
    {"ground_cleaning", [] { return ground_cleaning::createScene(); },
     [] { return std::vector<Node*>{ground_cleaning_setting, ground_cleaning_hand}; }},
    {"ground_ball_repair", [] { return ground_ball_repair::createScene(); },
     [] { return std::vector<Node*>{ground_ball_setting, ground_ball_hand}; }},
    {"ground_gall_popup", [] { return ground_gall_popup::createScene(); },
     [] { return std::vector<Node*>{ground_gall_setting, ground_gall_hand}; }},
    {"ground_jali_repair", [] { return ground_jali_repair::createScene(); },
     [] { return std::vector<Node*>{ground_jali_setting, ground_jali_hand}; }},

    {"ground_garden_cleaning", [] { return ground_garden_cleaning::createScene(); },
     [] { return std::vector<Node*>{ground_garden_setting, ground_garden_hand}; }},
    {"Slide_View", [] { return Slide_View::createScene(); },
     [] { return std::vector<Node*>{Slide_setting, Slide_Hint}; }},
    {"ground_garden_pond_clean", [] { return ground_garden_pond_clean::createScene(); },
     [] { return std::vector<Node*>{ground_pond_setting, ground_pond_hand}; }},
    {"ground_water_titles_repairing", [] { return ground_water_titles_repairing::createScene(); },
     [] { return std::vector<Node*>{ground_water_titles_setting, ground_water_titles_hand}; }},
    {"ground_garden_pond_nal", [] { return ground_garden_pond_nal::createScene(); },
     [] { return std::vector<Node*>{ground_nal_setting, ground_nal_hand}; }},
    {"ground_water_pipe_puzzle", [] { return ground_water_pipe_puzzle::createScene(); },
     [] { return std::vector<Node*>{ground_water_setting, ground_water_hand}; }},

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
    {"ChristmasScienceView", [] { return ChristmasScienceView::createScene(); },
     [] { return std::vector<Node*>{ChristmasScienceView_Setting, hnd_ScienceView[1], hnd_ScienceView[14]}; }},
    {"Christmas_BoardNumber", [] { return Christmas_BoardNumber::createScene(); },
     [] { return std::vector<Node*>{stn_Christ_BoardNmber, hnd_BoardView}; }},
    {"Christmas_BetteryView", [] { return Christmas_BetteryView::createScene(); },
     [] { return std::vector<Node*>{stn_Christ_Bettry, hnd_BetteryView}; }},
    {"Christmas_DurbinStar", [] { return Christmas_DurbinStar::createScene(); },
     [] { return std::vector<Node*>{stn_Christ_Durbin, hnd_DurbinView}; }},

    {"Christmas_GardenView", [] { return Christmas_GardenView::createScene(); },
     [] { return std::vector<Node*>{Christmas_GardenView_Setting, hndGardenView}; }},
    {"Christmas_SnowManDecoreView", [] { return Christmas_SnowManDecoreView::createScene(); },
     [] { return std::vector<Node*>{stn_Christ_Snowman}; }},
    {"Christmas_TreePopupView", [] { return Christmas_TreePopupView::createScene(); },
     [] { return std::vector<Node*>{stn_Christ_Trees}; }},
    {"Christmas_BenchRepair", [] { return Christmas_BenchRepair::createScene(); },
     [] {
       // This scene keeps several hands in an array, so the list starts with the overlay and the
       // loop appends the rest. A plain initializer list would have to be edited whenever the
       // number of hands changed.
       std::vector<Node*> globals{stn_Christ_Bench};
       // The array is read from index 1 up to and including kHands, so it needs at least kHands +
       // 1 elements. If kHands were 3, entries 1, 2 and 3 would be added and the list would hold
       // four pointers with the overlay. Element 0 is not looked at, so the tests say nothing
       // about it.
       for (int k = 1; k <= Christmas_BenchRepair::kHands; ++k) globals.push_back(hnd_BenchRepair[k]);
       return globals;
     }},
    {"Christmas_BallAirFillView", [] { return Christmas_BallAirFillView::createScene(); },
     [] { return std::vector<Node*>{stn_Christ_BallAirFillView, hnd_BallAirView}; }},
    {"Christmas_BusCleanView", [] { return Christmas_BusCleanView::createScene(); },
     [] {
       std::vector<Node*> globals{Christmas_BusCleanView_Setting};
       // The bound comes from the class's own constant, so the list grows with the scene. Every
       // hand counted by kHands has to exist by the first tick; one created later in play would be
       // reported as null.
       for (int k = 1; k <= Christmas_BusCleanView::kHands; ++k) globals.push_back(hnd_BusCleanView[k]);
       return globals;
     }},
    {"Chrm_BusTyreRepair", [] { return Chrm_BusTyreRepair::createScene(); },
     [] {
       std::vector<Node*> globals{Chrm_BusTyreRepair_Setting};
       // Counted from 1 like the other kHands arrays. Starting at 0 would add an element outside
       // the range these rows check, and stopping before kHands would leave the last hand
       // untested.
       for (int k = 1; k <= Chrm_BusTyreRepair::kHands; ++k) globals.push_back(hnd_BusTyreRepair[k]);
       return globals;
     }},
    {"Chrm_BusDecoration", [] { return Chrm_BusDecoration::createScene(); },
     [] { return std::vector<Node*>{Chrm_BusDecoration_Setting}; }},
    {"TreeMakingSelection", [] { return TreeMakingSelection::createScene(); },
     [] { return std::vector<Node*>{TreeMakingSelection_Setting}; }},
    {"Tree_Making", [] { return Tree_Making::createScene(); },
     [] { return std::vector<Node*>{Tree_Making_setting, TM_Hand}; }},
    {"Tree_Making_2", [] { return Tree_Making_2::createScene(); },
     [] { return std::vector<Node*>{Tree_Making_2_setting, TM2_Hand}; }},
    {"ChristmasClassRoom", [] { return ChristmasClassRoom::createScene(); },
     [] {
       std::vector<Node*> globals{ChristmasClassRoom_Setting};
       // This array is counted from 0 and the bound is exclusive, unlike the kHands loops. With
       // kHintLayers at 4, entries 0 to 3 would be read. Copying the loop from a kHands row would
       // skip the first layer and read one place past the last counted one.
       for (int i = 0; i < ChristmasClassRoom::kHintLayers; ++i) globals.push_back(hndClassRoom[i]);
       return globals;
     }},
    {"Chrm_BoardDrawing", [] { return Chrm_BoardDrawing::createScene(); },
     [] { return std::vector<Node*>{Chrm_BoardDrawing_setting, Chrm_BoardDrawing_hand}; }},
    {"ChristmasNumberView", [] { return ChristmasNumberView::createScene(); },
     [] { return std::vector<Node*>{ChristmasNumberView_Setting, ChristmasNumberView_hand}; }},
    {"ChristmasKabot", [] { return ChristmasKabot::createScene(); },
     [] { return std::vector<Node*>{ChristmasKabot_Setting, ChristmasKabot_hand}; }},
    {"Christmas_BedroomCleanDecoreView", [] { return Christmas_BedroomCleanDecoreView::createScene(); },
     [] { return std::vector<Node*>{stn_Christ_Decoration}; }},

    {"bus_cleanview", [] { return bus_cleanview::createScene(); },
     [] { return std::vector<Node*>{bus_clean_setting, bus_clean_hand}; }},
    {"bus_break_glass", [] { return bus_break_glass::createScene(); },
     [] { return std::vector<Node*>{bus_break_setting, bus_break_hand}; }},
    {"bus_inside_wire_popup", [] { return bus_inside_wire_popup::createScene(); },
     [] { return std::vector<Node*>{setting_bus_wire, hand_bus_wire}; }},
    {"bus_tyre_fill_popup", [] { return bus_tyre_fill_popup::createScene(); },
     [] { return std::vector<Node*>{setting_tyre_fill, hand_tyre_fill}; }},
    {"bus_seat_clean_view", [] { return bus_seat_clean_view::createScene(); },
     [] { return std::vector<Node*>{bus_seat_setting, bus_seat_hand}; }},
    {"ChristmasLibraryView", [] { return ChristmasLibraryView::createScene(); },
     [] {
       std::vector<Node*> g{ChristmasLibraryView_Setting};
       // Inclusive upper bound again: the last hand sits at index kHands itself, not one below it.
       for (int k = 1; k <= ChristmasLibraryView::kHands; ++k) g.push_back(hndChristLibrary[k]);
       return g;
     }},
    {"Christmas_BookView", [] { return Christmas_BookView::createScene(); },
     [] { return std::vector<Node*>{Christmas_BookView_Setting, hnd_BookView}; }},
    {"Christmas_BVPaintView", [] { return Christmas_BVPaintView::createScene(); },
     [] { return std::vector<Node*>{Christmas_BVPaint_setting}; }},
    {"Christmas_TableClean", [] { return Christmas_TableClean::createScene(); },
     [] { return std::vector<Node*>{Christmas_TableClean_setting, hnd_TableClean}; }},
    {"Chrm_LVPuzzleView", [] { return Chrm_LVPuzzleView::createScene(); },
     [] { return std::vector<Node*>{Chrm_LVPuzzleView_setting, Chrm_LVPuzzleView_hand}; }},
};

// Keeps one empty scene at the bottom of the director's stack for the whole test. Each row pushes
// its scene on top of it and pops it again, so all rows start from the same state although they
// share one test body.
class SceneGlobalsTest : public RoomTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first because the calls after it use the environment it prepares.
    RoomTest::SetUp();
    launchSqueeze();
    // Gives the director a scene to return to when a row's scene is popped. It has no globals of
    // its own, so it cannot affect the ones being checked.
    runScene(Scene::create());
  }
  // Pushes a new scene and lets one tick pass, then returns with that scene still on the stack.
  // The caller does the pop, because the globals have to be read between the two steps. A caller
  // that left the pop out would stack the next row's scene on top of this one.
  void pushAndPop(const Case& c) {
    director()->pushScene(c.create());
    // Gives the scene a frame before its globals are read, so that whatever it sets up on entering
    // or in its first update is in place.
    tick();
  }
};

// All rows run in one test, and the checks are EXPECTs, so a failing class does not hide the ones
// after it. The order inside a row matters: push, read the globals, pop, let some frames pass,
// read them again. The first reading gives the second its meaning, since a global that was never
// set would also be null at the end.
TEST_F(SceneGlobalsTest, GlobalsGoWithTheirScene) {
  for (const Case& c : kCases) {
    // Adds the class name to every failure in this round; without it the message would show only a
    // pointer and not which of the rows it came from.
    SCOPED_TRACE(c.name);
    pushAndPop(c);
    // A null here means that the scene does not set this global, or sets it later than its first
    // tick. All entries of the row are checked, including each hand taken from an array.
    for (Node* g : c.globals()) EXPECT_NE(g, nullptr) << "set while the scene runs";
    director()->popScene();
    // Popping does not have to free the scene at once, since references to it may be dropped only
    // as frames end. The three ticks leave time for that, so the globals are read after the
    // scene's cleanup and not in the middle of the change.
    tick(3);
    // The globals are fetched again, because the pointers read before the pop would still be the
    // old ones. Only the pointer value is compared and nothing is read through it, so a global
    // left pointing at a freed node is reported without being followed.
    for (Node* g : c.globals()) EXPECT_EQ(g, nullptr) << "cleared when the scene went";
  }
}

// Two scenes of one class share the same globals, and the last one made owns them. When the older
// one goes, its cleanup must clear a global only if it still points into that older scene.
// Clearing without looking would leave the newer scene running with null globals. This is the rule
// that GuardClearsOnlyTheOwnersGlobals checks on plain nodes, applied here to the real scene
// classes.
TEST_F(SceneGlobalsTest, ANewerScenesGlobalsStayWhenAnOlderOneGoes) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The older scene is never pushed, so the director holds no reference to it. The retain on the
    // next line is what keeps it alive through the tick below; without it the scene could be freed
    // early, before the snapshot is taken, and the release further down would act on a dead
    // object.
    Scene* older = c.create();
    older->retain();  // made first, freed after the newer one took the globals over
    // Made while the older scene still exists, so the globals pass directly from one living scene
    // to the other. If the older one were released before this line, its cleanup would meet its
    // own pointers and the takeover would not be tested.
    Scene* newer = c.create();
    director()->pushScene(newer);
    // Lets the newer scene finish its first frame and drops the older scene's temporary creation
    // reference, so that the retain above is what still holds it.
    tick();
    // A snapshot of the newer scene's pointers, taken after the tick so that nothing set during
    // the first frame is mistaken for a change caused by the release.
    const std::vector<Node*> taken = c.globals();
    // Gives back the reference taken by retain, which should be the last one, so the older scene
    // is destroyed here, while the newer one is running.
    older->release();
    // One more frame, so a cleanup that is put off until the end of a frame would also show in the
    // comparison.
    tick();
    // Compares the lists entry by entry and by address, so one cleared global is enough to fail.
    // With an overlay A and a hand B, the snapshot is {A, B}, and a result of {null, B} would mean
    // that the older scene cleared an overlay it no longer owned.
    EXPECT_EQ(c.globals(), taken);
    director()->popScene();
    // Lets the newer scene go completely before the next row. Otherwise its cleanup could run in
    // the middle of the following round, and the stack would not be back to the empty scene alone.
    tick(3);
  }
}

}  // namespace

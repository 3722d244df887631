// What the science lab's tests share: the fixture of Christmas room 4 after the launch squeeze (the
// Christmas map's flags set, the advertising bridge's "hideBanner" known to the host so its call
// shows), the room opened with its input freeze waited out, and the moves that play it with real
// touches in room points (64 x 64 placeholders fix every box): the tidy-up tasks, each tool's
// wipe, the tap items, each opener with its popup popped and the report-back waited for, the lens
// sweep and the decoration's taps; the praise clips heard, a hand's sprite and the level-complete
// popup on the overlay.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "app/java_classes.h"
#include "christmas/science_lab/ChristmasScienceView.h"
#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/director.h"
#include "qb/java_call.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "qb/ui_button.h"
#include "shell/Level_ComplatePopUp.h"

class ScienceLabTest : public RoomTest {
 protected:
  using Room = ChristmasScienceView;

  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    isChristmasLevel = true;
    isFullAdShouldShow = true;  // as the Christmas map leaves it
    _whichMap = 2;
    _whichLevel = 4;
    qb::JavaCall::registerMethod(java_classes::kPromovaBridge, "hideBanner", "()V");
    qb::JavaCall::registerMethod(java_classes::kPromovaBridge, "interstitialAd", "()V");
    audio = installRecordingAudio();
    // Systems that emit until they are stopped (a missing plist gives an inert one).
    for (const char* plist : {"partSlowSnow.plist", "dust_particles_big.plist", "fountain.plist", "spray.plist"})
      writeAsset(plist, kEndlessPlist);
  }

  static constexpr const char* kEndlessPlist =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
      "<key>maxParticles</key><integer>10</integer><key>duration</key><real>-1</real>"
      "<key>particleLifespan</key><real>0.5</real></dict></plist>";

  // Opens the room and waits out its 2 s input freeze.
  Room* open() {
    room = openRoom<Room>(Room::createScene());
    if (room) advance(2.1);
    return room;
  }

  static std::string picture(const qb::Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }
  static qb::Vec2 centre(const qb::Node* n) { return n->getBoundingBox().center(); }
  int hostCallsOf(const std::string& method) const {
    int n = 0;
    for (const std::string& call : hostCalls()) n += call.find(" " + method + " ") != std::string::npos;
    return n;
  }
  // Praise clips heard since the last clearTrace().
  int praises() const {
    static const std::set<std::string> kPraise = {"perfect.ogg", "Vary_Good.ogg", "Well_Done.ogg", "amzing.ogg",
                                                  "Excellent.ogg", "GOOD_JOB.ogg", "owsome.ogg"};
    int n = 0;
    for (const std::string& s : soundsPlayed()) n += kPraise.count(s) > 0;
    return n;
  }
  int loopsOf(const std::string& file) const {
    int n = 0;
    for (const auto& e : qb::AudioEngine::getInstance()->loopingEffectsPlaying()) n += e.file == file;
    return n;
  }
  qb::Sprite* handSprite() const { return room->hand() ? room->hand()->hand_sprite : nullptr; }
  qb::Sprite* arrow() const { return room->hand() ? room->hand()->arrow_sprite : nullptr; }

  // --- the tidy-up (each held item sits above the finger) ------------------------------------
  static qb::Vec2 binFinger() { return qb::Vec2(512, 20); }  // a dust object 60 up: on the bin
  void binDust(int n) { dragLayer(room->dust_starts[n], binFinger()); }
  void placeObject(int n) {
    dragLayer(room->object_homes[n], room->place_marks[n]->getPosition() - qb::Vec2(0, 60));
  }
  void placeStandPart(int p) { dragLayer(room->stand_homes[p], room->stand_base->getPosition() - qb::Vec2(0, 40)); }
  void binAllDust() {
    for (int n = 1; n <= Room::kDust; ++n) binDust(n);
  }
  void placeAllObjects() {
    for (int n = 1; n <= Room::kObjects; ++n) placeObject(n);
  }
  void assembleStand() {
    for (int p = 1; p <= Room::kStandParts; ++p) placeStandPart(p);
  }
  void tidyUp() {
    binAllDust();
    placeAllObjects();
    assembleStand();
    advance(2.1);  // the last hints are due; the brush is in
  }

  // --- the tools -------------------------------------------------------------------------------
  // Where a tool is picked: the middle of its box, wherever it rests.
  qb::Vec2 grip(int tool) const { return centre(room->tools[tool]); }
  // The finger that puts the tool's contact area on a piece at `at`.
  static qb::Vec2 fingerOver(int tool, qb::Vec2 at) {
    switch (tool) {
      case Room::kBrush: return at - qb::Vec2(10, 20);
      case Room::kSponge: return at - qb::Vec2(0, 20);
      case Room::kWaterSpray: return at + qb::Vec2(30, -130);
      default: return at + qb::Vec2(30, -110);
    }
  }
  std::vector<qb::Sprite*> group(int tool) const {
    std::vector<qb::Sprite*> g;
    auto add = [&](qb::Sprite* const* pieces, int size) {
      for (int n = 1; n <= size; ++n) g.push_back(pieces[n]);
    };
    if (tool == Room::kBrush) add(room->webs, Room::kWebs);
    if (tool == Room::kSponge) add(room->floor_stains, Room::kFloorStains);
    if (tool == Room::kWaterSpray) add(room->wall_dirt, Room::kWallDirt);
    if (tool == Room::kColourSpray) add(room->colour_stains, Room::kColourStains);
    return g;
  }
  // One pick and a move over every piece of the tool's group, each made one rub from clean.
  void wipe(int tool) {
    for (qb::Sprite* piece : group(tool)) piece->setOpacity(15);
    down(grip(tool));
    for (qb::Sprite* piece : group(tool)) move(fingerOver(tool, piece->getPosition()));
    up(fingerOver(tool, group(tool).back()->getPosition()));
    advance(0.5);  // the next tool is in
  }
  void cleanAll() {
    for (int t = Room::kBrush; t <= Room::kColourSpray; ++t) wipe(t);
  }
  void tapAllItems() {
    for (int n = 1; n <= Room::kTapItems; ++n) tapAt(room->tap_items[n]->getPosition());
  }
  void playToBoard() {
    tidyUp();
    cleanAll();
    tapAllItems();
  }

  // --- the openers -----------------------------------------------------------------------------
  // Taps an opener, checks its popup is on top, pops it and waits for the report-back.
  void openAndReturn(qb::Sprite* opener, const std::string& popup) {
    tapAt(opener->getPosition());
    tick();
    EXPECT_EQ(runningClass(), popup);
    director()->popScene();
    tick();
    advance(1.1);
  }
  // The lens: the telescope's shake and the lens layer's growth.
  void openLens() {
    tapAt(room->telescope->getPosition());
    advance(1.2);
  }
  // Sweeps the lens sponge in two rows across the probes (each stroke's contact trails at the
  // previous touch, 40 up).
  void sweepLens() {
    down(qb::Vec2(920, 200));
    for (float y : {240.f, 480.f})
      for (float x = 240; x <= 780; x += 20) move(qb::Vec2(x, y));
    up(qb::Vec2(780, 480));
  }
  void playToStars() {
    playToBoard();
    openAndReturn(room->board, "Christmas_BoardNumber");
    openAndReturn(room->light, "Christmas_BetteryView");
    openLens();
    sweepLens();
    advance(1.6);  // the lens closes
  }
  void playToDecoration() {
    playToStars();
    openAndReturn(room->telescope, "Christmas_DurbinStar");
    advance(0.7);  // the category panel is up
  }

  // --- the decoration --------------------------------------------------------------------------
  void tapCategory(int c) {
    tapAt(room->panel.categoryButton(c)->getPosition());
    advance(1.4);  // the options are up, the guard is idle
  }
  void tapOption(int n) {
    tapAt(room->panel.optionButton(n)->getPosition());
    tick();
  }
  void tapClose() {
    tapAt(room->panel.closeButton()->getPosition());
    advance(1.4);
  }

  Level_ComplatePopUp* levelComplete() const {
    if (!room->overlay()) return nullptr;
    for (qb::Node* child : room->overlay()->getChildren())
      if (auto* p = dynamic_cast<Level_ComplatePopUp*>(child)) return p;
    return nullptr;
  }
  void tapButton(qb::ui::Button* b) { tap(b->getParent()->convertToWorldSpace(b->getBoundingBox().center())); }

  RecordingAudio* audio = nullptr;
  Room* room = nullptr;
};

// What the tree making's tests share: the fixture of a room of the Christmas map (room 5) after the
// launch squeeze, with the advertising bridge's "hideBanner" and "interstitialAd" known to the host
// so that their calls show; boxes' centres, picture names, the host calls of one method, the craft
// stage's shell flags and overlay, the exit popup's Yes and the level-complete popup's Next.
#pragma once

#include <string>

#include "app/java_classes.h"
#include "common/Hand_Indication.h"
#include "common/globals.h"
#include "common/setting_panel.h"
#include "game_test_support.h"
#include "qb/java_call.h"
#include "qb/sprite.h"
#include "qb/texture.h"
#include "qb/ui_button.h"
#include "shell/Level_ComplatePopUp.h"

class TreeMakingTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    launchSqueeze();
    isChristmasLevel = true;
    _whichMap = 2;
    _whichLevel = 5;
    qb::JavaCall::registerMethod(java_classes::kPromovaBridge, "hideBanner", "()V");
    qb::JavaCall::registerMethod(java_classes::kPromovaBridge, "interstitialAd", "()V");
  }

  static qb::Vec2 centre(const qb::Node* n) { return n->getBoundingBox().center(); }
  static std::string picture(const qb::Sprite* s) { return s->getTexture() ? s->getTexture()->getName() : ""; }
  int hostCallsOf(const std::string& method) const {
    int n = 0;
    for (const std::string& call : hostCalls()) n += call.find(" " + method + " ") != std::string::npos;
    return n;
  }
  void tapButton(qb::ui::Button* b) { tap(b->getParent()->convertToWorldSpace(b->getBoundingBox().center())); }

  // A craft's set-up: its flags, the banner hidden once, its overlay at z 1000 and hand at z 20, and
  // the squeeze across about the default anchor.
  void expectCraftStage(const qb::Node* craft, const setting_panel* overlay, const Hand_Indication* hand) {
    EXPECT_TRUE(isTreeMakingOpen);
    EXPECT_TRUE(isBannerHide);
    EXPECT_EQ(how_open, 1);
    EXPECT_EQ(hostCallsOf("hideBanner"), 1);
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(overlay->getParent(), craft);
    EXPECT_EQ(overlay->getLocalZOrder(), 1000);
    EXPECT_EQ(hand->getLocalZOrder(), 20);
    EXPECT_FLOAT_EQ(craft->getScaleX(), 0.8f);
    EXPECT_TRUE(near(craft->getAnchorPoint(), qb::Vec2(0.5f, 0.5f))) << "the default anchor";
  }
  // The back key (the overlay's from 5 s on) opens the exit popup; then Yes.
  void leaveWithYes(setting_panel* overlay) {
    backKey();
    advance(0.5);
    tapButton(overlay->yesButton);
  }
  // Next on the level-complete popup that the overlay holds, once its buttons are in.
  void tapNextOnLevelComplete(setting_panel* overlay) {
    advance(2.0);
    Level_ComplatePopUp* popup = nullptr;
    for (qb::Node* child : overlay->getChildren())
      if (auto* p = dynamic_cast<Level_ComplatePopUp*>(child)) popup = p;
    ASSERT_NE(popup, nullptr);
    tapButton(popup->nextButton);
  }
};

/*
 * Fills the Java-call table with answers for the Android side. registerStandIns ties method names
 * and signatures under two class paths to a handler, or to none. A handler takes the call's
 * integer arguments, which the ones here ignore, and returns a JavaValue, empty or with its text
 * or integer set. The mode decides a single entry, the exit dialog, whose handler blocks until the
 * player answers.
 */
#include "stand_ins.h"

#include <SDL.h>

#include "app/java_classes.h"
#include "qb/director.h"
#include "qb/java_call.h"
#include "qb/log.h"

namespace qb::host {
namespace {

// The host activity's exit dialog in the window: yes ends the game, no carries on.
JavaValue exitDialog(const std::vector<int>&) {
  // The ids 0 and 1 are what SDL writes to pressed: Escape gives 0 and Return gives 1.
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
  };
  SDL_MessageBoxData box{};
  box.flags = SDL_MESSAGEBOX_INFORMATION;
  box.window = SDL_GL_GetCurrentWindow();
  box.title = "Quillbrook";
  box.message = "Do you want to leave the game?";
  box.numbuttons = static_cast<int>(SDL_arraysize(buttons));
  box.buttons = buttons;
  int pressed = 0;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) {
    log("exit dialog: %s", SDL_GetError());
    return {};
  }
  // Closing the dialog without a button gives -1, so the test is for Yes alone and any other
  // result carries on.
  if (pressed == 1) Director::getInstance()->end();
  return {};
}

JavaValue answerText(const char* text) {
  JavaValue v;
  v.text = text;
  return v;
}

}  // namespace

void registerStandIns(StandInMode mode) {
  const std::string activity = java_classes::kHostActivity;
  const std::string sdk = java_classes::kPromovaBridge;

  // The host activity.
  JavaCall::registerMethod(activity, "launchMarket", "()V");
  // With no handler, a headless run does not stop to wait for a button.
  if (mode == StandInMode::Window) {
    JavaCall::registerMethod(activity, "popup1", "()V", exitDialog);
  } else {
    JavaCall::registerMethod(activity, "popup1", "()V");
  }
  JavaCall::registerMethod(activity, "getCurrentVersionName", "()Ljava/lang/String;",
                           [](const std::vector<int>&) { return answerText("1.0"); });
  // The signature ends in I, so the answer goes into intValue and not into text.
  JavaCall::registerMethod(activity, "getCurrentVersionCode", "()I", [](const std::vector<int>&) {
    JavaValue v;
    v.intValue = 1;
    return v;
  });
  JavaCall::registerMethod(activity, "loadFullad", "()V");
  JavaCall::registerMethod(activity, "firebaseEvent", "(Ljava/lang/String;)V");
  JavaCall::registerMethod(activity, "Show_Level_call", "(I)Ljava/lang/String;");

  // The advertising SDK: requests are only logged; questions say that nothing is loaded.
  for (const char* method : {"bannerAdBottom", "hideBanner", "interstitialAd", "rectangleBannerHide", "moreApps",
                             "bannerAdTop", "RewardVideoAD", "AppOpenAD", "ShowAlertAD"}) {
    JavaCall::registerMethod(sdk, method, "()V");
  }
  JavaCall::registerMethod(sdk, "showRectangleBanner", "(I)V");
  JavaCall::registerMethod(sdk, "showIconAd", "(IIII)V");
  // These questions return a String, so the answer is the word NO and not a false.
  for (const char* method : {"isIconLoaded", "isLoadinterstitialAd", "isAlertLoaded"}) {
    JavaCall::registerMethod(sdk, method, "()Ljava/lang/String;", [](const std::vector<int>&) {
      return answerText("NO");
    });
  }
  JavaCall::registerMethod(sdk, "bannerHeight", "()Ljava/lang/String;",
                           [](const std::vector<int>&) { return answerText("0"); });
}

}  // namespace qb::host

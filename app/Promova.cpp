/*
 * Carries traffic both ways between the game and the SDK's Java bridge. Outgoing requests name a
 * static Java method and expect no answer, while questions fetch a text that isYes or
 * leadingNumber turns into a value. Incoming reward reports arrive through the exported JNI
 * functions, which choose a listener method and queue it for the main thread.
 */
#include "app/Promova.h"

#include <climits>
#include <cstdlib>

#include "app/java_classes.h"
#include "qb/director.h"
#include "qb/java_call.h"

using namespace qb;

PromovaRewardListener* promovaRewardListener = nullptr;

namespace {

void request(const char* method) { JavaCall::callStaticVoid(java_classes::kPromovaBridge, method); }

std::string ask(const char* method) { return JavaCall::callStaticString(java_classes::kPromovaBridge, method); }

// The SDK's rewarded-ad class calls back on a thread of its own: the report is handed to the main
// thread, which reads the listener there, so the listener pointer is only ever touched on it.
void onMainThread(void (PromovaRewardListener::*report)()) {
  Director::getInstance()->performInMainThread([report] {
    // The pointer is read when the queued report runs, not when it arrives, so a listener removed
    // in between is not called.
    if (PromovaRewardListener* listener = promovaRewardListener) (listener->*report)();
  });
}

}  // namespace

void Promova::showBannerAdsBottom() { request("bannerAdBottom"); }
void Promova::hideBannerAds() { request("hideBanner"); }
void Promova::showInterstitialAds() { request("interstitialAd"); }
void Promova::showRectangleBanner(int position) {
  JavaCall::callStaticVoidInt(java_classes::kPromovaBridge, "showRectangleBanner", position);
}
void Promova::hideRectangleBanner() { request("rectangleBannerHide"); }
void Promova::showMoreApps() { request("moreApps"); }

void Promova::showBannerAdsTop() { request("bannerAdTop"); }
void Promova::showRewardAds() { request("RewardVideoAD"); }
void Promova::showAppOpenAD() { request("AppOpenAD"); }
void Promova::ShowOverlayAD() { request("ShowAlertAD"); }

bool Promova::isYes(const std::string& text) { return text == "YES"; }

// strtol stops at the first character that is not part of the number: "50px" gives 50, while "px"
// leaves end at start and gives 0. Values outside the int range are held at its limits, because a
// plain cast could wrap them.
int Promova::leadingNumber(const std::string& text) {
  const char* start = text.c_str();
  char* end = nullptr;
  long value = std::strtol(start, &end, 10);
  if (end == start) return 0;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

bool Promova::isIconADLoaded() { return isYes(ask("isIconLoaded")); }
bool Promova::isInterstitalADLoaded() { return isYes(ask("isLoadinterstitialAd")); }
bool Promova::isOverlayADLoaded() { return isYes(ask("isAlertLoaded")); }
int Promova::getBannerHeight() { return leadingNumber(ask("bannerHeight")); }

void Promova::showIconAd(float x, float y, float width, float height) {
  // Window points (lower-left origin) to screen pixels (top-left origin): exact fit stretches each
  // axis on its own.
  Director* d = Director::getInstance();
  const Size win = d->getWinSize();
  const Size frame = d->getFrameSize();
  const float sx = win.width > 0 ? frame.width / win.width : 1.0f;
  const float sy = win.height > 0 ? frame.height / win.height : 1.0f;
  const int left = static_cast<int>(x * sx);
  // The rectangle's top edge is y + height from the bottom, so it is subtracted from the window
  // height. With a 1024 x 768 window on a 2048 x 1536 frame, (100, 68, 200, 100) becomes left 200,
  // top 1200, width 400, height 200.
  const int top = static_cast<int>((win.height - (y + height)) * sy);
  JavaCall::callStaticVoidInt4(java_classes::kPromovaBridge, "showIconAd", left, top, static_cast<int>(width * sx),
                               static_cast<int>(height * sy));
}

// Zero width and height make the rectangle empty. Through the axis flip its top becomes the frame
// height, which is the lower left corner of the screen.
void Promova::hideIconAd() { showIconAd(0, 0, 0, 0); }

void Promova::setPromovaRewardListener(PromovaRewardListener* listener) { promovaRewardListener = listener; }
void Promova::removePromovaRewardListener() { promovaRewardListener = nullptr; }

extern "C" {

JNIEXPORT void JNICALL Java_com_sdk_promova_PromovaRewardedAdmob_PromovaOnRewardADLoaded(JNIEnv*, jobject) {
  onMainThread(&PromovaRewardListener::onRewardADLoaded);
}

JNIEXPORT void JNICALL Java_com_sdk_promova_PromovaRewardedAdmob_PromovaOnRewardAdFailedToLoad(JNIEnv*, jobject) {
  onMainThread(&PromovaRewardListener::onRewardAdFailedToLoad);
}

JNIEXPORT void JNICALL Java_com_sdk_promova_PromovaRewardedAdmob_PromovaOnUserEarnedReward(JNIEnv*, jobject) {
  onMainThread(&PromovaRewardListener::onUserEarnedReward);
}

}  // extern "C"

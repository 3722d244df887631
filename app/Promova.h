// Promova: the game's side of the advertising SDK. Every request is a fire-and-forget call of a
// static method of the SDK's Java bridge class; with no SDK (or a method missing) a request does
// nothing and a question answers false or 0. The SDK's rewarded-ad class reports back through
// three exported callbacks, which hand the report to the main thread and call the registered reward
// listener there, if one is registered at that moment (none is in the game).
#pragma once

#include <string>

#include "app/jni_types.h"

// The game's reaction to rewarded ads. Not owned by the bridge.
class PromovaRewardListener {
 public:
  virtual void onRewardADLoaded() = 0;
  virtual void onRewardAdFailedToLoad() = 0;
  virtual void onUserEarnedReward() = 0;

 protected:
  virtual ~PromovaRewardListener() = default;
};

// The registered listener, null when none (main thread only).
extern PromovaRewardListener* promovaRewardListener;

class Promova {
 public:
  Promova() = delete;

  // The rectangle banner's position code for the exit popup.
  static constexpr int rectangleBannerPostion = 4;

  static void showBannerAdsBottom();                // "bannerAdBottom" ()V
  static void hideBannerAds();                      // "hideBanner" ()V
  static void showInterstitialAds();                // "interstitialAd" ()V
  static void showRectangleBanner(int position);    // "showRectangleBanner" (I)V
  static void hideRectangleBanner();                // "rectangleBannerHide" ()V
  static void showMoreApps();                       // "moreApps" ()V

  // Requests no scene makes.
  static void showBannerAdsTop();                   // "bannerAdTop" ()V
  static void showRewardAds();                      // "RewardVideoAD" ()V
  static void showAppOpenAD();                      // "AppOpenAD" ()V
  static void ShowOverlayAD();                      // "ShowAlertAD" ()V
  // True exactly when the SDK answers the text "YES".
  static bool isIconADLoaded();                     // "isIconLoaded"
  static bool isInterstitalADLoaded();              // "isLoadinterstitialAd"
  static bool isOverlayADLoaded();                  // "isAlertLoaded"
  // The decimal number at the start of the SDK's answer (leading blanks skipped), else 0.
  static int getBannerHeight();                     // "bannerHeight"
  // A rectangle in window points, handed to the SDK in screen pixels (left, top, width, height).
  static void showIconAd(float x, float y, float width, float height);  // "showIconAd" (IIII)V
  static void hideIconAd();                         // the same with an empty rectangle at the origin

  static void setPromovaRewardListener(PromovaRewardListener* listener);
  static void removePromovaRewardListener();

  // The answer rules of the questions above, exposed for tests.
  static bool isYes(const std::string& text);
  static int leadingNumber(const std::string& text);
};

// The callbacks of the SDK's rewarded-ad class com.sdk.promova.PromovaRewardedAdmob (any thread;
// the Java environment and the calling object are ignored).
extern "C" {
JNIEXPORT void JNICALL Java_com_sdk_promova_PromovaRewardedAdmob_PromovaOnRewardADLoaded(JNIEnv* env, jobject thiz);
JNIEXPORT void JNICALL Java_com_sdk_promova_PromovaRewardedAdmob_PromovaOnRewardAdFailedToLoad(JNIEnv* env,
                                                                                         jobject thiz);
JNIEXPORT void JNICALL Java_com_sdk_promova_PromovaRewardedAdmob_PromovaOnUserEarnedReward(JNIEnv* env, jobject thiz);
}

package com.sdk.promova;

import org.quillbrook.test.HostCalls;

/** Stands in for the advertising SDK's bridge: every request is recorded, nothing is shown. */
public final class PromovaBridge {
  private PromovaBridge() {}

  private static void record(String method, Object... args) {
    HostCalls.record("PromovaBridge", method, args);
  }

  public static void bannerAdBottom() {
    record("bannerAdBottom");
  }

  public static void bannerAdTop() {
    record("bannerAdTop");
  }

  public static void hideBanner() {
    record("hideBanner");
  }

  public static void interstitialAd() {
    record("interstitialAd");
  }

  public static void showRectangleBanner(int position) {
    record("showRectangleBanner", position);
  }

  public static void rectangleBannerHide() {
    record("rectangleBannerHide");
  }

  public static void moreApps() {
    record("moreApps");
  }

  public static void RewardVideoAD() {
    record("RewardVideoAD");
  }

  public static void AppOpenAD() {
    record("AppOpenAD");
  }

  public static void ShowAlertAD() {
    record("ShowAlertAD");
  }

  public static String isIconLoaded() {
    record("isIconLoaded");
    return "YES";
  }

  public static String isLoadinterstitialAd() {
    record("isLoadinterstitialAd");
    return "NO";
  }

  public static String isAlertLoaded() {
    record("isAlertLoaded");
    return "YES\n";
  }

  public static String bannerHeight() {
    record("bannerHeight");
    return " 50dp";
  }

  public static void showIconAd(int left, int top, int width, int height) {
    record("showIconAd", left, top, width, height);
  }
}

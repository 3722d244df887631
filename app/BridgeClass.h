// BridgeClass: static calls from the game into the Android host activity (store page, exit dialog,
// version answers), plus two small services for Christmas scenes: a praise clip without a guard and
// the vertical view scale. A host that lacks a method makes its call a silent no-op: nothing is
// called and the version globals keep their values.
#pragma once

class BridgeClass {
 public:
  BridgeClass() = delete;

  static void RateGame();               // "launchMarket" ()V: the store page of the app
  static void exitGame();               // "popup1" ()V: the host's exit dialog
  static void MoreGame(int which);      // the host's other-apps screen; `which` is not read
  static void getVersionName();         // "getCurrentVersionName": replaces versionName
  static void getCurrentVersionCode();  // "getCurrentVersionCode": replaces versionCode
  static void loadadmobFullAd();        // "loadFullad" ()V; nothing calls it
  // One of the seven praise clips at random ("perfect", "Vary_Good", "Well_Done", "amzing",
  // "Excellent", "GOOD_JOB", "owsome" as 1..7, ".ogg"); two calls in a row speak twice.
  static void Appriciation();
  static float scaleMyView();  // always 1.0
  static void showAd();        // does nothing
};

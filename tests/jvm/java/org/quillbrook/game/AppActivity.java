package org.quillbrook.game;

import org.quillbrook.test.HostCalls;

/**
 * Stands in for the host activity's static methods the game calls: each records its call. The
 * version answers carry characters outside ASCII, one of them outside the basic plane.
 */
public final class AppActivity {
  public static final String VERSION_NAME = "2.4 caf\u00e9 \uD83E\uDD89";  // "2.4 café 🦉"
  public static final int VERSION_CODE = 417;

  private AppActivity() {}

  public static void launchMarket() {
    HostCalls.record("AppActivity", "launchMarket");
  }

  public static void popup1() {
    HostCalls.record("AppActivity", "popup1");
  }

  public static String getCurrentVersionName() {
    HostCalls.record("AppActivity", "getCurrentVersionName");
    return VERSION_NAME;
  }

  public static int getCurrentVersionCode() {
    HostCalls.record("AppActivity", "getCurrentVersionCode");
    return VERSION_CODE;
  }

  public static void loadFullad() {
    HostCalls.record("AppActivity", "loadFullad");
  }

  public static void firebaseEvent(String event) {
    HostCalls.record("AppActivity", "firebaseEvent", event);
  }

  public static String Show_Level_call(int level) {
    HostCalls.record("AppActivity", "Show_Level_call", level);
    return "";
  }
}

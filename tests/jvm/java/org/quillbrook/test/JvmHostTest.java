package org.quillbrook.test;

import static org.quillbrook.test.Checks.check;
import static org.quillbrook.test.Checks.checkEqual;

import com.sdk.promova.PromovaRewardedAdmob;
import java.lang.management.ManagementFactory;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.stream.Stream;
import org.quillbrook.engine.GameHost;
import org.quillbrook.game.AppActivity;

/**
 * The game's library in a real JVM: loaded with System.load, started headless through GameHost,
 * played with real touches and the back key, while the stand-in host (AppActivity, PromovaBridge)
 * records what the game asks. Each part checks the Java side (every call once, in order, with its
 * arguments, on the game's main thread) and the game's side (its trace, its globals). Then the ways
 * a Java call goes wrong, a thread the VM does not know, a thousand calls in one native frame and
 * the reward callbacks from a Java thread. Arguments: the game's library, the probe library, a
 * work folder. Exit status 0 when every check held.
 */
public final class JvmHostTest {
  private static final String SDK = "com/sdk/promova/PromovaBridge";
  private static final String ACTIVITY = "org/quillbrook/game/AppActivity";
  private static final String ODD = "org/quillbrook/test/OddHost";

  private static final List<String> seen = new ArrayList<>();  // every call the host saw, in order
  private static TraceLines trace;
  private static Thread mainThread;

  private JvmHostTest() {}

  // --- checks ---------------------------------------------------------------------------------

  /** One call the host should see: its Java form and the line the game's trace writes for it. */
  private static final class Expected {
    final String java;
    final String trace;

    Expected(String cls, String method, String signature, int... args) {
      StringBuilder j = new StringBuilder(cls.substring(cls.lastIndexOf('/') + 1)).append('.').append(method).append('(');
      StringBuilder t = new StringBuilder("host ").append(cls).append(' ').append(method).append(' ').append(signature);
      for (int i = 0; i < args.length; ++i) {
        j.append(i == 0 ? "" : ", ").append(args[i]);
        t.append(' ').append(args[i]);
      }
      java = j.append(')').toString();
      trace = t.toString();
    }
  }

  private static Expected sdk(String method) {
    return new Expected(SDK, method, "()V");
  }

  /**
   * The host saw exactly `calls` since the last part, in order, each on the game's main thread,
   * and the game's trace shows the same calls; the trace's scene changes are `scenes`. Answers
   * the part's trace lines.
   */
  private static List<String> part(String name, List<Expected> calls, List<String> scenes) {
    List<String> java = new ArrayList<>(), javaWanted = new ArrayList<>(), hostLines = new ArrayList<>();
    List<String> traceWanted = new ArrayList<>(), sceneLines = new ArrayList<>();
    for (HostCalls.Call c : HostCalls.take()) {
      java.add(c.text);
      seen.add(c.text);
      check(c.thread == mainThread, name + ": " + c.text + " ran on " + c.thread.getName() + ", not the game's main thread");
    }
    for (Expected e : calls) {
      javaWanted.add(e.java);
      traceWanted.add(e.trace);
    }
    List<String> lines = trace.fresh();
    for (String line : lines) {
      if (line.startsWith("host ")) hostLines.add(line);
      if (line.startsWith("scene ")) sceneLines.add(line);
    }
    checkEqual(javaWanted, java, name + ": the host's calls");
    checkEqual(traceWanted, hostLines, name + ": the trace's host calls");
    checkEqual(scenes, sceneLines, name + ": the trace's scene changes");
    return lines;
  }

  private static void checkBytes(byte[] expected, byte[] actual, String what) {
    check(Arrays.equals(expected, actual), what + ": expected " + hex(expected) + ", got " + hex(actual));
  }

  private static String hex(byte[] b) {
    if (b == null) return "null";
    StringBuilder s = new StringBuilder();
    for (byte x : b) s.append(String.format("%02x ", x & 0xff));
    return s.toString().trim();
  }

  // --- input ----------------------------------------------------------------------------------

  private static void seconds(double s) {
    GameHost.step((int) Math.round(s * 60));
  }

  /** A finger down, a small move and up, a frame apart, in window points (lower-left origin). */
  private static void tap(int finger, float x, float y) {
    GameHost.touch(finger, GameHost.BEGAN, x, y);
    GameHost.step(1);
    GameHost.touch(finger, GameHost.MOVED, x + 1, y);
    GameHost.step(1);
    GameHost.touch(finger, GameHost.ENDED, x + 1, y);
    GameHost.step(1);
  }

  private static void back() {
    GameHost.back();
    GameHost.step(1);
  }

  private static String global(String name) {
    byte[] value = Probe.global(name);
    return value == null ? null : new String(value, StandardCharsets.UTF_8);
  }

  // --- the parts ------------------------------------------------------------------------------

  /** Title -> world picker -> school map -> classroom, its exit popup by the back key, No. */
  private static void playTheShell() {
    part("start-up", List.of(sdk("bannerAdBottom")), List.of("scene run main_screen"));

    seconds(3.6);
    tap(5, 460.8f, 310);  // Play
    seconds(1.7);
    part("title", List.of(), List.of("scene replace LevelSelection"));

    tap(2, 512, 384);  // the school card
    seconds(1.9);
    part("world picker", List.of(sdk("rectangleBannerHide")), List.of("scene replace level_Screen"));

    tap(9, 525.6f, 371);  // room 1 on the map, squeezed to 0.8 across about x 512
    seconds(1.0);
    part("school map", List.of(sdk("interstitialAd")), List.of("scene replace classroom_cleaning"));

    seconds(5.2);  // the overlay takes the back key once its keypad is on
    back();
    seconds(0.5);
    checkEqual("true", global("isExitPopupVisible"), "the back key opens the exit popup");
    part("exit popup open", List.of(sdk("hideBanner"), new Expected(SDK, "showRectangleBanner", "(I)V", 4)), List.of());

    tap(1, 752, 384);  // No
    seconds(0.5);
    checkEqual("false", global("isExitPopupVisible"), "No closes the exit popup");
    part("exit popup No", List.of(sdk("rectangleBannerHide"), sdk("bannerAdBottom")), List.of());
  }

  /** The rating popup (which no screen of the live flow opens): rating 4, then submit. */
  private static void rateTheGame() {
    check(Probe.openScene("rate_popup"), "the rating popup opens by its class");
    seconds(1.1);
    tap(3, 612, 410);  // rating 4
    seconds(0.2);
    tap(4, 413, 264);  // submit
    seconds(0.6);
    List<String> lines =
        part("rating popup", List.of(new Expected(ACTIVITY, "launchMarket", "()V")), List.of("scene replace rate_popup"));
    check(lines.contains("kv is_Rating true"), "submit stores the rating");
  }

  /**
   * The loading screen (opened by its class, as the live flow never opens it) asks for the version;
   * the UTF-16 answer must arrive as intact UTF-8. Then it goes to the background before its 7 s are
   * up and comes back: its time stands still meanwhile, and the music volume comes back.
   */
  private static void loadTheGame() {
    check(Probe.openScene("loadingScreen"), "the loading screen opens by its class");
    GameHost.step(1);
    part("loading screen",
         List.of(new Expected(ACTIVITY, "getCurrentVersionCode", "()I"),
                 new Expected(ACTIVITY, "getCurrentVersionName", "()Ljava/lang/String;")),
         List.of("scene replace loadingScreen"));
    // "2.4 café 🦉": é is two bytes, the owl four (not the six of modified UTF-8).
    final byte[] name = {'2', '.', '4', ' ', 'c', 'a', 'f', (byte) 0xc3, (byte) 0xa9, ' ',
                         (byte) 0xf0, (byte) 0x9f, (byte) 0xa6, (byte) 0x89};
    checkBytes(AppActivity.VERSION_NAME.getBytes(StandardCharsets.UTF_8), name, "the stand-in's version name");
    checkBytes(name, Probe.global("versionName"), "versionName as the game stored it");
    checkEqual(String.valueOf(AppActivity.VERSION_CODE), global("versionCode"), "versionCode as the game stored it");
    byte[] label = Probe.versionLabel();
    checkEqual("Version: " + AppActivity.VERSION_NAME + "(" + AppActivity.VERSION_CODE + ")",
               label == null ? null : new String(label, StandardCharsets.UTF_8), "the loading screen's version text");

    seconds(6.0);
    GameHost.background();
    seconds(3.0);
    part("loading screen in the background", List.of(), List.of());
    GameHost.foreground();
    GameHost.step(0);  // handles the queued event, runs no frame
    check(trace.fresh().contains("volume music 0.1"), "coming back brings the music volume back");
    seconds(1.0);
    part("loading screen back", List.of(), List.of("scene replace main_screen"));
  }

  /** Calls that go wrong, each twice: nothing is left pending in the VM and one log line says why. */
  private static void failingCalls() {
    final class Row {
      final String what, cls, method, signature, answer, logged;
      final int arg;
      final boolean found;
      final List<String> java;

      Row(String what, String cls, String method, String signature, int arg, boolean found, String answer,
          String logged, String... java) {
        this.what = what;
        this.cls = cls;
        this.method = method;
        this.signature = signature;
        this.arg = arg;
        this.found = found;
        this.answer = answer;
        this.logged = logged;
        this.java = List.of(java);
      }

      /** The trace line of the call: its int arguments are the probe's (arg for (I)V, arg to arg + 3 for (IIII)V). */
      String traced() {
        int[] args = signature.equals("(IIII)V") ? new int[] {arg, arg + 1, arg + 2, arg + 3}
                     : signature.equals("(I)V")  ? new int[] {arg}
                                                 : new int[0];
        return new Expected(cls, method, signature, args).trace;
      }
    }
    final String missing = "not found; call skipped", threw = "threw; exception cleared";
    Row[] rows = {
        new Row("a method the host lacks", SDK, "bannerAdMiddle", "()V", 0, false, "", missing),
        new Row("a method under another signature", ODD, "named", "()I", 0, false, "0", missing),
        new Row("a class that is missing", "com/sdk/promova/NoSuchBridge", "bannerAdBottom", "()V", 0, false, "", missing),
        new Row("a missing class asked for a text", "org/quillbrook/game/NoSuchActivity", "getCurrentVersionName",
                "()Ljava/lang/String;", 0, false, "", missing),
        new Row("a method that throws", ODD, "fail", "()V", 0, true, "", threw, "OddHost.fail()"),
        new Row("an int method that throws", ODD, "failInt", "()I", 0, true, "0", threw, "OddHost.failInt()"),
        new Row("a text method that throws", ODD, "failText", "()Ljava/lang/String;", 0, true, "", threw,
                "OddHost.failText()"),
        new Row("a null text", ODD, "nothing", "()Ljava/lang/String;", 0, true, "", null, "OddHost.nothing()"),
        new Row("a text with a line break", SDK, "isAlertLoaded", "()Ljava/lang/String;", 0, true, "YES\n", null,
                "PromovaBridge.isAlertLoaded()"),
        new Row("four ints", SDK, "showIconAd", "(IIII)V", 7, true, "", null, "PromovaBridge.showIconAd(7, 8, 9, 10)"),
    };
    List<String> traced = new ArrayList<>();  // what the trace should show: the calls that found their method
    for (Row r : rows) {
      for (int round = 1; round <= 2; ++round) {
        if (r.found) traced.add(r.traced());
        String what = r.what + " (call " + round + ")";
        String[] out;
        try {
          out = Probe.call(r.cls, r.method, r.signature, r.arg);
        } catch (Throwable t) {
          check(false, what + ": threw into the VM: " + t);
          continue;
        }
        checkEqual(r.found ? "found" : "missing", out[0], what);
        checkEqual(r.answer, out[1], what + ": the answer");
        checkEqual("clear", out[2], what + ": no Java exception left pending");
        List<String> logs = Arrays.asList(out).subList(3, out.length);
        if (r.logged != null && round == 1) {
          check(logs.size() == 1 && logs.get(0).contains(r.logged), what + ": one log line '" + r.logged + "', got " + logs);
        } else {
          checkEqual(List.of(), logs, what + ": log lines");
        }
        List<String> java = new ArrayList<>();
        for (HostCalls.Call c : HostCalls.take()) java.add(c.text);
        checkEqual(r.java, java, what + ": what the host saw");
        seen.addAll(java);
      }
    }
    List<String> hostLines = new ArrayList<>();
    for (String line : trace.fresh())
      if (line.startsWith("host ")) hostLines.add(line);
    checkEqual(traced, hostLines, "the trace shows the calls that found their method, and only those");
    // The game goes on: a frame later its calls still arrive.
    GameHost.step(1);
    Probe.call(SDK, "bannerAdBottom", "()V", 0);
    part("after the failures", List.of(sdk("bannerAdBottom")), List.of());
  }

  /** A native thread the VM does not know is attached for its calls and detached when it ends. */
  private static void callFromAnotherThread() {
    final int threadsBefore = ManagementFactory.getThreadMXBean().getThreadCount();
    Probe.callFromNewThread(SDK, "moreApps", 2);
    List<HostCalls.Call> calls = HostCalls.take();
    checkEqual(2, calls.size(), "the other thread's calls");
    if (calls.size() == 2) {
      Thread t = calls.get(0).thread;
      seen.add(calls.get(0).text + " [native thread]");
      seen.add(calls.get(1).text + " [native thread]");
      checkEqual("PromovaBridge.moreApps()", calls.get(0).text, "the other thread's call");
      check(t != mainThread, "the other thread's calls run on that thread");
      check(calls.get(1).thread == t, "the thread is attached once for both of its calls");
      check(!t.isAlive(), "the thread is detached when it ends (" + t.getName() + " is still alive)");
      check(!Thread.getAllStackTraces().containsKey(t), "the VM no longer lists the thread");
    }
    checkEqual(threadsBefore, ManagementFactory.getThreadMXBean().getThreadCount(), "the VM's live threads");
    List<String> hosts = new ArrayList<>();
    for (String line : trace.fresh())
      if (line.startsWith("host ")) hosts.add(line);
    checkEqual(List.of(sdk("moreApps").trace, sdk("moreApps").trace), hosts, "the other thread's calls in the trace");
  }

  /** A thousand rounds of void, int and text calls in one native frame (-Xcheck:jni counts its local references). */
  private static void aThousandCalls() {
    final int rounds = 1000;
    checkEqual(rounds, Probe.callMany(rounds), "rounds whose answers arrived intact");
    int banners = 0, names = 0, codes = 0, other = 0;
    for (HostCalls.Call c : HostCalls.take()) {
      if (c.text.equals("PromovaBridge.showRectangleBanner(4)")) ++banners;
      else if (c.text.equals("AppActivity.getCurrentVersionName()")) ++names;
      else if (c.text.equals("AppActivity.getCurrentVersionCode()")) ++codes;
      else ++other;
    }
    seen.add("[" + banners + " x PromovaBridge.showRectangleBanner(4), " + names + " x AppActivity.getCurrentVersionName(), "
             + codes + " x AppActivity.getCurrentVersionCode(), interleaved]");
    checkEqual(List.of(rounds, rounds, rounds, 0), List.of(banners, names, codes, other), "the thousand rounds' calls");
    trace.fresh();
  }

  /** The SDK's reward callbacks from a Java thread reach the listener on the game's main thread, at its next frame. */
  private static void rewards() throws InterruptedException {
    PromovaRewardedAdmob sdk = new PromovaRewardedAdmob();
    List<Throwable> thrown = new ArrayList<>();
    Runnable report = () -> {
      try {
        sdk.PromovaOnRewardADLoaded();
        sdk.PromovaOnRewardAdFailedToLoad();
        sdk.PromovaOnUserEarnedReward();
      } catch (Throwable t) {
        synchronized (thrown) {
          thrown.add(t);
        }
      }
    };
    Thread early = new Thread(report, "sdk-rewards-unheard");
    early.start();
    early.join();
    GameHost.step(1);  // no listener yet: these reports reach no one

    Probe.listenForRewards();
    Thread t = new Thread(report, "sdk-rewards");
    t.start();
    t.join();
    checkEqual("", Probe.rewards(), "reports wait for the game's next frame");
    GameHost.step(1);
    checkEqual("loaded@main failed@main earned@main", Probe.rewards(), "reports on the game's main thread");
    Probe.stopListening();
    Thread late = new Thread(report, "sdk-rewards-late");
    late.start();
    late.join();
    GameHost.step(1);
    checkEqual("loaded@main failed@main earned@main", Probe.rewards(), "no reports once the listener is gone");
    checkEqual(List.of(), thrown, "the callbacks throw nothing");
    part("rewards", List.of(), List.of());
  }

  // --- main -----------------------------------------------------------------------------------

  private static void removeTree(Path dir) throws Exception {
    if (!Files.exists(dir)) return;
    try (Stream<Path> paths = Files.walk(dir)) {
      for (Path p : paths.sorted(Comparator.reverseOrder()).toArray(Path[]::new)) Files.delete(p);
    }
  }

  public static void main(String[] args) throws Exception {
    if (args.length != 3) {
      System.err.println("usage: JvmHostTest GAME_LIBRARY PROBE_LIBRARY WORK_FOLDER");
      System.exit(2);
    }
    final long began = System.nanoTime();
    mainThread = Thread.currentThread();
    Path work = Paths.get(args[2]).toAbsolutePath();
    removeTree(work);
    Path writable = work.resolve("writable");
    Files.createDirectories(writable);
    Path tracePath = work.resolve("game.trace");
    trace = new TraceLines(tracePath);

    System.load(args[0]);  // its JNI_OnLoad sends the game's Java calls here
    System.load(args[1]);
    check(GameHost.start("", writable.toString() + "/"), "the game starts");
    check(!GameHost.start("", writable.toString() + "/"), "a second start is refused");
    check(GameHost.trace(tracePath.toString()), "the trace opens");
    GameHost.launched();
    GameHost.step(1);

    playTheShell();
    rateTheGame();
    failingCalls();
    loadTheGame();
    callFromAnotherThread();
    aThousandCalls();
    rewards();
    GameHost.stop();

    System.out.println("The host saw, in order:");
    for (String call : seen) System.out.println("  " + call);
    System.out.printf("%d checks, %d failed, %.2f s%n", Checks.count(), Checks.failed(), (System.nanoTime() - began) / 1e9);
    System.exit(Checks.failed() == 0 ? 0 : 1);
  }
}

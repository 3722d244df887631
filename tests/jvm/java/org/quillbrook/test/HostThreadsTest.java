package org.quillbrook.test;

import static org.quillbrook.test.Checks.check;
import static org.quillbrook.test.Checks.checkEqual;

import java.awt.image.BufferedImage;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.Comparator;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.CyclicBarrier;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.function.Consumer;
import java.util.stream.Stream;
import javax.imageio.ImageIO;
import org.quillbrook.engine.GameHost;

/**
 * GameHost under a careless host: game calls from a second thread, input from a second thread while
 * the first steps, two starts at once, calls back into the game from the game's own calls into
 * Java, input with no game, null arguments, and a second game after the first in one process.
 * Each row is played a number of rounds, each round a game of its own. Arguments: the game's
 * library, the probe library, a work folder, the row, the rounds. Exit status 0 when every check
 * held; a thread that does not end in time fails the run at once.
 */
public final class HostThreadsTest {
  private static final long JOIN_MS = 60_000;
  private static final String SDK = "PromovaBridge.";

  private HostThreadsTest() {}

  // --- helpers ----------------------------------------------------------------------------------

  interface Body {
    void run() throws Exception;
  }

  /** Starts {@code body} on a new thread; what it throws fails the check. */
  private static Thread on(String name, Body body) {
    Thread t = new Thread(() -> {
      try {
        body.run();
      } catch (Throwable e) {
        check(false, name + " threw " + e);
      }
    }, name);
    t.start();
    return t;
  }

  private static void join(Thread t) throws InterruptedException {
    t.join(JOIN_MS);
    if (!t.isAlive()) return;
    System.out.println("FAIL: " + t.getName() + " has not ended after " + JOIN_MS / 1000 + " s (a hang)");
    for (StackTraceElement e : t.getStackTrace()) System.out.println("    at " + e);
    System.exit(1);
  }

  /** The message of the IllegalStateException {@code call} throws; what went otherwise, marked "NOT REFUSED". */
  private static String refusal(Runnable call) {
    try {
      call.run();
      return "NOT REFUSED: returned";
    } catch (IllegalStateException e) {
      return e.getMessage();
    } catch (Throwable e) {
      return "NOT REFUSED: threw " + e;
    }
  }

  /** Null when {@code call} was refused as {@code method} from another thread ought to be; else what happened. */
  private static String wrongThreadRefusal(String method, Runnable call) {
    String m = refusal(call);
    boolean ok = m != null && m.startsWith("GameHost." + method + "() called on thread") && m.contains("the game's thread is");
    return ok ? null : method + ": " + m;
  }

  private static void checkInsideCallRefusal(String method, String message) {
    check(message != null && message.startsWith("GameHost." + method + "() called from inside a call into Java"),
          method + "() from inside the game's call into Java is refused: " + message);
  }

  private static final class Game {
    final Path writable;
    final TraceLines trace;

    Game(Path writable, TraceLines trace) {
      this.writable = writable;
      this.trace = trace;
    }
  }

  /** start(), trace(), launched() and a frame on this thread, the game's files in {@code dir}. */
  private static Game startGame(Path dir, String assets) throws Exception {
    Path writable = dir.resolve("writable");
    Files.createDirectories(writable);
    check(GameHost.start(assets, writable + "/"), dir + ": the game starts");
    Path trace = dir.resolve("game.trace");
    check(GameHost.trace(trace.toString()), dir + ": the trace opens");
    GameHost.launched();
    GameHost.step(1);
    return new Game(writable, new TraceLines(trace));
  }

  private static Game startGame(Path dir) throws Exception {
    return startGame(dir, "");
  }

  private static void seconds(double s) {
    GameHost.step((int) Math.round(s * 60));
  }

  /** A finger down and up a frame apart, as the JVM host test taps. */
  private static void tap(float x, float y) {
    GameHost.touch(1, GameHost.BEGAN, x, y);
    GameHost.step(1);
    GameHost.touch(1, GameHost.ENDED, x, y);
    GameHost.step(1);
  }

  private static List<String> kept(String containing) {
    List<String> out = new ArrayList<>();
    for (String line : Probe.takeLog())
      if (line.contains(containing)) out.add(line);
    return out;
  }

  // --- the rows ---------------------------------------------------------------------------------

  /** step(), launched(), stop() and trace() from a second thread while the first steps: refused, the game goes on. */
  private static void stepsFromAnotherThread(Path dir) throws Exception {
    Game g = startGame(dir);
    AtomicBoolean done = new AtomicBoolean();
    AtomicInteger refused = new AtomicInteger();
    List<String> wrong = Collections.synchronizedList(new ArrayList<>());
    Path otherTrace = dir.resolve("other.trace");
    Thread other = on("second-thread", () -> {
      do {
        for (String w : Arrays.asList(wrongThreadRefusal("step", () -> GameHost.step(1)),
                                      wrongThreadRefusal("launched", GameHost::launched),
                                      wrongThreadRefusal("stop", GameHost::stop),
                                      wrongThreadRefusal("trace", () -> GameHost.trace(otherTrace.toString())))) {
          if (w != null && wrong.size() < 5) wrong.add(w);
          refused.incrementAndGet();
        }
      } while (!done.get());
    });
    for (int i = 0; i < 300; ++i) GameHost.step(1);
    done.set(true);
    join(other);
    checkEqual(List.of(), wrong, "every call from the second thread is refused, naming the method and the rule");
    check(refused.get() >= 4, "the second thread was refused " + refused.get() + " times");
    check(!Files.exists(otherTrace), "a refused trace() opens nothing");
    checkEqual("main_screen", Probe.runningScene(), "the game goes on");
    checkEqual(List.of("scene run main_screen"), g.trace.fresh("scene "), "the game launched once and ran its title only");
    GameHost.stop();
  }

  /** A second thread touches every 5 ms for 5 s while the first steps: every touch arrives, in order. */
  private static void touchesFromAnotherThread(Path dir) throws Exception {
    Game g = startGame(dir);
    AtomicInteger sent = new AtomicInteger();
    Thread other = on("touching-thread", () -> {
      final long end = System.nanoTime() + 5_000_000_000L;
      for (int i = 0; System.nanoTime() < end; ++i) {
        // Points in the title's empty lower-left corner, each touch its own, so order shows.
        GameHost.touch(7, GameHost.BEGAN, 10 + i % 100, 10 + (i / 100) % 100);
        GameHost.touch(7, GameHost.ENDED, 10 + i % 100, 10 + (i / 100) % 100);
        sent.set(i + 1);
        Thread.sleep(5);
      }
    });
    int steps = 0;
    while (other.isAlive()) {
      GameHost.step(1);
      ++steps;
    }
    join(other);
    GameHost.step(1);
    List<String> expected = new ArrayList<>();
    for (int i = 0; i < sent.get(); ++i) {
      String at = (10 + i % 100) + " " + (10 + (i / 100) % 100);
      expected.add("touch began 7 " + at);
      expected.add("touch ended 7 " + at);
    }
    List<String> arrived = g.trace.fresh("touch ");
    checkEqual(expected.size(), arrived.size(), "touches handed to the game (" + steps + " steps meanwhile)");
    int firstDifference = 0;
    while (firstDifference < Math.min(expected.size(), arrived.size())
           && expected.get(firstDifference).equals(arrived.get(firstDifference)))
      ++firstDifference;
    check(expected.equals(arrived), "the touches arrive in the order they were sent (first difference at line " + firstDifference + ")");
    check(sent.get() > 200, "the second thread sent " + sent.get() + " touches");
    checkEqual("main_screen", Probe.runningScene(), "the game goes on");
    GameHost.stop();
  }

  /** back(), background() and foreground() from a second thread while the first steps: handled in order. */
  private static void keysAndLifeCycleFromAnotherThread(Path dir) throws Exception {
    Game g = startGame(dir);
    final int rounds = 200;
    Thread other = on("keys-thread", () -> {
      for (int i = 0; i < rounds; ++i) {
        GameHost.back();
        GameHost.background();
        GameHost.foreground();
        Thread.sleep(1);
      }
    });
    while (other.isAlive()) GameHost.step(1);
    join(other);
    GameHost.step(1);
    List<String> expected = new ArrayList<>();
    for (int i = 0; i < rounds; ++i)
      expected.addAll(List.of("key back pressed", "key back released", "app background", "app foreground"));
    List<String> handled = new ArrayList<>();
    for (String line : g.trace.fresh())
      if (line.startsWith("key ") || line.startsWith("app ")) handled.add(line);
    checkEqual(expected.size(), handled.size(), "events handed to the game");
    check(expected.equals(handled), "each back key and life-cycle event in the order it was made");
    HostCalls.take();
    GameHost.step(60);  // the last event was a foreground: the game runs again
    checkEqual("main_screen", Probe.runningScene(), "the game goes on");
    GameHost.stop();
  }

  /**
   * stop() and start() in loops from a second thread while the first steps: refused (stop throws,
   * start answers false); once the first game has stopped, another thread may start one.
   */
  private static void stopAndStartFromAnotherThread(Path dir) throws Exception {
    Game g = startGame(dir.resolve("first"));
    AtomicBoolean done = new AtomicBoolean();
    List<String> wrong = Collections.synchronizedList(new ArrayList<>());
    String secondFolder = dir.resolve("never").toString();
    Probe.keepLog(true);
    Thread other = on("stopping-thread", () -> {
      do {
        String w = wrongThreadRefusal("stop", GameHost::stop);
        if (w != null && wrong.size() < 5) wrong.add(w);
        if (GameHost.start("", secondFolder) && wrong.size() < 5) wrong.add("a second start() answered true");
      } while (!done.get());
    });
    for (int i = 0; i < 300; ++i) GameHost.step(1);
    done.set(true);
    join(other);
    List<String> refusals = kept("GameHost.start");
    Probe.keepLog(false);
    checkEqual(List.of(), wrong, "stop() from the second thread throws and start() answers false");
    check(!refusals.isEmpty() && refusals.stream().allMatch(l -> l.equals("GameHost.start: a game is already started")),
          "each refused start() says why (" + refusals.size() + " lines)");
    check(!Files.exists(Paths.get(secondFolder)), "a refused start() touches no folder");
    checkEqual("main_screen", Probe.runningScene(), "the first game goes on");
    checkEqual(List.of("scene run main_screen"), g.trace.fresh("scene "), "the first game's scenes");
    GameHost.stop();

    Thread second = on("second-game-thread", () -> {
      Game g2 = startGame(dir.resolve("second"));
      seconds(0.5);
      checkEqual(List.of("scene run main_screen"), g2.trace.fresh("scene "), "a game started on another thread runs");
      GameHost.stop();
    });
    join(second);
    checkEqual("", Probe.runningScene(), "the second game has ended");
  }

  /** Two start() at once: one answers true, and its thread is the game's. */
  private static void twoStartsAtOnce(Path dir) throws Exception {
    CyclicBarrier together = new CyclicBarrier(2);
    CountDownLatch answered = new CountDownLatch(2), loserDone = new CountDownLatch(1);
    boolean[] won = new boolean[2];
    String[] loserRefusal = new String[1];
    Thread[] threads = new Thread[2];
    for (int i = 0; i < 2; ++i) {
      final int me = i;
      Path writable = dir.resolve("starter-" + i);
      Files.createDirectories(writable);
      threads[i] = on("starter-" + i, () -> {
        together.await();
        won[me] = GameHost.start("", writable + "/");
        answered.countDown();
        answered.await();
        if (won[me]) {
          GameHost.launched();
          seconds(0.2);
          loserDone.await();
          checkEqual("main_screen", Probe.runningScene(), "the winner's game runs");
          GameHost.stop();
        } else {
          loserRefusal[0] = wrongThreadRefusal("step", () -> GameHost.step(1));
          loserDone.countDown();
        }
      });
    }
    for (Thread t : threads) join(t);
    checkEqual(1, (won[0] ? 1 : 0) + (won[1] ? 1 : 0), "start() answers true for exactly one of two at once");
    checkEqual(null, loserRefusal[0], "the other thread may not step the winner's game");
  }

  /**
   * The host's own methods call back into GameHost while the game is inside its call to them: from
   * a room's entry (interstitialAd, when the map's room is tapped) and the world picker's card
   * (rectangleBannerHide). step(), start() and launched() are refused; stop() ends the game once the
   * running step is over. Nothing is left pending in the VM either way.
   */
  private static void callsBackIntoTheGame(Path dir) throws Exception {
    final class Variant {
      final String name, hooked;
      final boolean stops;
      final Consumer<List<String>> reaction;  // gets a list to note what it saw

      Variant(String name, String hooked, boolean stops, Consumer<List<String>> reaction) {
        this.name = name;
        this.hooked = hooked;
        this.stops = stops;
        this.reaction = reaction;
      }
    }
    final String room = SDK + "interstitialAd", card = SDK + "rectangleBannerHide";
    Variant[] variants = {
        new Variant("step(5) from a room's entry", room, false, seen -> seen.add(refusal(() -> GameHost.step(5)))),
        new Variant("step(5) from the picker's card", card, false, seen -> seen.add(refusal(() -> GameHost.step(5)))),
        new Variant("step(5) from a room's entry, not caught", room, false, seen -> {
          seen.add("calling");
          GameHost.step(5);
        }),
        new Variant("start() and launched() from a room's entry", room, false, seen -> {
          seen.add(refusal(() -> GameHost.start("", dir.resolve("never").toString())));
          seen.add(refusal(GameHost::launched));
        }),
        new Variant("stop() from a room's entry", room, true, seen -> {
          GameHost.stop();
          seen.add(Probe.runningScene());  // still there: the stop waits for the step's end
        }),
        new Variant("stop() from the picker's card", card, true, seen -> {
          GameHost.stop();
          seen.add(Probe.runningScene());
        }),
    };
    for (Variant v : variants) {
      Game g = startGame(dir.resolve(v.name.replaceAll("[^a-z]+", "-")));
      final boolean fromRoom = v.hooked.equals(room);
      check(Probe.openScene(fromRoom ? "level_Screen" : "LevelSelection"), v.name + ": the scene opens");
      seconds(1.5);
      List<String> seen = Collections.synchronizedList(new ArrayList<>());
      Probe.keepLog(true);
      Probe.takeLog();
      HostCalls.onCall(v.hooked, () -> v.reaction.accept(seen));
      String outer = "returned";
      try {
        if (fromRoom) tap(525.6f, 371);  // room 1 on the school map
        else tap(512, 384);  // the school card
        seconds(1.5);
      } catch (Throwable e) {
        outer = "threw " + e;
      } finally {
        HostCalls.onCall(v.hooked, null);
      }
      List<String> threw = kept("threw; exception cleared");
      Probe.keepLog(false);
      checkEqual("returned", outer, v.name + ": the host's own steps go on");
      check(!seen.isEmpty(), v.name + ": the host's method was called");
      if (v.name.startsWith("step(5)") && !v.name.endsWith("not caught"))
        for (String m : seen) checkInsideCallRefusal("step", m);
      if (v.name.endsWith("not caught")) {
        checkEqual(1, threw.size(), v.name + ": the game clears the host's exception and logs it once: " + threw);
      } else {
        checkEqual(List.of(), threw, v.name + ": no exception reached the game");
      }
      if (v.name.startsWith("start()")) {
        checkInsideCallRefusal("start", seen.get(0));
        checkInsideCallRefusal("launched", seen.get(1));
        check(!Files.exists(dir.resolve("never")), v.name + ": nothing started");
      }
      if (v.stops) {
        checkEqual(fromRoom ? "level_Screen" : "LevelSelection", seen.get(0), v.name + ": the game goes on until its step ends");
        checkEqual("", Probe.runningScene(), v.name + ": the game has stopped once the step ended");
        GameHost.step(1);  // no game: ignored
        continue;
      }
      checkEqual(fromRoom ? "classroom_cleaning" : "level_Screen", Probe.runningScene(), v.name + ": the game went on");
      GameHost.step(30);
      GameHost.stop();
    }
    HostCalls.take();
  }

  /**
   * touch(), back() and the life-cycle events with no game started (before the first start(), then
   * after each stop()): dropped, one log line, and the next game is handed none of them.
   */
  private static void inputWithNoGame(Path dir) throws Exception {
    Probe.keepLog(true);
    Probe.takeLog();
    Body careless = () -> {
      for (int i = 0; i < 1000; ++i) {
        GameHost.touch(i % 5, i % 4, i, i);
        GameHost.back();
        GameHost.background();
        GameHost.foreground();
      }
    };
    Thread other = on("early-thread", careless);
    careless.run();
    join(other);
    List<String> dropped = kept("GameHost.");
    checkEqual(1, dropped.size(), "8,000 events with no game: one log line " + dropped);
    check(dropped.size() == 1 && dropped.get(0).contains("with no game started: dropped"), "the line says they were dropped");
    Game g = startGame(dir);
    seconds(0.5);
    List<String> handed = new ArrayList<>();
    for (String line : g.trace.fresh())
      if (line.startsWith("touch ") || line.startsWith("key ") || line.startsWith("app ")) handed.add(line);
    checkEqual(List.of(), handed, "the game is handed none of them");
    checkEqual("main_screen", Probe.runningScene(), "the game runs its title");
    GameHost.stop();  // the next round's events come after a stop()
    Probe.keepLog(false);
  }

  /** null for start()'s or trace()'s texts: NullPointerException naming the argument, nothing started. */
  private static void nullArguments(Path dir) throws Exception {
    Path writable = dir.resolve("writable");
    Map<String, Runnable> calls = new LinkedHashMap<>();
    calls.put("assets", () -> GameHost.start(null, writable.toString()));
    calls.put("writable", () -> GameHost.start("", null));
    calls.put("path", () -> GameHost.trace(null));
    for (Map.Entry<String, Runnable> c : calls.entrySet()) {
      String message = null;
      try {
        c.getValue().run();
      } catch (NullPointerException e) {
        message = e.getMessage();
      }
      check(message != null && message.contains(c.getKey() + " is null"), "null " + c.getKey() + ": " + message);
    }
    check(!Files.exists(writable), "nothing started");
    checkEqual("", Probe.runningScene(), "no scene");
    Game g = startGame(dir);
    String message = null;
    try {
      GameHost.trace(null);
    } catch (NullPointerException e) {
      message = e.getMessage();
    }
    check(message != null && message.contains("path is null"), "null path with a game: " + message);
    seconds(0.2);
    checkEqual(List.of("scene run main_screen"), g.trace.fresh("scene "), "the trace stays open");
    GameHost.stop();
  }

  /**
   * stop() then start(): the second game reads and writes its own folder, its own assets and the
   * shell's start values, as a second process would; a third game in the first folder reads it again.
   */
  private static void secondGameAfresh(Path dir) throws Exception {
    Path assets = dir.resolve("assets");
    Files.createDirectories(assets);
    ImageIO.write(new BufferedImage(8, 8, BufferedImage.TYPE_INT_ARGB), "png", assets.resolve("Main_Sound.png").toFile());
    final String soundMissing = "image 'Main_Sound.png' is missing", mapMissing = "'Quillbrook_Christmas_Map.json' is missing";
    final List<String> firstRun = List.of("kv is_Rating false", "kv is_First true");
    Probe.keepLog(true);
    Probe.takeLog();

    Game first = startGame(dir.resolve("a"), assets.toString());
    List<String> log = Arrays.asList(Probe.takeLog());
    checkEqual(firstRun, first.trace.fresh("kv "), "the first game's first run");
    check(log.stream().noneMatch(l -> l.contains(soundMissing)), "the first game reads its asset folder");
    check(log.stream().anyMatch(l -> l.contains(mapMissing)), "the first game looks for the map skeleton");
    check(Probe.setGlobal("isMusic", "0"), "sound off");
    checkEqual("1", new String(Probe.global("MapSkeleRendererCache")), "the map skeleton is cached");
    GameHost.stop();
    checkEqual("1", new String(Probe.global("isMusic")), "stop() puts the shell's globals back");
    checkEqual("0", new String(Probe.global("MapSkeleRendererCache")), "stop() lets the map skeleton go");
    Path firstKeys = first.writable.resolve("UserDefault.txt");
    byte[] firstKeyBytes = Files.readAllBytes(firstKeys);

    Game second = startGame(dir.resolve("b"));
    log = Arrays.asList(Probe.takeLog());
    checkEqual(firstRun, second.trace.fresh("kv "), "the second game's first run, in its own folder");
    check(Files.exists(second.writable.resolve("UserDefault.txt")), "the second game writes its own key file");
    check(Arrays.equals(firstKeyBytes, Files.readAllBytes(firstKeys)), "the first game's key file is left alone");
    check(log.stream().anyMatch(l -> l.contains(soundMissing)), "the second game has no asset folder: nothing of the first's is kept");
    check(log.stream().anyMatch(l -> l.contains(mapMissing)), "the second game loads the map skeleton itself");
    GameHost.stop();

    Game third = startGame(dir.resolve("a"));
    checkEqual(List.of(), third.trace.fresh("kv "), "a third game in the first folder reads its keys: not a first run");
    GameHost.stop();
    Probe.keepLog(false);
  }

  // --- main -------------------------------------------------------------------------------------

  private static void removeTree(Path dir) throws Exception {
    if (!Files.exists(dir)) return;
    try (Stream<Path> paths = Files.walk(dir)) {
      for (Path p : paths.sorted(Comparator.reverseOrder()).toArray(Path[]::new)) Files.delete(p);
    }
  }

  public static void main(String[] args) throws Exception {
    Map<String, Body> rows = new LinkedHashMap<>();
    if (args.length != 5) {
      System.err.println("usage: HostThreadsTest GAME_LIBRARY PROBE_LIBRARY WORK_FOLDER ROW ROUNDS");
      System.exit(2);
    }
    final long began = System.nanoTime();
    Path work = Paths.get(args[2]).toAbsolutePath();
    String row = args[3];
    int rounds = Integer.parseInt(args[4]);
    removeTree(work);
    System.load(args[0]);
    System.load(args[1]);
    for (int round = 1; round <= rounds; ++round) {
      final Path dir = work.resolve("round-" + round);
      rows.put("steps_from_another_thread", () -> stepsFromAnotherThread(dir));
      rows.put("touches_from_another_thread", () -> touchesFromAnotherThread(dir));
      rows.put("keys_from_another_thread", () -> keysAndLifeCycleFromAnotherThread(dir));
      rows.put("stop_start_from_another_thread", () -> stopAndStartFromAnotherThread(dir));
      rows.put("two_starts_at_once", () -> twoStartsAtOnce(dir));
      rows.put("calls_back_into_the_game", () -> callsBackIntoTheGame(dir));
      rows.put("input_with_no_game", () -> inputWithNoGame(dir));
      rows.put("null_arguments", () -> nullArguments(dir));
      rows.put("second_game_afresh", () -> secondGameAfresh(dir));
      Body body = rows.get(row);
      if (body == null) {
        System.err.println("no row " + row + "; rows: " + rows.keySet());
        System.exit(2);
      }
      final int failedBefore = Checks.failed();
      body.run();
      if (Checks.failed() > failedBefore) System.out.println("round " + round + " failed");
    }
    System.out.printf("%s: %d rounds, %d checks, %d failed, %.2f s%n", row, rounds, Checks.count(), Checks.failed(),
                      (System.nanoTime() - began) / 1e9);
    System.exit(Checks.failed() == 0 ? 0 : 1);
  }
}

package org.quillbrook.engine;

/**
 * The Java side of the game's native library: a host loads the library (System.load or
 * System.loadLibrary; its JNI_OnLoad sends the game's Java calls through JNI from then on), calls
 * {@link #start}, then {@link #launched}, and steps frames. The game runs headless: an EGL
 * surfaceless context draws its render textures but no screen, and its sounds play on SDL's silent
 * device.
 *
 * <p>Threads. The thread whose {@link #start} succeeded is the game's thread until {@link #stop}:
 * {@link #step}, {@link #stop}, {@link #launched} and {@link #trace} belong to it, and from any other
 * thread they throw {@link IllegalStateException} and do nothing. {@link #touch}, {@link #back},
 * {@link #background} and {@link #foreground} may come from any thread: they are queued and handled
 * at the start of the game thread's next {@link #step}, in the order they were made.
 *
 * <p>Calls back into the game. While the game runs (inside {@code step}, {@code launched},
 * {@code start} or {@code stop}) it calls host and advertising methods on its thread. From inside
 * such a call, {@link #step}, {@link #start} and {@link #launched} throw {@link
 * IllegalStateException} and do nothing (the game cannot run inside its own frame); {@link #stop}
 * is carried out once the running call into the game returns.
 */
public final class GameHost {
  /** Touch phases for {@link #touch}. */
  public static final int BEGAN = 0, MOVED = 1, ENDED = 2, CANCELLED = 3;

  private static final String THREAD_RULE =
      "step(), stop(), launched() and trace() belong to the game's thread (the thread whose start()"
      + " succeeded); touch(), back(), background() and foreground() may come from any thread";
  private static final String CALL_RULE =
      "the game is making a call into Java on this thread (a host or advertising method) and cannot"
      + " run inside its own frame: return from that call first (stop() may be called there: it is"
      + " carried out when the running step ends)";

  private static final Object lock = new Object();
  /** The game's thread; null while no game is started. Guarded by {@link #lock}. */
  private static Thread gameThread;
  /** Calls of this class now running the game, on the game's thread (read and written only there). */
  private static int runningCalls;
  /** A stop() asked for from inside a call into the game, carried out when it returns (game thread only). */
  private static boolean stopWhenCallEnds;

  private GameHost() {}

  /**
   * Creates the application delegate through the library's native start-up entry, asks it for its
   * context attributes and opens the headless context and the audio device. Assets are read from
   * {@code assets} ("" = none: every picture is a placeholder, every sound silent), files written
   * to {@code writable} ("" = the user's data folder, as for the program). A game started after
   * {@link #stop} begins afresh: it reads its own folders and key file, as a new process would.
   * The calling thread becomes the game's thread. False when a game is already started (also
   * while another thread starts one) or the library created no delegate.
   *
   * @throws NullPointerException when {@code assets} or {@code writable} is null; nothing starts
   * @throws IllegalStateException from inside a call the game is making into Java
   */
  public static boolean start(String assets, String writable) {
    requireText(assets, "start", "assets");
    requireText(writable, "start", "writable");
    synchronized (lock) {
      // Calls into the game run on the game's thread, or on this one while it holds the lock to start.
      if (runningCalls > 0 && (gameThread == null || gameThread == Thread.currentThread())) throw insideCall("start");
      if (gameThread != null) {
        alreadyStarted();
        return false;
      }
      // Nothing else runs the game while it starts: other threads wait here or queue their input.
      ++runningCalls;
      try {
        if (!nativeStart(assets, writable)) return false;
        gameThread = Thread.currentThread();
      } finally {
        --runningCalls;
      }
    }
    return true;
  }

  /**
   * Writes the game's trace to {@code path} from now on, the lines a headless run writes ("" stops,
   * "-" is standard output), and each touch, back key and life-cycle event handed to the game
   * ("touch began ID X Y", "key back pressed", "app background"). False when the file cannot be
   * written. Before start() any thread may call it.
   *
   * @throws NullPointerException when {@code path} is null
   * @throws IllegalStateException from a thread other than the game's
   */
  public static boolean trace(String path) {
    requireText(path, "trace", "path");
    synchronized (lock) {
      if (gameThread == null) return nativeTrace(path);  // no game: held against a concurrent start()
      requireGameThread("trace");
    }
    return nativeTrace(path);
  }

  /**
   * Launching finished: the game sets up its canvas and runs its title screen.
   *
   * @throws IllegalStateException from a thread other than the game's, or from inside a call the
   *     game is making into Java
   */
  public static void launched() {
    if (!enter("launched")) return;
    try {
      nativeLaunched();
    } finally {
      leave();
    }
  }

  /** The app went to the background: queued, handled at the game's next step. Any thread. */
  public static void background() {
    queueLifeCycle(false);
  }

  /** The app comes back to the foreground: queued, handled at the game's next step. Any thread. */
  public static void foreground() {
    queueLifeCycle(true);
  }

  /**
   * One touch event, handled at the game's next step: finger {@code id}, a phase above, a point in
   * window points of the 1024 x 768 design with the origin at the lower left. Any thread; with no
   * game started it is dropped (one log line).
   */
  public static native void touch(int id, int phase, float x, float y);

  /** The back key, pressed and released; handled at the game's next step. Any thread; dropped with no game. */
  public static native void back();

  /**
   * Handles the queued input and life-cycle events, then runs {@code frames} frames of the
   * animation interval (1/60 s) each.
   *
   * @throws IllegalStateException from a thread other than the game's, or from inside a call the
   *     game is making into Java
   */
  public static void step(int frames) {
    if (!enter("step")) return;
    try {
      nativeStep(frames);
    } finally {
      leave();
    }
  }

  /**
   * Ends the game: the scenes, the audio device, the context and the delegate go, and with them the
   * key store, the folders and every cache of this game. Called from inside a call the game is
   * making into Java, it is carried out once that call into the game returns. Nothing when no game
   * is started.
   *
   * @throws IllegalStateException from a thread other than the game's
   */
  public static void stop() {
    synchronized (lock) {
      if (gameThread == null) return;
      requireGameThread("stop");
    }
    if (runningCalls > 0) {
      stopWhenCallEnds = true;
      return;
    }
    stopNow();
  }

  // --- the rules --------------------------------------------------------------------------------

  private static void requireText(String value, String method, String argument) {
    if (value == null)
      throw new NullPointerException("GameHost." + method + "(): " + argument + " is null (\"\" is the empty text)");
  }

  /** Under the lock: the game is started and this is its thread. */
  private static void requireGameThread(String method) {
    if (gameThread != Thread.currentThread())
      throw new IllegalStateException("GameHost." + method + "() called on thread \"" + Thread.currentThread().getName()
                                      + "\", but the game's thread is \"" + gameThread.getName() + "\": " + THREAD_RULE);
  }

  private static IllegalStateException insideCall(String method) {
    return new IllegalStateException("GameHost." + method + "() called from inside a call into Java: " + CALL_RULE);
  }

  /**
   * Before a call that runs the game: false (after the native side's log line) when no game is
   * started; throws when the thread or the moment is wrong.
   */
  private static boolean enter(String method) {
    synchronized (lock) {
      if (gameThread == null) {
        notStarted(method);
        return false;
      }
      requireGameThread(method);
    }
    if (runningCalls > 0) throw insideCall(method);
    ++runningCalls;
    return true;
  }

  /** After a call that ran the game: a stop asked for meanwhile is carried out now. */
  private static void leave() {
    --runningCalls;
    if (runningCalls == 0 && stopWhenCallEnds) stopNow();
  }

  /** On the game's thread, outside any call into the game. */
  private static void stopNow() {
    stopWhenCallEnds = false;
    ++runningCalls;  // the game's teardown may call into Java too
    try {
      nativeStop();
    } finally {
      --runningCalls;
      stopWhenCallEnds = false;  // a stop asked for during the teardown is this one
      synchronized (lock) {
        gameThread = null;
      }
    }
  }

  // --- the native side (engine/src/backends/jni/jni_host.cpp) --------------------------------------

  private static native boolean nativeStart(String assets, String writable);

  private static native boolean nativeTrace(String path);

  private static native void nativeLaunched();

  private static native void nativeStep(int frames);

  private static native void nativeStop();

  private static native void queueLifeCycle(boolean foreground);

  private static native void alreadyStarted();

  private static native void notStarted(String method);
}

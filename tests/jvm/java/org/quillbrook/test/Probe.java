package org.quillbrook.test;

/** Test-only natives (tests/jvm/probe.cpp) that look into the game beside the host's own methods. */
final class Probe {
  private Probe() {}

  /**
   * One call through the game's Java-call facility: {found|missing, the answer, pending|clear (a
   * Java exception left behind), the log lines written meanwhile...}. {@code arg} is the int
   * argument of (I)V, the first of (IIII)V.
   */
  static native String[] call(String cls, String method, String signature, int arg);

  /** {@code rounds} times the game's rectangle banner and both version questions in one native frame; the rounds answered intact. */
  static native int callMany(int rounds);

  /** A native thread the VM does not know calls a ()V method {@code times} times, then ends. */
  static native void callFromNewThread(String cls, String method, int times);

  /** Replaces the running scene with one of the game's scene classes; false when there is none. */
  static native boolean openScene(String cls);

  /** A shell global's value as UTF-8, as the runner's {@code expect global} reads it; null when none. */
  static native byte[] global(String name);

  /** Sets a shell global as the runner's {@code set} does; false when the name or value is refused. */
  static native boolean setGlobal(String name, String value);

  /** The running scene's class name; "" when there is none. */
  static native String runningScene();

  /** While on, every log line (from any thread) is kept for {@link #takeLog} instead of printed. */
  static native void keepLog(boolean on);

  /** The log lines kept since the last take. */
  static native String[] takeLog();

  /** The running loading screen's version text as UTF-8; null when it is not running. */
  static native byte[] versionLabel();

  /** Registers a reward listener that notes each report and whether it ran on this thread. */
  static native void listenForRewards();

  /** The reports so far: "loaded@main failed@main earned@main", "@other" for another thread. */
  static native String rewards();

  static native void stopListening();
}

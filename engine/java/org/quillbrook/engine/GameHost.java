package org.quillbrook.engine;

/**
 * The Java side of the game's native library: a host loads the library (System.load or
 * System.loadLibrary; its JNI_OnLoad sends the game's Java calls through JNI from then on), calls
 * {@link #start}, then {@link #launched}, and feeds input and frames from one thread, which is the
 * game's main thread. The game runs headless: an EGL surfaceless context draws its render textures
 * but no screen, and its sounds play on SDL's silent device.
 */
public final class GameHost {
  /** Touch phases for {@link #touch}. */
  public static final int BEGAN = 0, MOVED = 1, ENDED = 2, CANCELLED = 3;

  private GameHost() {}

  /**
   * Creates the application delegate through the library's native start-up entry, asks it for its
   * context attributes and opens the headless context and the audio device. Assets are read from
   * {@code assets} ("" = none: every picture is a placeholder, every sound silent), files written
   * to {@code writable} ("" = the user's data folder, as for the program). False when the game is
   * already started or the library created no delegate.
   */
  public static native boolean start(String assets, String writable);

  /**
   * Writes the game's trace to {@code path} from now on, the lines a headless run writes ("" stops,
   * "-" is standard output). False when the file cannot be written.
   */
  public static native boolean trace(String path);

  /** The life-cycle callbacks: launching finished, the app went to the background, it comes back. */
  public static native void launched();

  public static native void background();

  public static native void foreground();

  /**
   * One touch event, handled at the next frame: finger {@code id}, a phase above, a point in window
   * points of the 1024 x 768 design with the origin at the lower left.
   */
  public static native void touch(int id, int phase, float x, float y);

  /** The back key, pressed and released; handled at the next frame. */
  public static native void back();

  /** Runs {@code frames} frames of the animation interval (1/60 s) each. */
  public static native void step(int frames);

  /** Ends the game: the scenes, the audio device, the context and the delegate go. */
  public static native void stop();
}

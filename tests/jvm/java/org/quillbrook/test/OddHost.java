package org.quillbrook.test;

/** Host methods that go wrong: each throws, or answers null for a text. */
public final class OddHost {
  private OddHost() {}

  public static void fail() {
    HostCalls.record("OddHost", "fail");
    throw new IllegalStateException("the host failed");
  }

  public static int failInt() {
    HostCalls.record("OddHost", "failInt");
    throw new IllegalStateException("the host failed");
  }

  public static String failText() {
    HostCalls.record("OddHost", "failText");
    throw new IllegalStateException("the host failed");
  }

  public static String nothing() {
    HostCalls.record("OddHost", "nothing");
    return null;
  }

  /** A ()V method the game may look for under the wrong signature. */
  public static void named() {
    HostCalls.record("OddHost", "named");
  }
}

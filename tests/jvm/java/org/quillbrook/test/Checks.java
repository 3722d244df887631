package org.quillbrook.test;

import java.util.ArrayList;
import java.util.List;

/** The JVM tests' checks: each is counted, a failed one is printed and kept. Any thread. */
final class Checks {
  private static int count = 0;
  private static final List<String> failures = new ArrayList<>();

  private Checks() {}

  static synchronized void check(boolean ok, String what) {
    ++count;
    if (!ok) {
      failures.add(what);
      System.out.println("FAIL: " + what);
    }
  }

  static void checkEqual(Object expected, Object actual, String what) {
    check(expected == null ? actual == null : expected.equals(actual), what + ": expected " + expected + ", got " + actual);
  }

  static synchronized int count() {
    return count;
  }

  static synchronized int failed() {
    return failures.size();
  }
}

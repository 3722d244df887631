package org.quillbrook.test;

import java.util.ArrayList;
import java.util.List;

/** What the stand-in host's static methods were asked, in order, each with its arguments and thread. */
public final class HostCalls {
  public static final class Call {
    public final String text;  // "Class.method(args)"
    public final Thread thread;

    Call(String text, Thread thread) {
      this.text = text;
      this.thread = thread;
    }
  }

  private static final List<Call> calls = new ArrayList<>();

  private HostCalls() {}

  public static synchronized void record(String cls, String method, Object... args) {
    StringBuilder text = new StringBuilder(cls).append('.').append(method).append('(');
    for (int i = 0; i < args.length; ++i) text.append(i == 0 ? "" : ", ").append(args[i]);
    calls.add(new Call(text.append(')').toString(), Thread.currentThread()));
  }

  /** The calls since the last take, and forgets them. */
  public static synchronized List<Call> take() {
    List<Call> out = new ArrayList<>(calls);
    calls.clear();
    return out;
  }
}

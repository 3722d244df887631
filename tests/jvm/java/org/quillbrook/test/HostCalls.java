package org.quillbrook.test;

import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;

/**
 * What the stand-in host's static methods were asked, in order, each with its arguments and thread;
 * a test may give a method something to do when it is called (as a host's own code would).
 */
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
  private static final Map<String, Runnable> reactions = new ConcurrentHashMap<>();

  private HostCalls() {}

  /** Records the call, then runs what the test gave the method to do (outside the record's lock). */
  public static void record(String cls, String method, Object... args) {
    StringBuilder text = new StringBuilder(cls).append('.').append(method).append('(');
    for (int i = 0; i < args.length; ++i) text.append(i == 0 ? "" : ", ").append(args[i]);
    synchronized (HostCalls.class) {
      calls.add(new Call(text.append(')').toString(), Thread.currentThread()));
    }
    Runnable reaction = reactions.get(cls + "." + method);
    if (reaction != null) reaction.run();
  }

  /** From now on a call of {@code cls.method} ("PromovaBridge.interstitialAd") also runs {@code reaction}; null: nothing. */
  public static void onCall(String clsDotMethod, Runnable reaction) {
    if (reaction == null) reactions.remove(clsDotMethod);
    else reactions.put(clsDotMethod, reaction);
  }

  /** The calls since the last take, and forgets them. */
  public static synchronized List<Call> take() {
    List<Call> out = new ArrayList<>(calls);
    calls.clear();
    return out;
  }
}

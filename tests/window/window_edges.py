#!/usr/bin/env python3
"""The window's edges, each on the title screen under a virtual X server and twm, driven from
outside; the program's trace is the record of what reached the game.

  minimise  a button pressed in the window, the window minimised, the button released (the
            release goes elsewhere), the window restored: the open touch was cancelled on the way
            out, the bare pointer moves no touch, and the next click is a whole touch (began, ended);
  resize    a click and a resize of the window that reach the program in one pump of its events
            (the program is stopped while both are made, as a long frame holds them): the click's
            release is mapped with the size it was made at, and the next click with the new size;
  focus     the pointer enters the window (twm gives it the focus) and clicks at once, both
            reaching the program in one pump (it is stopped while they are made): the click that
            brought the focus is a whole touch, as a tap on a phone's screen always is;
  frames    the frames shown over 5 s of the still title, from the window's "window frames N" lines
            (every 60th frame, stamped with the game's clock, which is real time): 55 to 62 a
            second, in a small window, where a loop that does not keep to the interval runs far
            faster.

Skipped (exit 77) where Xvfb, xdotool or twm is missing or no X server starts.
Usage: window_edges.py minimise|resize|focus|frames QUILLBROOK WORK_DIR
"""
import os
import re
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_play import DESIGN, Failure, near, run  # noqa: E402


def design(px, size):
    """The design point (lower-left origin) the exact fit makes of window pixel px at `size`."""
    return (px[0] * DESIGN[0] / size[0], DESIGN[1] - px[1] * DESIGN[1] / size[1])


def touches(t, since):
    """The mouse's touch lines from index `since` on, as (phase, point)."""
    return [t.touch(i) for i in range(since, len(t.read())) if t.lines[i][1].startswith("touch ")]


def expect_tap(t, since, at, what):
    """The touches from `since` on are one whole tap at design point `at`."""
    got = touches(t, since)
    if [p for p, _ in got] != ["began", "ended"] or not all(near(p, at, 0.01) for _, p in got):
        raise Failure("%s reached the game as %s, not a tap began and ended at %s" % (what, got, at))


def click(s, px, since):
    """A click at window pixel px once the pointer is there; waits (5 s at most) for its release's
    touch line, if any."""
    s.xdo("mousemove", "--window", s.window, *px)
    time.sleep(0.3)
    s.xdo("click", "1")
    s.trace.await_line("touch ended", 5, since, required=False)


def minimise(s, size):
    held, bare, tap = (300, 200), (420, 330), (600, 450)
    t = s.trace
    time.sleep(0.3)  # the pointer's entry and the focus settle before the press
    since = t.mark()
    s.xdo("mousemove", "--window", s.window, *held, "mousedown", "1")
    began = t.await_line("touch began", 30, since)
    s.xdo("windowminimize", s.window)
    background = t.await_line("app background", 30, began)
    s.xdo("mouseup", "1")
    time.sleep(0.2)
    s.xdo("windowmap", s.window)
    foreground = t.await_line("app foreground", 30, background)
    cancelled = [(i, t.touch(i)) for i in range(began + 1, background) if t.lines[i][1].startswith("touch ")]
    if [(phase, near(p, design(held, size), 0.01)) for _, (phase, p) in cancelled] != [("cancelled", True)]:
        raise Failure("going to the background sent %s, not one cancel at %s" % (cancelled, design(held, size)))
    time.sleep(0.3)
    s.xdo("mousemove", "--window", s.window, *bare)
    time.sleep(0.3)
    if touches(t, foreground):
        raise Failure("the bare pointer moved a touch after the restore: %s" % touches(t, foreground))
    click(s, tap, foreground)
    expect_tap(t, foreground, design(tap, size), "the click after the restore")
    return "cancelled at %s on the way out; the click after the restore was a whole tap" % (design(held, size),)


def resize(s, size):
    small, at, then = (300, 200), (500, 300), (150, 100)
    t = s.trace
    s.xdo("mousemove", "--window", s.window, *at)
    time.sleep(0.3)
    since = t.mark()
    os.kill(s.game.pid, signal.SIGSTOP)
    try:
        s.xdo("click", "1")
        s.xdo("windowsize", "--sync", s.window, *small)
    finally:
        os.kill(s.game.pid, signal.SIGCONT)
    t.await_line("touch ended", 5, since, required=False)
    expect_tap(t, since, design(at, size), "a click made before the resize")
    since = t.mark()
    click(s, then, since)
    expect_tap(t, since, design(then, small), "a click after the resize")
    return "the click before the resize at %s, the one after at %s" % (design(at, size), design(then, small))


def focus(s, size):
    outside, at = (size[0] + 50, size[1] + 50), (400, 300)
    t = s.trace
    s.xdo("mousemove", *outside)  # the root window's: the pointer leaves, and twm takes the focus away
    time.sleep(0.3)
    since = t.mark()
    os.kill(s.game.pid, signal.SIGSTOP)
    try:
        s.xdo("mousemove", "--window", s.window, *at)
        time.sleep(0.2)  # twm sees the entry and gives the window the focus before the press
        s.xdo("click", "1")
    finally:
        os.kill(s.game.pid, signal.SIGCONT)
    t.await_line("touch ended", 5, since, required=False)
    expect_tap(t, since, design(at, size), "the click that brought the window the focus")
    return "the click that brought the focus was a whole tap at %s" % (design(at, size),)


def frames(s, size):
    t = s.trace
    t.await_line("sound effect title_sound.ogg", 30)  # Play pops in; then nothing moves
    time.sleep(1)
    frame_line = re.compile(r"window frames (\d+)")

    def counted(i):
        return t.time(i), int(frame_line.fullmatch(t.lines[i][1]).group(1))

    first = t.await_line("window frames", 5, t.mark())
    seen_first = time.monotonic()
    start, n0 = counted(first)
    last = t.await_line("window frames", 10, first + 1, where=lambda i: t.time(i) >= start + 4.95)
    seen_last = time.monotonic()
    end, n1 = counted(last)
    rate = (n1 - n0) / (end - start)
    # The lines are seen within a poll of being written: the game's clock must have kept to ours.
    if abs((end - start) - (seen_last - seen_first)) > 0.3:
        raise Failure("the game's clock ran %.2f s while %.2f s passed" % (end - start, seen_last - seen_first))
    if not 55 <= rate <= 62:
        raise Failure("%d frames in %.2f s: %.1f a second, not 55 to 62" % (n1 - n0, end - start, rate))
    return "%d frames in %.2f s of the still title at %dx%d: %.1f a second" % (n1 - n0, end - start, *size, rate)


# Each case with the window's size.
CASES = {"minimise": (minimise, (800, 600)), "resize": (resize, (1024, 768)), "focus": (focus, (800, 600)), "frames": (frames, (320, 240))}


def main():
    case, game_path, work = sys.argv[1], sys.argv[2], sys.argv[3]
    play_case, size = CASES[case]

    def play(s, game_path):
        if not s.open_title(game_path, size):
            print("skipped: no X server starts here")
            return 77
        print("window %s: %s" % (case, play_case(s, size)))
        return 0

    return run(play, game_path, work)


if __name__ == "__main__":
    sys.exit(main())

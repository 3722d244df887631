#!/usr/bin/env python3
"""The game in its SDL window under a virtual X server and a small window manager, played from
outside as a player would (mouse, keyboard, the window manager's minimise, restore and close); the
program's trace is the record of what the game did. The window is resized away from the design's
1024 x 768 first, so the window's pixels reach the game as design points through the exact fit:
each touch must arrive at the point a headless script names for the same place.

  1. Play, the first world card, then the classroom on the school map, by clicks;
  2. a piece of litter dragged into the bin: touch began on the piece (it is lifted), moved along
     the way, ended on the bin (it goes in);
  3. Escape opens the room's exit popup, its No closes it;
  4. minimising sends the game to the background (its clock stands still), restoring brings it
     back (a second piece goes into the bin);
  5. a close request ends the program with status 0, its key file whole and holding what the game
     stored.

Skipped (exit 77) where Xvfb, xdotool or twm is missing or no X server starts.
Usage: window_play.py QUILLBROOK WORK_DIR
"""
import os
import re
import select
import shutil
import subprocess
import sys
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x_requests import Display  # noqa: E402

DESIGN = (1024, 768)
WINDOW = (1152, 960)  # 1.125 across, 1.25 up: each axis has its own scale
ROOM = "classroom_cleaning"
# Headless script points (design points, lower-left origin), from the title's, the picker's, the
# school map's and the classroom's scripts.
PLAY = (460.8, 310)
FIRST_CARD = (512, 384)
CLASSROOM_ON_MAP = (525.6, 371)
LITTER = [(264.8, 306), (312.8, 303)]
BIN = (723.2, 20)
EXIT_NO = (752, 384)
BIN_SETTLES = 0.6  # the bin slides in for 0.5 s from its arrival sound's start, 0.24 s into its move
KEYPAD_ON = 5.0  # the room's back key is dead for its first 5 s
ROUNDING = 1.0  # design points a pixel's rounding may move a point by (less than a pixel's size)


class Failure(Exception):
    pass


def pixel(p):
    """The window pixel (top-left origin) that shows design point p."""
    return (round(p[0] * WINDOW[0] / DESIGN[0]), round((DESIGN[1] - p[1]) * WINDOW[1] / DESIGN[1]))


def design(px):
    """The design point the exact fit makes of window pixel px."""
    return (px[0] * DESIGN[0] / WINDOW[0], DESIGN[1] - px[1] * DESIGN[1] / WINDOW[1])


def near(a, b, within):
    return abs(a[0] - b[0]) <= within and abs(a[1] - b[1]) <= within


class Trace:
    """The program's trace file, read as it grows: (game time, text) per line."""

    def __init__(self, path, game):
        self.path = path
        self.game = game
        self.lines = []

    def read(self):
        try:
            with open(self.path) as f:
                text = f.read()
        except FileNotFoundError:
            return self.lines
        self.lines = []
        for line in text.splitlines():
            when, _, what = line.partition(" ")
            self.lines.append((float(when), what))
        return self.lines

    def mark(self):
        return len(self.read())

    def find(self, text, since=0):
        """Index of the first line from `since` on that holds `text`, or None."""
        for i, (_, what) in enumerate(self.read()[since:], since):
            if text in what:
                return i
        return None

    def await_line(self, text, seconds, since=0, required=True, where=None):
        """Waits up to `seconds` for a line holding `text` from index `since` on (and meeting
        `where`, given the index, if given); its index, or None when not `required`."""
        deadline = time.monotonic() + seconds
        while True:
            i = self.find(text, since)
            while i is not None and where and not where(i):
                i = self.find(text, i + 1)
            if i is not None:
                return i
            if self.game.poll() is not None:
                raise Failure("the program ended (status %s) before the trace showed '%s'" % (self.game.returncode, text))
            if time.monotonic() > deadline:
                if required:
                    raise Failure("no '%s' in the trace after %g s" % (text, seconds))
                return None
            time.sleep(0.05)

    def time(self, i):
        return self.lines[i][0]

    def touch(self, i):
        """The phase and design point of a `touch PHASE ID X Y` line."""
        m = re.fullmatch(r"touch (\w+) 0 (\S+) (\S+)", self.lines[i][1])
        if not m:
            raise Failure("not a touch of the mouse: " + self.lines[i][1])
        return m.group(1), (float(m.group(2)), float(m.group(3)))


class Session:
    def __init__(self, work):
        self.work = work
        self.trace_path = os.path.join(work, "window.trace")
        self.writable = os.path.join(work, "writable")
        self.processes = []
        self.game = None
        self.window = None
        self.x = None

    def start_x(self):
        """Xvfb on a display number it picks itself (free of other tests), then twm on it."""
        read_end, write_end = os.pipe()
        with open(os.path.join(self.work, "xvfb.log"), "w") as log:
            xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                                     "-nolisten", "tcp"], pass_fds=[write_end], stdout=log, stderr=log)
        self.processes.append(xvfb)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            # The number comes once the server takes connections; nothing within 30 s, or the end of
            # the pipe (Xvfb ended), is a server that does not start here.
            ready, _, _ = select.select([numbers], [], [], 30)
            number = numbers.readline().strip() if ready else ""
        if not number:
            return False
        os.environ["DISPLAY"] = ":" + number
        self.x = Display()
        here = os.path.dirname(os.path.abspath(__file__))
        with open(os.path.join(self.work, "twm.log"), "w") as log:
            self.processes.append(subprocess.Popen(["twm", "-f", os.path.join(here, "twmrc")], stdout=log,
                                                   stderr=log, env=dict(os.environ, LANG="C", LC_ALL="C")))
        self.wait_for(self.x.window_manager_running, 30, "the window manager did not start")
        return True

    def open_title(self, game_path, size):
        """X, the window manager and the game; its window at the screen's top left, `size` pixels,
        once the title runs. False where no X server starts."""
        if not self.start_x():
            return False
        self.start_game(game_path)
        self.trace.await_line("scene run main_screen", 60)
        self.find_window()
        self.xdo("windowmove", "--sync", self.window, 0, 0)
        self.xdo("windowsize", "--sync", self.window, *size)
        return True

    def wait_for(self, condition, seconds, failure):
        deadline = time.monotonic() + seconds
        while not condition():
            if time.monotonic() > deadline:
                raise Failure(failure)
            time.sleep(0.05)

    def start_game(self, game_path):
        env = dict(os.environ, SDL_AUDIODRIVER="dummy")
        with open(os.path.join(self.work, "game.log"), "w") as log:
            self.game = subprocess.Popen([game_path, "--trace", self.trace_path, "--writable", self.writable],
                                         stdout=log, stderr=log, env=env)
        self.trace = Trace(self.trace_path, self.game)

    def xdo(self, *args):
        """One xdotool command line (a `--sync` step waits for the window manager: 30 s at most)."""
        subprocess.run(["xdotool"] + [str(a) for a in args], check=True, stdout=subprocess.DEVNULL, timeout=30)

    def find_window(self):
        def found():
            out = subprocess.run(["xdotool", "search", "--name", "^Quillbrook$"], capture_output=True, text=True)
            self.window = out.stdout.split()[0] if out.stdout.split() else None
            return self.window is not None
        self.wait_for(found, 30, "no window named Quillbrook")

    def click(self, p):
        self.xdo("mousemove", "--window", self.window, *pixel(p), "click", "1")

    def click_until(self, p, text, since, tries=40):
        """Clicks design point p until a trace line holding `text` appears; its index."""
        for _ in range(tries):
            self.click(p)
            i = self.trace.await_line(text, 1, since, required=False)
            if i is not None:
                return i
        raise Failure("clicks at %s brought no '%s'" % (p, text))

    def end(self):
        if self.game and self.game.poll() is None:
            self.game.kill()
            self.game.wait()
        if self.x:
            self.x.close()
        for p in reversed(self.processes):
            p.kill()
            p.wait()


def check_touches(trace, since, start, end):
    """The touches from `since` on: began at `start`, moves between, ended at `end` (design points
    of the pixels pressed), each within a pixel's rounding of where a headless script puts them."""
    touches = [trace.touch(i) for i in range(since, len(trace.lines)) if trace.lines[i][1].startswith("touch ")]
    phases = [t[0] for t in touches]
    if len(touches) < 3 or phases[0] != "began" or phases[-1] != "ended" or set(phases[1:-1]) != {"moved"}:
        raise Failure("the drag reached the game as %s, not began, moves, ended" % phases)
    low = (min(start[0], end[0]) - ROUNDING, min(start[1], end[1]) - ROUNDING)
    high = (max(start[0], end[0]) + ROUNDING, max(start[1], end[1]) + ROUNDING)
    for phase, p in touches:
        if not (low[0] <= p[0] <= high[0] and low[1] <= p[1] <= high[1]):
            raise Failure("touch %s at %s is off the way from %s to %s" % (phase, p, start, end))
    for (phase, p), want in ((touches[0], start), (touches[-1], end)):
        if not near(p, design(pixel(want)), 0.01):
            raise Failure("touch %s at %s, not at %s where the exact fit puts pixel %s" % (phase, p, design(pixel(want)), pixel(want)))
        if not near(p, want, ROUNDING):
            raise Failure("touch %s at %s, not near %s where a headless script puts it" % (phase, p, want))


def drag_into_bin(s, piece, bin_ready_at):
    """Drags litter from design point `piece` to the bin; the drop waits (moving on the bin) until
    the game's clock has passed `bin_ready_at`."""
    t = s.trace
    since = t.mark()
    a, b = pixel(piece), pixel(BIN)
    s.xdo("mousemove", "--window", s.window, *a, "mousedown", "1")
    t.await_line("touch began", 30, since)
    t.await_line("sound effect tap button.ogg", 30, since)  # the piece is lifted
    steps = []
    for k in range(1, 11):
        steps += ["mousemove", "--window", s.window, a[0] + (b[0] - a[0]) * k // 10, a[1] + (b[1] - a[1]) * k // 10,
                  "sleep", "0.02"]
    s.xdo(*steps)
    on_bin = since
    while True:
        on_bin = t.await_line("touch moved", 30, on_bin, where=lambda i: near(t.touch(i)[1], design(b), 0.01))
        if t.time(on_bin) >= bin_ready_at:
            break
        # Hold the piece over the bin, a pixel to and fro, until the bin has settled.
        s.xdo("mousemove", "--window", s.window, b[0] - 1, b[1], "mousemove", "--window", s.window, *b)
        on_bin += 1
    s.xdo("mouseup", "1")
    t.await_line("touch ended", 30, since)
    binned = t.await_line("sound effect Trash_Object.ogg", 30, since)
    check_touches(t, since, piece, BIN)
    return binned


def open_and_close_exit_popup(s, room_start):
    """Escape until the exit popup opens (the back key is dead for the room's first 5 s), then No."""
    t = s.trace
    s.xdo("windowfocus", "--sync", s.window)
    first = t.mark()
    while True:
        since = t.mark()
        s.xdo("key", "Escape")
        pressed = t.time(t.await_line("key back released", 30, since))
        early = room_start + KEYPAD_ON + 0.02 - pressed
        if early > 0:
            # Too early. The game's clock runs no faster than real time, so the key comes to life
            # no sooner than this.
            time.sleep(early)
            continue
        # Within a frame of the key's coming to life (frames are 0.1 s at most), a key that found it
        # dead is pressed again; the popup's lines come in the frame after the key's.
        certain = pressed >= room_start + KEYPAD_ON + 0.15
        shown = t.await_line("showRectangleBanner (I)V 4", 30 if certain else 2, since, required=certain)
        if shown is not None:
            break
    hidden = s.click_until(EXIT_NO, "rectangleBannerHide ()V", shown + 1)
    t.await_line("bannerAdBottom ()V", 30, hidden)
    opened = [w for _, w in t.lines[first:] if "showRectangleBanner" in w]
    if len(opened) != 1:
        raise Failure("the exit popup opened %d times for one Escape and No" % len(opened))
    return t.time(shown), t.time(hidden)


def minimise_and_restore(s):
    """The window manager's minimise, then the window mapped again (how a task bar restores it)."""
    t = s.trace
    since = t.mark()
    s.xdo("windowminimize", s.window)
    background = t.await_line("app background", 30, since)
    # A little real time in the background, so a clock that ran on would show.
    time.sleep(0.5)
    s.xdo("windowmap", s.window)
    foreground = t.await_line("app foreground", 30, background)
    if t.time(foreground) != t.time(background):
        raise Failure("the game's clock ran in the background (%.3f to %.3f)" % (t.time(background), t.time(foreground)))
    t.await_line("volume music", 30, background)  # the game's own return: its music back up
    return t.time(foreground)


def check_key_file(s):
    """The key file parses (header, KEY=true|false lines, `end COUNT CRC`) and holds the last value
    the trace shows for each stored key."""
    path = os.path.join(s.writable, "UserDefault.txt")
    with open(path, "rb") as f:
        text = f.read().decode()
    lines = text.split("\n")
    if lines[0] != "quillbrook-keys 1" or lines[-1] != "" or not lines[-2].startswith("end "):
        raise Failure("the key file is damaged: %r" % text)
    body = "\n".join(lines[:-2]) + "\n"
    stored = dict(line.split("=", 1) for line in lines[1:-2])
    if lines[-2] != "end %d %08x" % (len(stored), zlib.crc32(body.encode())):
        raise Failure("the key file's end line does not match it: %r" % text)
    traced = {}
    for _, what in s.trace.read():
        if what.startswith("kv "):
            _, key, value = what.split(" ")
            traced[key] = value
    if not traced or stored != traced:
        raise Failure("the key file holds %s, the trace stored %s" % (stored, traced))
    return stored


def play(s, game_path):
    if not s.open_title(game_path, WINDOW):
        print("skipped: no X server starts here")
        return 77
    t = s.trace

    # 1. Play pops in 3 s after the title opens; the picker and the map take clicks after their
    # own entrances.
    picker = s.click_until(PLAY, "scene replace LevelSelection", 0)
    s.click_until(FIRST_CARD, "sound effect button_press.mp3", picker)
    school_map = t.await_line("scene replace level_Screen", 30, picker)
    s.click_until(CLASSROOM_ON_MAP, "sound effect tool_particle.ogg", school_map)
    room = t.await_line("scene replace " + ROOM, 30, school_map)
    room_start = t.time(room)

    # 2. The bin's arrival sound plays as it slides in.
    bin_sound = t.time(t.await_line("sound effect entry_Sound.ogg", 30, room))
    first = drag_into_bin(s, LITTER[0], bin_sound + BIN_SETTLES)

    # 3, 4.
    shown, hidden = open_and_close_exit_popup(s, room_start)
    back_at = minimise_and_restore(s)
    second = drag_into_bin(s, LITTER[1], back_at)
    if t.time(second) <= back_at:
        raise Failure("the game's clock did not run again after it came back")

    # 5.
    s.x.request_close(int(s.window))
    try:
        rc = s.game.wait(30)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end within 30 s of its window's close request")
    if rc != 0:
        raise Failure("the program ended with status %d after its window was closed" % rc)
    keys = check_key_file(s)
    print("window at %dx%d: the classroom by clicks; litter into the bin at %.3f and %.3f s (touches at the "
          "script's points); exit popup %.3f-%.3f s; background and back at %.3f s; closed with status 0; "
          "key file holds %s" % (WINDOW[0], WINDOW[1], t.time(first), t.time(second), shown, hidden, back_at,
                                 ", ".join("%s=%s" % kv for kv in sorted(keys.items()))))
    return 0


def run(play, game_path, work):
    """Plays `play(session, game_path)` in a fresh WORK_DIR; its status, or 1 with the trace and the
    program's output on a failure, or 77 where a tool is missing."""
    for tool in ("Xvfb", "xdotool", "twm"):
        if not shutil.which(tool):
            print("skipped: %s is not installed" % tool)
            return 77
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "writable"))
    s = Session(work)
    try:
        return play(s, game_path)
    except (Failure, subprocess.SubprocessError) as e:
        print("FAIL: %s" % e)
        print("--- trace")
        for when, what in s.trace.read() if s.game else []:
            print("%.3f %s" % (when, what))
        print("--- program output")
        with open(os.path.join(work, "game.log")) as log:
            print(log.read())
        return 1
    finally:
        s.end()


if __name__ == "__main__":
    sys.exit(run(play, sys.argv[1], sys.argv[2]))

#!/usr/bin/env python3
"""Frame times of the real rooms: plays every room's play-through (tests/<room>/playthrough.qbs that
has a folder of stand-in pictures tests/fixtures/<room>/) in the runner's timing mode, drawing every
frame headless, and prints a table per room: per scene the median, 95th percentile and max frame time
and the frames over the 16.7 ms budget, the scene change frames on their own line, and the room as a
whole; then every scene change (a room's entry, a popup opening or closing) that is over budget or
has a frame over budget in the second after it, and each other frame over budget. With several
--build folders the builds run interleaved (room by room, repeat by repeat), or with --side-by-side at
the same time, so a comparison sees the same machine load; the load is printed beside the figures.

    engine/benchmark/room_frames.py --build build [--build ../base/build] [--repeat 3] [--threads 8]
                                    [--side-by-side] [--rooms classroom,ground] [--noisy | --noisy-only]
                                    [--large ROOM,ROOM|all] [--large-only] [--each-change]

--noisy plays the whole play-throughs a second time with pictures as heavy as real art: every
stand-in written again at its own size with its colours stirred with noise (the low five bits of each
colour, alpha kept), so that the files inflate like real art rather than flat colour; every touch
lands as with the stand-ins (the run's trace is checked against theirs). --noisy-only plays only them.

--large adds a run of each room's entry alone with larger pictures: its stand-ins written at twice
their width and height (four times the pixels), noisy as above. The play-through is played up to the
room's first scene and a second after it; the table gives the entry frame and the frames of that
second, per build.

--each-change lists every scene change with the second after it, not only those over budget.
"""
import argparse
import concurrent.futures
import os
import statistics
import subprocess
import sys
import tempfile
import zlib

BUDGET_MS = 1000.0 / 60.0
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def rooms(tests_dir):
    found = []
    for area in sorted(os.listdir(tests_dir)):
        script = os.path.join(tests_dir, area, "playthrough.qbs")
        fixtures = os.path.join(tests_dir, "fixtures", area)
        if os.path.isfile(script) and os.path.isdir(fixtures):
            found.append((area, script, fixtures))
    return found


def read_png(path):
    """Width, height and RGBA8 rows of a stand-in PNG (8-bit RGBA, unfiltered rows, as stand_in_png writes)."""
    data = open(path, "rb").read()
    pos, idat, size = 8, b"", None
    while pos + 8 <= len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            size = (int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big"), body[8], body[9])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    w, h, depth, colour = size
    raw = zlib.decompress(idat)
    stride = w * 4 + 1
    if depth != 8 or colour != 6 or any(raw[y * stride] != 0 for y in range(h)):
        return None
    return w, h, [raw[y * stride + 1:(y + 1) * stride] for y in range(h)]


def write_png(path, w, h, rows):
    def chunk(kind, body):
        return len(body).to_bytes(4, "big") + kind + body + (zlib.crc32(kind + body) & 0xFFFFFFFF).to_bytes(4, "big")
    header = w.to_bytes(4, "big") + h.to_bytes(4, "big") + bytes([8, 6, 0, 0, 0])
    raw = b"".join(b"\0" + r for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def noisy_fixtures(fixtures, out, scale):
    """The room's stand-ins at `scale` times their sides, with noise in the low five bits of each colour."""
    os.makedirs(out, exist_ok=True)
    noise_mask = bytes(v & 0x1F for v in range(256))
    for name in sorted(os.listdir(fixtures)):
        src = os.path.join(fixtures, name)
        png = read_png(src) if name.endswith(".png") else None
        if png is None:
            if os.path.isfile(src):
                with open(src, "rb") as a, open(os.path.join(out, name), "wb") as b:
                    b.write(a.read())
            continue
        w, h, rows = png
        big = []
        for r in rows:
            wide = r if scale == 1 else b"".join(r[x * 4:x * 4 + 4] * scale for x in range(w))
            for _ in range(scale):
                noise = bytearray(os.urandom(len(wide)).translate(noise_mask))
                noise[3::4] = bytes(len(noise[3::4]))  # alpha as it was
                big.append((int.from_bytes(wide, "big") ^ int.from_bytes(noise, "big")).to_bytes(len(wide), "big"))
        write_png(os.path.join(out, name), w * scale, h * scale, big)


def entry_script(script, out):
    """The play-through up to the room's first scene (its first `expect scene` past the school map), and
    a second more."""
    shell = {"main_screen", "LevelSelection", "level_Screen", "Christmas_MapLevel"}
    lines = []
    for line in open(script):
        lines.append(line)
        words = line.split()
        if len(words) == 3 and words[:2] == ["expect", "scene"] and words[2] not in shell:
            lines.append("wait 1\n")
            break
    with open(out, "w") as f:
        f.writelines(lines)
    return words[2]


def large_table(args, room, script, fixtures, work):
    pictures = os.path.join(work, "large_" + room)
    noisy_fixtures(fixtures, pictures, 2)
    entry = os.path.join(work, "entry_" + room + ".qbs")
    scene = entry_script(script, entry)
    results = {b: ([], []) for b in args.build}
    for _ in range(args.warmup):
        for i, build in enumerate(args.build):
            run_once(build, entry, pictures, args.threads, os.path.join(work, "large", str(i)))
    for _ in range(args.repeat):
        before = load()
        got = [run_once(b, entry, pictures, args.threads, os.path.join(work, "large", str(i)))[0]
               for i, b in enumerate(args.build)]
        after = load()
        for build, frames in zip(args.build, got):
            results[build][0].append(frames)
            results[build][1].extend([before, after])
    print(f"\n{room} entry ({scene}) with its pictures at twice their sides, noisy ({args.repeat} runs each)")
    print(f"  {'build':<28} {'entry':>8} {'update':>8} {'draw':>8} {'next 60 max':>12} {'next >16.7':>11}"
          f" {'next >33':>9} {'load':>10}")
    rows = []
    for build in args.build:
        runs, loads = results[build]
        entries, after_max, after_over, after_over33 = [], [], [], []
        for frames in runs:
            k = next(i for i, f in enumerate(frames) if f[4] and f[0] == scene)
            entries.append(frames[k])
            rest = [f[3] for f in frames[k + 1:k + 61]]
            after_max.append(max(rest) if rest else 0.0)
            after_over.append(sum(1 for v in rest if v > BUDGET_MS))
            after_over33.append(sum(1 for v in rest if v > 2 * BUDGET_MS))
        med = lambda v: statistics.median(v)
        print(f"  {build:<28} {med([e[3] for e in entries]):>8.2f} {med([e[1] for e in entries]):>8.2f}"
              f" {med([e[2] for e in entries]):>8.2f} {med(after_max):>12.2f} {med(after_over):>11.1f}"
              f" {med(after_over33):>9.1f} {min(l[0] for l in loads):>4.1f}..{max(l[0] for l in loads):<4.1f}")
        rows.append((build, max(e[3] for e in entries), max(after_max)))
    return rows


def load():
    one, five, _ = os.getloadavg()
    return one, five


def run_once(build, script, fixtures, threads, work):
    """The frames of one play (scene, update, draw, total, scene change, number) and its trace."""
    exe = os.path.join(build, "host", "quillbrook")
    os.makedirs(work, exist_ok=True)
    out = os.path.join(work, "frames.tsv")
    trace = os.path.join(work, "trace")
    writable = os.path.join(work, "writable")
    os.makedirs(writable, exist_ok=True)
    env = dict(os.environ, LP_NUM_THREADS=str(threads), SDL_AUDIODRIVER="dummy")
    cmd = [exe, "--headless", "--script", script, "--assets", fixtures, "--writable", writable,
           "--clean-writable", "--seed", "1", "--frame-times", out, "--shots", os.path.join(work, "shots"),
           "--trace", trace]
    res = subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if res.returncode != 0:
        sys.exit(f"{exe} failed on {script} ({res.returncode}):\n{res.stderr[-2000:]}")
    frames = []
    with open(out) as f:
        for line in f:
            if line.startswith("#"):
                continue
            number, scene, upd, draw, total, change = line.rstrip("\n").split("\t")[:6]
            frames.append((scene, float(upd), float(draw), float(total), change == "1", int(number)))
    with open(trace, "rb") as f:
        return frames, f.read()


def stats(values):
    if not values:
        return None
    v = sorted(values)
    rank = lambda p: v[max(0, -(-int(p * len(v) * 1000) // 1000) - 1)]
    return {"n": len(v), "median": statistics.median(v), "p95": rank(0.95), "max": v[-1],
            "over": sum(1 for x in v if x > BUDGET_MS)}


def row(name, s, repeats):
    if s is None:
        return f"  {name:<34} {'-':>7}"
    return (f"  {name:<34} {s['n'] // repeats:>7} {s['median']:>9.2f} {s['p95']:>9.2f} {s['max']:>9.2f}"
            f" {s['over'] / repeats:>9.1f}")


def changes(frames):
    """Each scene change frame with the frames of the second after it (up to the next change)."""
    found = []
    for i, f in enumerate(frames):
        if f[4]:
            after = []
            for g in frames[i + 1:i + 61]:
                if g[4]:
                    break
                after.append(g[3])
            found.append((f, after))
    return found


def table(label, room, runs, loads, each_change):
    repeats = len(runs)
    frames = [f for r in runs for f in r]
    print(f"\n{room} - {label}  ({repeats} runs; load 1-min {min(l[0] for l in loads):.1f}"
          f"..{max(l[0] for l in loads):.1f})")
    print(f"  {'scene':<34} {'frames':>7} {'median':>9} {'p95':>9} {'max':>9} {'>16.7ms':>9}")
    scenes = []
    for f in frames:
        if not f[4] and f[0] not in scenes:
            scenes.append(f[0])
    for s in scenes:
        print(row(s, stats([f[3] for f in frames if f[0] == s and not f[4]]), repeats))
    steady = stats([f[3] for f in frames if not f[4]])
    print(row("(all but scene changes)", steady, repeats))
    change_stats = stats([f[3] for f in frames if f[4]])
    print(row("(scene change frames)", change_stats, repeats))
    whole = stats([f[3] for f in frames])
    print(row("(room, every frame)", whole, repeats))
    upd = statistics.median([f[1] for f in frames])
    drw = statistics.median([f[2] for f in frames])
    print(f"  median update {upd:.3f} ms, median draw (GPU finished) {drw:.3f} ms; per run and frame")
    # The scene changes of every run, side by side (a play-through changes scene at the same frames).
    per_run = [changes(r) for r in runs]
    goal = {"changes over": [], "after over": [], "change max": 0.0, "after max": 0.0,
            "steady": [statistics.median([f[3] for f in r if not f[4]]) for r in runs]}
    listed = 0
    for k, run in enumerate(per_run):
        goal["changes over"].append(sum(1 for f, _ in run if f[3] > BUDGET_MS))
        goal["after over"].append(sum(1 for _, after in run for v in after if v > BUDGET_MS))
        goal["change max"] = max([goal["change max"]] + [f[3] for f, _ in run])
        goal["after max"] = max([goal["after max"]] + [max(a) for _, a in run if a])
    if per_run and all(len(r) == len(per_run[0]) for r in per_run):
        print(f"  scene changes ({len(per_run[0])} a run): frame, scene, total = update + draw a run,"
              f" then the second after it: max and frames over 16.7 ms a run")
        for j in range(len(per_run[0])):
            cells = [per_run[k][j] for k in range(repeats)]
            worst = any(f[3] > BUDGET_MS or any(v > BUDGET_MS for v in after) for f, after in cells)
            if not (each_change or worst):
                continue
            listed += 1
            f0 = cells[0][0]
            times = " / ".join(f"{f[3]:.1f} = {f[1]:.1f} + {f[2]:.1f}" for f, _ in cells)
            after = " / ".join(f"{max(a) if a else 0:.1f} ({sum(1 for v in a if v > BUDGET_MS)})" for _, a in cells)
            print(f"  {'*' if worst else ' '} frame {f0[5]:>5} {f0[0]:<32} {times}   after: {after}")
    print(f"  scene changes over 16.7 ms a run: {goal['changes over']}, max {goal['change max']:.2f} ms;"
          f" frames over 16.7 ms in the second after them a run: {goal['after over']}, max {goal['after max']:.2f} ms")
    over = [(k, f) for k, r in enumerate(runs) for f in r if not f[4] and f[3] > BUDGET_MS]
    for k, f in over[:12]:
        print(f"  over budget: run {k + 1}, frame {f[5]} ({f[0]}): {f[3]:.2f} ms = update {f[1]:.2f} + draw {f[2]:.2f}")
    if len(over) > 12:
        print(f"  ... and {len(over) - 12} more over budget")
    return whole, steady, goal


def play_all(args, found, variant, pictures, work, reference_traces):
    """Every room of `found` played with the pictures `pictures(room)` gives, interleaved or side by
    side, warm-ups first; prints the tables and returns the summary rows."""
    results = {}
    for _ in range(args.warmup):
        for room, script, _ in found:
            for i, build in enumerate(args.build):
                run_once(build, script, pictures(room), args.threads, os.path.join(work, str(i)))
    traces = {}
    for rep in range(args.repeat):
        for room, script, _ in found:
            before = load()
            if args.side_by_side:
                with concurrent.futures.ThreadPoolExecutor(len(args.build)) as pool:
                    futures = [pool.submit(run_once, b, script, pictures(room), args.threads, os.path.join(work, str(i)))
                               for i, b in enumerate(args.build)]
                    got = [f.result() for f in futures]
            else:
                got = []
                for i, build in enumerate(args.build):
                    got.append(run_once(build, script, pictures(room), args.threads, os.path.join(work, str(i))))
            after = load()
            for build, (frames, trace) in zip(args.build, got):
                runs, loads = results.setdefault((room, build), ([], []))
                runs.append(frames)
                loads.extend([before, after])
                traces[(room, build)] = trace
                ref = reference_traces.get((room, build))
                if ref is not None and ref != trace:
                    print(f"WARNING: {room} on {build}: the trace with {variant} differs from the stand-ins'")
    summary = []
    for room, _, _ in found:
        rows = []
        for build in args.build:
            runs, loads = results[(room, build)]
            whole, steady, goal = table(f"{build}, {variant}", room, runs, loads, args.each_change)
            rows.append((build, whole["median"], steady, goal))
        summary.append((room, rows))
    return summary, traces


def print_summary(variant, summary, builds):
    print(f"\nsummary, {variant}: per room and build, steady median / p95 (each run's median); scene changes over"
          " 16.7 ms a run (max); frames over 16.7 ms in the second after them a run (max)")
    for room, rows in summary:
        for build, _, steady, goal in rows:
            runs = ", ".join(f"{m:.2f}" for m in goal["steady"])
            print(f"  {room:<20} {build:<28} {steady['median']:>6.2f} / {steady['p95']:>6.2f} ({runs})"
                  f"   {str(goal['changes over']):>8} ({goal['change max']:6.2f})"
                  f"   {str(goal['after over']):>8} ({goal['after max']:6.2f})")
    if len(builds) > 1:
        print("  room medians (every frame), first build as the reference:")
        for room, rows in summary:
            ref = rows[0][1]
            cells = ", ".join(f"{b}: {m:.2f} ms ({(m - ref) / ref * 100:+.0f}%)" for b, m, _, _ in rows)
            print(f"    {room}: {cells}")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", action="append", required=True, help="a build folder (repeat to compare)")
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("--warmup", type=int, default=1,
                    help="uncounted runs per room and build first (llvmpipe caches its compiled shaders on disk)")
    ap.add_argument("--threads", type=int, default=8, help="LP_NUM_THREADS for llvmpipe")
    ap.add_argument("--tests", default=os.path.join(ROOT, "tests"))
    ap.add_argument("--side-by-side", action="store_true",
                    help="run the builds of one room at the same time (a load that changes by the minute hits both)")
    ap.add_argument("--rooms", default="", help="comma-separated rooms to play (default: every room)")
    ap.add_argument("--noisy", action="store_true", help="also play every room with noisy pictures at their own sizes")
    ap.add_argument("--noisy-only", action="store_true", help="only the noisy play-throughs (and any --large run)")
    ap.add_argument("--large", default="", help="also time these rooms' entries (comma-separated, or all) with "
                                                "pictures at twice their sides, noisy")
    ap.add_argument("--large-only", action="store_true", help="only the --large runs")
    ap.add_argument("--each-change", action="store_true", help="list every scene change, not only those over budget")
    args = ap.parse_args()
    found = rooms(args.tests)
    if args.rooms:
        found = [r for r in found if r[0] in args.rooms.split(",")]
    big = []
    if args.large:
        every = rooms(args.tests)
        names = [r[0] for r in every] if args.large == "all" else args.large.split(",")
        big = [r for r in every if r[0] in names]
        missing = sorted(set(names) - {r[0] for r in big})
        if missing:
            sys.exit("no play-through with stand-in pictures for " + ", ".join(missing))
    if not found and not args.large_only:
        sys.exit("no room play-through with stand-in pictures under " + args.tests)
    print(f"LP_NUM_THREADS={args.threads}, {'side by side' if args.side_by_side else 'interleaved'}, "
          f"{os.cpu_count()} CPUs, load at start {load()[0]:.1f} (1 min) "
          f"{load()[1]:.1f} (5 min); rooms: {', '.join(r[0] for r in found)}")
    summaries = []
    large_rows = []
    with tempfile.TemporaryDirectory() as work:
        if not args.large_only:
            fixtures = {room: f for room, _, f in found}
            traces = {}
            if not args.noisy_only:
                summary, traces = play_all(args, found, "stand-in pictures", lambda room: fixtures[room],
                                           os.path.join(work, "stand-ins"), {})
                summaries.append(("stand-in pictures", summary))
            if args.noisy or args.noisy_only:
                noisy = {}
                for room, _, f in found:
                    noisy[room] = os.path.join(work, "noisy_" + room)
                    noisy_fixtures(f, noisy[room], 1)
                summary, _ = play_all(args, found, "noisy pictures", lambda room: noisy[room],
                                      os.path.join(work, "noisy"), traces)
                summaries.append(("noisy pictures", summary))
        for room, script, f in big:
            large_rows.append((room, large_table(args, room, script, f, work)))
    for variant, summary in summaries:
        print_summary(variant, summary, args.build)
    if large_rows:
        print("\nsummary, entries with pictures at twice their sides: per room and build, the worst entry frame"
              " and the worst frame of the second after it")
        for room, rows in large_rows:
            for build, entry, after in rows:
                print(f"  {room:<20} {build:<28} {entry:>7.2f} {after:>7.2f}")
    print(f"\nload at end {load()[0]:.1f} (1 min) {load()[1]:.1f} (5 min)")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Frame times of the real rooms: plays every room's play-through (tests/<room>/playthrough.qbs that
has a folder of stand-in pictures tests/fixtures/<room>/) in the runner's timing mode, drawing every
frame headless, and prints a table per room: per scene the median, 95th percentile and max frame time
and the frames over the 16.7 ms budget, the scene change frames on their own line, and the room as a
whole, then each frame over budget that is not a scene change. With several --build folders the
builds run interleaved (room by room, repeat by repeat), or with --side-by-side at the same time, so a
comparison sees the same machine load; the load is printed beside the figures.

    engine/benchmark/room_frames.py --build build [--build ../base/build] [--repeat 3] [--threads 8]
                                    [--side-by-side] [--rooms classroom,ground] [--large ROOM] [--large-only]

--large ROOM adds a run of that room's entry alone with larger pictures: each of its stand-ins written
again at twice its width and height (four times the pixels), its colours stirred with noise so that
the files inflate like real art rather than flat colour, its alpha kept. The play-through is played up
to the room's first scene and a second after it; the table gives the entry frame and the frames of
that second, per build.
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


def large_fixtures(fixtures, out):
    """The room's stand-ins at twice their sides, with noise in the low five bits of each colour."""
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
            wide = b"".join(r[x * 4:x * 4 + 4] * 2 for x in range(w))
            for _ in range(2):
                noise = bytearray(os.urandom(len(wide)).translate(noise_mask))
                noise[3::4] = bytes(len(noise[3::4]))  # alpha as it was
                big.append((int.from_bytes(wide, "big") ^ int.from_bytes(noise, "big")).to_bytes(len(wide), "big"))
        write_png(os.path.join(out, name), w * 2, h * 2, big)


def entry_script(script, out):
    """The play-through up to the room's first scene (its first `expect scene` past the school map), and
    a second more."""
    shell = {"main_screen", "LevelSelection", "level_Screen"}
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
    large_fixtures(fixtures, pictures)
    entry = os.path.join(work, "entry.qbs")
    scene = entry_script(script, entry)
    results = {b: ([], []) for b in args.build}
    for _ in range(args.warmup):
        for i, build in enumerate(args.build):
            run_once(build, entry, pictures, args.threads, os.path.join(work, "large", str(i)))
    for _ in range(args.repeat):
        before = load()
        got = [run_once(b, entry, pictures, args.threads, os.path.join(work, "large", str(i)))
               for i, b in enumerate(args.build)]
        after = load()
        for build, frames in zip(args.build, got):
            results[build][0].append(frames)
            results[build][1].extend([before, after])
    print(f"\n{room} entry ({scene}) with its pictures at twice their sides, noisy ({args.repeat} runs each)")
    print(f"  {'build':<28} {'entry':>8} {'update':>8} {'draw':>8} {'next 60 max':>12} {'next >16.7':>11} {'load':>10}")
    for build in args.build:
        runs, loads = results[build]
        entries, after_max, after_over = [], [], []
        for frames in runs:
            k = next(i for i, f in enumerate(frames) if f[4] and f[0] == scene)
            entries.append(frames[k])
            rest = [f[3] for f in frames[k + 1:k + 61]]
            after_max.append(max(rest) if rest else 0.0)
            after_over.append(sum(1 for v in rest if v > BUDGET_MS))
        med = lambda v: statistics.median(v)
        print(f"  {build:<28} {med([e[3] for e in entries]):>8.2f} {med([e[1] for e in entries]):>8.2f}"
              f" {med([e[2] for e in entries]):>8.2f} {med(after_max):>12.2f} {med(after_over):>11.1f}"
              f" {min(l[0] for l in loads):>4.1f}..{max(l[0] for l in loads):<4.1f}")


def load():
    one, five, _ = os.getloadavg()
    return one, five


def run_once(build, script, fixtures, threads, work):
    exe = os.path.join(build, "host", "quillbrook")
    os.makedirs(work, exist_ok=True)
    out = os.path.join(work, "frames.tsv")
    writable = os.path.join(work, "writable")
    os.makedirs(writable, exist_ok=True)
    env = dict(os.environ, LP_NUM_THREADS=str(threads), SDL_AUDIODRIVER="dummy")
    cmd = [exe, "--headless", "--script", script, "--assets", fixtures, "--writable", writable,
           "--clean-writable", "--seed", "1", "--frame-times", out, "--shots", os.path.join(work, "shots")]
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
    return frames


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


def table(label, room, runs, loads):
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
    changes = stats([f[3] for f in frames if f[4]])
    print(row("(scene change frames)", changes, repeats))
    whole = stats([f[3] for f in frames])
    print(row("(room, every frame)", whole, repeats))
    upd = statistics.median([f[1] for f in frames])
    drw = statistics.median([f[2] for f in frames])
    print(f"  median update {upd:.3f} ms, median draw (GPU finished) {drw:.3f} ms; per run and frame")
    over = [(k, f) for k, r in enumerate(runs) for f in r if not f[4] and f[3] > BUDGET_MS]
    for k, f in over[:12]:
        print(f"  over budget: run {k + 1}, frame {f[5]} ({f[0]}): {f[3]:.2f} ms = update {f[1]:.2f} + draw {f[2]:.2f}")
    if len(over) > 12:
        print(f"  ... and {len(over) - 12} more over budget")
    return whole, steady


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
    ap.add_argument("--large", default="", help="also time this room's entry with larger, noisy pictures")
    ap.add_argument("--large-only", action="store_true", help="only the --large run")
    args = ap.parse_args()
    found = rooms(args.tests)
    if args.rooms:
        found = [r for r in found if r[0] in args.rooms.split(",")]
    if args.large:
        big = [r for r in rooms(args.tests) if r[0] == args.large]
        if not big:
            sys.exit("no play-through with stand-in pictures for " + args.large)
        if args.large_only:
            with tempfile.TemporaryDirectory() as work:
                large_table(args, *big[0], work)
            return
    if not found:
        sys.exit("no room play-through with stand-in pictures under " + args.tests)
    print(f"LP_NUM_THREADS={args.threads}, {'side by side' if args.side_by_side else 'interleaved'}, "
          f"{os.cpu_count()} CPUs, load at start {load()[0]:.1f} (1 min) "
          f"{load()[1]:.1f} (5 min); rooms: {', '.join(r[0] for r in found)}")
    results = {}
    with tempfile.TemporaryDirectory() as work:
        for _ in range(args.warmup):
            for room, script, fixtures in found:
                for i, build in enumerate(args.build):
                    run_once(build, script, fixtures, args.threads, os.path.join(work, str(i)))
        for rep in range(args.repeat):
            for room, script, fixtures in found:
                before = load()
                if args.side_by_side:
                    with concurrent.futures.ThreadPoolExecutor(len(args.build)) as pool:
                        futures = [pool.submit(run_once, b, script, fixtures, args.threads, os.path.join(work, str(i)))
                                   for i, b in enumerate(args.build)]
                        got = [f.result() for f in futures]
                else:
                    got = []
                    for i, build in enumerate(args.build):
                        got.append(run_once(build, script, fixtures, args.threads, os.path.join(work, str(i))))
                after = load()
                for build, frames in zip(args.build, got):
                    runs, loads = results.setdefault((room, build), ([], []))
                    runs.append(frames)
                    loads.extend([before, after])
    summary = []
    for room, _, _ in found:
        medians = []
        for build in args.build:
            runs, loads = results[(room, build)]
            whole, steady = table(build, room, runs, loads)
            medians.append((build, whole["median"], steady["max"]))
        summary.append((room, medians))
    if args.large:
        with tempfile.TemporaryDirectory() as work:
            large_table(args, *big[0], work)
    print(f"\nload at end {load()[0]:.1f} (1 min) {load()[1]:.1f} (5 min)")
    if len(args.build) > 1:
        print("\nroom medians (every frame), first build as the reference:")
        for room, medians in summary:
            ref = medians[0][1]
            cells = ", ".join(f"{b}: {m:.2f} ms ({(m - ref) / ref * 100:+.0f}%)" for b, m, _ in medians)
            print(f"  {room}: {cells}")


if __name__ == "__main__":
    main()

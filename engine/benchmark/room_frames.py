#!/usr/bin/env python3
"""Frame times of the real rooms: plays every room's play-through (tests/<room>/playthrough.qbs that
has a folder of stand-in pictures tests/fixtures/<room>/) in the runner's timing mode, drawing every
frame headless, and prints a table per room: per scene the median, 95th percentile and max frame time
and the frames over the 16.7 ms budget, the scene change frames on their own line, and the room as a
whole, then each frame over budget that is not a scene change. With several --build folders the
builds run interleaved (room by room, repeat by repeat), or with --side-by-side at the same time, so a
comparison sees the same machine load; the load is printed beside the figures.

    engine/benchmark/room_frames.py --build build [--build ../base/build] [--repeat 3] [--threads 8]
                                    [--side-by-side]
"""
import argparse
import concurrent.futures
import os
import statistics
import subprocess
import sys
import tempfile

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
    args = ap.parse_args()
    found = rooms(args.tests)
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
    print(f"\nload at end {load()[0]:.1f} (1 min) {load()[1]:.1f} (5 min)")
    if len(args.build) > 1:
        print("\nroom medians (every frame), first build as the reference:")
        for room, medians in summary:
            ref = medians[0][1]
            cells = ", ".join(f"{b}: {m:.2f} ms ({(m - ref) / ref * 100:+.0f}%)" for b, m, _ in medians)
            print(f"  {room}: {cells}")


if __name__ == "__main__":
    main()

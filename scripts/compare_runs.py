#!/usr/bin/env python3
"""Plays every script under tests/ (tests/**/*.qbs, with the options CTest gives it, and each room's
play-through a second time with its stand-in pictures) on two builds, and compares what they leave
byte for byte: the exit status, the trace, every screenshot and every file the game wrote (its saved
pictures and key file, in the writable folder). A change that must not alter what
the game does (a refactor, an engine speed-up) should leave no difference.

    scripts/compare_runs.py --base ../base/build --build build [-j 8] [--only REGEX] [--frame-times]

--frame-times plays every script in the runner's timing mode too (every frame drawn), on both builds.
Prints each difference and exits 1 if there was one.
"""
import argparse
import concurrent.futures
import filecmp
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def runs(tests):
    """(name, script, extra options) for every script run the test suite makes."""
    found = []
    for folder, _, files in sorted(os.walk(tests)):
        for f in sorted(files):
            if not f.endswith(".qbs"):
                continue
            script = os.path.join(folder, f)
            rel = os.path.relpath(script, tests)
            name = rel[:-4].replace("/", ".")
            extra = ["--test-scene"] if rel.startswith("runner/") else []
            with open(script) as text:
                for line in text:
                    m = re.match(r"^# start: ([A-Za-z_0-9]+)$", line.rstrip("\n"))
                    if m:
                        extra += ["--start", m.group(1)]
                        break
            found.append((name, script, extra))
            area = os.path.dirname(rel)
            fixtures = os.path.join(tests, "fixtures", area)
            if f == "playthrough.qbs" and os.path.isdir(fixtures):
                found.append((name + "_fixtures", script, extra + ["--assets", fixtures]))
    return found


def play(build, run, work, frame_times):
    name, script, extra = run
    out = os.path.join(work, name)
    os.makedirs(os.path.join(out, "writable"), exist_ok=True)
    cmd = [os.path.join(build, "host", "quillbrook"), "--headless", *extra, "--script", script,
           "--writable", os.path.join(out, "writable"), "--clean-writable", "--trace", os.path.join(out, "trace"),
           "--shots", os.path.join(out, "shots"), "--seed", "1"]
    if frame_times:
        cmd += ["--frame-times", os.path.join(out, "frames.tsv")]
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", LP_NUM_THREADS=os.environ.get("LP_NUM_THREADS", "2"))
    res = subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return res.returncode, out


def files_in(folder):
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def same(a, b):
    """The differences between two runs' outputs (trace, shots and written files)."""
    diffs = []
    ta, tb = os.path.join(a, "trace"), os.path.join(b, "trace")
    if os.path.exists(ta) != os.path.exists(tb) or (os.path.exists(ta) and not filecmp.cmp(ta, tb, shallow=False)):
        diffs.append("trace differs")
    for kind, folder in (("shot", "shots"), ("written file", "writable")):
        fa, fb = os.path.join(a, folder), os.path.join(b, folder)
        names_a, names_b = files_in(fa), files_in(fb)
        if names_a != names_b:
            diffs.append(f"{kind}s differ in name: {sorted(set(names_a) ^ set(names_b))}")
        for n in sorted(set(names_a) & set(names_b)):
            if not filecmp.cmp(os.path.join(fa, n), os.path.join(fb, n), shallow=False):
                diffs.append(f"{kind} {n} differs")
    return diffs


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--base", required=True, help="the reference build folder")
    ap.add_argument("--build", required=True, help="the build folder to check")
    ap.add_argument("-j", type=int, default=8, help="runs at a time")
    ap.add_argument("--only", default="", help="only the runs whose name matches this regular expression")
    ap.add_argument("--frame-times", action="store_true", help="also play every script in the timing mode")
    ap.add_argument("--tests", default=os.path.join(ROOT, "tests"))
    args = ap.parse_args()
    todo = [r for r in runs(args.tests) if re.search(args.only, r[0])]
    modes = [False, True] if args.frame_times else [False]
    failures, shots, written = [], 0, 0
    with tempfile.TemporaryDirectory() as work, concurrent.futures.ThreadPoolExecutor(args.j) as pool:
        jobs = []
        for mode in modes:
            for run in todo:
                where = os.path.join(work, "timed" if mode else "plain")
                jobs.append((run[0] + (" (timing mode)" if mode else ""),
                             pool.submit(play, args.base, run, os.path.join(where, "base"), mode),
                             pool.submit(play, args.build, run, os.path.join(where, "build"), mode)))
        for label, fa, fb in jobs:
            (ra, oa), (rb, ob) = fa.result(), fb.result()
            diffs = same(oa, ob)
            if ra != rb:
                diffs.insert(0, f"exit status {ra} against {rb}")
            sdir = os.path.join(oa, "shots")
            shots += len(files_in(sdir))
            written += len(files_in(os.path.join(oa, "writable")))
            if diffs:
                failures.append(label)
                print(f"DIFFERS {label}: " + "; ".join(diffs), flush=True)
    print(f"{len(jobs)} runs of {len(todo)} scripts, {shots} shots and {written} written files compared: "
          f"{'all byte-identical' if not failures else str(len(failures)) + ' differ'}")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

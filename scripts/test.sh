#!/usr/bin/env bash
# Builds and runs every test twice: a plain optimised build with warnings as errors, and an
# AddressSanitizer + UndefinedBehaviorSanitizer build. Fuzz corpora and scripted flows run as tests.
# A third, small ThreadSanitizer build runs the engine's own tests (the picture decode pool and the
# picture writer's thread).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
jobs="$(nproc)"
# No Mesa shader cache: tests compile a handful of shaders, and the cache's writer thread is one more
# thread for LeakSanitizer's exit check to stop.
export MESA_SHADER_CACHE_DISABLE=true
run_suite() {
  local dir="$1"; shift
  local repeat="$1"; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 900 $repeat
}
echo "== plain build"
run_suite "$root/build-test" "" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQB_WERROR=ON
echo "== sanitizer build (ASan + UBSan)"
# Mesa's llvmpipe draws on one thread here, so LeakSanitizer's check meets no driver thread.
# (Sanitizer builds of the engine ask for this themselves when they open the headless context; the
# program also runs the leak check itself once its own threads have ended.) The tracer crash that
# check used to have now and then ("Tracer caught signal 11" after a test had passed) came from the
# runtime's reading of dynamic TLS, which every program of this build turns off itself
# (cmake/sanitizer_defaults.cpp).
LP_NUM_THREADS=0 ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite "$root/build-asan" "" -DCMAKE_BUILD_TYPE=Debug -DQB_SANITIZE=ON -DQB_BENCHMARKS=OFF
echo "== thread sanitizer build (the engine and its tests)"
# The driver draws on the calling thread here too: ThreadSanitizer cannot see its locks.
LP_NUM_THREADS=0 TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  run_suite "$root/build-tsan" "" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQB_SANITIZE_THREAD=ON -DQB_ENGINE_ONLY=ON \
  -DQB_BENCHMARKS=OFF -DQB_WERROR=ON

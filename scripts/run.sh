#!/usr/bin/env bash
# Builds the game and runs it: in a window when a display is there, else headless for a few seconds.
# Extra arguments go to the program (for example --assets DIR).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target quillbrook -j"$(nproc)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$root/build/host/quillbrook" "$@"
fi
echo "no display: running headless for 5 seconds"
echo "wait 5" | exec "$root/build/host/quillbrook" --headless --script - --trace - "$@"

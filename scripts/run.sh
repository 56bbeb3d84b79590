#!/usr/bin/env bash
# Installs what is missing, builds, starts the instrument simulator on a pseudo-terminal and the
# program beside it. In the program, search the bus on the port the simulator prints
# (by default /tmp/tarvo-sim/ttySIM0; the second series on /tmp/tarvo-sim/ttySIM1). Closing the
# program stops the simulator.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)"

bin=build/release/bin
link=/tmp/tarvo-sim/ttySIM0
"$bin/tarvo-sim" --link "$link" &
sim=$!
trap 'kill $sim 2>/dev/null || true; wait $sim 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
echo "Simulated instruments are on $link: pick this port for the bus search."

# The program opens its device database below the working folder: start it in its own folder.
cd "$bin"
./get-tarvo-5 "$@"

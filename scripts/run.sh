#!/usr/bin/env bash
# Installs what is missing, builds, starts the instrument simulator on a pseudo-terminal and the
# program beside it. In the program, search the bus on the port the simulator prints
# (by default /tmp/tarvo-sim/ttySIM0; the second series on /tmp/tarvo-sim/ttySIM1). On the first
# run the program's settings file is made with the simulator's bus port selected, so "Start search"
# is all a new user clicks; an existing settings file is never touched. Closing the program stops
# the simulator.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release
# Only what this script starts: the program (which brings its resources and manuals beside it) and the
# simulator; the test programs and benchmarks are scripts/test.sh's.
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" --target get-tarvo-5 tarvo-sim

bin=build/release/bin
link=/tmp/tarvo-sim/ttySIM0
"$bin/tarvo-sim" --link "$link" &
sim=$!
trap 'kill $sim 2>/dev/null || true; wait $sim 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
echo "Simulated instruments are on $link: the port for the bus search."

# The settings file is the executable's path with ".INI"; noclobber keeps an existing one as it is,
# even one that appears meanwhile.
settings="$bin/get-tarvo-5.INI"
if [ ! -e "$settings" ] &&
    (set -C; printf '[Programm]\ninterfacePort=%s\n' "$link" >"$settings") 2>/dev/null; then
    echo "Wrote $settings with $link as the selected port."
fi

# The program opens its device database below the working folder: start it in its own folder.
cd "$bin"
./get-tarvo-5 "$@"

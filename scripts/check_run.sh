#!/usr/bin/env bash
# CI's proof of the run command (scripts/run.sh), beside scripts/test.sh:
#  1. what scripts/run.sh builds, with the release preset's flags and warnings stopping the build
#     (preset ci-release, folder build/ci-release);
#  2. every test file compiled on its own with its own compile command, outside the ci preset's
#     batches (scripts/compile_alone.py);
#  3. the program started offscreen beside the simulator, as scripts/run.sh starts it, until its main
#     window shows, then ended.
# "scripts/check_run.sh build" does 1 and 2 only, "scripts/check_run.sh start" 3 only (on what 1 built);
# without an argument it does all three.
set -euo pipefail
cd "$(dirname "$0")/.."
stage=${1:-all}
case "$stage" in
    all | build | start) ;;
    *) echo "usage: $0 [build|start]" >&2; exit 2 ;;
esac
scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
build=build/ci-release

step() { echo "== $1 ($(date +%T))"; }

if [ "$stage" != start ]; then
    step "the run command's targets, release flags, warnings as errors"
    cmake --preset ci-release
    cmake --build --preset ci-release -j "$jobs"

    step "every test file on its own"
    # The moc outputs the test files include, and the tests' precompiled header, built as the release
    # build builds them.
    mapfile -t prerequisites < <(ninja -C "$build" -t targets all |
        sed -n -e 's/^\(test_[A-Za-z_]*_autogen\): .*/\1/p' -e 's/^\(tests\/CMakeFiles\/[^:]*cmake_pch\.hxx\.gch\): .*/\1/p')
    ninja -C "$build" -j "$jobs" "${prerequisites[@]}" >/dev/null
    python3 scripts/compile_alone.py "$build" tests
fi
[ "$stage" = build ] && exit 0

step "the program starts beside the simulator"
work=$(mktemp -d /tmp/tarvo-run-check.XXXXXX)
bin=$PWD/$build/bin
link=$work/ttySIM0
"$bin/tarvo-sim" --link "$link" --trelvan-link "$work/ttySIM1" >"$work/sim.log" 2>&1 &
sim=$!
program=
cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null || true
    kill "$sim" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do [ -e "$link" ] && break; sleep 0.1; done
[ -e "$link" ] || { echo "the simulator did not start:" >&2; cat "$work/sim.log" >&2; exit 1; }
# A settings file of its own, as scripts/run.sh writes it on a first run.
printf '[Programm]\ninterfacePort=%s\n' "$link" >"$bin/get-tarvo-5.INI"
(cd "$bin" && QT_QPA_PLATFORM=offscreen TARVO_TRACE="$work/trace.log" exec ./get-tarvo-5) \
    >"$work/program.log" 2>&1 &
program=$!
# However busy the machine, the window shows or the program ends.
shown=0
for _ in $(seq 1800); do
    if grep -q "Hauptfenster gezeigt" "$work/trace.log" 2>/dev/null; then shown=1; break; fi
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
if [ "$shown" -ne 1 ]; then
    echo "the program's main window did not show:" >&2
    cat "$work/program.log" "$work/trace.log" >&2 2>/dev/null || true
    exit 1
fi
kill -TERM "$program"
status=0
wait "$program" || status=$?
program=
# Ended by the signal (128 + 15), not by a fault of its own.
if [ "$status" -ne 143 ]; then
    echo "the program ended with $status instead of by the signal:" >&2
    cat "$work/program.log" >&2
    exit 1
fi
echo "the main window showed; the program was ended"

#!/usr/bin/env bash
# Pictures of the whole program: builds the release preset where needed, starts the instrument
# simulator and writes a PNG of every tab, parameter page, dialog and window per language (offscreen,
# no display needed) into a new folder, which it prints. A window that cannot be reached is skipped
# with a line on standard error.
#
#   scripts/screenshots.sh [language...]    languages DE EN FR IT KR (the default: all five);
#                                           lower case and "ko" for Korean are taken too
#
# The first language searches the simulated bus (a minute or two); the others find the instruments
# in the settings file the first one left. TARVO_PRESET picks another build preset (e.g. ci).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
preset=${TARVO_PRESET:-release}

languages=()
for arg in "${@:-DE EN FR IT KR}"; do
    for word in $arg; do
        code=$(printf '%s' "$word" | tr '[:lower:]' '[:upper:]')
        [ "$code" = KO ] && code=KR
        case $code in
        DE | EN | FR | IT | KR) languages+=("$code") ;;
        *) echo "unknown language '$word' (DE EN FR IT KR)" >&2; exit 2 ;;
        esac
    done
done

[ -f "build/$preset/build.ninja" ] || cmake --preset "$preset"
cmake --build --preset "$preset" -j "$(nproc 2>/dev/null || echo 2)" --target tarvo-screenshots tarvo-sim

bin=$root/build/$preset/bin
out=$root/build/screenshots/$(date +%Y%m%d-%H%M%S)
work=$(mktemp -d /tmp/tarvo-shots.XXXXXX)
bus=$work/ttySIM0
second=$work/ttySIM1
"$bin/tarvo-sim" --link "$bus" --trelvan-link "$second" >"$work/sim.log" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null || true; wait $sim 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -e "$bus" ] && [ -e "$second" ] && break; sleep 0.1; done
[ -e "$bus" ] || { echo "the simulator did not start:" >&2; cat "$work/sim.log" >&2; exit 1; }

# The picture program's own settings file (beside it, named after it): the simulator's port, and per
# language the language; the instruments the first run finds stay in it for the next ones.
settings=$bin/tarvo-screenshots.INI
printf '[Programm]\ninterfacePort=%s\n' "$bus" >"$settings"
for code in "${languages[@]}"; do
    awk -v code="$code" 'BEGIN { print "[LanguageSelected]"; print "Language=" code }
        /^\[/ { skip = ($0 == "[LanguageSelected]") } !skip' "$settings" >"$work/settings"
    cp "$work/settings" "$settings"
    echo "$code ..."
    (cd "$bin" && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
        ./tarvo-screenshots "$out/$code" "$bus" "$second")
done
echo "Pictures in $out"

#!/usr/bin/env bash
# Runs every libFuzzer target of tests/fuzz for the given seconds each (default 30), each from its
# seed corpus tests/fuzz/corpus/<target>/. Installs clang and libFuzzer's runtime when missing and
# builds the fuzz preset first. What a run adds to the corpus stays in build/fuzz/corpus/<target>/; a
# crash, a sanitizer report or a time-out leaves its input in build/fuzz/findings/<target>/ and
# fails the script. Not part of scripts/test.sh: run it before resolving an issue that adds a reader.
#
#     scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
case "$seconds" in '' | *[!0-9]*) echo "usage: scripts/fuzz.sh [seconds]" >&2; exit 2 ;; esac

scripts/setup.sh

# libFuzzer links only where clang and its runtime (libclang-rt-*-dev on Debian 12) are both there.
fuzzer_links() {
    command -v clang++ >/dev/null 2>&1 || return 1
    local probe
    probe=$(mktemp -d)
    echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
        >"$probe/probe.cpp"
    local rc=0
    clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1 || rc=1
    rm -rf "$probe"
    return $rc
}
if ! fuzzer_links; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    packages=(clang libclang-rt-dev)
    echo "Installing: ${packages[*]}"
    if ! apt-cache show "${packages[@]}" >/dev/null 2>&1; then
        $sudo apt-get update -qq
    fi
    $sudo apt-get install -y -qq --no-install-recommends "${packages[@]}"
    fuzzer_links || { echo "clang cannot link a libFuzzer target" >&2; exit 1; }
fi

cmake --preset fuzz
cmake --build --preset fuzz -j "$(nproc 2>/dev/null || echo 2)"

# Absolute paths: some targets work in a folder of their own.
build=$PWD/build/fuzz
failed=()
for target in "$build"/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    seeds=$PWD/tests/fuzz/corpus/$name
    corpus=$build/corpus/$name
    findings=$build/findings/$name
    mkdir -p "$corpus" "$findings"
    echo "== $name: ${seconds} s"
    # New inputs go to the first folder, so the seed corpus in the source tree stays as it is.
    if ! "$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$findings/" "$corpus" "$seeds" >"$build/$name.log" 2>&1; then
        echo "   FINDING: see $build/$name.log and $findings/"
        grep -E "^(==[0-9]+==ERROR|SUMMARY|.*runtime error)" "$build/$name.log" | head -5 || true
        failed+=("$name")
    else
        grep -E "^stat::number_of_executed_units|^Done" "$build/$name.log" | tail -1 || true
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "Fuzzing found problems in: ${failed[*]}" >&2
    exit 1
fi
echo "No finding."

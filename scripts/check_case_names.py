#!/usr/bin/env python3
"""Every test case keeps its name: each test program is listed twice and both listings must name the
same cases, and no case of a parameterised suite may be named by its position or by printed bytes.
A case that changes its name between runs or builds cannot be named, filtered or compared.

usage: check_case_names.py PROGRAM...   (ctest runs it over every test program of the build)
       check_case_names.py --self-test
"""

import os
import re
import subprocess
import sys

# GoogleTest prints a parameter struct without a printer as "N-byte object <xx xx ...>".
BYTES = re.compile(r"byte object|<[0-9A-F]{2}( [0-9A-F]{2})+>|0x[0-9a-fA-F]{6,}")


def case_names(listing):
    """The cases of a --gtest_list_tests listing as "Suite.Case", comments left out."""
    names = []
    suite = None
    for line in listing.splitlines():
        if not line.strip() or line.startswith("Running main()"):
            continue
        text = line.split("#", 1)[0].rstrip()
        if not line.startswith(" "):
            suite = text.rstrip(".")
        elif suite is not None:
            names.append(suite + "." + text.strip())
    return names


def faults(first, second):
    """What is wrong with two listings of one program, one line each."""
    found = []
    a, b = case_names(first), case_names(second)
    if a != b:
        only_a = sorted(set(a) - set(b))
        only_b = sorted(set(b) - set(a))
        found.append("the two listings differ: first only %s, second only %s" % (only_a[:5], only_b[:5]))
    for name in a:
        if BYTES.search(name):
            found.append("%s: named by printed bytes" % name)
        suite, _, case = name.partition(".")
        if "/" in suite and "/" in case and re.fullmatch(r"\d+", case.rsplit("/", 1)[1]):
            found.append("%s: named by its position (give the suite a name generator)" % name)
    return found


def listing(program):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ASAN_OPTIONS="detect_leaks=0")
    done = subprocess.run([program, "--gtest_list_tests"], capture_output=True, text=True, env=env, timeout=120)
    if done.returncode != 0:
        raise RuntimeError("%s --gtest_list_tests ended with %d: %s" % (program, done.returncode, done.stderr[-500:]))
    return done.stdout


def self_test():
    stable = "Cases/Reader.\n  Reads/Whole  # GetParam() = 8-byte object <01 02>\nPlain.\n  Works\n"
    assert faults(stable, stable) == [], faults(stable, stable)
    moved = "Cases/Reader.\n  Reads/Whole\nPlain.\n  Works\n  Other\n"
    assert len(faults(stable, moved)) == 1
    by_position = "Cases/Reader.\n  Reads/0  # GetParam() = 1\n"
    assert "position" in faults(by_position, by_position)[0]
    printed = "Cases/Reader.\n  Reads/8-byte object <01 02 3F 00>\n"
    assert any("bytes" in f for f in faults(printed, printed))
    print("self-test passed")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    failed = []
    for program in argv[1:]:
        for fault in faults(listing(program), listing(program)):
            failed.append("%s: %s" % (os.path.basename(program), fault))
    for line in failed:
        print(line)
    print("%d programs listed twice, %d faults" % (len(argv) - 1, len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

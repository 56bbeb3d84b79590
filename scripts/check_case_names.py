#!/usr/bin/env python3
"""Every test case keeps its name: each test program is listed twice and both listings must name the
same cases, and no case of a parameterised suite may be named by its position. Every
gtest_discover_tests call of the build passes NO_PRETTY_VALUES: without it ctest names a case of a
parameterised suite by the printed bytes of its parameter, which change between runs and builds.
A case that changes its name between runs or builds cannot be named, filtered or compared.

usage: check_case_names.py [--cmake-tree DIR] PROGRAM...
                             (ctest runs it over the source tree and every test program of the build)
       check_case_names.py --self-test
"""

import os
import re
import subprocess
import sys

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
        suite, _, case = name.partition(".")
        if "/" in suite and "/" in case and re.fullmatch(r"\d+", case.rsplit("/", 1)[1]):
            found.append("%s: named by its position (give the suite a name generator)" % name)
    return found


DISCOVER = re.compile(r"\bgtest_discover_tests\s*\(", re.IGNORECASE)


def discover_calls(text):
    """The argument texts of the gtest_discover_tests calls in a CMake text, comments left out."""
    text = re.sub(r"#[^\n]*", "", text)
    calls = []
    for match in DISCOVER.finditer(text):
        depth, i = 1, match.end()
        while i < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[i], 0)
            i += 1
        calls.append((text.count("\n", 0, match.start()) + 1, text[match.end():i - 1]))
    return calls


def tree_faults(root):
    """Every gtest_discover_tests call under root that lets ctest print parameters into case names."""
    found = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith(".") and d != "build"]
        for name in files:
            if name != "CMakeLists.txt" and not name.endswith(".cmake"):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                for line, arguments in discover_calls(f.read()):
                    if "NO_PRETTY_VALUES" not in arguments.split():
                        found.append("%s:%d: gtest_discover_tests without NO_PRETTY_VALUES"
                                     % (os.path.relpath(path, root), line))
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
    calls = discover_calls("gtest_discover_tests(a # (\n NO_PRETTY_VALUES)\ngtest_discover_tests(b X(1))\n")
    assert [(line, "NO_PRETTY_VALUES" in args) for line, args in calls] == [(1, True), (3, False)], calls
    print("self-test passed")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    failed = []
    programs = argv[1:]
    if programs[:1] == ["--cmake-tree"]:
        failed += tree_faults(programs[1])
        programs = programs[2:]
    for program in programs:
        for fault in faults(listing(program), listing(program)):
            failed.append("%s: %s" % (os.path.basename(program), fault))
    for line in failed:
        print(line)
    print("%d programs listed twice, %d faults" % (len(programs), len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

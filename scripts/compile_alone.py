#!/usr/bin/env python3
"""Checks that every test file compiles on its own, outside the batches the ci preset compiles test
files in: each with its own compile command from a build folder without batches (its flags, warnings as
errors and precompiled header included), syntax and semantics only (no code is generated).

    scripts/compile_alone.py [--no-pch] BUILD_DIR [FOLDER ...]

BUILD_DIR is a configured build folder without test batches (ci-release) whose moc outputs and
precompiled headers exist; FOLDER picks the source files below the source root, or one file (default: tests).
--no-pch leaves the precompiled header out too: stricter (a file must include every header it uses,
also those the precompiled header holds), and several times dearer. Prints every file that does not
compile with the compiler's words and exits 1; exits 0 when all compile."""

import concurrent.futures
import json
import os
import resource
import shlex
import subprocess
import sys
import time


def standalone_command(entry, keep_pch):
    """The entry's compile command, compiling its own file only: no launcher, no object written, and
    without the precompiled header unless keep_pch."""
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    # The compiler launcher (ccache through "cmake -E env ...") goes: the compiler is the first word
    # that names a C or C++ compiler.
    start = next(i for i, word in enumerate(args)
                 if os.path.basename(word).rstrip("0123456789.-") in ("c++", "g++", "gcc", "cc",
                                                                      "clang", "clang++"))
    args = args[start:]
    out = []
    skip = False
    for word in args:
        if skip:
            skip = False
            continue
        if word in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if word in ("-MD", "-MMD", "-c"):
            continue
        if not keep_pch:
            if word == "-Winvalid-pch":
                continue
            if word == "-include":  # the precompiled header, as "-include <header>"
                skip = True
                continue
            if word.startswith("-include"):
                continue
        out.append(word)
    return out + ["-fsyntax-only"]


def main():
    args = sys.argv[1:]
    keep_pch = "--no-pch" not in args
    args = [a for a in args if a != "--no-pch"]
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    build = os.path.abspath(args[0])
    source_root = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
    folders = args[1:] or ["tests"]
    picks = [os.path.normpath(os.path.join(source_root, f)) for f in folders]
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    picked = {}
    for entry in entries:
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        if path.endswith((".cpp", ".cc")) and any(path == p or path.startswith(p + os.sep) for p in picks):
            picked[path] = entry  # one command per file
    if not picked:
        print(f"no files of {folders} in {build}/compile_commands.json", file=sys.stderr)
        return 2

    def check(item):
        path, entry = item
        result = subprocess.run(standalone_command(entry, keep_pch), cwd=entry["directory"],
                                capture_output=True, text=True)
        return path, result.returncode, result.stderr

    started = time.monotonic()
    failed = []
    # The cores this process may run on, as nproc counts them (a CI runner may be pinned to fewer).
    jobs = len(os.sched_getaffinity(0)) or 2
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for path, code, err in pool.map(check, sorted(picked.items())):
            if code != 0:
                failed.append(path)
                print(f"--- {os.path.relpath(path, source_root)} does not compile on its own:\n{err}",
                      file=sys.stderr)
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    print(f"{len(picked)} files compiled on their own "
          f"({'with' if keep_pch else 'without'} the precompiled header) in "
          f"{time.monotonic() - started:.0f} s, compiler CPU {used.ru_utime + used.ru_stime:.0f} s; "
          f"{len(failed)} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks that no core folder includes a header of a folder above it (run by ctest).

The core folders stand in floors, each using only the floors below it; folders on one floor don't use
each other. Two exceptions: the program facade shell/SProjectManager.h may be included from anywhere,
and devices/CDeviceContainer.cpp creates the drivers. The Qt folders (every ui/ folder) and
shell/main.cpp build on everything and are not checked; tests/, bench/, sim/ and tools/ aren't core.

Usage: check_floors.py [source root]   (default: the root this script lives in)
Prints each include that climbs as "file:line: text" on standard error; exit code 1 if there is one.
"""

import re
import sys
from pathlib import Path

FLOORS = [
    ["platform"],
    ["foundation"],
    ["comm"],
    ["devices"],
    ["drivers"],
    ["shell"],  # the shell's core services: shell/ without ui/ and main.cpp
    ["Justierung"],
    ["params", "logger"],
    ["correction", "mixer", "pressure"],
]
FLOOR_OF = {folder: level for level, folders in enumerate(FLOORS) for folder in folders}

ALLOWED_FROM_ANYWHERE = {"shell/SProjectManager.h"}
ALLOWED_FROM_FILE = {"devices/CDeviceContainer.cpp": {"drivers"}}
NOT_CHECKED = {"shell/main.cpp"}

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".inl"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def core_files(root):
    """The checked files of every core folder, as paths relative to root."""
    for folder in FLOOR_OF:
        for path in sorted((root / folder).rglob("*")):
            relative = path.relative_to(root)
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            if "ui" in relative.parts[1:-1] or relative.as_posix() in NOT_CHECKED:
                continue
            yield relative


def climbing_includes(root):
    """(file, line number, line) of each include that uses a folder the file's floor may not use."""
    found = []
    for relative in core_files(root):
        name = relative.as_posix()
        folder = relative.parts[0]
        text = (root / relative).read_text(encoding="utf-8", errors="replace")
        for number, line in enumerate(text.splitlines(), start=1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            target_folder = target.split("/", 1)[0]
            if "/" not in target or target_folder not in FLOOR_OF or target_folder == folder:
                continue
            if target in ALLOWED_FROM_ANYWHERE or target_folder in ALLOWED_FROM_FILE.get(name, ()):
                continue
            if FLOOR_OF[target_folder] >= FLOOR_OF[folder]:
                found.append((name, number, line.strip()))
    return found


def main(argv, root):
    if argv:
        root = Path(argv[0])
    missing = [folder for folder in FLOOR_OF if not (root / folder).is_dir()]
    if missing:
        print(f"check_floors: no folder {', '.join(missing)} under {root}", file=sys.stderr)
        return 2
    found = climbing_includes(root)
    for name, number, line in found:
        print(f"{name}:{number}: {line}", file=sys.stderr)
    if found:
        order = " < ".join(", ".join(folders) for folders in FLOORS)
        print(f"check_floors: {len(found)} include(s) climb the floors {order}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:], Path(__file__).resolve().parent.parent))

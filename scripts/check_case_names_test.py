#!/usr/bin/env python3
"""The case-name check fires on the real source tree: a copy of the tree's CMake files passes it, and
the same copy with NO_PRETTY_VALUES taken out of one gtest_discover_tests call fails it, naming the file.

usage: check_case_names_test.py SOURCE_DIR
"""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def copy_cmake_files(source, target):
    for folder, dirs, files in os.walk(source):
        dirs[:] = [d for d in dirs if not d.startswith(".") and d != "build"]
        for name in files:
            if name == "CMakeLists.txt" or name.endswith(".cmake"):
                path = os.path.join(folder, name)
                copy = os.path.join(target, os.path.relpath(path, source))
                os.makedirs(os.path.dirname(copy), exist_ok=True)
                shutil.copyfile(path, copy)


def check(tree):
    done = subprocess.run([sys.executable, os.path.join(HERE, "check_case_names.py"), "--cmake-tree", tree],
                          capture_output=True, text=True)
    return done.returncode, done.stdout


def main(argv):
    source = argv[1]
    with tempfile.TemporaryDirectory() as tree:
        copy_cmake_files(source, tree)
        code, out = check(tree)
        assert code == 0, "the unchanged tree fails the check:\n" + out

        edited = None
        for folder, _, files in os.walk(tree):
            for name in files:
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                if "gtest_discover_tests(" in text and "NO_PRETTY_VALUES" in text:
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(text.replace("NO_PRETTY_VALUES", "", 1))
                    edited = os.path.relpath(path, tree)
                    break
            if edited:
                break
        assert edited, "no gtest_discover_tests call with NO_PRETTY_VALUES found under " + source

        code, out = check(tree)
        assert code == 1, "the check passed a call without NO_PRETTY_VALUES:\n" + out
        assert edited in out and "NO_PRETTY_VALUES" in out, out
    print("the check fires on " + edited)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""Tests of check_floors.py on a small fixture tree (run by ctest)."""

import contextlib
import io
import sys
import tempfile
import unittest
from pathlib import Path

# ctest runs this from the source tree: leave no compiled copy of the script there.
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
import check_floors  # noqa: E402

# Every core folder with a file that uses the floor below it (and itself), the two exceptions, and
# the folders the check leaves out climbing freely.
FIXTURE = {
    "platform/Clock.h": '#include "platform/Trace.h"\n',
    "foundation/TDocument.cpp": '#include "foundation/TDocument.h"\n#include "platform/Clock.h"\n',
    "comm/CSerial.h": '#include "foundation/TDocument.h"\n#include "CInterface.h"\n',
    "devices/CDeviceNew.cpp": '#include "comm/CSerial.h"\n#include "shell/SProjectManager.h"\n',
    "devices/CDeviceContainer.cpp": '#include "drivers/CDeviceDravo6.h"\n',
    "drivers/CDeviceDravo6.h": '#include "devices/CDeviceNew.h"\n',
    "shell/SProjectManager.cpp": '#include "drivers/CDeviceDravo6.h"\n',
    "shell/main.cpp": '#include "pressure/ui/TTuningView.h"\n',
    "shell/ui/TfrmMain.cpp": '#include "logger/ui/TViewLogger.h"\n',
    "Justierung/LUT.cpp": '#include "shell/CatchPattern.h"\n',
    "params/PageWait.cpp": '#include "Justierung/LUT.h"\n',
    "logger/TRunEngine.cpp": '#  include "Justierung/LUT.h"\n#include <vector>\n',
    "correction/TExportData.cpp": '#include "params/PageWait.h"\n#include "logger/TRunEngine.h"\n',
    "mixer/TMixDocProject.cpp": '#include "logger/TDocChannelProject.h"\n',
    "pressure/CTuningWindowLogic.cpp": '#include "params/PageWait.h"\n',
    "foundation/ui/TView.cpp": '#include "correction/CPropertyRow.h"\n',
    "correction/README.md": '#include "mixer/TMixDocProject.h"\n',
}


class CheckFloorsTest(unittest.TestCase):
    def run_check(self, changes):
        with tempfile.TemporaryDirectory() as folder:
            root = Path(folder)
            for name, text in {**FIXTURE, **changes}.items():
                (root / name).parent.mkdir(parents=True, exist_ok=True)
                (root / name).write_text(text, encoding="utf-8")
            errors = io.StringIO()
            with contextlib.redirect_stderr(errors):
                code = check_floors.main([folder], None)
            return code, errors.getvalue()

    def test_fixture_passes_and_each_climbing_include_is_named_with_its_line(self):
        cases = [
            ("floors kept", {}, []),
            ("foundation uses a folder above", {"foundation/CPropertyRow.cpp":
                                                '#include "foundation/CPropertyRow.h"\n\n'
                                                '#include "Justierung/TListRowElement.h"\n'},
             ['foundation/CPropertyRow.cpp:3: #include "Justierung/TListRowElement.h"']),
            ("comm header uses devices", {"comm/IInterfaceOwner.h": '#include "devices/enumOrderID.h"\n'},
             ['comm/IInterfaceOwner.h:1: #include "devices/enumOrderID.h"']),
            ("shell core uses a folder above it", {"shell/CMainTabs.cpp": '#include "correction/X.h"\n'},
             ['shell/CMainTabs.cpp:1: #include "correction/X.h"']),
            ("a driver uses the shell beyond the facade", {"drivers/CTrelvanCommands.cpp":
                                                           '#include "shell/SProjectManager.h"\n'
                                                           '#include "shell/CatchPattern.h"\n'},
             ['drivers/CTrelvanCommands.cpp:2: #include "shell/CatchPattern.h"']),
            ("another devices file creates a driver",
             {"devices/CDeviceDB.cpp": '#include "drivers/CDeviceDravo6.h"\n'},
             ['devices/CDeviceDB.cpp:1: #include "drivers/CDeviceDravo6.h"']),
            ("one floor, two folders", {"params/TDocParamDumpFile.cpp": '#include "logger/TRunEngine.h"\n'},
             ['params/TDocParamDumpFile.cpp:1: #include "logger/TRunEngine.h"']),
            ("the top floor's folders side by side", {"mixer/TRunMixEngine.cpp": '#include "pressure/X.h"\n'},
             ['mixer/TRunMixEngine.cpp:1: #include "pressure/X.h"']),
            ("nested core folder", {"platform/detail/Line.h": '#include "comm/CSerial.h"\n'},
             ['platform/detail/Line.h:1: #include "comm/CSerial.h"']),
        ]
        for title, changes, expected in cases:
            with self.subTest(title):
                code, errors = self.run_check(changes)
                lines = [line for line in errors.splitlines() if not line.startswith("check_floors:")]
                self.assertEqual(lines, expected)
                self.assertEqual(code, 1 if expected else 0)

    def test_a_root_without_the_core_folders_fails(self):
        with tempfile.TemporaryDirectory() as folder:
            errors = io.StringIO()
            with contextlib.redirect_stderr(errors):
                code = check_floors.main([folder], None)
        self.assertEqual(code, 2)
        self.assertIn("no folder platform, foundation", errors.getvalue())


if __name__ == "__main__":
    unittest.main()

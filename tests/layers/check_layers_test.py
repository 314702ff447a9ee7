#!/usr/bin/env python3
"""The layer check must catch a wrong include in every room: each row plants
one line into a copy of src/ and expects the check to name it.

Usage: check_layers_test.py SRC_DIR
"""

import pathlib
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import check_layers  # noqa: E402

SRC = None

# (file, line planted at its top, what the complaint says)
PLANTED = [
    ("core/input.cpp", '#include "platform/os/data_file.h"', "core/ may not include"),
    ("fisher/net.cpp", '#include "sea/fish.h"', "fisher/ may not include"),
    ("sea/fish.cpp", '#include "shell/title.h"', "sea/ may not include"),
    ("shell/round.cpp", '#include "platform/window/window_config.h"', "shell/ may not include"),
    ("replay/script.cpp", '#include "platform/headless/headless.h"', "replay/ may not include"),
    ("entry/board_name.cpp", '#include "shell/texts.h"', "entry/ may not include"),
    ("entry/debug_keys.cpp", '#include "board/store.h"', "entry/ may not include"),
    ("replay/script.cpp", '#include "entry/board_name.h"', "replay/ may not include"),
    ("sim/run.cpp", '#include "platform/window/window_config.h"', "sim/ may not include"),
    ("board/server.cpp", '#include "platform/window/window_config.h"',
     "board/ may not include"),
    ("board/round_check.cpp", '#include "sim/run.h"', "board/ may not include"),
    ("shell/round.cpp", '#include "board/store.h"', "shell/ may not include"),
    ("platform/api/random.cpp", '#include "platform/os/data_file.h"',
     "platform/api/ may not include"),
    ("platform/os/data_file.cpp", '#include "platform/shared/canvas.h"',
     "platform/os/ may not include"),
    ("platform/shared/canvas.cpp", '#include "platform/window/keys.h"',
     "platform/shared/ may not include"),
    ("platform/window/window.cpp", '#include "platform/headless/headless.h"',
     "platform/window/ may not include"),
    ("platform/headless/headless.cpp", '#include "platform/window/keys.h"',
     "platform/headless/ may not include"),
    ("platform/web/web_page.cpp", '#include "platform/window/window_config.h"',
     "platform/web/ may not include"),
    ("core/input.cpp", "#include <SDL.h>", "only the backends include <SDL.h>"),
    ("platform/api/random.cpp", "#include <SDL.h>", "only the backends include <SDL.h>"),
    ("platform/os/data_file.cpp", "#include <SDL_image.h>", "only the backends include"),
    ("platform/window/window.cpp", "#include <unistd.h>", "only platform/os/ includes <unistd.h>"),
    ("platform/shared/canvas.cpp", "#include <windows.h>", "only platform/os/ includes"),
    ("shell/hiscore_file.cpp", "#include <sys/stat.h>", "only platform/os/ includes"),
    ("replay/key_recording.cpp", "#include <fcntl.h>", "only platform/os/ includes"),
    ("platform/shared/fonts.cpp", "#if defined(_WIN32)\n#endif", "tells the systems apart"),
    ("sim/main.cpp", "#ifdef _WIN32\n#endif", "tells the systems apart"),
    ("board/site.cpp", "#include <unistd.h>", "only platform/os/ includes <unistd.h>"),
    # touch_controls.h reaches key_bindings.h through the window's settings.
    ("platform/window/key_bindings.cpp", '#include "platform/window/touch_controls.h"',
     "runs back up"),
]


class Planted(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp()
        self.src = pathlib.Path(self.work) / "src"
        shutil.copytree(SRC, self.src)

    def tearDown(self):
        shutil.rmtree(self.work)

    def test_the_tree_as_it_is_passes(self):
        self.assertEqual(check_layers.faults_in(self.src), [])

    def test_each_planted_line_is_named(self):
        for relative, line, complaint in PLANTED:
            with self.subTest(file=relative, line=line):
                path = self.src / relative
                kept = path.read_text()
                path.write_text(line + "\n" + kept)
                try:
                    faults = check_layers.faults_in(self.src)
                    self.assertEqual(len(faults), 1, faults)
                    self.assertTrue(faults[0].startswith(relative + ":1: "), faults)
                    self.assertIn(complaint, faults[0])
                finally:
                    path.write_text(kept)

    def test_a_folder_in_no_room_is_named(self):
        (self.src / "extra").mkdir()
        (self.src / "extra" / "thing.cpp").write_text("int thing;\n")
        self.assertEqual(len(check_layers.faults_in(self.src)), 1)


if __name__ == "__main__":
    SRC = pathlib.Path(sys.argv.pop(1))
    unittest.main()

# The tools are rerunnable: two runs of each write the same bytes, and those are the bytes
# checked in under content/ (run tools/make_content after changing a tool).
import filecmp
import os
import subprocess
import sys
import tempfile
import unittest

from support import CONTENT, TOOLS

GENERATORS = {"make_models.py": "models", "make_materials.py": "materials",
              "make_textures.py": "textures", "make_audio.py": "audio"}


class Determinism(unittest.TestCase):
    def test_two_runs_match_each_other_and_the_checked_in_content(self):
        with tempfile.TemporaryDirectory() as tmp:
            runs = []
            for run in ("a", "b"):  # all eight runs at once: the audio takes the longest
                for tool, folder in GENERATORS.items():
                    out = os.path.join(tmp, run, folder)
                    runs.append(subprocess.Popen([sys.executable, os.path.join(TOOLS, tool), "--out", out],
                                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE))
            for p in runs:
                _, err = p.communicate()
                self.assertEqual(p.returncode, 0, err.decode())
            for folder in GENERATORS.values():
                with self.subTest(folder=folder):
                    a, b = os.path.join(tmp, "a", folder), os.path.join(tmp, "b", folder)
                    names = sorted(os.listdir(a))
                    self.assertEqual(names, sorted(os.listdir(b)))
                    same, differ, missing = filecmp.cmpfiles(a, b, names, shallow=False)
                    self.assertEqual(differ + missing, [], "two runs differ")
                    checked_in = os.path.join(CONTENT, folder)
                    self.assertEqual(names, sorted(os.listdir(checked_in)),
                                     "content/%s holds other files than the tool writes" % folder)
                    same, differ, missing = filecmp.cmpfiles(a, checked_in, names, shallow=False)
                    self.assertEqual(differ + missing, [], "content/%s is stale: run tools/make_content" % folder)


if __name__ == "__main__":
    unittest.main()

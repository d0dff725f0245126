# Paths shared by the content tools' tests.
import os
import sys

TOOLS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROOT = os.path.dirname(TOOLS)
CONTENT = os.path.join(ROOT, "content")
sys.path.insert(0, TOOLS)


def content_files(folder, ext):
    d = os.path.join(CONTENT, folder)
    return sorted(f for f in os.listdir(d) if f.endswith(ext))


def read(folder, name):
    with open(os.path.join(CONTENT, folder, name), "rb") as f:
        return f.read()

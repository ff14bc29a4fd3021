#!/usr/bin/python3
# Reads what a screen reader can read of an application, as it stands: the
# name and the text of each accessible object, one a line, indented by
# depth. Waits until COUNT lines of the application's hold WORDS, or until
# SECONDS have passed:  atspi-tree.py APPLICATION WORDS COUNT SECONDS
import sys
import time

import pyatspi

application, words, count, seconds = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])


def lines(node, depth, out):
    try:
        name, role = node.name, node.getRoleName()
    except Exception:
        return
    try:
        text = node.queryText().getText(0, -1)
    except Exception:
        text = ""
    out.append("%s%s [%s] %s" % ("  " * depth, role, name, text))
    for k in range(node.childCount if depth < 40 else 0):
        try:
            lines(node.getChildAtIndex(k), depth + 1, out)
        except Exception:
            pass


deadline = time.time() + seconds
out = []
while time.time() < deadline:
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == application:
            out = []
            lines(app, 0, out)
    if sum(words in line for line in out) >= count:
        break
    time.sleep(0.5)
print("\n".join(out))

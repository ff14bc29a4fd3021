#!/usr/bin/python3
# Listens on the accessibility bus, as a screen reader does, and prints what
# it would follow of the application named, one event a line, until SECONDS
# have passed:  atspi-names.py APPLICATION SECONDS
#   name: NAME          an object's accessible name changed
#   focus: ROLE: NAME   an object took the focus
#   window: ROLE: NAME  a window became the active one
# "ready" on the first line says it listens.
import sys

import pyatspi
from gi.repository import GLib

application, seconds = sys.argv[1], float(sys.argv[2])


def ours(event):
    try:
        return event.host_application.name == application
    except Exception:
        return False


def described(source):
    try:
        return "%s: %s" % (source.getRoleName(), source.name)
    except Exception:
        return "?"


def named(event):
    if ours(event):
        print("name:", event.source.name, flush=True)


def focused(event):
    if ours(event) and event.detail1 == 1:
        print("focus:", described(event.source), flush=True)


def activated(event):
    if ours(event):
        print("window:", described(event.source), flush=True)


pyatspi.Registry.registerEventListener(named, "object:property-change:accessible-name")
pyatspi.Registry.registerEventListener(focused, "object:state-changed:focused")
pyatspi.Registry.registerEventListener(activated, "window:activate")
GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
GLib.idle_add(lambda: print("ready", flush=True) and False)
pyatspi.Registry.start()

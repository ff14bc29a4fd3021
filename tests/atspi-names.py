#!/usr/bin/python3
# Listens on the accessibility bus, as a screen reader does, and prints each
# new accessible name of an object of the application named, one a line,
# until SECONDS have passed:  atspi-names.py APPLICATION SECONDS
# "ready" on the first line says it listens.
import sys

import pyatspi
from gi.repository import GLib

application, seconds = sys.argv[1], float(sys.argv[2])


def heard(event):
    try:
        if event.host_application.name != application:
            return
    except Exception:
        return
    print("name:", event.source.name, flush=True)


pyatspi.Registry.registerEventListener(heard, "object:property-change:accessible-name")
GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
GLib.idle_add(lambda: print("ready", flush=True) and False)
pyatspi.Registry.start()

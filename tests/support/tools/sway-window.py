#!/usr/bin/env python3
"""Prints how the compositor (sway, through swaymsg) shows the first window titled TITLE:
its rectangle on the output as WIDTHxHEIGHT+X+Y, whether it is full screen (0 or 1), and
whether the compositor counts an idle inhibitor of its own for it (true or false). Prints
nothing, and ends with 1, where no window has that title.

    sway-window.py TITLE"""
import json
import subprocess
import sys


def views(node):
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from views(child)


def main():
    title = sys.argv[1]
    tree = subprocess.run(["swaymsg", "-r", "-t", "get_tree"], check=True, capture_output=True, text=True).stdout
    for view in views(json.loads(tree)):
        if view.get("type") in ("con", "floating_con") and view.get("name") == title and "pid" in view:
            rect = view["rect"]
            print(f"{rect['width']}x{rect['height']}+{rect['x']}+{rect['y']}", view.get("fullscreen_mode", 0),
                  str(view.get("inhibit_idle", False)).lower())
            return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())

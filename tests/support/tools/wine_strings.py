#!/usr/bin/env python3
"""The strings that a Wine debug channel shows a call with, as they were.

Usage: wine_strings.py LOG FUNCTION

Prints, for each line of LOG in which Wine's debug output (WINEDEBUG=+CHANNEL) shows
FUNCTION with a string, its class (err, warn, fixme or trace) and the string, with Wine's
escapes undone (debugstr_w writes \\xxxx for what is not ASCII). A string Wine cut short
("..." after its closing quote) ends with "...". Imported by event-log.py."""
import re
import sys

ESCAPES = {"n": "\n", "r": "\r", "t": "\t", '"': '"', "\\": "\\"}


def unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] != "\\":
            out.append(text[i])
            i += 1
        elif text[i + 1] in ESCAPES:
            out.append(ESCAPES[text[i + 1]])
            i += 2
        else:
            out.append(chr(int(text[i + 1 : i + 5], 16)))
            i += 5
    return "".join(out)


def calls(lines, function):
    """(class, string, cut) for each line showing FUNCTION with a string."""
    pattern = re.compile(
        r'^[0-9a-f]+:(err|warn|fixme|trace):[a-z0-9_]+:' + re.escape(function) + r' L"((?:[^"\\]|\\.)*)"(\.\.\.)?$'
    )
    for line in lines:
        found = pattern.match(line.rstrip("\n"))
        if found:
            yield found.group(1), unescape(found.group(2)), bool(found.group(3))


if __name__ == "__main__":
    with open(sys.argv[1], encoding="utf-8", errors="replace") as log:
        for kind, text, cut in calls(log, sys.argv[2]):
            print(f"{kind} {text}{'...' if cut else ''}")

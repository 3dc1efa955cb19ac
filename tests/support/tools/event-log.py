#!/usr/bin/env python3
"""The board's lines in the Windows event log, as Wine's eventlog debug channel shows the
calls of ReportEventW (WINEDEBUG=+eventlog), read from the output of a run of Sartelo.exe
that holds its standard error as well.

Usage: event-log.py LOG

Prints one line for each call, its type (error, warning or information) and its text, and
fails unless the calls are the lines on standard error, one each, in the same order, with
the same texts. Wine writes an error with its err class, a warning with warn and
information with trace, and cuts a long text short ("..." after its closing quote)."""
import re
import sys

from wine_strings import calls as wine_calls

STAMPED = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(?:[+-]\d\d:\d\d|Z)? (.*)$")
TYPES = {"err": "error", "warn": "warning", "trace": "information"}


def main():
    with open(sys.argv[1], encoding="utf-8", errors="replace") as log:
        lines = log.read().splitlines()
    calls = [(TYPES.get(kind, kind), text, cut) for kind, text, cut in wine_calls(lines, "ReportEventW")]
    logged = [found.group(1) for found in map(STAMPED.match, lines) if found]
    for kind, text, cut in calls:
        print(f"{kind} {text}{'...' if cut else ''}")
    if len(calls) != len(logged):
        sys.exit(f"{len(logged)} lines on standard error, {len(calls)} calls of ReportEventW")
    for line, (kind, text, cut) in zip(logged, calls):
        if line != text and not (cut and line.startswith(text)):
            sys.exit(f"standard error has {line!r}, the event log {text!r}")


if __name__ == "__main__":
    main()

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

STAMPED = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(?:[+-]\d\d:\d\d|Z)? (.*)$")
CALL = re.compile(r'^[0-9a-f]+:(err|warn|trace):eventlog:ReportEventW L"((?:[^"\\]|\\.)*)"(\.\.\.)?$')
TYPES = {"err": "error", "warn": "warning", "trace": "information"}
ESCAPES = {"n": "\n", "r": "\r", "t": "\t", '"': '"', "\\": "\\"}


def unescape(text):
    """The text of a string as Wine's debugstr_w writes it: \\xxxx for what is not ASCII."""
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


def main():
    logged, calls = [], []
    with open(sys.argv[1], encoding="utf-8", errors="replace") as log:
        for line in log:
            line = line.rstrip("\n")
            call = CALL.match(line)
            if call:
                calls.append((TYPES[call.group(1)], unescape(call.group(2)), bool(call.group(3))))
                continue
            stamped = STAMPED.match(line)
            if stamped:
                logged.append(stamped.group(1))
    for kind, text, cut in calls:
        print(f"{kind} {text}{'...' if cut else ''}")
    if len(calls) != len(logged):
        sys.exit(f"{len(logged)} lines on standard error, {len(calls)} calls of ReportEventW")
    for line, (kind, text, cut) in zip(logged, calls):
        if line != text and not (cut and line.startswith(text)):
            sys.exit(f"standard error has {line!r}, the event log {text!r}")


if __name__ == "__main__":
    main()

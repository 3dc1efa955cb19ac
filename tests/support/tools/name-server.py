#!/usr/bin/env python3
"""A name server for tests that can fall silent: it answers A queries for one name with
one IPv4 address (NXDOMAIN for any other name, no record for other types), or swallows
every query without an answer.

    name-server.py LISTEN_ADDRESS NAME ADDRESS

Commands, one a line on standard input, each acknowledged with "OK <command>":
"silent" (swallow queries from now on), "answer" (answer them again). It prints
"READY" once it listens on LISTEN_ADDRESS, UDP port 53, and ends with its input.
"""
import os
import select
import socket
import struct
import sys


def question_end(packet):
    at = 12
    while packet[at] != 0:
        at += packet[at] + 1
    return at + 1


def qname(packet):
    labels, at = [], 12
    while packet[at] != 0:
        labels.append(packet[at + 1:at + 1 + packet[at]].decode("ascii", "replace"))
        at += packet[at] + 1
    return ".".join(labels).lower()


def answer(packet, name, address):
    ident, = struct.unpack("!H", packet[:2])
    end = question_end(packet)
    qtype, _qclass = struct.unpack("!HH", packet[end:end + 4])
    question = packet[12:end + 4]
    if qname(packet) != name:
        return struct.pack("!HHHHHH", ident, 0x8183, 1, 0, 0, 0) + question
    if qtype != 1:
        return struct.pack("!HHHHHH", ident, 0x8180, 1, 0, 0, 0) + question
    record = struct.pack("!HHHIH", 0xC00C, 1, 1, 0, 4) + socket.inet_aton(address)
    return struct.pack("!HHHHHH", ident, 0x8180, 1, 1, 0, 0) + question + record


def reply(line):
    # One write for the line and its end: a reader never sees one without the other.
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def main():
    listen, name, address = sys.argv[1], sys.argv[2].lower(), sys.argv[3]
    server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    server.bind((listen, 53))
    reply("READY")
    silent = False
    pending = b""
    while True:
        ready, _, _ = select.select([server, sys.stdin], [], [])
        if sys.stdin in ready:
            # Read from the descriptor itself: sys.stdin's own buffer could take in two
            # commands at once and leave the second unseen by select() until a third came.
            data = os.read(sys.stdin.fileno(), 4096)
            if not data:
                return
            pending += data
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                command = line.decode("utf-8", "replace").strip()
                if command in ("silent", "answer"):
                    silent = command == "silent"
                reply("OK " + command)
        if server in ready:
            packet, client = server.recvfrom(512)
            if not silent and len(packet) > 12:
                try:
                    server.sendto(answer(packet, name, address), client)
                except (IndexError, struct.error):
                    pass


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""A misbehaving server for the tests: a proxy on 127.0.0.1 between the board and the real
test server that forwards the MySQL protocol faithfully until told to misbehave.

    fault-proxy.py UPSTREAM_PORT [UPSTREAM_PORT...]

With more than one upstream port it is a round-robin balancer: each new connection goes to
the next of them in turn, the first to the first. It listens on a free port of 127.0.0.1 and prints "PORT <n>" on stdout. Then it reads
commands on stdin, one a line, and answers each with "OK <command>" once it holds:

    pass                 forward everything as it comes
    trickle [RATE]       the server's bytes reach the client at RATE bytes a second (1)
    silent               the server's bytes are held back, for ever
    corrupt [N]          the answers to the next N SELECTs (1) arrive garbled: after the first
                         packet every payload byte, the packet headers kept, so the client
                         reads malformed packets rather than waiting for more
    cut [N]              the answers to the next N SELECTs (1) stop after their first packet,
                         and both sides are closed
    stall N              the answer to the next SELECT stops after its first N packets, and
                         the rest is held back for as long as the connection lasts: a
                         server that stops in the middle of the rows
    error CODE [TEXT]    the next SELECT is answered by the proxy with this error packet and
                         never reaches the server
    refuse CODE [TEXT]   new connections get this error packet instead of the greeting
    hold                 new connections are taken and never answered nor forwarded, not
                         even once the mode turns back to pass: connects that never end, as
                         over a dead link; new connections after "pass" are served again

Held-back and trickling bytes go out at once when the mode turns back to pass. It ends
when stdin closes. Only 127.0.0.1 is ever used.
"""

import socket
import struct
import sys
import threading
import time

COM_QUERY = 0x03

lock = threading.Condition()
state = {
    "mode": "pass",  # pass | trickle | silent
    "rate": 1.0,
    "armed": [],  # ("corrupt",) | ("cut",) | ("stall", n) | ("error", code, text): one for each next query
    "refuse": None,  # (code, text) for new connections
    "hold": False,  # new connections are held, unanswered, until the proxy ends
}
held = []


def error_packet(sequence, code, text):
    payload = b"\xff" + struct.pack("<H", code) + b"#HY000" + text.encode("utf-8")
    return struct.pack("<I", len(payload))[:3] + bytes([sequence]) + payload


def close_quietly(sock):
    try:
        sock.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass
    try:
        sock.close()
    except OSError:
        pass


def packets(sock):
    """The packets read from `sock`, each as (header, payload); ends when the peer closes."""
    buffer = b""
    while True:
        while len(buffer) >= 4:
            length = int.from_bytes(buffer[:3], "little")
            if len(buffer) < 4 + length:
                break
            yield buffer[:4], buffer[4 : 4 + length]
            buffer = buffer[4 + length :]
        try:
            chunk = sock.recv(65536)
        except OSError:
            return
        if not chunk:
            return
        buffer += chunk


class Connection:
    def __init__(self, client, server):
        self.client = client
        self.server = server
        self.corrupting = None  # "armed", then "started" once the answer's first packet passed
        self.cut_after = None  # packets still to forward before the cut
        self.stall_after = None  # packets still to forward before the rest is held back
        self.closed = False

    def close(self):
        self.closed = True
        close_quietly(self.client)
        close_quietly(self.server)

    def send_to_client(self, data):
        """Sends server bytes to the client as the mode says; False once the client is gone."""
        sent = 0
        while sent < len(data) and not self.closed:
            with lock:
                while state["mode"] == "silent" and not self.closed:
                    lock.wait(0.2)
                mode, rate = state["mode"], state["rate"]
            try:
                if mode == "trickle":
                    self.client.sendall(data[sent : sent + 1])
                    sent += 1
                    with lock:
                        lock.wait(1.0 / rate)
                else:
                    self.client.sendall(data[sent:])
                    sent = len(data)
            except OSError:
                return False
        return not self.closed

    def client_to_server(self):
        for header, payload in packets(self.client):
            # Only SELECT statements meet the armed faults: a session's set-up gets through.
            if header[3] == 0 and payload[:1] == bytes([COM_QUERY]) and payload[1:].lstrip()[:6].lower() == b"select":
                with lock:
                    armed = state["armed"].pop(0) if state["armed"] else None
                if armed and armed[0] == "error":
                    if not self.send_to_client(error_packet(1, armed[1], armed[2])):
                        break
                    continue
                if armed and armed[0] == "corrupt":
                    self.corrupting = "armed"
                if armed and armed[0] == "cut":
                    self.cut_after = 1
                if armed and armed[0] == "stall":
                    self.stall_after = armed[1]
            try:
                self.server.sendall(header + payload)
            except OSError:
                break
        self.close()

    def server_to_client(self):
        for header, payload in packets(self.server):
            if self.corrupting == "started":
                payload = bytes(b ^ 0x5A for b in payload)
            elif self.corrupting:
                self.corrupting = "started"  # the first packet, the column count, stays whole
            if not self.send_to_client(header + payload):
                break
            if self.cut_after is not None:
                self.cut_after -= 1
                if self.cut_after <= 0:
                    break
            if self.stall_after is not None:
                self.stall_after -= 1
                if self.stall_after <= 0:
                    while not self.closed:
                        time.sleep(0.05)
                    break
        self.close()


def serve(listener, upstream_ports):
    turn = 0
    while True:
        try:
            client, _ = listener.accept()
        except OSError:
            return
        with lock:
            refuse, hold = state["refuse"], state["hold"]
        if hold:
            held.append(client)
            continue
        if refuse:
            try:
                client.sendall(error_packet(0, refuse[0], refuse[1]))
            except OSError:
                pass
            close_quietly(client)
            continue
        upstream_port = upstream_ports[turn % len(upstream_ports)]
        turn += 1
        try:
            server = socket.create_connection(("127.0.0.1", upstream_port))
        except OSError:
            close_quietly(client)
            continue
        connection = Connection(client, server)
        threading.Thread(target=connection.client_to_server, daemon=True).start()
        threading.Thread(target=connection.server_to_client, daemon=True).start()


def command(line):
    words = line.split(" ", 2)  # an error's text keeps its own spaces
    name = words[0]
    with lock:
        if name == "pass":
            state["mode"] = "pass"
            state["hold"] = False
        elif name == "hold":
            state["hold"] = True
        elif name == "trickle":
            state["mode"] = "trickle"
            state["rate"] = float(words[1]) if len(words) > 1 else 1.0
        elif name == "silent":
            state["mode"] = "silent"
        elif name == "stall":
            state["armed"].append(("stall", int(words[1])))
        elif name in ("corrupt", "cut"):
            state["armed"] += [(name,)] * (int(words[1]) if len(words) > 1 else 1)
        elif name == "error":
            state["armed"].append(("error", int(words[1]), words[2] if len(words) > 2 else ""))
        elif name == "refuse":
            state["refuse"] = (int(words[1]), words[2] if len(words) > 2 else "") if int(words[1]) else None
        else:
            raise ValueError("unknown command " + name)
        lock.notify_all()


def main():
    upstream_ports = [int(port) for port in sys.argv[1:]]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    threading.Thread(target=serve, args=(listener, upstream_ports), daemon=True).start()
    print("PORT %d" % listener.getsockname()[1], flush=True)
    for line in sys.stdin:
        line = line.rstrip("\n")
        command(line)
        print("OK " + line, flush=True)
    close_quietly(listener)


if __name__ == "__main__":
    main()

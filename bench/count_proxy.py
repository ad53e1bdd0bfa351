# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 orvel contributors
#
# A loopback TCP relay that counts what passes: bytes each way, connections, and request
# lines seen by the client side. Prints its port on the first line of stdout, then waits; on
# SIGTERM it writes "connections N requests N up N down N" to the file named by its second
# argument; SIGUSR1 sets the counts back to zero. usage: count_proxy.py TARGET_PORT REPORT_FILE
import selectors
import signal
import socket
import sys

target = int(sys.argv[1])
report = sys.argv[2]
totals = {"connections": 0, "requests": 0, "up": 0, "down": 0}


def finish(*_):
    with open(report, "w") as out:
        out.write(" ".join(f"{k} {v}" for k, v in totals.items()) + "\n")
    sys.exit(0)


def restart(*_):
    for k in totals:
        totals[k] = 0


signal.signal(signal.SIGTERM, finish)
# SIGUSR1 starts the count again from zero (the start of a measured period).
signal.signal(signal.SIGUSR1, restart)
sel = selectors.DefaultSelector()
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", 0))
listener.listen(16)
print(listener.getsockname()[1], flush=True)
sel.register(listener, selectors.EVENT_READ, None)
peers = {}

while True:
    for key, _ in sel.select():
        sock = key.fileobj
        if sock is listener:
            client, _ = listener.accept()
            upstream = socket.create_connection(("127.0.0.1", target))
            peers[client], peers[upstream] = (upstream, "up"), (client, "down")
            sel.register(client, selectors.EVENT_READ, None)
            sel.register(upstream, selectors.EVENT_READ, None)
            totals["connections"] += 1
            continue
        data = sock.recv(65536)
        other, way = peers.get(sock, (None, None))
        if not data or other is None:
            for s in (sock, other):
                if s is not None and s in peers:
                    sel.unregister(s)
                    peers.pop(s, None)
                    s.close()
            continue
        totals[way] += len(data)
        if way == "up":
            totals["requests"] += sum(data.count(m) for m in (b"GET /", b"POST /", b"PATCH /", b"DELETE /"))
        other.sendall(data)

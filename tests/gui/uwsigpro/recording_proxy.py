#!/usr/bin/env python3
"""A proxy on loopback that forwards nothing: it writes the first line of
every request it receives (a proxied GET names the whole address, a CONNECT
the host and port) to the log and answers 502.  A connection closed before
any request gives an empty line.

    recording_proxy.py <log file> <port file>

The port it listens on (chosen by the system) is written to the port file
once it listens.
"""
import socket
import socketserver
import sys

LOG, PORT_FILE = sys.argv[1], sys.argv[2]


class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        line = self.rfile.readline(4096).decode("latin-1").rstrip("\r\n")
        with open(LOG, "a") as log:
            log.write(line + "\n")
        try:
            self.wfile.write(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
        except OSError:
            pass


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True
    address_family = socket.AF_INET


with Server(("127.0.0.1", 0), Handler) as server:
    open(LOG, "a").close()
    with open(PORT_FILE + ".part", "w") as f:
        f.write(str(server.server_address[1]))
    import os
    os.rename(PORT_FILE + ".part", PORT_FILE)
    server.serve_forever()

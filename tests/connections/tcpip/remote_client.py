#!/usr/bin/python3
"""A remote-control client for the tests: one TCP connection to the server,
driven line by line from stdin, one answer line per command on stdout.

    connect <port>      opens the connection                 -> "ok" or "error <text>"
    send <hex>          sends the bytes and reads the reply  -> "reply <hex>" (empty: nothing came)
    write <hex>         sends the bytes only                 -> "ok"
    read                reads what arrives without sending   -> "reply <hex>"
    close               closes the connection                -> "ok"
    poll                what has arrived by now, without waiting -> "reply <hex>"
    dead <n> <port>     opens n connections and closes each at once, without
                        sending anything (clients that have gone)  -> "ok"

A reply is complete when it ends with '|', or when nothing more arrives for
a quiet time after its first byte (a reply without '|', "Error:Transmission").
Waiting for a first byte ends after 10 s.
"""

import socket
import sys

FIRST_BYTE_S = 10.0
QUIET_S = 0.6


def read_reply(sock):
    data = b""
    sock.settimeout(FIRST_BYTE_S)
    while True:
        try:
            chunk = sock.recv(65536)
        except socket.timeout:
            return data
        if not chunk:
            return data
        data += chunk
        if data.endswith(b"|"):
            return data
        sock.settimeout(QUIET_S)


def main():
    sock = None
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        try:
            if words[0] == "connect":
                sock = socket.create_connection(("127.0.0.1", int(words[1])), timeout=FIRST_BYTE_S)
                print("ok", flush=True)
            elif words[0] == "send":
                sock.sendall(bytes.fromhex(words[1]) if len(words) > 1 else b"")
                print("reply " + read_reply(sock).hex(), flush=True)
            elif words[0] == "write":
                sock.sendall(bytes.fromhex(words[1]))
                print("ok", flush=True)
            elif words[0] == "read":
                print("reply " + read_reply(sock).hex(), flush=True)
            elif words[0] == "poll":
                sock.setblocking(False)
                data = b""
                try:
                    while True:
                        chunk = sock.recv(65536)
                        if not chunk:
                            break
                        data += chunk
                except BlockingIOError:
                    pass
                finally:
                    sock.setblocking(True)
                print("reply " + data.hex(), flush=True)
            elif words[0] == "dead":
                for _ in range(int(words[1])):
                    socket.create_connection(("127.0.0.1", int(words[2])), timeout=FIRST_BYTE_S).close()
                print("ok", flush=True)
            elif words[0] == "close":
                sock.close()
                sock = None
                print("ok", flush=True)
        except OSError as e:
            print("error " + str(e).replace("\n", " "), flush=True)
    if sock is not None:
        sock.close()


if __name__ == "__main__":
    main()

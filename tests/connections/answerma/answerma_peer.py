#!/usr/bin/python3
"""The answering machine on the far end of a pseudo-terminal pair.

Opens the terminal named on the command line, prints "open", then answers
every command line: RESET with "Ready" and, once, "ringRing" (case mixed on
purpose), PICKUP with "PICKEDUP", HANGUP with "line HUNGUP". After the
number of commands given as the second argument it ends.  Every raw command
it receives is printed at once (Python repr, one a line).
"""
import os
import sys
import termios
import tty

path, count = sys.argv[1], int(sys.argv[2])
fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
tty.setraw(fd)
termios.tcflush(fd, termios.TCIOFLUSH)
print("open", flush=True)
answers = {b"RESET": [b"Ready\r\n", b"ringRing\r\n"], b"PICKUP": [b"PICKEDUP\r\n"], b"HANGUP": [b"line HUNGUP\r\n"]}
received = []
pending = b""
rang = False
while len(received) < count:
    chunk = os.read(fd, 256)
    if not chunk:
        break
    pending += chunk
    while b"\n" in pending and len(received) < count:
        line, pending = pending.split(b"\n", 1)
        received.append(line + b"\n")
        print(repr(received[-1]), flush=True)
        for answer in answers.get(line.rstrip(b"\r"), []):
            if answer == b"ringRing\r\n":
                if rang:
                    continue
                rang = True
            os.write(fd, answer)
os.close(fd)

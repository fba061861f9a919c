#!/usr/bin/python3
"""A magnetometer on the far end of a serial line (one end of a socat pair).

    opm_emulator.py KIND PORT LOG NAME

KIND is "qzfm" or "qtfm".  Every byte received is appended to LOG as it
came; every command line (text up to CR LF) is answered with the kind's
scripted lines.  "ready" on standard output says the port is open.  Ends on
SIGTERM.
"""
import os
import signal
import sys

ANSWERS = {
    "qzfm": {
        ">": ["#Auto start", "|11", "|21", "|31", "|50", "~x932800", "~x832700", "~x612345", "!8388708",
              "QZFM QuSpin {name}"],
        "9": ["#Calibrating"],
    },
    "qtfm": {
        ">": ["#Auto start", "*3", "!60000@0.5^12", "QTFA {name}", "Firmware 2.7"],
    },
}


def main():
    kind, port, log, name = sys.argv[1:5]
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    fd = os.open(port, os.O_RDWR | os.O_NOCTTY)
    answers = ANSWERS[kind]
    print("ready", flush=True)
    pending = b""
    with open(log, "ab", buffering=0) as out:
        while True:
            data = os.read(fd, 256)
            if not data:
                break
            out.write(data)
            pending += data
            while b"\r\n" in pending:
                line, pending = pending.split(b"\r\n", 1)
                command = line.decode("utf-8", "replace")
                for answer in answers.get(command, ["#Command " + command]):
                    os.write(fd, (answer.format(name=name) + "\r\n").encode())


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""An answering machine on a pseudo-terminal, for the system-evaluation
example (resources/examples/system_evaluation/).

    python3 scripts/answering_machine_sim.py [--link PATH] [--calls N]

makes a pseudo-terminal and a link to it (default: answering_machine.tty in
the example's folder, the port its connections.ini names), then plays the
device: it answers RESET with "READY" and then rings ("RINGRING"), PICKUP
with "PICKEDUP", HANGUP with "HUNGUP", and prints every command it gets.
After N hang-ups (default 1) it removes the link and ends; Ctrl-C ends it
too.  Start it first, then the example:

    python3 scripts/answering_machine_sim.py &
    ./run.sh resources/examples/system_evaluation/main.ini
"""
import argparse
import os
import pty
import select
import sys
import threading
import tty
from pathlib import Path

DEFAULT_LINK = Path(__file__).resolve().parent.parent / "resources" / "examples" / "system_evaluation" / \
    "answering_machine.tty"
ANSWERS = {b"RESET": [b"READY\r\n", b"RINGRING\r\n"], b"PICKUP": [b"PICKEDUP\r\n"], b"HANGUP": [b"HUNGUP\r\n"]}


class AnsweringMachine:
    """The device side: serve() answers commands until `calls` hang-ups or
    stop(); `commands` lists what the program sent, in order."""

    def __init__(self, link, calls=1):
        self.link = Path(link)
        self.calls = calls
        self.commands = []
        self.master, self.slave = pty.openpty()
        tty.setraw(self.slave)
        if self.link.is_symlink() or self.link.exists():
            self.link.unlink()
        self.link.symlink_to(os.ttyname(self.slave))
        self.stop_event = threading.Event()
        self.changed = threading.Condition()

    def serve(self, echo=False):
        pending = b""
        hangups = 0
        try:
            while hangups < self.calls and not self.stop_event.is_set():
                ready, _, _ = select.select([self.master], [], [], 0.2)
                if not ready:
                    continue
                try:
                    chunk = os.read(self.master, 256)
                except OSError:
                    break
                pending += chunk
                while b"\n" in pending:
                    line, pending = pending.split(b"\n", 1)
                    command = line.rstrip(b"\r")
                    with self.changed:
                        self.commands.append(command.decode("ascii", "replace"))
                        self.changed.notify_all()
                    if echo:
                        print(command.decode("ascii", "replace"), flush=True)
                    for answer in ANSWERS.get(command, []):
                        os.write(self.master, answer)
                    if command == b"HANGUP":
                        hangups += 1
        finally:
            self.close()

    def wait_for(self, count, timeout):
        """True once `count` commands have come (within timeout seconds)."""
        with self.changed:
            return self.changed.wait_for(lambda: len(self.commands) >= count, timeout)

    def stop(self):
        self.stop_event.set()

    def close(self):
        if self.link.is_symlink():
            self.link.unlink()
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass
        self.master = self.slave = -1


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--link", default=str(DEFAULT_LINK))
    parser.add_argument("--calls", type=int, default=1)
    args = parser.parse_args()
    machine = AnsweringMachine(args.link, args.calls)
    print("answering machine at %s" % args.link, flush=True)
    try:
        machine.serve(echo=True)
    except KeyboardInterrupt:
        machine.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""A small client of the program's TCP remote control (standard library only).

    python3 scripts/tovix_remote.py [--host 127.0.0.1] [--port 9876]
                                    [--password-env NAME | --ask-password]
                                    COMMAND [COMMAND ...]

Each COMMAND is one command of the protocol ("Verb:path:kind[:value]"); all
of them go to the program as one request ("C1%C2%...|") and the reply is
printed as the program sent it.  With a password (read from the environment
variable NAME, or asked for on the terminal; never given on the command line,
where other users could read it) the client first logs in with "Pw:<password>|"
and stops with status 2 when the program does not answer "Pw:Success|".
--wait-notification SECONDS prints what else the program sends (its
"Info:Gui.Pc.startAudioProcessing:SIGNAL|" and
"Info:Gui.Pc.stopAudioProcessing:SIGNAL|" notifications) for that long.
Status 0 when every command was answered without "Error", 1 otherwise.

Examples (the remote-control example, resources/examples/remote_control/):

    python3 scripts/tovix_remote.py Get:Gui.Pc.startAudioProcessing:SIGNAL
    python3 scripts/tovix_remote.py Set:Gui.Pc.stopAudioProcessing:SIGNAL
    python3 scripts/tovix_remote.py Set:Gui.Pc.startAudioProcessing:SIGNAL

The protocol, every command and its replies: docs/examples.md, "Connections".
"""

import argparse
import getpass
import os
import socket
import sys
import time


class RemoteError(Exception):
    pass


class RemoteClient:
    """One connection to the remote control.  request() sends one request and
    returns its reply (the text up to and including the first '|', or the
    bare "Error:Transmission" the program sends for a request without '|')."""

    def __init__(self, host="127.0.0.1", port=9876, timeout=10.0):
        self.sock = socket.create_connection((host, port), timeout=timeout)
        self.timeout = timeout
        self.pending = b""

    def close(self):
        self.sock.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def send(self, text):
        self.sock.sendall(text.encode("ascii"))

    def read_message(self, timeout=None):
        """The next message the program sent: up to and including a '|', or
        "Error:Transmission" (which has none).  None when nothing came within
        the timeout."""
        deadline = time.monotonic() + (self.timeout if timeout is None else timeout)
        while True:
            bar = self.pending.find(b"|")
            if bar >= 0:
                message, self.pending = self.pending[:bar + 1], self.pending[bar + 1:]
                return message.decode("ascii", "replace")
            if self.pending.startswith(b"Error:Transmission"):
                message, self.pending = self.pending[:18], self.pending[18:]
                return message.decode("ascii")
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            self.sock.settimeout(left)
            try:
                chunk = self.sock.recv(4096)
            except socket.timeout:
                return None
            if not chunk:
                raise RemoteError("the program closed the connection")
            self.pending += chunk

    def request(self, body, skip_notifications=True):
        """Sends body (commands joined by '%', a '|' is added when missing)
        and returns the reply.  Notifications that arrive first are skipped
        unless a command of the request asked for that very text."""
        if not body.endswith("|") and "|" not in body:
            body += "|"
        self.send(body)
        notifications = ("Info:Gui.Pc.startAudioProcessing:SIGNAL|", "Info:Gui.Pc.stopAudioProcessing:SIGNAL|")
        while True:
            reply = self.read_message()
            if reply is None:
                raise RemoteError("no reply to %r" % body)
            if skip_notifications and reply in notifications and "AudioProcessing" not in body:
                continue
            return reply

    def login(self, password):
        reply = self.request("Pw:%s|" % password)
        return reply == "Pw:Success|"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("commands", nargs="+", metavar="COMMAND")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=9876)
    group = parser.add_mutually_exclusive_group()
    group.add_argument("--password-env", metavar="NAME", help="take the password from this environment variable")
    group.add_argument("--ask-password", action="store_true", help="ask for the password on the terminal")
    parser.add_argument("--wait-notification", type=float, default=0.0, metavar="SECONDS")
    parser.add_argument("--timeout", type=float, default=10.0)
    args = parser.parse_args()

    password = None
    if args.password_env:
        password = os.environ.get(args.password_env)
        if password is None:
            sys.exit("the environment variable %s is not set" % args.password_env)
    elif args.ask_password:
        password = getpass.getpass("Password: ")
    try:
        with RemoteClient(args.host, args.port, args.timeout) as client:
            if password is not None and not client.login(password):
                print("login failed")
                return 2
            reply = client.request("%".join(args.commands))
            print(reply)
            end = time.monotonic() + args.wait_notification
            while time.monotonic() < end:
                message = client.read_message(timeout=end - time.monotonic())
                if message:
                    print(message)
    except (OSError, RemoteError) as error:
        print("tovix_remote: %s" % error, file=sys.stderr)
        return 1
    return 1 if "Error" in reply else 0


if __name__ == "__main__":
    sys.exit(main())

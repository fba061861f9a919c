"""The remote-control example: the program runs with its connections and
the TCP remote control on (a 440 Hz tone played in a loop), and the client
scripts/tovix_remote.py steers it over 127.0.0.1.  Checked, each against
the protocol's own replies:
- as shipped (no password, loopback only): the processing state, stop and
  start with their replies and notifications, the replies to a request
  without '|', to an unknown verb, to a path that does not exist, to a
  self-test without the hardware test, to "Disco" and to "Pw";
- with a password in connections.ini (set by the test, never shipped):
  "Get" and "Set" answer "Error:Login" until "Pw" with the right password,
  a wrong one answers "Pw:Failed" and ends the login; the command-line
  client logs in from an environment variable;
- each run ends by itself with status 0 (run limit) and the main window's
  picture is more than a blank page.
The server's port is a free one chosen by the test (written into the copy's
connections.ini), so that parallel runs cannot meet."""

import os
import re
import secrets
import socket
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent.parent / "scripts"))
import audio_checks as ac  # noqa: E402
import example_harness as h  # noqa: E402
import tovix_remote  # noqa: E402

START = "Info:Gui.Pc.startAudioProcessing:SIGNAL|"
STOP = "Info:Gui.Pc.stopAudioProcessing:SIGNAL|"
RUN_MS = 8000


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def set_keys(path, values):
    """The copy's file with keys (blanks not counted) set to new values."""
    text = path.read_text(encoding="utf-8")
    for key, value in values.items():
        pattern = re.compile(r"^(\s*%s\s*=).*$" % r"\s*".join(key.split()), re.M)
        text, n = pattern.subn(lambda m: m.group(1) + " " + value, text)
        assert n == 1, key
    path.write_text(text, encoding="utf-8")


def connect(started, port):
    """A client as soon as the server listens (the run limit bounds the wait)."""
    while started.running():
        try:
            return tovix_remote.RemoteClient("127.0.0.1", port, timeout=10.0)
        except OSError:
            time.sleep(0.05)
    h.check(False, "the server listened on port %d before the run ended" % port)


def expect(client, request, reply, what):
    got = client.request(request)
    h.check(got == reply, "%s: %r answers %r (got %r)" % (what, request, reply, got))


def run(password, pictures):
    port = free_port()

    def prepare(folder):
        values = {"Tcpip Port": str(port)}
        if password:
            values["Tcpip Password"] = '"%s"' % password
        set_keys(folder / "connections.ini", values)

    started = h.start_example("remote_control", args=["--run-duration-ms=%d" % RUN_MS], pictures=pictures,
                              prepare=prepare)
    return started, port


h.parse_args()

# Both runs at once (each on its own free port), so that the test takes
# one run limit.
password = secrets.token_hex(12)
started, port = run(None, pictures=True)
started2, port2 = run(password, pictures=False)

# As shipped: no password, so every command runs (the server listens on
# loopback only without one).
with connect(started, port) as c:
    expect(c, "Get:Gui.Pc.startAudioProcessing:SIGNAL|", START, "processing runs from the start")
    expect(c, "Set:Gui.Pc.stopAudioProcessing:SIGNAL|", STOP, "stop")
    note = c.read_message()
    h.check(note == STOP, "the stop is notified when the program has stopped (got %r)" % note)
    expect(c, "Get:Gui.Pc.startAudioProcessing:SIGNAL%Foo|", "Info:Gui.Pc.stopAudioProcessing:SIGNAL%Error:Command|",
           "state and unknown verb")
    expect(c, "Set:Gui.Pc.startAudioProcessing:SIGNAL|", START, "start")
    note = c.read_message()
    h.check(note == START, "the start is notified when the program has started (got %r)" % note)
    expect(c, "Get:Gui.Pc.startAudioProcessing:SIGNAL|", START, "processing runs again")
    c.send("Get:Gui.Pc.startAudioProcessing:SIGNAL")
    got = c.read_message()
    h.check(got == "Error:Transmission", "a request without '|' answers Error:Transmission (got %r)" % got)
    expect(c, "|", "Error:Command|", "an empty command")
    expect(c, "Get:gui.Pc.startAudioProcessing:SIGNAL|", "Error:Path|", "paths are case-sensitive")
    expect(c, "Set:AlgCore.Speechenh.Icc.startSelftest:SIGNAL|", "Info:AlgCore.startSelftest:NOT_ENABLED|",
           "self test without the hardware test")
    expect(c, "Get:AlgStruct.Speechenh.Icc.SplitterEq.NDGC.GlobalCorrection:SIGNAL|", "Error:Path|",
           "the ICC's gain control without the ICC")
    expect(c, "Pw:|", "Pw:Success|", "the empty password")
    expect(c, "Disco|", "Disconnected|", "Disco")
cli = subprocess.run([sys.executable, str(HERE.parent.parent / "scripts" / "tovix_remote.py"), "--port", str(port),
                      "Get:Gui.Pc.startAudioProcessing:SIGNAL"], stdout=subprocess.PIPE, text=True, timeout=30)
h.check(cli.returncode == 0 and cli.stdout.strip() == START.strip(),
        "the command-line client asks the state (status %d, %r)" % (cli.returncode, cli.stdout))
# With a password (the test's own, never shipped): commands wait for "Pw".
with connect(started2, port2) as c:
    expect(c, "Get:Gui.Pc.startAudioProcessing:SIGNAL|", "Error:Login|", "before the login")
    expect(c, "Pw:%s|" % ("x" + password), "Pw:Failed|", "a wrong password")
    expect(c, "Set:Gui.Pc.stopAudioProcessing:SIGNAL|", "Error:Login|", "after a wrong password")
    expect(c, "Pw:%s|" % password, "Pw:Success|", "the right password")
    expect(c, "Get:Gui.Pc.startAudioProcessing:SIGNAL|", START, "after the login")
    expect(c, "Pw:wrong%Get:Gui.Pc.startAudioProcessing:SIGNAL|", "Pw:Failed%Error:Login|",
           "a failed Pw ends the login")
env = dict(os.environ, TOVIX_TEST_REMOTE_PASSWORD=password)
cli = subprocess.run([sys.executable, str(HERE.parent.parent / "scripts" / "tovix_remote.py"), "--port", str(port2),
                      "--password-env", "TOVIX_TEST_REMOTE_PASSWORD", "Get:Gui.Pc.startAudioProcessing:SIGNAL"],
                     stdout=subprocess.PIPE, text=True, env=env, timeout=30)
h.check(cli.returncode == 0 and cli.stdout.strip() == START.strip(),
        "the command-line client logs in from the environment (status %d, %r)" % (cli.returncode, cli.stdout))
first = started.finish(timeout=60)
h.check(first.status == 0, "the run ends by itself with status 0 (got %s)" % first.status)
h.check(not first.lines("couldn't start listening"), "the server listened")
ac.check_main_window(h, first)
h.finish(first)
second = started2.finish(timeout=60)
h.check(second.status == 0, "the run with a password ends by itself with status 0 (got %s)" % second.status)
h.check(password not in second.log, "the password is not in the program's output")
h.finish(second)

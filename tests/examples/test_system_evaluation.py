"""The system-evaluation example: the communication-system evaluation takes a
test call through an answering machine on a serial line (here the simulator
scripts/answering_machine_sim.py on a pseudo-terminal, as a user runs it)
and the caller steers it with DTMF keys on the phone downlink
(scripts/make_example_system_evaluation.py): "5" arms the playback, "A"
plays the prompt into the phone uplink, "8" and "9" start and stop a
recording, "#" hangs up.  The uplink leaves the program as UDP audio
datagrams to 127.0.0.1, where the test receives them.  Checked:
- the answering machine gets RESET, PICKUP and HANGUP, in this order;
- the uplink is silent until the "A" key (3.4 s), then carries the prompt
  file bit for bit, starting within 0.6 s of the key;
- the uplink is silent again from 0.3 s after the "#" key (6.2 s) on;
- the keys "8" (5.2 s) and "9" (5.8 s) made one recording of 0.6 s
  +/- 0.2 s;
- no error message, status 0, and the main window's picture is more than a
  blank page.
The UDP port is a free one chosen by the test (written into the copy's
io.ini)."""

import re
import socket
import struct
import sys
import threading
from pathlib import Path

import numpy as np

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent.parent / "scripts"))
import answering_machine_sim  # noqa: E402
import audio_checks as ac  # noqa: E402
import example_harness as h  # noqa: E402

RATE = 16000
KEY_A, KEY_8, KEY_9, KEY_HASH = 3.4, 5.2, 5.8, 6.2


class UplinkReceiver:
    """Collects the samples of channel 0 of the UDP audio datagrams that
    arrive on a free port of 127.0.0.1, in arrival order."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.settimeout(0.2)
        self.port = self.sock.getsockname()[1]
        self.blocks = []
        self.bad = 0
        self.done = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while not self.done.is_set():
            try:
                data = self.sock.recv(65536)
            except socket.timeout:
                continue
            sync, version, channels, frames = struct.unpack("<4i", data[:16])
            if sync != 0x42424242 or len(data) != 32 + 4 * channels * frames:
                self.bad += 1
                continue
            self.blocks.append(np.frombuffer(data, dtype="<f4", count=frames, offset=32))

    def stop(self):
        self.done.set()
        self.thread.join()
        self.sock.close()
        return np.concatenate(self.blocks).astype(np.float64) if self.blocks else np.zeros(0)


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


h.parse_args()
receiver = UplinkReceiver()
machines = []


def prepare(folder):
    ac.keep_log(folder)
    io = folder / "io.ini"
    text = io.read_text(encoding="utf-8")
    for key, port in (("iPortOut", receiver.port), ("iPortIn", free_udp_port())):
        text, n = re.subn(r"^(UDP %s\s*=).*$" % key, lambda m: m.group(1) + " %d" % port, text, flags=re.M)
        assert n == 1, key
    io.write_text(text, encoding="utf-8")
    # The answering machine at the port the example's connections.ini names.
    machine = answering_machine_sim.AnsweringMachine(folder / "answering_machine.tty", calls=1)
    threading.Thread(target=machine.serve, daemon=True).start()
    machines.append(machine)


run = h.run_example("system_evaluation", timeout=120, pictures=True, prepare=prepare)
machine = machines[0]
machine.wait_for(3, timeout=5)
machine.stop()
uplink = receiver.stop()
# The keys 8 and 9 made the one recording.
recs = ac.check_clean_run(h, run)
h.check(machine.commands == ["RESET", "PICKUP", "HANGUP"],
        "the answering machine got RESET, PICKUP, HANGUP (got %s)" % machine.commands)
h.check(receiver.bad == 0 and len(uplink) > 6 * RATE,
        "the uplink arrived as %.1f s of well-formed datagrams (%d bad)" % (len(uplink) / RATE, receiver.bad))

prompt = ac.read_pcm16_wav(run.folder / "signals" / "prompt.wav")[0]
sound = np.flatnonzero(uplink != 0)
h.check(len(sound) > 0 and sound[0] >= int(KEY_A * RATE), "the uplink is silent until the A key (first sound at "
        "%.3f s)" % (sound[0] / RATE if len(sound) else -1))
start = ac.delay_samples(prompt, uplink, int((KEY_A + 1.0) * RATE))
h.check(KEY_A * RATE <= start <= (KEY_A + 0.6) * RATE, "the prompt starts within 0.6 s of the A key (at %.3f s)"
        % (start / RATE))
h.check(np.array_equal(uplink[start:start + len(prompt)], prompt),
        "the uplink carries the prompt file bit for bit (%d samples)" % len(prompt))
quiet = int((KEY_HASH + 0.3) * RATE)
h.check(not uplink[quiet:].any(), "the uplink is silent from %.1f s on, after the hang-up" % (quiet / RATE))

rec = ac.read_float_wav(recs[0] / "internal_ppfLspOut_0_ch_0.wav")
seconds = len(rec) / RATE
h.check(abs(seconds - (KEY_9 - KEY_8)) < 0.2, "the recording lasts %.1f s +/- 0.2 s (got %.2f s)"
        % (KEY_9 - KEY_8, seconds))

ac.check_main_window(h, run)
h.finish(run)

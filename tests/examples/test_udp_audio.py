"""The UDP-audio example: a spoken sentence (scripts/make_example_udp_audio.py)
from the file device goes, through the audio enhancement, to loudspeaker 0,
which the UDP audio device sends as datagrams to 127.0.0.1; the same device
receives them on its input port and feeds microphone 0.  Checked against
what the run recorded:
- loudspeaker 0 carries the input file sample for sample;
- microphone 0 is loudspeaker 0 bit for bit, a whole number of frames later
  (the round trip through the device's rings), at most 0.5 s, every sample
  of the sentence;
- the main window's picture is more than a blank page.
The device's port is a free one chosen by the test (written into the
copy's io.ini), so that parallel runs cannot meet."""

import re
import socket
import sys
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent))
import audio_checks as ac  # noqa: E402
import example_harness as h  # noqa: E402

FRAME = 64
RATE = 16000


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def prepare(folder):
    ac.keep_log(folder)
    port = free_udp_port()
    io = folder / "io.ini"
    text = io.read_text(encoding="utf-8")
    for key in ("iPortOut", "iPortIn"):
        text, n = re.subn(r"^(UDP %s\s*=).*$" % key, lambda m: m.group(1) + " %d" % port, text, flags=re.M)
        assert n == 1, key
    io.write_text(text, encoding="utf-8")


h.parse_args()
run = h.run_example("udp_audio", timeout=120, pictures=True, prepare=prepare)
recs = ac.check_clean_run(h, run)
lsp = ac.read_float_wav(recs[0] / "internal_ppfLspOut_0_ch_0.wav")
mic = ac.read_float_wav(recs[0] / "internal_ppfStdMicIn_0_ch_0.wav")
source = ac.read_pcm16_wav(run.folder / "signals" / "speech.wav")[0]
h.check(np.array_equal(lsp[:len(source)], source.astype(np.float32)), "loudspeaker 0 carries the input file exactly")

d = ac.delay_samples(lsp, mic, RATE // 2)
h.check(d % FRAME == 0 and 0 < d <= RATE // 2, "the sentence comes back %d samples (%d frames) later, a whole number "
        "of frames within 0.5 s" % (d, d // FRAME))
back = mic[d:]
h.check(np.array_equal(back, lsp[:len(back)]), "what came back is what was sent, bit for bit (%d samples)" % len(back))
voiced = np.flatnonzero(np.abs(source) > 0.01)
h.check(voiced[-1] + d < len(mic), "every sample of the sentence came back before the end of the run")
h.check(not mic[:d].any(), "nothing arrived before the first datagram")

ac.check_main_window(h, run)
h.finish(run)

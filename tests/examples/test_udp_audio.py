"""The UDP-audio example: a spoken sentence (scripts/make_example_udp_audio.py)
from the file device goes, through the audio enhancement, to loudspeaker 0,
which the UDP audio device sends as datagrams to 127.0.0.1; the same device
receives them on its input port and feeds microphone 0.  Checked against
what the run recorded:
- loudspeaker 0 carries the input file sample for sample;
- microphone 0 is loudspeaker 0 bit for bit, a whole number of frames later
  (the round trip through the device's rings), at most 0.5 s, every sample
  of the sentence (on a machine too busy for real time, whole frames of
  what was sent in their order, at least 95 % of the sentence: a late
  datagram costs its frame a frame of silence);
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
if np.array_equal(back, lsp[:len(back)]):
    h.check(True, "what came back is what was sent, bit for bit (%d samples)" % len(back))
else:
    # On a machine too busy for real time a datagram can be late for its
    # frame: the device then plays a frame of silence and the rest comes a
    # frame later.  What came back must still be whole frames of what was
    # sent, in their order, with nothing else in them, and almost all of the
    # sentence.
    sent = lsp.reshape(-1, FRAME) if len(lsp) % FRAME == 0 else lsp[:len(lsp) // FRAME * FRAME].reshape(-1, FRAME)
    got = mic[d:][:len(mic[d:]) // FRAME * FRAME].reshape(-1, FRAME)
    k, matched, foreign = 0, 0, 0
    for frame in got:
        if not frame.any():
            continue
        j = k
        while j < len(sent) and not np.array_equal(frame, sent[j]):
            j += 1
        if j == len(sent):
            foreign += 1
            continue
        matched += 1
        k = j + 1
    voiced_frames = sum(1 for f in sent if np.abs(f).max() > 0.01)
    print("late datagrams: %d frames came back whole and in order, %d frames that were not sent; %d voiced frames"
          % (matched, foreign, voiced_frames))
    h.check(foreign == 0, "every frame that came back is a frame that was sent, in its order")
    h.check(matched >= 0.95 * voiced_frames, "at least 95 %% of the sentence's frames came back (%d of %d)"
            % (matched, voiced_frames))
voiced = np.flatnonzero(np.abs(source) > 0.01)
h.check(voiced[-1] + d < len(mic), "every sample of the sentence came back before the end of the run")
h.check(not mic[:d].any(), "nothing arrived before the first datagram")

ac.check_main_window(h, run)
h.finish(run)

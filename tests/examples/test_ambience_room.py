"""The ambience room-estimation example: the ambience simulation measures the
room between its auxiliary loudspeaker and the auxiliary microphone before it
plays its scene, over a loop that the system simulation closes (syssim.ini:
the loudspeaker signal of the previous frame through the response file
signals/room.fir, a pure delay with a gain, to the microphone).  The
calibration (ambsim.ini: room estimation for "fNlmsTime[s]" = 1 s, then the
delay module, no equaliser) plays noise, learns the path, and then delays the
scene's loudspeaker signal by the frame delay it found.  Checked against
the example's own files:
- the loop: the microphone carries the loudspeaker signal delayed by one
  frame (64 samples) plus the response's delay, times its gain (both read
  from room.fir with numpy), delay exact, gain within 1e-3;
- the log says "Room estimation: Done" and "Delay matrix is set!", and the
  excitation (noise) plays steadily for fNlmsTime (250 frames) first;
- the scene, lsp_0.wav, comes out one filterbank delay (192 samples) plus a
  whole number D of frames late, sample for sample (correlation > 0.9999);
- D, the room estimation's frame delay, is the loop's delay in frames less
  the two frames of the filterbank chain that the estimate's correction by
  the FFT length leaves (analysis after synthesis lags F - 1 = 3 frames, the
  filter input is the previous frame's, and F = 4 is taken off), within
  1 frame;
- all of it also with a second room written over the shipped one (a delay
  of 328 samples instead of 200: the estimate follows the room);
- the main window's picture is more than a blank page."""

import struct
import sys
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent))
import audio_checks as ac  # noqa: E402
import example_harness as h  # noqa: E402

R = 64
F = 256 // R
FILTERBANK_DELAY = 256 - R
NLMS_FRAMES = 250  # 1 s at 16 kHz and 64 samples per frame
# A second room, written over the shipped one: the estimate follows the room.
ROOM_DELAY_2 = 328


def with_room(delay):
    """prepare() for run_example: the log, and (delay not None) a room of
    that pure delay (gain 0.5) in place of the shipped one."""
    def prepare(folder):
        ac.keep_log(folder)
        if delay is not None:
            response = np.zeros(delay + 1, dtype="<f4")
            response[delay] = 0.5
            (Path(folder) / "signals" / "room.fir").write_bytes(struct.pack("<i", len(response)) +
                                                                response.tobytes())
    return prepare


def run_case(prepare, pictures):
    run = h.run_example("ambience_room", timeout=120, pictures=pictures, prepare=prepare)
    recs = ac.check_clean_run(h, run)
    sig = run.folder / "signals"
    out = ac.read_float_wav(recs[0] / "internal_ppfAuxLspOut_0_ch_0.wav")
    mic = ac.read_float_wav(recs[0] / "internal_ppfAuxMicAndSyssimInternal_0_ch_0.wav")
    n = len(out)

    raw = (sig / "room.fir").read_bytes()
    response = np.frombuffer(raw, dtype="<f4", count=struct.unpack("<i", raw[:4])[0], offset=4)
    room_delay = int(np.argmax(np.abs(response)))
    room_gain = float(response[room_delay])
    loop = ac.delay_samples(out, mic, 4000)
    h.check(loop == R + room_delay, "the microphone hears the loudspeaker one frame plus %d samples later (got %d)"
            % (room_delay, loop - R))
    g = np.dot(mic[loop:], out[:n - loop]) / np.dot(out[:n - loop], out[:n - loop])
    h.check(abs(g - room_gain) < 1e-3, "at the response's gain %.3f +/- 1e-3 (got %.5f)" % (room_gain, g))

    log = "\n".join(p.read_text(encoding="utf-8", errors="replace") for p in (run.folder / "logs").glob("log_*.log"))
    h.check("Room estimation: Done" in log and "Delay matrix is set!" in log, "the room estimation ended and set its delays")
    frames = [ac.level_db(out[i:i + R]) for i in range(0, n - R, R)]
    first = next((k for k, v in enumerate(frames) if v > -100), 0)
    noise = np.array([ac.level_db(out[(first + k) * R:(first + k + 10) * R]) for k in range(0, NLMS_FRAMES, 10)])
    h.check(np.all(np.abs(noise - np.median(noise)) < 2), "the excitation plays steadily for %d frames from frame %d "
            "(blocks of 10 frames at %.1f .. %.1f dBFS)" % (NLMS_FRAMES, first, noise.min(), noise.max()))

    scene = ac.read_pcm16_wav(sig / "lsp_0.wav")[0]
    after = out.copy()
    after[:(first + NLMS_FRAMES + 2 * F) * R] = 0
    lag = ac.delay_samples(ac.looped(scene, n), after, 40 * R)
    h.check((lag - FILTERBANK_DELAY) % R == 0, "the scene comes out %d samples plus whole frames late (got %d)"
            % (FILTERBANK_DELAY, lag))
    d_frames = (lag - FILTERBANK_DELAY) / R
    ref = ac.looped(scene, n)[:n - lag]
    seg = after[lag:]
    mask = seg != 0
    rho = np.dot(seg[mask], ref[mask]) / np.sqrt(np.dot(seg[mask], seg[mask]) * np.dot(ref[mask], ref[mask]))
    h.check(rho > 0.9999, "the scene plays sample for sample after the delay (correlation %.6f)" % rho)
    expected = loop / R + (F - 1) - 1 - F
    h.check(abs(d_frames - expected) <= 1, "the estimated frame delay %d is the loop's %.3f frames less 2, %.3f, "
            "+/- 1 frame" % (d_frames, loop / R, expected))
    if pictures:
        ac.check_main_window(h, run)
    return run


h.parse_args()
runs = [run_case(with_room(None), True), run_case(with_room(ROOM_DELAY_2), False)]
for run in runs:
    h.finish(run)

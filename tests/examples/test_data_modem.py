"""The data modem example: the underwater data modem sends the message of its
"pcMessageOnStart" key once processing starts (four frequency-hopped
packages, each opened by its chirp) and its receiver decodes them again.

Expected: the bytes the modem's tab says it received ("Data modem
received: ...", one line per message) equal the bytes of the configured
message exactly, in one message (so every package came), with no error or
warning message;
the run ends by itself with status 0 after its 1 s clock file.
"""

import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import example_harness as h  # noqa: E402

h.parse_args()
modem_ini = (h.example_dir("data_modem") / "sonar_processing_underwater_data_comm.ini").read_text()
sent = re.search(r'(?m)^pcMessageOnStart\s*=\s*"([^"]*)"', modem_ini).group(1)
h.check(len(sent) > 0, "the example sends a message (%r)" % sent)

run = h.run_example("data_modem", timeout=60, prepare=h.enable_log_file)
h.check(run.status == 0, "the data modem example ends by itself with status 0 (got %s)" % run.status)
errors = run.messages("Error")
h.check(not errors, "no error message (got %s)" % errors[:3])
received = [text for level, text in run.messages("Info") if text.startswith("Data modem received: ")]
h.check(len(received) == 1, "one message received (got %s)" % received)
got = received[0][len("Data modem received: "):]
h.check(got.startswith('"') and got.endswith('"'), "the received text is quoted (%s)" % got)
got_bytes = got[1:-1].encode("latin-1")
h.check(got_bytes == sent.encode("latin-1"),
        "the received bytes equal the sent message (%r, %d bytes, got %r)" % (sent, len(sent), got_bytes))
h.check(not run.messages("Warning"), "no warning (got %s)" % run.messages("Warning")[:3])
h.finish(run)

#!/usr/bin/python3
"""bench_examples.py's own parts on made-up inputs: the INI edits that make an
example's copy run headless and looping (every spelling of a key, blanks
inside keys, comments kept), and the reading of a profile report into the
core's figures, the nodes by time per frame and the path of the worst frame."""

import os
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_examples as be  # noqa: E402


class IniEdits(unittest.TestCase):
    def test_keys_are_set_where_they_stand_and_added_where_absent(self):
        with tempfile.TemporaryDirectory() as folder:
            io = Path(folder) / "io.ini"
            io.write_text("% a comment\nFILE bTimeSimulation           = true % paced\n"
                          "FILE  bSingleIteration = true\n")
            be.set_key(io, "FILE bTimeSimulation", "false")
            be.set_key(io, "FILE bSingleIteration", "false")
            be.set_key(io, "FILE bStepwise", "false")
            text = io.read_text()
        self.assertIn("FILE bTimeSimulation           = false % paced", text)
        self.assertIn("FILE  bSingleIteration = false", text)
        self.assertIn("FILE bStepwise = false", text)
        self.assertIn("% a comment", text)
        self.assertNotIn("= true", text)


REPORT = ("depth\tname\tdescription\tcalls\tmean_us\tmax_us\tperiod_us\n"
          "0\tTovix\tToVIX\t0\t0\t0\t1000000\n"
          "1\tAlgcore\tAlgorithmic core\t1000\t100\t1500\t1451\n"
          "2\tUwsigpro\tUnderwater\t1000\t60\t1400\t1451\n"
          "3\tDet\tDetection\t10\t1000\t1390\t1451\n"
          "2\tRecwrite\tRecording writer\t5\t2000\t2000\t1451\n")


class ProfileReport(unittest.TestCase):
    def test_records_paths_and_time_per_frame(self):
        with tempfile.TemporaryDirectory() as folder:
            path = Path(folder) / "p.tsv"
            path.write_text(REPORT)
            rows = be.read_profile(path)
        self.assertEqual([r["name"] for r in rows], ["Tovix", "Algcore", "Uwsigpro", "Det", "Recwrite"])
        self.assertEqual(be.path_of(rows, 3), "Tovix.Algcore.Uwsigpro.Det")
        self.assertEqual(be.path_of(rows, 4), "Tovix.Algcore.Recwrite")
        self.assertEqual(rows[1]["calls"], 1000)
        self.assertEqual(rows[3]["max_us"], 1390.0)

    def test_summary_of_a_run(self):
        row = be.summarise(be.read_profile_text(REPORT))
        self.assertAlmostEqual(row["rtf"], 14.51)
        self.assertEqual(row["worst_us"], 1500.0)
        self.assertAlmostEqual(row["signal_s"], 1.451)
        # Uwsigpro 60 us a frame, Det 10 calls of 1000 us over 1000 frames: 10 us a frame, Recwrite 10.
        self.assertEqual(row["costliest"][0]["path"], "Tovix.Algcore.Uwsigpro")
        self.assertAlmostEqual(row["costliest"][1]["us_per_frame"], 10.0)
        self.assertEqual(row["worst_path"], "Tovix.Algcore.Uwsigpro.Det")


if __name__ == "__main__":
    unittest.main()

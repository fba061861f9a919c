"""Reads an exported MAT-file with scipy.io.loadmat and prints, one line per
variable in file order: name, class, shape and either "bits-equal" /
"bits-differ" (doubles, against <folder>/<name>.f64 holding the expected
values column after column as little-endian doubles) or the text as a
Python literal.  Usage: mat_export_read.py <file.mat> <folder>"""
import os
import sys

import numpy as np
import scipy.io

path, folder = sys.argv[1], sys.argv[2]
# Header checks that loadmat does not report.
with open(path, "rb") as f:
    header = f.read(128)
print("header", header[:124] == b" " * 124, header[124:128].hex())
listing = scipy.io.whosmat(path)
data = scipy.io.loadmat(path, chars_as_strings=False)
for name, shape, cls in listing:
    value = data[name]
    if cls == "char":
        # chars_as_strings=False keeps one character per element, so the
        # shape is the file's.
        print(name, "char", "x".join(map(str, value.shape)), ascii("".join(value.flatten(order="F"))))
        continue
    expected_file = os.path.join(folder, name + ".f64")
    verdict = "no-reference"
    if os.path.exists(expected_file):
        expected = np.fromfile(expected_file, dtype="<f8")
        got = value.astype("<f8").flatten(order="F")
        same = got.shape == expected.shape and np.array_equal(got.view(np.uint64), expected.view(np.uint64))
        verdict = "bits-equal" if same else "bits-differ"
    print(name, value.dtype.name, "x".join(map(str, value.shape)), verdict)

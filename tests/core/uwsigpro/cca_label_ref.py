# Independent peer of the sonar's connected-component analysis: labels the
# detection maps of a binary file with scipy's 8-connected labelling and
# prints, per map, one line per region sorted:
#   size min_range max_range min_beam max_beam peak_range peak_beam
# preceded by "map <number of regions>".
# File: int32 count, then per map int32 beams, int32 range cells, the
# detection bytes [beam][range], the amplitudes float32 [range][beam].
import struct
import sys

import numpy as np
from scipy import ndimage

data = open(sys.argv[1], "rb").read()
pos = 0
(count,) = struct.unpack_from("<i", data, pos)
pos += 4
for _ in range(count):
    beams, cells = struct.unpack_from("<ii", data, pos)
    pos += 8
    det = np.frombuffer(data, dtype=np.uint8, count=beams * cells, offset=pos).reshape(beams, cells)
    pos += beams * cells
    amp = np.frombuffer(data, dtype="<f4", count=beams * cells, offset=pos).reshape(cells, beams)
    pos += 4 * beams * cells
    labels, n = ndimage.label(det != 0, structure=np.ones((3, 3), dtype=int))
    rows = []
    index = np.arange(1, n + 1)
    sizes = ndimage.sum_labels(np.ones_like(labels), labels, index) if n else []
    peaks = ndimage.maximum_position(amp.T, labels, index) if n else []
    for k, box in enumerate(ndimage.find_objects(labels)):
        rows.append((int(sizes[k]), box[1].start, box[1].stop - 1, box[0].start, box[0].stop - 1, int(peaks[k][1]),
                     int(peaks[k][0])))
    rows.sort()
    print("map", n)
    for r in rows:
        print(*r)

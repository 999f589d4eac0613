#!/usr/bin/env python3
"""States per second of python3-sgp4's sgp4_array on the sets bench_sgp4
uses: every set of the file that runs a day without a fault, a state a
minute for a day. Prints one line: sets, states per second, and whether
the package runs its C++ extension or its Python code."""
import os
import sys
import time

import numpy as np
from sgp4.api import Satrec, accelerated
import sgp4

MINUTES = 1440


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else os.environ.get(
        "OT_SGP4_SETS", os.path.join(os.path.dirname(sgp4.__file__), "SGP4-VER.TLE"))
    lines = [l.rstrip("\r\n") for l in open(path, encoding="ascii")]
    sats = []
    for k, line in enumerate(lines):
        if line.startswith("1 ") and k + 1 < len(lines) and lines[k + 1].startswith("2 "):
            sats.append(Satrec.twoline2rv(line[:69], lines[k + 1][:69]))
    minutes = np.arange(MINUTES + 1, dtype=float)
    runs = []
    for sat in sats:
        jd = np.full(minutes.shape, sat.jdsatepoch)
        fr = sat.jdsatepochF + minutes / 1440.0
        e, r, v = sat.sgp4_array(jd, fr)
        if not e.any():
            runs.append((sat, jd, fr))
    best = None
    for _ in range(3):
        start = time.perf_counter()
        for sat, jd, fr in runs:
            sat.sgp4_array(jd, fr)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    states = len(runs) * (MINUTES + 1)
    print("python3-sgp4 sgp4_array: %d sets, %.0f states/s (%s)" %
          (len(runs), states / best, "C++ extension" if accelerated else "Python code"))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Where a build's time went, from Ninja's log (build/.ninja_log).

Prints the slowest steps and the step times summed per folder of the
source tree, with the Qt code generation (moc, rcc, autogen), precompiled
headers and links as groups of their own.  Only the last run of each step
counts (a later rebuild replaces an earlier one), and a command with
several outputs counts once.

    scripts/build_times.py [build/.ninja_log] [--top N] [--depth D]
"""

import argparse
import os
import sys


def read_log(path):
    """Steps of the log as (seconds, output), the last run of each output."""
    last = {}
    with open(path, encoding="utf-8", errors="replace") as log:
        header = log.readline()
        if not header.startswith("# ninja log"):
            raise ValueError(f"{path}: not a ninja log")
        for line in log:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 5:
                continue
            start, end, _mtime, output, command_hash = fields[:5]
            last[output] = (int(start), int(end), command_hash)
    # One command may write several outputs: count it once.
    steps = {}
    for output, (start, end, command_hash) in last.items():
        key = (start, end, command_hash)
        if key not in steps or output < steps[key]:
            steps[key] = output
    return [((end - start) / 1000.0, output) for (start, end, _h), output in steps.items()]


def group_of(output, depth):
    """Folder of the source tree a step belongs to, or a group of its own."""
    parts = output.replace("\\", "/").split("/")
    name = parts[-1]
    if "_autogen" in output or name.startswith(("moc_", "qrc_", "mocs_compilation")):
        return "(Qt moc/rcc/autogen)"
    if "cmake_pch" in name:
        return "(precompiled headers)"
    if not name.endswith(".o"):
        return "(links, archives, other)"
    if "CMakeFiles" in parts:
        i = parts.index("CMakeFiles")
        folder = parts[:i]
        # Object files sit under <target>.dir/ by their source path.
        rest = parts[i + 2:-1]
        if rest and rest[0] != "Unity":
            folder = folder + rest
    else:
        folder = parts[:-1]
    folder = [p for p in folder if p not in ("", ".", "..")]
    return "/".join(folder[:depth]) or "."


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("log", nargs="?", default=os.path.join("build", ".ninja_log"))
    parser.add_argument("--top", type=int, default=20, help="slowest steps listed (default 20)")
    parser.add_argument("--depth", type=int, default=1, help="folder levels of the sums (default 1)")
    args = parser.parse_args(argv)
    try:
        steps = read_log(args.log)
    except (OSError, ValueError) as error:
        print(f"build_times: {error}", file=sys.stderr)
        return 1
    total = sum(seconds for seconds, _ in steps)
    print(f"{len(steps)} steps, sum of step times {total:.1f} s")
    print()
    print(f"The {min(args.top, len(steps))} slowest steps:")
    for seconds, output in sorted(steps, reverse=True)[:args.top]:
        print(f"{seconds:9.1f} s  {output}")
    sums = {}
    counts = {}
    for seconds, output in steps:
        group = group_of(output, args.depth)
        sums[group] = sums.get(group, 0.0) + seconds
        counts[group] = counts.get(group, 0) + 1
    print()
    print("Sum per folder:")
    for group, seconds in sorted(sums.items(), key=lambda item: -item[1]):
        share = 100.0 * seconds / total if total else 0.0
        print(f"{seconds:9.1f} s {share:5.1f} %  {counts[group]:5d} steps  {group}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

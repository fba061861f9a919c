#!/usr/bin/env python3
"""Compiles every source of the processing core and of the fuzz targets with
clang for syntax only, so that a construct only one compiler knows (a GCC
builtin, an extension clang rejects) fails the tests of a GCC build.

    check_clang_syntax.py <build folder> [--clang clang++] [--jobs N]
                          [--dir core --dir fuzz] [--source FILE]

Reads the build's compile_commands.json (CMAKE_EXPORT_COMPILE_COMMANDS),
keeps the entries whose source lies in one of the folders (by default core/
and fuzz/ of the source tree) or whose object goes into those folders of the
build (the unity batches of the core, the other sources a fuzz target builds
in), and runs each command with clang++ -fsyntax-only (clang for C), without
the GCC precompiled header (its text is included instead) and without
warnings, but for pragmas clang does not know (errors).  --source checks only that one file (the check's own test).
Prints the errors of every file that fails and exits 1 when one does.
"""

import argparse
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Options of the GCC commands that clang does not take or that only concern
# the object file.
DROP_WITH_VALUE = {"-o", "-MF", "-MT", "-MQ"}
DROP = {"-c", "-MD", "-MMD", "-Winvalid-pch", "-fpch-preprocess"}


def clang_parts(entry, clang, clang_c):
    """The clang command without the source and the build's precompiled
    header (CMake's cmake_pch.hxx, included first), and that header."""
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    source = entry["file"]
    out = [clang_c if source.endswith(".c") else clang]
    header = None
    # A compiler launcher before the compiler (ccache) goes with it.
    i = 1
    while i < len(args) and os.path.basename(args[i - 1]) == "ccache":
        i += 1
    while i < len(args):
        a = args[i]
        if a in DROP_WITH_VALUE:
            i += 2
            continue
        if a in DROP or a == source:
            i += 1
            continue
        if a == "-include" and i + 1 < len(args):
            if header is None and args[i + 1].endswith("cmake_pch.hxx"):
                header = args[i + 1]
            else:
                # (past clang's driver, which would take a GCC .gch beside it)
                out += ["-Xclang", "-include", "-Xclang", args[i + 1]]
            i += 2
            continue
        out.append(a)
        i += 1
    # No warnings but one: a pragma clang does not know (g++'s target
    # pragmas) is ignored by clang, so its code silently loses what the
    # pragma asked for.
    return out + ["-Wno-everything", "-Werror=unknown-pragmas", "-Wno-unknown-warning-option"], header


def clang_command(entry, clang, clang_c, pch=None):
    flags, header = clang_parts(entry, clang, clang_c)
    if header is None:
        included = []
    elif pch is not None:
        included = ["-include-pch", pch]
    else:
        # GCC's precompiled header beside the header would be taken by
        # clang's driver: the header's text goes straight to the front end.
        included = ["-Xclang", "-include", "-Xclang", header]
    return flags + included + ["-fsyntax-only", entry["file"]]


def clang_pchs(entries, clang, clang_c, folder):
    """One clang precompiled header per set of flags that includes the
    build's header (the core's libraries share one): the files then parse
    the standard headers once.  A set whose header clang cannot precompile
    includes its text instead."""
    pchs = {}
    for e in entries:
        flags, header = clang_parts(e, clang, clang_c)
        if header is None or e["file"].endswith(".c"):
            continue
        key = (tuple(flags), header)
        if key in pchs:
            continue
        out = os.path.join(folder, "%d.pch" % len(pchs))
        r = subprocess.run(flags + ["-x", "c++-header", header, "-o", out], cwd=e.get("directory"),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        pchs[key] = out if r.returncode == 0 else None
    return pchs


def pch_of(entry, pchs, clang, clang_c):
    flags, header = clang_parts(entry, clang, clang_c)
    return pchs.get((tuple(flags), header)) if header is not None else None


def object_of(entry):
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    for i, a in enumerate(args[:-1]):
        if a == "-o":
            return args[i + 1]
    return entry.get("output", "")


def selected(entries, folders, build):
    seen = set()
    chosen = []
    for e in entries:
        source = os.path.normpath(os.path.join(e.get("directory", build), e["file"]))
        obj = os.path.normpath(os.path.join(e.get("directory", build), object_of(e)))
        inside = any(source.startswith(os.path.join(ROOT, f) + os.sep) for f in folders) or any(
            obj.startswith(os.path.join(build, f) + os.sep) for f in folders)
        if inside and source not in seen:
            seen.add(source)
            chosen.append(e)
    return chosen


def check(entry, clang, clang_c, pch=None):
    cmd = clang_command(entry, clang, clang_c, pch)
    try:
        r = subprocess.run(cmd, cwd=entry.get("directory"), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           universal_newlines=True)
    except OSError as err:
        return entry["file"], 127, "cannot run %s: %s (scripts/setup.sh installs clang)\n" % (cmd[0], err)
    return entry["file"], r.returncode, r.stdout


def main():
    p = argparse.ArgumentParser()
    p.add_argument("build")
    p.add_argument("--clang", default="clang++")
    p.add_argument("--jobs", type=int, default=0)
    p.add_argument("--dir", action="append", dest="dirs")
    p.add_argument("--source")
    a = p.parse_args()
    build = os.path.abspath(a.build)
    path = os.path.join(build, "compile_commands.json")
    try:
        with open(path) as f:
            entries = json.load(f)
    except (OSError, ValueError) as err:
        print("cannot read %s: %s (configure with CMAKE_EXPORT_COMPILE_COMMANDS=ON)" % (path, err))
        return 2
    clang = a.clang
    clang_c = os.path.join(os.path.dirname(clang), "clang") if os.path.dirname(clang) else "clang"
    if a.source:
        entries = [e for e in entries if os.path.normpath(e["file"]) == os.path.abspath(a.source)]
        if not entries:
            print("no compile command for %s" % a.source)
            return 2
    else:
        entries = selected(entries, a.dirs or ["core", "fuzz"], build)
    if not entries:
        print("no sources of %s in %s" % (", ".join(a.dirs or ["core", "fuzz"]), path))
        return 2
    jobs = a.jobs or len(os.sched_getaffinity(0))
    start = time.time()
    failed = []
    with tempfile.TemporaryDirectory() as folder:
        try:
            pchs = clang_pchs(entries, clang, clang_c, folder)
        except OSError:
            pchs = {}  # no clang: every file reports it below
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            for source, code, text in pool.map(
                    lambda e: check(e, clang, clang_c, pch_of(e, pchs, clang, clang_c)), entries):
                if code != 0:
                    failed.append(source)
                    sys.stdout.write(text)
    print("%d sources checked with %s -fsyntax-only in %.1f s on %d jobs; %d failed%s" %
          (len(entries), clang, time.time() - start, jobs, len(failed),
           "".join("\n  " + s for s in failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

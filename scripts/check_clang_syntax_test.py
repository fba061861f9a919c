#!/usr/bin/env python3
"""The clang syntax check on a build of three files of its own: a source with
a GCC-only builtin (__builtin_shuffle) fails it and is named, so does one
with g++'s target pragma (which clang ignores), a portable one
(__builtin_shufflevector, which both compilers know) passes, and a GCC
precompiled header beside the build's header (cmake_pch.hxx) does not reach
clang, which makes its own from that header."""

import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "check_clang_syntax.py")

SOURCES = {
    "gcc_only.cpp": "typedef float v4 __attribute__((vector_size(16)));\n"
                    "typedef int i4 __attribute__((vector_size(16)));\n"
                    "v4 f(v4 x) { return __builtin_shuffle(x, i4{1, 0, 3, 2}); }\n",
    "gcc_pragma.cpp": "#pragma GCC push_options\n#pragma GCC target(\"avx2\")\nint h() { return 1; }\n"
                      "#pragma GCC pop_options\n",
    "portable.cpp": "typedef float v4 __attribute__((vector_size(16)));\n"
                    "v4 f(v4 x) { return __builtin_shufflevector(x, x, 1, 0, 3, 2); }\n"
                    "int g() { return kFromHeader; }\n",
}


def run(build, source):
    r = subprocess.run([sys.executable, CHECK, build, "--source", source, "--jobs", "1"], stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, universal_newlines=True)
    return r.returncode, r.stdout


def main():
    failures = []
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "cmake_pch.hxx"), "w") as f:
            f.write("const int kFromHeader = 1;\n")
        # Not a precompiled header clang could read.
        with open(os.path.join(d, "cmake_pch.hxx.gch"), "w") as f:
            f.write("not a precompiled header\n")
        entries = []
        for name, text in SOURCES.items():
            path = os.path.join(d, name)
            with open(path, "w") as f:
                f.write(text)
            entries.append({"directory": d, "file": path,
                            "command": "/usr/bin/c++ -O2 -Winvalid-pch -include %s -std=c++17 -o %s.o -c %s" %
                                       (os.path.join(d, "cmake_pch.hxx"), name, path)})
        with open(os.path.join(d, "compile_commands.json"), "w") as f:
            json.dump(entries, f)
        code, out = run(d, os.path.join(d, "gcc_only.cpp"))
        if code != 1 or "__builtin_shuffle" not in out or "gcc_only.cpp" not in out:
            failures.append("the GCC-only builtin was not caught (exit %d):\n%s" % (code, out))
        code, out = run(d, os.path.join(d, "gcc_pragma.cpp"))
        if code != 1 or "unknown pragma" not in out or "gcc_pragma.cpp" not in out:
            failures.append("the GCC-only pragma was not caught (exit %d):\n%s" % (code, out))
        code, out = run(d, os.path.join(d, "portable.cpp"))
        if code != 0:
            failures.append("the portable source failed (exit %d):\n%s" % (code, out))
    for f in failures:
        print(f)
    print("%d of 3 cases failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

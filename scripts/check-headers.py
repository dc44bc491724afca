#!/usr/bin/env python3
"""Compiles every header of the tree on its own (a file that includes only
it), so that a header that leans on what another file included before it is
found, whatever the build's unity grouping. Flags come from a configured
build's compile_commands.json.

    scripts/check-headers.py [-j JOBS] BUILD_DIR [FOLDER...]

FOLDERs default to the engine, the scripting host, the kernel, the app and
the tests' support headers. Prints each header that does not compile alone,
with the compiler's first lines, and exits 1 if there was one. JOBS
compiles run at once (default: one per core)."""

import json
import multiprocessing
import os
import shlex
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_FOLDERS = ["engine", "scripting", "client-kernel", "app", "tests/support"]


def flags_of(build_dir):
    with open(os.path.join(build_dir, "compile_commands.json")) as f:
        commands = json.load(f)
    seen, flags = set(), []
    for entry in commands:
        words = shlex.split(entry["command"])
        i = 0
        while i < len(words):
            w = words[i]
            take = None
            if w in ("-isystem", "-I", "-D", "-include"):
                take = [w, words[i + 1]]
                i += 1
            elif w.startswith(("-I", "-D", "-std=")):
                take = [w]
            # The precompiled headers' -include would give every header
            # what they hold.
            if take and take[0] == "-include" and take[1].endswith("cmake_pch.hxx"):
                take = None
            if take and tuple(take) not in seen and not take[-1].startswith("VEVED_TEST_FIXTURES"):
                seen.add(tuple(take))
                flags += take
            i += 1
    flags += ["-I" + os.path.join(ROOT, "tests")]
    return flags


def check(job):
    header, flags = job
    source = '#include "%s"\n' % os.path.relpath(header, ROOT)
    run = subprocess.run(["c++", "-x", "c++", "-fsyntax-only", "-w"] + flags + ["-"],
                         input=source, capture_output=True, text=True, cwd=ROOT)
    return header, run.returncode, run.stderr


def main():
    args, jobs = sys.argv[1:], None
    if args[:1] == ["-j"] and len(args) > 1:
        jobs, args = int(args[1]), args[2:]
    if not args:
        print(__doc__)
        return 2
    flags = flags_of(args[0])
    folders = args[1:] or DEFAULT_FOLDERS
    headers = []
    for folder in folders:
        for base, _, files in os.walk(os.path.join(ROOT, folder)):
            headers += [os.path.join(base, f) for f in sorted(files) if f.endswith(".h")]
    failed = 0
    with multiprocessing.Pool(jobs) as pool:
        for header, code, err in pool.imap_unordered(check, [(h, flags) for h in headers]):
            if code != 0:
                failed += 1
                print("%s does not compile alone:" % os.path.relpath(header, ROOT))
                print("\n".join("    " + l for l in err.splitlines()[:6]))
    print("%d of %d headers do not compile alone" % (failed, len(headers)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

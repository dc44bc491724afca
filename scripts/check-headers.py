#!/usr/bin/env python3
"""Compiles every header of the tree on its own (a file that includes only
it), so that a header that leans on what another file included before it is
found, whatever the build's unity grouping. Flags come from a configured
build's compile_commands.json.

    scripts/check-headers.py [-j JOBS] BUILD_DIR [FOLDER...]

FOLDERs default to the engine, the scripting host, the kernel, the app and
the tests' support headers. Prints each header that does not compile alone,
with the compiler's first lines, and exits 1 if there was one. JOBS
compiles run at once (default: one per core).

A header that two or more others include before anything else is checked
first, and when it takes long it is also precompiled; those others are then
checked with that precompiled header in front of them. Their text begins
with that include, so the compiler sees the same as when they stand alone
(the include itself is skipped as already read). These compiles also
leave out the record of macro expansions, which only the compiler's
messages use; a header that fails that way is compiled again as it stands
alone, with the full messages, and that result counts."""

import json
import multiprocessing
import os
import re
import resource
import shlex
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_FOLDERS = ["engine", "scripting", "client-kernel", "app", "tests/support"]
# A header whose own check takes less CPU time than this (s) is cheaper to
# read again than to load precompiled.
PRECOMPILE_FROM = 0.2
# What the first compile of each header adds (messages only).
QUICK = ["-ftrack-macro-expansion=0"]


def compiler_of(build_dir):
    """The C++ compiler of a configured build, and whether it is clang."""
    with open(os.path.join(build_dir, "compile_commands.json")) as f:
        commands = json.load(f)
    for entry in commands:
        for word in shlex.split(entry["command"]):
            if os.path.basename(word).endswith(("c++", "g++", "clang++")) or "clang++" in word:
                return word, "clang" in os.path.basename(word)
    return "c++", False


# The build's compiler, set by main().
CXX, CLANG = "c++", False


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
            # clang's form of the precompiled header (-Xclang pairs).
            if w == "-Xclang":
                i += 2
                continue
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


def compile_alone(header, flags, extra=()):
    """The compiler's exit code, errors and CPU time for a file that
    includes only `header` (with `extra` options in front)."""
    source = '#include "%s"\n' % os.path.relpath(header, ROOT)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    run = subprocess.run([CXX, "-x", "c++", "-fsyntax-only", "-w"] + list(extra) + flags + ["-"],
                         input=source, capture_output=True, text=True, cwd=ROOT)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime
    return run.returncode, run.stderr, cpu


def check_first(job):
    """Checks a header that others begin with; precompiles it into `stem`
    (a file of the same name in a folder of its own) when it passed and was
    slow to read."""
    header, flags, stem = job
    code, err, cpu = compile_alone(header, flags, QUICK)
    if code != 0:
        code, err, _ = compile_alone(header, flags)
    precompiled = None
    if code == 0 and cpu >= PRECOMPILE_FROM:
        os.makedirs(os.path.dirname(stem))
        # An empty file of that name: where the precompiled header cannot
        # be used, the compiler reads it and then the header as written.
        open(stem, "w").close()
        made = subprocess.run([CXX, "-x", "c++-header", "-w"] + QUICK + flags + [header, "-o", stem + (".pch" if CLANG else ".gch")],
                              capture_output=True, cwd=ROOT)
        if made.returncode == 0:
            precompiled = stem
    return header, code, err, precompiled


def check(job):
    header, flags, precompiled = job
    code, err, _ = compile_alone(header, flags, QUICK + (["-include", precompiled] if precompiled else []))
    if code != 0:
        code, err, _ = compile_alone(header, flags)
    return header, code, err, None


def include_paths(flags):
    return [f[2:] for f in flags if f.startswith("-I")]


def first_include(header, paths):
    """The project file a header includes before any other line of code, or
    None (a define or a condition first, or a system header)."""
    with open(header, errors="replace") as f:
        text = re.sub(r"/\*.*?\*/|//[^\n]*", " ", f.read(), flags=re.S)
    for line in text.splitlines():
        line = line.strip()
        if not line or line == "#pragma once":
            continue
        match = re.fullmatch(r'#\s*include\s*"([^"]+)"', line)
        if not match:
            return None
        for folder in [os.path.dirname(header)] + paths:
            candidate = os.path.normpath(os.path.join(folder, match.group(1)))
            if os.path.isfile(candidate):
                return candidate
        return None
    return None


def main():
    args, jobs = sys.argv[1:], None
    if args[:1] == ["-j"] and len(args) > 1:
        jobs, args = int(args[1]), args[2:]
    if not args:
        print(__doc__)
        return 2
    global CXX, CLANG, QUICK
    CXX, CLANG = compiler_of(args[0])
    if CLANG:
        QUICK = ["-fmacro-backtrace-limit=1"]
    flags = flags_of(args[0])
    folders = args[1:] or DEFAULT_FOLDERS
    headers = []
    for folder in folders:
        for base, _, files in os.walk(os.path.join(ROOT, folder)):
            headers += [os.path.join(base, f) for f in sorted(files) if f.endswith(".h")]
    paths = include_paths(flags)
    first = {h: first_include(h, paths) for h in headers}
    begun_with = {}
    for h in headers:
        if first[h] in first:
            begun_with[first[h]] = begun_with.get(first[h], 0) + 1
    leading = [h for h in headers if begun_with.get(h, 0) >= 2]
    rest = [h for h in headers if begun_with.get(h, 0) < 2]
    failed = 0

    def report(results):
        nonlocal failed
        for header, code, err, precompiled in results:
            if code != 0:
                failed += 1
                print("%s does not compile alone:" % os.path.relpath(header, ROOT))
                print("\n".join("    " + l for l in err.splitlines()[:6]))
            yield header, precompiled

    with tempfile.TemporaryDirectory(prefix="check-headers-") as scratch, multiprocessing.Pool(jobs) as pool:
        stems = [os.path.join(scratch, str(i), os.path.basename(h)) for i, h in enumerate(leading)]
        made = dict(report(pool.imap_unordered(check_first, [(h, flags, s) for h, s in zip(leading, stems)])))
        jobs_left = [(h, flags, made.get(first[h])) for h in rest]
        for _ in report(pool.imap_unordered(check, jobs_left)):
            pass
    print("%d of %d headers do not compile alone" % (failed, len(headers)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

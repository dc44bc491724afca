#!/usr/bin/env python3
"""Builds what one test needs in a configured test build and runs it.

    scripts/check.py [-j JOBS] BUILD_DIR TEST [FILTER] [-- PREFIX...]

TEST is a test executable (its CTest entries run; with FILTER, the
executable itself with --gtest_filter=FILTER), a CTest entry's name, or
`lua` (the script-level entries, those whose name holds the regular
expression FILTER when one is given). Only the files the chosen entries run
are built (their executables and what those link, the programs and data
their commands name). PREFIX (`make check` gives the test display and the
sanitizer options) goes before the run."""

import json
import os
import re
import subprocess
import sys
import time


def fail(message):
    print("check: " + message, file=sys.stderr)
    sys.exit(2)


def parse(argv):
    jobs, rest = None, list(argv)
    if rest[:1] == ["-j"]:
        jobs, rest = rest[1], rest[2:]
    prefix = []
    if "--" in rest:
        i = rest.index("--")
        rest, prefix = rest[:i], rest[i + 1:]
    if len(rest) not in (2, 3) or not rest[1]:
        print(__doc__)
        sys.exit(2)
    build, test = os.path.abspath(rest[0]), rest[1]
    return jobs, build, test, rest[2] if len(rest) == 3 else "", prefix


def ninja_of(build):
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith("CMAKE_MAKE_PROGRAM:"):
                return line.split("=", 1)[1].strip()
    return "ninja"


TOKEN = re.compile(r'\[(=*)\[(.*?)\]\1\]|"((?:[^"\\]|\\.)*)"|([^\s()"]+)', re.S)


def words(text):
    out = []
    for m in TOKEN.finditer(text):
        if m.group(3) is not None:
            out.append(re.sub(r"\\(.)", r"\1", m.group(3)))
        else:
            out.append(m.group(2) if m.group(2) is not None else m.group(4))
    return out


def entries_of(build):
    """The CTest entries, from the build's CTestTestfile.cmake files (CTest
    itself leaves out the command of an executable not built yet)."""
    entries, by_name = [], {}
    for base, _, files in os.walk(build):
        if "CTestTestfile.cmake" not in files:
            continue
        with open(os.path.join(base, "CTestTestfile.cmake")) as f:
            text = f.read()
        for call in re.finditer(r"^(add_test|set_tests_properties)\((.*)\)\s*$", text, re.M):
            w = words(call.group(2))
            if call.group(1) == "add_test":
                e = {"name": w[0], "command": w[1:], "env": [], "cwd": base}
                entries.append(e)
                by_name[e["name"]] = e
            elif w[0] in by_name and "PROPERTIES" in w:
                props = w[w.index("PROPERTIES") + 1:]
                for key, value in zip(props[0::2], props[1::2]):
                    if key == "ENVIRONMENT":
                        by_name[w[0]]["env"] = value.split(";")
                    elif key == "WORKING_DIRECTORY":
                        by_name[w[0]]["cwd"] = value
    return entries


def select(entries, test, filt, build):
    """The entries to run, and whether FILTER is a gtest filter of TEST."""
    def exe_of(e):
        c = e["command"]
        return os.path.basename(c[0]) if c and c[0].startswith(build + os.sep) else None
    own = [e for e in entries if exe_of(e) == test]
    if filt and own:
        return own[:1], True
    named = [e for e in entries if e["name"] == test]
    if named:
        if filt:
            fail("%s is one CTest entry; a filter goes with an executable or with T=lua" % test)
        return named, False
    if test == "lua":
        picked = [e for e in entries if e["name"].startswith("lua.")
                  and (not filt or re.search(filt, e["name"]))]
        if not picked:
            fail("no lua entry's name holds %r" % filt)
        return picked, False
    if own:
        return own, False
    fail("%s is neither a test executable, a CTest entry nor `lua` (see `ctest -N` in %s)"
         % (test, os.path.relpath(build)))


def needed(entries, build, ninja):
    """The build's files that the entries' commands and environments name;
    a folder stands for the files built into it."""
    listed = subprocess.run([ninja, "-C", build, "-t", "targets", "all"], check=True,
                            capture_output=True, text=True).stdout
    outputs = {line.rsplit(": ", 1)[0] for line in listed.splitlines()}
    wanted = []
    for e in entries:
        words = list(e["command"]) + [v.split("=", 1)[-1] for v in e["env"]]
        for w in words:
            for part in w.split(";"):
                if not part.startswith(build + os.sep):
                    continue
                rel = os.path.relpath(part, build)
                if rel in outputs:
                    wanted.append(rel)
                else:
                    wanted += sorted(o for o in outputs if o.startswith(rel + "/"))
    return sorted(set(wanted))


def main():
    jobs, build, test, filt, prefix = parse(sys.argv[1:])
    if not os.path.exists(os.path.join(build, "build.ninja")):
        fail("%s is not a configured build" % build)
    ninja = ninja_of(build)
    jobs_arg = ["-j", jobs] if jobs else []
    # CMake runs again first when a CMakeLists.txt or a test folder changed.
    subprocess.run([ninja, "-C", build, "build.ninja"], check=True, stdout=subprocess.DEVNULL)
    chosen, gtest_filter = select(entries_of(build), test, filt, build)
    files = needed(chosen, build, ninja)
    start = time.time()
    if files and subprocess.run([ninja, "-C", build] + jobs_arg + files).returncode != 0:
        fail("the build of %s failed" % test)
    built = time.time() - start
    start = time.time()
    if gtest_filter:
        e = chosen[0]
        env = [v for v in e["env"] if not v.startswith(("GTEST_TOTAL_SHARDS=", "GTEST_SHARD_INDEX="))]
        run = prefix + ["env"] + env + [e["command"][0], "--gtest_filter=" + filt]
        code = subprocess.run(run, cwd=e["cwd"]).returncode
        what = "%s --gtest_filter=%s" % (test, filt)
    else:
        names = "|".join(re.escape(e["name"]) for e in chosen)
        run = prefix + ["ctest", "--output-on-failure", "--timeout", "900", "-R", "^(%s)$" % names] + jobs_arg
        code = subprocess.run(run, cwd=build).returncode
        what = "%s (%d CTest entr%s)" % (test, len(chosen), "y" if len(chosen) == 1 else "ies")
    print("check: %s %s; built in %.0f s, ran in %.0f s"
          % (what, "passed" if code == 0 else "FAILED", built, time.time() - start))
    return 0 if code == 0 else 1


if __name__ == "__main__":
    sys.exit(main())

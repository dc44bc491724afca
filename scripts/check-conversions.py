#!/usr/bin/env python3
"""Fails on a float-to-integer or double-to-float conversion of a number from
outside that is written outside engine/base/CheckedNumbers.h.

Reads the sources of engine/, scripting/, client-kernel/ and app/ (no build).
A conversion is a cast (static_cast<T>(e), (T)e, T(e)) to an integer type or
to float, or a variable of such a type initialised or assigned from e, where e
reads a floating number from outside: the Lua stack (lua_tonumber,
luaL_checknumber, luaL_optnumber, tolua_tonumber, tolua_tofieldnumber), a
text (atof, strtod, strtof, std::stod, std::stof), a JSON or Value reader
(GetDouble, GetFloat, asDouble, asFloat), or a floating function of one
(std::floor, std::ceil, std::trunc, std::round and their C names). Lua's own
integer readers (lua_tointeger, luaL_checkinteger, luaL_optinteger,
luaL_checkint, luaL_optint, tolua_tointeger) cast the number with C's
undefined conversion and are reported wherever they are called. So is a
local helper that only wraps a call of the family (a function of one number
that returns a checked call, or an alias of one): the outcome is named at
each call instead.

scripts/conversion-allow.txt lists the conversions of values already bounded:
one per line, "path: text of the conversion  # reason", the text matched
against the line with its blanks squeezed. An entry that matches nothing is
reported too, so the list stays current.

Usage: check-conversions.py [repository root]
"""

import os
import re
import sys

FOLDERS = ("engine", "scripting", "client-kernel", "app")
EXTENSIONS = (".cpp", ".h", ".hpp", ".inl", ".cc")
FAMILY = "engine/base/CheckedNumbers.h"
ALLOW_LIST = "scripts/conversion-allow.txt"

INTEGER_TYPES = (
    r"(?:unsigned\s+|signed\s+)?(?:long\s+long|long|short|int|char)(?:\s+int)?|unsigned|signed"
    r"|(?:std::)?u?int(?:8|16|32|64|ptr|max)_t|(?:std::)?size_t|ssize_t|(?:std::)?ptrdiff_t|intptr_t"
    r"|GLu?int|GLenum|GLsizei|GLboolean|GLbitfield|GLu?byte|GLu?short|GLsizeiptr|GLintptr|lua_Integer"
    r"|rapidjson::SizeType|SizeType"
)
FLOAT_TYPES = r"float|GLfloat|GLclampf"

# Reads of a double from outside; a float from outside for the float sources.
DOUBLE_SOURCES = (
    r"\b(?:lua_tonumber|luaL_checknumber|luaL_optnumber|tolua_tonumber|tolua_tofieldnumber|"
    r"atof|strtod|stod|GetDouble|asDouble)\s*\("
)
FLOAT_SOURCES = r"\b(?:strtof|stof|GetFloat|asFloat)\s*\("
ROUNDING = r"\b(?:std::)?(?:floor|ceil|trunc|round|nearbyint|rint|fmod)f?\s*\("
LUA_INTEGER_READERS = re.compile(
    r"\b(?:lua_tointeger|luaL_checkinteger|luaL_optinteger|luaL_checkint|luaL_optint|tolua_tointeger)\s*\("
)

TO_INTEGER_SOURCES = re.compile("|".join((DOUBLE_SOURCES, FLOAT_SOURCES, ROUNDING)))
TO_FLOAT_SOURCES = re.compile(DOUBLE_SOURCES)

CAST = re.compile(
    r"\bstatic_cast\s*<\s*(?:const\s+)?(?P<st>" + INTEGER_TYPES + "|" + FLOAT_TYPES + r")\s*>\s*\("
    r"|(?<![\w)\]])\(\s*(?P<ct>" + INTEGER_TYPES + "|" + FLOAT_TYPES + r")\s*\)\s*(?=[\w(])"
)
FLOATING_DECLARATION = re.compile(
    r"\b(?:const\s+)?(?P<t>double|lua_Number|float)\s+(?P<name>\w+)\s*=(?!=)"
)
DECLARATION = re.compile(
    r"(?:^|[;{}(,]\s*|\bconst\s+)(?P<t>" + INTEGER_TYPES + "|" + FLOAT_TYPES + r")\s+\**\s*\w+\s*(?:\[[^\]]*\]\s*)?=(?!=)"
)


def strip(text):
    """Comments and string or character literals blanked, lines kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:j]))
            i = j
        elif c == '"' and text.startswith('R"', i - 1) and (i < 2 or not (text[i - 2].isalnum() or text[i - 2] == "_")):
            m = re.match(r'"([^(\s]*)\(', text[i:])
            end = text.find(")" + (m.group(1) if m else "") + '"', i)
            j = n if end < 0 else end + len(m.group(1) if m else "") + 2
            out.append('"' + "".join(ch if ch == "\n" else " " for ch in text[i + 1:j - 1]) + '"')
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * max(0, j - i - 2) + (c if j - i >= 2 else ""))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def operand(text, start):
    """The expression from start: a parenthesised group or up to the end of
    the statement or argument."""
    depth = 0
    i = start
    n = len(text)
    while i < n:
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                return text[start:i]
            depth -= 1
            if depth == 0 and text[start] == "(" and c == ")":
                return text[start:i + 1]
        elif c in ";,?:" and depth == 0:
            return text[start:i]
        i += 1
    return text[start:]


# Calls that convert through the family: what they read is not converted again.
FAMILY_CALL = re.compile(r"\bchecked::\w+\s*(?:<[^<>()]*>)?\s*\(")

# A local helper that only renames a checked call: a function of one number
# whose body returns a call of the family, or an alias of a family function.
# The outcome belongs at the call, where it is read, so these are reported.
WRAPPER = re.compile(
    r"\b\w[\w:<>]*\s+\**\s*(?P<name>\w+)\s*\(\s*(?:const\s+)?(?:double|float|lua_Number|long\s+long|int64_t)\s+\w+\s*\)"
    r"\s*(?:const\s*)?\{\s*return\s+(?:veved2d::)?checked::\w+[^;{}]*;\s*\}"
    r"|\b(?:constexpr|const)\s+auto\s+(?P<alias>\w+)\s*=\s*&?\s*(?:veved2d::)?checked::\w+\s*(?:<[^<>;()]*>)?\s*;"
)


def without_family_calls(expr):
    while True:
        m = FAMILY_CALL.search(expr)
        if not m:
            return expr
        group = operand(expr, m.end() - 1)
        expr = expr[:m.start()] + "0" + expr[m.end() - 1 + len(group):]


def block_end(text, start):
    """The end of the brace block around start (the text's end at file scope)."""
    depth = 0
    for i in range(start, len(text)):
        c = text[i]
        if c == "{":
            depth += 1
        elif c == "}":
            if depth == 0:
                return i
            depth -= 1
    return len(text)


def is_float_type(name):
    return re.fullmatch(FLOAT_TYPES, name) is not None


def findings(path, text):
    code = strip(text)
    lines = text.split("\n")
    found = []

    def report(pos, what):
        line = code.count("\n", 0, pos)
        found.append((line + 1, what, lines[line]))

    # Floating variables that hold a number from outside, each to the end of
    # the block that declares it.
    held = []
    for m in FLOATING_DECLARATION.finditer(code):
        expr = without_family_calls(operand(code, m.end()))
        if TO_INTEGER_SOURCES.search(expr):
            held.append((m.group("name"), m.group("t") == "float", m.start(), block_end(code, m.start())))

    def reads(expr, at, to_float):
        for name, is_float, start, end in held:
            if start <= at < end and not (to_float and is_float):
                if re.search(r"(?<![\w.>])" + re.escape(name) + r"\b(?!\s*\()", expr):
                    return True
        return False

    for m in CAST.finditer(code):
        target = m.group("st") or m.group("ct")
        expr = without_family_calls(operand(code, m.end() - 1 if m.group("st") else m.end()))
        if is_float_type(target):
            hit = TO_FLOAT_SOURCES.search(expr) or reads(expr, m.start(), True)
        else:
            hit = TO_INTEGER_SOURCES.search(expr) or reads(expr, m.start(), False)
        if hit:
            report(m.start(), "cast to " + target)
    for m in DECLARATION.finditer(code):
        target = m.group("t")
        # a source read under a cast or a checked call is not this conversion
        expr = without_family_calls(operand(code, m.end()))
        sources = TO_FLOAT_SOURCES if is_float_type(target) else TO_INTEGER_SOURCES
        head = expr.lstrip()
        if sources.match(head) or (head.startswith("(") and sources.search(head) and not CAST.search(head)):
            report(m.start("t"), "initialised " + target)
    for m in LUA_INTEGER_READERS.finditer(code):
        report(m.start(), "Lua integer reader")
    for m in WRAPPER.finditer(code):
        report(m.start(), "local helper " + (m.group("name") or m.group("alias")) + " wrapping a checked call")
    return found


def squeeze(s):
    return re.sub(r"\s+", " ", s).strip()


def load_allow_list(root):
    entries = []
    path = os.path.join(root, ALLOW_LIST)
    if not os.path.exists(path):
        return entries
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            body, _, reason = line.partition("  #")
            source, sep, fragment = body.partition(": ")
            if not sep or not reason.strip() or not fragment.strip():
                entries.append((number, None, None, line))
                continue
            entries.append((number, source.strip(), squeeze(fragment), reason.strip()))
    return entries


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    root = os.path.abspath(root)
    allow = load_allow_list(root)
    bad_entries = [e for e in allow if e[1] is None]
    used = set()
    problems = []
    for folder in FOLDERS:
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(EXTENSIONS):
                    continue
                full = os.path.join(base, name)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                if rel == FAMILY:
                    continue
                with open(full, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for line, what, source in findings(rel, text):
                    flat = squeeze(source)
                    hit = [e for e in allow if e[1] == rel and e[2] and e[2] in flat]
                    if hit:
                        used.update(e[0] for e in hit)
                        continue
                    problems.append("%s:%d: %s outside the checked family: %s" % (rel, line, what, source.strip()))
    for number, _, _, line in bad_entries:
        problems.append("%s:%d: entry needs \"path: text  # reason\": %s" % (ALLOW_LIST, number, line))
    for number, source, fragment, _ in allow:
        if source is not None and number not in used:
            problems.append("%s:%d: entry matches no conversion: %s: %s" % (ALLOW_LIST, number, source, fragment))
    for p in problems:
        print(p)
    if problems:
        print("check-conversions: %d finding(s); convert through engine/base/CheckedNumbers.h or, for a value "
              "already bounded, add it to %s with its reason" % (len(problems), ALLOW_LIST))
        return 1
    print("check-conversions: no conversion outside the checked family")
    return 0


if __name__ == "__main__":
    sys.exit(main())

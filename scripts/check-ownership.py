#!/usr/bin/env python3
"""Checks the kind of every object link declared in the engine's headers.

A member of a class whose type is a raw pointer to a Ref-derived class, or a
standard container of such pointers, must be marked: a comment beginning
`// Plain:` on its line or the line above says why it is safe. The owned and
weak kinds are types (Retained<T>, WeakRef<T>) and are only counted.
Reads the headers of engine/, scripting/, client-kernel/ and app/; prints the
count of each kind and every unmarked member, and fails on one.

Members not classified yet are listed in scripts/ownership-pending.txt
("path: Class::member"): they are counted as pending, and the check fails on
an unmarked member that is not listed and on a listed one that is now
classified or gone, so that the list only shrinks.

usage: check-ownership.py [--list] [--write-pending] [repository root]
"""

import os
import re
import sys

FOLDERS = ("engine", "scripting", "client-kernel", "app")
ROOT_CLASS = "Ref"
# Containers that own what they hold.
OWNING_CONTAINERS = {"Vector", "Map"}
RAW_CONTAINERS = {"vector", "list", "deque", "set", "unordered_set", "map",
                  "unordered_map", "multimap", "array", "pair", "queue"}

KEYWORDS = {"return", "delete", "new", "throw", "else", "case", "goto",
            "typedef", "using", "friend", "operator", "static_assert"}


def headers(root):
    for folder in FOLDERS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith((".h", ".hpp")):
                    yield os.path.join(dirpath, name)


def strip(text):
    """Blanks comments, strings and preprocessor lines, keeping offsets."""
    out = list(text)
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            # A directive, with its continuation lines.
            j = i
            while j < n and text[j] != "\n":
                if text[j] == "\\" and j + 1 < n and text[j + 1] == "\n":
                    j += 2
                    continue
                j += 1
            for k in range(i, j):
                if out[k] != "\n":
                    out[k] = " "
            i = j
            continue
        if c == "\n":
            line_start = True
            i += 1
            continue
        if not c.isspace():
            line_start = False
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            for k in range(i, j):
                out[k] = " "
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            for k in range(i, j):
                if out[k] != "\n":
                    out[k] = " "
            i = j
        elif c in "\"'":
            if c == '"' and i > 0 and text[i - 1] == "R":
                m = re.match(r'"([^(]*)\(', text[i:])
                end = text.find(")" + (m.group(1) if m else "") + '"', i)
                j = n if end < 0 else end + len(m.group(1) if m else "") + 2
            else:
                j = i + 1
                while j < n and text[j] != c and text[j] != "\n":
                    j += 2 if text[j] == "\\" else 1
                j += 1
            for k in range(i + 1, min(j - 1, n)):
                if out[k] != "\n":
                    out[k] = " "
            i = j
        else:
            i += 1
    return "".join(out)


CLASS_HEAD = re.compile(
    r"\b(class|struct|union)\s+(?:\w+\s+)*?([A-Za-z_]\w*)\s*(?:final\s*)?(?::\s*([^{;]*))?$", re.S)
ENUM_HEAD = re.compile(r"\benum\b")


def base_names(bases):
    names = []
    depth = 0
    cur = ""
    for c in bases or "":
        if c == "<":
            depth += 1
        elif c == ">":
            depth -= 1
        elif c == "," and depth == 0:
            names.append(cur)
            cur = ""
            continue
        if depth == 0 and c not in "<>":
            cur += c
    names.append(cur)
    out = []
    for b in names:
        words = [w for w in re.split(r"[\s]+", b.strip())
                 if w not in ("public", "protected", "private", "virtual")]
        if words:
            out.append(words[-1])
    return out


def scan(path):
    """Yields ('class', name, bases) and ('member', line, type, names, class)."""
    text = open(path, encoding="utf-8", errors="replace").read()
    code = strip(text)
    stack = []  # kinds of the open braces: ('class', name) or ('other',)
    stmt_start = 0
    paren = 0
    i = 0
    n = len(code)
    while i < n:
        c = code[i]
        if c == "(":
            paren += 1
        elif c == ")":
            paren -= 1
        elif c == "{" and paren == 0:
            head = code[stmt_start:i].strip()
            m = CLASS_HEAD.search(head)
            ns = re.match(r"^(?:inline\s+)?namespace\s+([\w:]+)\s*$", head)
            if m and not ENUM_HEAD.search(head) and "(" not in head.split(m.group(1))[-1].split(":")[0]:
                scope = "::".join(e[1] for e in stack if e[0] in ("class", "ns"))
                stack.append(("class", m.group(2)))
                yield ("class", (scope + "::" if scope else "") + m.group(2), base_names(m.group(3)), scope)
            elif ns:
                stack.append(("ns", ns.group(1)))
                stmt_start = i + 1
                i += 1
                continue
            else:
                stack.append(("other",))
                # A function body or initialiser: skip to its close.
                if not (head.startswith("namespace") or re.match(r"^(inline\s+)?namespace\b", head)
                        or head.startswith('extern "C"') or head == 'extern') and not ENUM_HEAD.search(head):
                    depth = 1
                    j = i + 1
                    while j < n and depth:
                        if code[j] == "{":
                            depth += 1
                        elif code[j] == "}":
                            depth -= 1
                        j += 1
                    stack.pop()
                    i = j
                    stmt_start = i
                    # "} name;" after a brace initialiser belongs to the statement.
                    continue
            stmt_start = i + 1
        elif c == "}" and paren == 0:
            if stack:
                stack.pop()
            stmt_start = i + 1
        elif c == ";" and paren == 0:
            stmt = code[stmt_start:i]
            if stack and stack[-1][0] == "class":
                member = parse_member(stmt)
                if member:
                    line = code.count("\n", 0, stmt_start + len(stmt) - len(stmt.lstrip())) + 1
                    scope = "::".join(e[1] for e in stack if e[0] in ("class", "ns"))
                    yield ("member", line, member[0], member[1], member[2], stack[-1][1], scope)
            stmt_start = i + 1
        elif c == ":" and paren == 0 and stack and stack[-1][0] == "class":
            # Access specifiers.
            word = code[stmt_start:i].strip()
            if word in ("public", "protected", "private", "public slots", "signals"):
                stmt_start = i + 1
        i += 1
    return text


TYPE_DECL = re.compile(
    r"^(?:(?:mutable|static|const|volatile|inline|constexpr)\s+)*"
    r"(?P<type>(?:[A-Za-z_][\w]*::)*[A-Za-z_]\w*(?:\s*<.*>)?)\s*"
    r"(?P<rest>[\s\S]*)$")


def parse_member(stmt):
    s = " ".join(stmt.split())
    if not s or "(" in s.split("=")[0] and not re.search(r"<.*\(.*>", s.split("=")[0]):
        return None
    first = s.split()[0]
    if first in KEYWORDS or first in ("static", "class", "struct", "enum", "union", "template"):
        return None
    decl = s.split("=")[0].split("{")[0].strip()
    m = TYPE_DECL.match(decl)
    if not m:
        return None
    typ = m.group("type")
    rest = m.group("rest")
    names = []
    pointer = False
    for part in rest.split(","):
        pm = re.match(r"^\s*((?:\*\s*(?:const\s*)?)*)&?\s*([A-Za-z_]\w*)\s*(\[[^\]]*\])?\s*(?::\s*\d+)?\s*$", part)
        if not pm:
            return None
        if pm.group(1).count("*") == 1:
            pointer = True
            names.append(pm.group(2))
        elif pm.group(1).count("*") == 0:
            names.append(pm.group(2))
    if not names:
        return None
    return typ, names, pointer


def resolve(name, scope, known):
    """The declared class a name written in scope means, or None."""
    name = name.lstrip(":")
    parts = scope.split("::") if scope else []
    for k in range(len(parts), -1, -1):
        candidate = "::".join(parts[:k] + [name])
        if candidate in known:
            return candidate
    return None


def raw_ref_pointer(typ, pointer, refs, scope="", known=()):
    """The kind of a declared type: 'raw', 'container', 'retained', 'weak' or None."""
    t = typ.replace(" ", "")
    outer = re.match(r"^((?:[\w]+::)*)(\w+)(?:<(.*)>)?$", t)
    if not outer:
        return None
    name, args = outer.group(2), outer.group(3)
    if pointer:
        return "raw" if resolve(outer.group(1) + name, scope, known) in refs else None
    if name == "Retained":
        return "retained"
    if name == "WeakRef":
        return "weak"
    if name in RAW_CONTAINERS and args:
        # What an owning container or a Retained holds is owned.
        inner = args.replace(" ", "")
        while True:
            shorter = re.sub(r"\b(?:Vector|Map|Retained|WeakRef)<[^<>]*>", "", inner)
            if shorter == inner:
                break
            inner = shorter
        for a in re.findall(r"((?:\w+::)*\w+)\s*\*", inner):
            if resolve(a, scope, known) in refs:
                return "container"
    return None


def main(argv):
    show = "--list" in argv
    write_pending = "--write-pending" in argv
    args = [a for a in argv[1:] if not a.startswith("--")]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    bases = {}
    members = []
    texts = {}
    for path in headers(root):
        rel = os.path.relpath(path, root)
        try:
            for item in scan(path):
                if item[0] == "class":
                    entry = bases.setdefault(item[1], [set(), item[3]])
                    entry[0].update(item[2])
                else:
                    members.append((rel,) + item[1:])
        except RecursionError:
            pass
        texts[rel] = open(path, encoding="utf-8", errors="replace").read().split("\n")
    known = set(bases)
    refs = {"veved2d::" + ROOT_CLASS}
    changed = True
    while changed:
        changed = False
        for cls, (bs, scope) in bases.items():
            if cls not in refs and any(resolve(b, scope, known) in refs for b in bs):
                refs.add(cls)
                changed = True
    pending_path = os.path.join(root, "scripts", "ownership-pending.txt")
    pending = set()
    if os.path.exists(pending_path):
        for entry in open(pending_path, encoding="utf-8"):
            entry = entry.strip()
            if entry and not entry.startswith("#"):
                pending.add(entry)
    counts = {"owned": 0, "weak": 0, "plain": 0, "pending": 0, "unmarked": 0}
    unmarked = []
    still_pending = set()
    unclassified = []
    for rel, line, typ, names, pointer, cls, scope in members:
        lines = texts[rel]
        src = lines[line - 1] if line - 1 < len(lines) else ""
        kind = raw_ref_pointer(typ, pointer and "<" not in typ, refs, scope, known)
        if kind is None:
            continue
        if kind == "retained":
            counts["owned"] += len(names)
            continue
        if kind == "weak":
            counts["weak"] += len(names)
            continue
        above = lines[line - 2] if line >= 2 else ""
        marked = "// Plain:" in src or above.strip().startswith("// Plain:") or \
            plain_block_above(lines, line)
        if marked:
            counts["plain"] += len(names)
            continue
        for name in names:
            key = "%s: %s::%s" % (rel, cls, name)
            unclassified.append(key)
            if key in pending:
                still_pending.add(key)
                counts["pending"] += 1
            else:
                counts["unmarked"] += 1
                unmarked.append("%s:%d: %s %s (%s)" % (rel, line, typ, name, cls))
    if write_pending:
        with open(pending_path, "w", encoding="utf-8") as out:
            out.write("# Object links not classified yet (owned, weak or plain): each entry\n"
                      "# leaves this list when its member is declared as one of the three.\n")
            for key in sorted(set(unclassified)):
                out.write(key + "\n")
        print("wrote %s: %d entries" % (os.path.relpath(pending_path, root), len(set(unclassified))))
        return 0
    stale = sorted(pending - still_pending)
    for entry in unmarked:
        print("unmarked: " + entry)
    for entry in stale:
        print("classified or gone, take it out of ownership-pending.txt: " + entry)
    if show:
        for entry in sorted(still_pending):
            print("pending: " + entry)
    print("ownership: %d owned (Retained), %d weak (WeakRef), %d plain, %d pending, %d unmarked"
          % (counts["owned"], counts["weak"], counts["plain"], counts["pending"], counts["unmarked"]))
    return 1 if unmarked or stale else 0


def plain_block_above(lines, line):
    """A `// Plain:` comment of several lines ending on the line above."""
    k = line - 2
    while k >= 0 and lines[k].strip().startswith("//"):
        if lines[k].strip().startswith("// Plain:"):
            return True
        k -= 1
    return False


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""The header check: holds two rules of the subsystems' public headers.

A subsystem's public headers are its door (src/<sub>/services.h) and its
own headers the door includes, directly or through another of them; for
the platform layer, which has no door, every header but its internals
(include_check.PLATFORM_BACK_END). local.h and the headers only it
includes are the subsystem's internals.

Length. No public header runs over 400 lines: a door is read by every
engineer of the layers above, and a long one hides what matters.

Door width. A header the door re-exports is there for other subsystems:
some file outside the subsystem (another subsystem's sources or tests,
the whole-program tests and their support, the tools, the benchmarks and
the fuzz targets) names something it declares, or another public header
of the subsystem does. One that only its own subsystem uses belongs
with local.h, which the subsystem's own files and tests include. The
platform, which has no door, and the program shell (app), which has no
subsystem above it, are held to the length alone.

What a header declares is read lightly, not as a compiler would: the
names of the types it defines (not those it only declares, as "struct
Race;"), of its enumerators, aliases, functions, variables and macros at
namespace scope. A use is any file naming one of them as a word outside
comments and strings.

Usage: header_check.py [root]
Prints "file: what" for each fault, then a count; exits 1 when there is
one.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import function_check  # noqa: E402
import include_check  # noqa: E402

MAX_LINES = 400
DOOR = include_check.DOOR
LOCAL = "local.h"
# Headers end in ".h"; an ".inc" is a table a header includes inside its
# own definitions, part of that header.
HEADER = ".h"
PLATFORM = "platform"
# The program shell sits on top: no subsystem above it includes its door,
# which serves its own entry and tests.
SHELL = "app"

WORD = re.compile(r"[A-Za-z_]\w*")
MACRO = re.compile(r"^\s*#\s*define\s+([A-Za-z_]\w*)", re.MULTILINE)
TYPE_NAME = re.compile(r"\b(?:struct|class|union|enum(?:\s+(?:class|struct))?)\s+([A-Za-z_]\w*)")
ALIAS = re.compile(r"\busing\s+([A-Za-z_]\w*)\s*=")
NAME_BEFORE = re.compile(r"([A-Za-z_]\w*)\s*(?:\[[^\]]*\]\s*)*$")
# Words that are never a declared name of ours.
KEYWORDS = {
    "alignas", "auto", "bool", "char", "class", "const", "constexpr", "consteval", "constinit", "decltype",
    "default", "delete", "double", "enum", "explicit", "extern", "float", "friend", "inline", "int", "long",
    "namespace", "noexcept", "operator", "override", "return", "short", "signed", "sizeof", "static",
    "struct", "template", "typedef", "typename", "union", "unsigned", "using", "virtual", "void", "volatile",
    "final", "if", "for", "while", "switch", "do", "else",
}


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def source_files(root):
    """Every source file of the tree, as paths relative to root."""
    for top in include_check.SCANNED_TOPS:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(include_check.SOURCE_EXTENSIONS):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def own_includes(root, rel, subsystem):
    """The headers of the subsystem that the file includes, but local.h."""
    found = []
    for line in include_check.strip_block_comments(read(os.path.join(root, rel)).splitlines()):
        m = include_check.INCLUDE.match(line)
        if not m:
            continue
        target = include_check.resolve(root, rel, m.group(1), m.group(2))
        if target and target.startswith(f"src/{subsystem}/") and target.endswith(HEADER) and \
                os.path.basename(target) != LOCAL and os.path.isfile(os.path.join(root, target)):
            found.append(target)
    return found


def public_headers(root, subsystem):
    """The subsystem's public headers: its door and what the door brings,
    or every header of the platform but its internals."""
    folder = os.path.join(root, "src", subsystem)
    if subsystem == PLATFORM:
        return [f"src/{PLATFORM}/{name}" for name in sorted(os.listdir(folder))
                if name.endswith(HEADER) and not include_check.PLATFORM_BACK_END.match(name)]
    door = f"src/{subsystem}/{DOOR}"
    if not os.path.isfile(os.path.join(root, door)):
        return []
    seen, todo = [door], [door]
    while todo:
        for target in own_includes(root, todo.pop(), subsystem):
            if target not in seen:
                seen.append(target)
                todo.append(target)
    return seen


def declared_names(text):
    """The names a header declares at namespace scope (see the docstring)."""
    code, _ = function_check.split_code_and_comments(text)
    names = set(MACRO.findall(text))
    stack = []  # "scope" (namespace, extern block), "enum" or "other" for each open brace
    start = 0
    for i, c in enumerate(code):
        at_scope = not stack or stack[-1] == "scope"
        if c in ";{" and at_scope:
            statement = " ".join(code[start:i].split())
            if c == "{":  # a definition; "struct Race;" declares no name of this header's own
                names.update(TYPE_NAME.findall(statement))
            names.update(ALIAS.findall(statement))
            names.update(statement_names(statement, c))
            if c == "{":
                stack.append("scope" if re.search(r"\bnamespace\b|\bextern\s*$", statement) else
                             "enum" if re.search(r"\benum\b", statement) and "(" not in statement else "other")
            start = i + 1
        elif c == "{":
            stack.append("other")
        elif c == "}" and stack:
            kind = stack.pop()
            if kind == "enum":
                names.update(enumerators(code[start:i]))
            if not stack or stack[-1] == "scope":
                start = i + 1
    return {name for name in names if name not in KEYWORDS}


def statement_names(statement, end):
    """The function's or variable's name a statement at namespace scope
    declares: the word before its first parenthesis, or before its "=" or
    its end when it has none."""
    statement = re.sub(r"^template\s*<[^{;]*?>\s*", "", statement)
    if re.match(r"(?:typedef|using|static_assert|namespace|struct|class|union|enum|friend)\b", statement):
        if statement.startswith("typedef"):
            m = re.search(r"\(\s*\*\s*([A-Za-z_]\w*)\s*\)|([A-Za-z_]\w*)\s*$", statement)
            return {m.group(1) or m.group(2)} if m else set()
        return set()
    head = statement
    for mark in ("(", "=", "{"):
        if mark in head:
            head = head[:head.index(mark)]
    m = NAME_BEFORE.search(head)
    return {m.group(1)} if m else set()


def enumerators(body):
    names = set()
    for item in body.split(","):
        m = re.match(r"\s*([A-Za-z_]\w*)", item)
        if m:
            names.add(m.group(1))
    return names


def owner(rel):
    """The subsystem whose own a file is (its sources and its tests), or
    None for a file of no subsystem."""
    place = include_check.Place(rel)
    if place.top in ("src", "tests") and place.folder in include_check.SUBSYSTEMS:
        return place.folder
    return None


def check(root):
    faults = []
    words_by_file = {}
    for rel in source_files(root):
        code, _ = function_check.split_code_and_comments(read(os.path.join(root, rel)))
        words_by_file[rel] = set(WORD.findall(code))
    for subsystem in include_check.LAYERS:
        if not os.path.isdir(os.path.join(root, "src", subsystem)):
            continue
        public = public_headers(root, subsystem)
        for header in public:
            lines = read(os.path.join(root, header)).count("\n")
            if lines > MAX_LINES:
                faults.append(("length", f"{header}: {lines} lines, more than {MAX_LINES} for a public header"))
        if subsystem in (PLATFORM, SHELL):
            continue
        for header in public:
            if os.path.basename(header) == DOOR:
                continue
            names = declared_names(read(os.path.join(root, header)))
            users = [rel for rel, words in words_by_file.items()
                     if rel != header and (owner(rel) != subsystem or rel in public) and names & words]
            if not users:
                faults.append(("door", f"{header}: only {subsystem} uses it; {subsystem}/{LOCAL} includes it, "
                                       f"not the door"))
    return faults


def main(argv):
    root = argv[0] if argv else "."
    faults = check(root)
    long_count = sum(1 for kind, _ in faults if kind == "length")
    return function_check.report(faults, f"header check: {long_count} public headers over {MAX_LINES} lines, "
                                         f"{len(faults) - long_count} door headers only their own subsystem uses")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

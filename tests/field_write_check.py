#!/usr/bin/env python3
"""The field-write check: a car's and a race's fields are written only by
the subsystems that own them; every other subsystem changes them through
its owners' functions.

Owners:
  the car (CarObject, with the RigidBody fields it inherits)
      vehicle and session (the race's part of a car lives in the session);
      the car's drawing record is graphics' as well, and its input words
      the headless race's robot driver's;
  the race (Race)
      session.

Every file of src and tools outside the owners' folders is read with its
comments, strings and characters blanked, and these forms are faults:
  - an assignment, a compound assignment, ++ or -- whose target is a field
    path of a car or a race;
  - a field path of a car or a race as the first argument of a copy or
    fill (memcpy, memmove, memset, strcpy, strncpy, strcat, snprintf,
    sprintf, CopyFixedString);
  - a non-const reference or pointer bound to a field path of a car or a
    race ("CarResultState& result = car.race.result;"); one bound to what a
    field points to ("CarObject& car = *race.players[i].car;") is not.
A field path is a chain of names joined by "." or "->", with indexes and
calls, in which a car or a race is named and followed by one of its
fields. A car is a name ending in "car" or "Car" (car, slot->car,
playerCar, GetRaceSlotCar(race, i)); a race is a name ending in "race" or
"Race" (race, CurrentRace). The field names are read from the classes'
own headers, so a new field is covered when it is added.

Usage: field_write_check.py [root]
Prints one line per fault ("file:line: what") and a count; exits 1 when
there is a fault.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import include_check  # noqa: E402

# Each kind of object: the header and class that declare its fields (the
# first class's bases listed after it), the name its holders end in, and
# the folders that may write its fields (a field listed with folders of its
# own may be written from those too).
OBJECTS = {
    "car": {
        "classes": [("src/vehicle/car_object.h", "CarObject"), ("src/vehicle/rigid_body.h", "RigidBody")],
        "holder": re.compile(r"(?:^|[a-z0-9_])(?:car|Car)$"),
        "owners": ("src/vehicle/", "src/session/"),
        # The drawing record is what graphics builds for the car; the input
        # words are written by whoever drives the car, the headless race's
        # robot among them.
        "field_owners": {"drawing": ("src/graphics/",), "inputs": ("tools/headless_race/",)},
    },
    "race": {
        "classes": [("src/session/race.h", "Race")],
        "holder": re.compile(r"(?:^|[a-z0-9_])(?:race|Race)$"),
        "owners": ("src/session/",),
        "field_owners": {},
    },
}

SCANNED_TOPS = ("src", "tools")
SOURCE_EXTENSIONS = (".h", ".hpp", ".cpp", ".cc", ".inc")

# One link of a field path: a name, perhaps called, then any indexes.
NAME_LINK = r"[A-Za-z_]\w*(?:\s*\([^;{}]*?\))?(?:\s*\[[^\]\[;]*\])*"
# A field path: a link, then more links after "." or "->"; it may start
# with a dereference or an opening parenthesis.
PATH = r"(?:\*\s*|\(\s*\*?\s*)*" + NAME_LINK + r"(?:\s*\)?\s*(?:->|\.)\s*" + NAME_LINK + r")+"
ASSIGN = re.compile(r"(?<![\w.>)\]])(" + PATH + r")\s*(?:<<=|>>=|\+=|-=|\*=|/=|%=|&=|\|=|\^=|=(?!=)|\+\+|--)")
PRE_INCREMENT = re.compile(r"(?:\+\+|--)\s*(" + PATH + r")")
COPY_CALL = re.compile(r"\b(?:std::)?(?:memcpy|memmove|memset|strcpy|strncpy|strcat|snprintf|sprintf|CopyFixedString)"
                       r"\s*\(\s*&?\s*(" + PATH + r")\s*[,)]")
ALIAS = re.compile(r"(?:^|(?<=[;{}(,]))\s*((?:const\s+)?[\w:]+(?:<[^;<>]*>)?\s*[&*]+)\s*\w+\s*=\s*&?\s*(" + PATH + r")\s*;")

# The names of a path's links, in order.
LINK_NAME = re.compile(r"([A-Za-z_]\w*)(?:\s*\([^;{}]*?\))?(?:\s*\[[^\]\[;]*\])*")


def blank_comments_and_strings(text):
    """The text with comments, strings and character literals replaced by
    spaces (line breaks kept), so that line numbers stay."""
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
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * (j - i - 2) + c if j - i >= 2 else " " * (j - i))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def class_body(text, name):
    """The text between the braces of class or struct name, or None."""
    match = re.search(r"\b(?:class|struct)\s+" + name + r"\b[^;{]*\{", text)
    if not match:
        return None
    depth, start = 1, match.end()
    for i in range(start, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return text[start:i]
    return None


def field_names(body):
    """The data members declared at the top level of a class body."""
    statements, current, depth = [], [], 0
    for c in body:
        if c == "{":
            depth += 1
            continue
        if c == "}":
            depth -= 1
            if depth == 0 and "(" in "".join(current):
                # An inline function's body ends its declaration.
                current = []
            continue
        if depth > 0:
            continue
        if c == ";":
            statements.append("".join(current))
            current = []
        else:
            current.append(c)
    names = set()
    for statement in statements:
        statement = re.sub(r"\b(?:public|private|protected)\s*:", " ", statement)
        statement = re.sub(r"\[[^\]]*\]", " ", statement)
        if "(" in statement or re.search(r"\b(?:using|friend|typedef|static|enum|operator)\b", statement):
            continue
        for part in statement.split(","):
            words = re.findall(r"[A-Za-z_]\w*", part.split("=")[0])
            if words:
                names.add(words[-1])
    return names


def object_fields(root, rules):
    """The field names of an object kind, from its classes' headers."""
    names = set()
    for header, name in rules["classes"]:
        path = os.path.join(root, header)
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            body = class_body(blank_comments_and_strings(f.read()), name)
        if body is not None:
            names |= field_names(body)
    return names


def path_owner(path, fields):
    """The kind of object whose field the path names and that field, or
    None: the first link that names a holder and is followed by one of its
    object's fields decides."""
    links = LINK_NAME.findall(path)
    for here, after in zip(links, links[1:]):
        for kind, rules in OBJECTS.items():
            if rules["holder"].search(here) and after in fields[kind]:
                return kind, after
    return None


def may_write(rel, kind, field):
    rules = OBJECTS[kind]
    owners = rules["owners"] + rules["field_owners"].get(field, ())
    return rel.startswith(owners)


def file_faults(rel, text, fields):
    """The faults of one file: (line, message)."""
    text = blank_comments_and_strings(text)
    found = {}

    def judge(match_start, path, how):
        owner = path_owner(path, fields)
        if owner and not may_write(rel, *owner):
            line = text.count("\n", 0, match_start) + 1
            kind, field = owner
            found.setdefault((line, how), f"{how} the {kind}'s field {field} ({' '.join(path.split())})")

    for match in ASSIGN.finditer(text):
        judge(match.start(1), match.group(1), "writes")
    for match in PRE_INCREMENT.finditer(text):
        judge(match.start(1), match.group(1), "writes")
    for match in COPY_CALL.finditer(text):
        judge(match.start(1), match.group(1), "copies into")
    for match in ALIAS.finditer(text):
        if not match.group(1).lstrip().startswith("const") and not match.group(2).startswith("*"):
            judge(match.start(2), match.group(2), "takes a writable alias of")
    return sorted((line, message) for (line, _), message in found.items())


def check(root):
    """Every fault of the tree: (file, line, message)."""
    fields = {kind: object_fields(root, rules) for kind, rules in OBJECTS.items()}
    faults = []
    for rel, text in include_check.source_files(root, SCANNED_TOPS, SOURCE_EXTENSIONS):
        for line, message in file_faults(rel, text, fields):
            faults.append((rel, line, message))
    return faults


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    faults = check(root)
    for rel, line, message in faults:
        print(f"{rel}:{line}: {message}")
    print(f"field writes outside their owners: {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

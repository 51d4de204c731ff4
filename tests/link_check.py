#!/usr/bin/env python3
"""The link check: programs that never open a window (the data builder, the
tyre and car-step benchmarks) must not load SDL2 or OpenGL. Reads the
shared libraries each program loads with ldd and fails when one of them is
SDL2 or an OpenGL library.

A control program that does draw (the game itself) must show SDL2: it
proves that the reading of ldd's output finds what it looks for.

Usage: link_check.py [--control <program that draws>] <program>...
       [--joysticks <program>...]

Programs after --joysticks drive the program's own session (the data
builder records the intro's hot lap through it), whose controllers layer
reads joysticks through SDL2: they may load SDL2 but no OpenGL library.

The same check for the layers' static libraries: a program built from the
lower layers alone (the vehicle's tests) must hold no code of a higher
layer's library. A function or global that a library defines (a strong
symbol; inline functions and templates every user compiles are left out)
and that the program defines too came from that library.

Usage: link_check.py --no-code-from <library.a>... --control <program
       that links them> -- <program>...
"""
import re
import subprocess
import sys

WINDOW_SYSTEM = re.compile(r"^\s*(libSDL2[\w.-]*|libGL[\w.-]*|libOpenGL[\w.-]*|libEGL[\w.-]*)\.so")


def window_system_libraries(program):
    """The SDL2 and OpenGL libraries the program loads, or None when ldd
    cannot read it."""
    result = subprocess.run(["ldd", program], capture_output=True, text=True)
    if result.returncode != 0:
        return None
    found = []
    for line in result.stdout.splitlines():
        m = WINDOW_SYSTEM.match(line)
        if m:
            found.append(m.group(1))
    return found


def strong_symbols(path):
    """The names of the functions and globals the file defines, or None when
    nm cannot read it."""
    command = ["nm", "--defined-only", "--format=posix"]
    result = subprocess.run(command + [path], capture_output=True, text=True)
    if result.returncode != 0:
        return None
    names = set()
    for line in result.stdout.splitlines():
        fields = line.split()
        # "name type [value size]"; an archive's member headers end in ':'.
        if len(fields) >= 2 and fields[1] in ("T", "D", "B", "R") and not fields[0].endswith(":"):
            names.add(fields[0])
    return names


def code_from_libraries(program, libraries):
    """{library: a few of its symbols the program holds}, or None when a
    file cannot be read."""
    held = strong_symbols(program)
    if held is None:
        return None
    found = {}
    for library in libraries:
        defined = strong_symbols(library)
        if defined is None:
            return None
        common = sorted(held & defined)
        if common:
            found[library] = common
    return found


def check_layers(argv):
    split = argv.index("--")
    options, programs = argv[:split], argv[split + 1:]
    control = None
    if "--control" in options:
        at = options.index("--control")
        control = options[at + 1]
        options = options[:at] + options[at + 2:]
    libraries = options
    failed = False
    if control:
        found = code_from_libraries(control, libraries)
        if found is None or len(found) != len(libraries):
            missing = [lib for lib in libraries if not found or lib not in found]
            print(f"{control}: the control holds no code of {', '.join(missing)}; the check cannot see it")
            failed = True
    for program in programs:
        found = code_from_libraries(program, libraries)
        if found is None:
            print(f"{program}: nm cannot read it or a library")
            failed = True
        elif found:
            for library, names in found.items():
                print(f"{program}: holds code of {library}: {', '.join(names[:5])}")
            failed = True
        else:
            print(f"{program}: no code of {', '.join(libraries)}")
    return 1 if failed else 0


def main(argv):
    if argv and argv[0] == "--no-code-from":
        return check_layers(argv[1:])
    control = None
    if len(argv) >= 2 and argv[0] == "--control":
        control, argv = argv[1], argv[2:]
    joysticks = []
    if "--joysticks" in argv:
        at = argv.index("--joysticks")
        argv, joysticks = argv[:at], argv[at + 1:]
    failed = False
    if control:
        found = window_system_libraries(control)
        if not found:
            print(f"{control}: the control shows no SDL2 or OpenGL; the check cannot see them")
            failed = True
    for program in argv:
        found = window_system_libraries(program)
        if found is None:
            print(f"{program}: ldd cannot read it")
            failed = True
        elif found:
            print(f"{program}: loads {', '.join(found)}")
            failed = True
        else:
            print(f"{program}: no SDL2 or OpenGL")
    for program in joysticks:
        found = window_system_libraries(program)
        drawing = [name for name in found or [] if not name.startswith("libSDL2")]
        if found is None:
            print(f"{program}: ldd cannot read it")
            failed = True
        elif drawing:
            print(f"{program}: loads {', '.join(drawing)}")
            failed = True
        else:
            print(f"{program}: no OpenGL")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/env python3
"""Plants over-long public headers and door headers that only their own
subsystem uses in a small tree, and checks that the header check finds
them, and only them."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import header_check  # noqa: E402

# Two subsystems whose door headers are each used from outside: the
# vehicle's by the world and by the whole-program tests, the world's by
# the data builder. The platform and the shell have headers of their own.
CLEAN_TREE = {
    "src/platform/files.h": "#pragma once\nbool FileExists(const char* name);\n",
    "src/platform/window_local.h": "#pragma once\n",
    "src/vehicle/services.h": '#pragma once\n#include "vehicle/tyre.h"\n#include "vehicle/car.h"\n',
    "src/vehicle/tyre.h": "#pragma once\nstruct Tyre {\n    float grip;\n};\nenum class Compound { Soft, Hard };\n",
    "src/vehicle/car.h": ('#pragma once\n#include "vehicle/tyre.h"\nstruct Race;\n'
                          "float CarSpeed(const Tyre& tyre);\n#define CAR_LIMIT 32\n"),
    "src/vehicle/local.h": '#pragma once\n#include "vehicle/services.h"\nvoid StepInside();\n',
    "src/vehicle/car.cpp": '#include "vehicle/local.h"\nfloat CarSpeed(const Tyre& tyre) { return tyre.grip; }\n',
    "src/world/services.h": '#pragma once\n#include "vehicle/services.h"\n#include "world/track.h"\n',
    "src/world/track.h": "#pragma once\nconstexpr int TrackCount = 7;\nint LoadTrack(int index);\n",
    "src/world/track.cpp": '#include "world/services.h"\nint LoadTrack(int i) { return CarSpeed(Tyre{}) > 0 ? i : 0; }\n',
    "src/app/services.h": '#pragma once\n#include "app/exit_codes.h"\n',
    "src/app/exit_codes.h": "#pragma once\nenum ExitStatus { ExitNormal = 0 };\n",
    "src/app/main.cpp": '#include "app/services.h"\nint main() { return ExitNormal; }\n',
    "tests/system/run_test.cpp": '#include "world/services.h"\nint n = CAR_LIMIT + int(Compound::Soft);\n',
    "tools/mkdata/sites.cpp": '#include "world/services.h"\nint count = TrackCount;\n',
}


def lines(count, first="#pragma once"):
    """A header of exactly count lines."""
    return "\n".join([first] + [f"// line {k}" for k in range(2, count + 1)]) + "\n"


class HeaderCheckTest(unittest.TestCase):
    def faults_with(self, planted):
        with tempfile.TemporaryDirectory() as root:
            for rel, text in {**CLEAN_TREE, **planted}.items():
                path = os.path.join(root, rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
            return [text for _, text in header_check.check(root)]

    def test_a_tree_that_keeps_the_rules_passes(self):
        self.assertEqual(self.faults_with({}), [])

    def test_public_header_length(self):
        long_tyre = CLEAN_TREE["src/vehicle/tyre.h"] + "\n" * 396
        cases = [
            ("an area header at the limit", {"src/vehicle/tyre.h": CLEAN_TREE["src/vehicle/tyre.h"] + "\n" * 395},
             []),
            ("an area header one line over", {"src/vehicle/tyre.h": long_tyre},
             ["src/vehicle/tyre.h: 401 lines, more than 400 for a public header"]),
            ("the door itself", {"src/world/services.h": CLEAN_TREE["src/world/services.h"] + "\n" * 420},
             ["src/world/services.h: 423 lines, more than 400 for a public header"]),
            ("a header reached through another area header",
             {"src/world/track.h": '#include "world/shapes.h"\n' + CLEAN_TREE["src/world/track.h"],
              "src/world/shapes.h": lines(450)},
             ["src/world/shapes.h: 450 lines, more than 400 for a public header",
              "src/world/shapes.h: only world uses it; world/local.h includes it, not the door"]),
            ("a platform header", {"src/platform/files.h": lines(402)},
             ["src/platform/files.h: 402 lines, more than 400 for a public header"]),
            ("the shell's door header", {"src/app/exit_codes.h": lines(401)},
             ["src/app/exit_codes.h: 401 lines, more than 400 for a public header"]),
            ("a subsystem's local.h", {"src/vehicle/local.h": lines(900)}, []),
            ("a platform internal", {"src/platform/window_local.h": lines(900)}, []),
            ("a header the door does not include", {"src/world/builder.h": lines(900)}, []),
        ]
        for what, planted, expected in cases:
            with self.subTest(what):
                self.assertEqual(self.faults_with(planted), expected)

    def test_door_width(self):
        only_world = ["src/world/track.h: only world uses it; world/local.h includes it, not the door"]
        cases = [
            ("used only inside its subsystem", {"tools/mkdata/sites.cpp": "int count = 7;\n",
                                                "src/world/loader.cpp": "int n = TrackCount;\n"}, only_world),
            ("used only by its subsystem's own tests",
             {"tools/mkdata/sites.cpp": "int count = 7;\n", "tests/world/track_test.cpp": "int n = LoadTrack(1);\n"},
             only_world),
            ("named outside only in a comment or a string",
             {"tools/mkdata/sites.cpp": '// TrackCount sites\nconst char* s = "LoadTrack";\n'}, only_world),
            ("its name only forward-declared by it and used outside",
             {"src/world/track.h": "#pragma once\nstruct Tyre;\nint LoadTrack(int index);\n",
              "tools/mkdata/sites.cpp": "Tyre* t;\n"}, only_world),
            ("used by a function of a higher subsystem",
             {"tools/mkdata/sites.cpp": "int count = 7;\n", "src/session/race.cpp": "int r = LoadTrack(2);\n"}, []),
            ("used by a benchmark", {"tools/mkdata/sites.cpp": "int count = 7;\n",
                                     "bench/track_bench.cpp": "int n = TrackCount;\n"}, []),
            ("used by another public header of its subsystem",
             {"tools/mkdata/sites.cpp": "int count = 7;\n",
              "src/world/services.h": CLEAN_TREE["src/world/services.h"] + '#include "world/grid.h"\n',
              "src/world/grid.h": "#pragma once\nstruct Grid {\n    int cells[TrackCount];\n};\n",
              "tests/system/grid_test.cpp": "Grid grid;\n"}, []),
            ("the shell's headers, which nothing above it can use", {"src/app/main.cpp": "int main() {}\n"}, []),
        ]
        for what, planted, expected in cases:
            with self.subTest(what):
                self.assertEqual(self.faults_with(planted), expected)

    def test_what_a_header_declares(self):
        text = ("#pragma once\n#define LIMIT 3\nstruct Race;\nclass CarObject;\nnamespace qv {\n"
                "struct Wheel : Base {\n    int Member();\n};\n}\n"
                "enum Kind : int { KindA, KindB = 2 };\nusing Table = int[4];\ntypedef void (*Hook)(int);\n"
                "extern const int& Count;\nconstexpr float Grip[2] = {1, 2};\n"
                "template <typename T>\nT Pick(T a, T b) { return a; }\nint Speed(const CarObject& car);\n")
        self.assertEqual(header_check.declared_names(text),
                         {"LIMIT", "Wheel", "Kind", "KindA", "KindB", "Table", "Hook", "Count", "Grip", "Pick",
                          "Speed"})


if __name__ == "__main__":
    unittest.main()

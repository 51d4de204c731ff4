#!/usr/bin/env python3
"""Plants writes of a car's and a race's fields in a small tree, from the
owners and from elsewhere, and checks that the field-write check finds the
writes from outside, and only them."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import field_write_check  # noqa: E402

# The classes whose fields are guarded, in the owners' headers, with the
# shapes the real ones have: an inline function, a base, a defaulted
# initialiser, arrays and a declaration of two fields.
CLEAN_TREE = {
    "src/vehicle/rigid_body.h": ("#pragma once\nclass RigidBody {\npublic:\n"
                                 "    virtual int BodyKind() const = 0;\n"
                                 "    int Mass() const { int m = 1; return m; }\n"
                                 "    FixedVector position;\n    float velocity[3] = {};\n};\n"),
    "src/vehicle/car_object.h": ("#pragma once\n// The car.\nclass CarObject final : public RigidBody {\n"
                                 "public:\n    CarObject() = default;\n    int BodyKind() const override { return 1; }\n"
                                 "    CarData data;\n    CarRaceState race;\n    CarNetState net;\n"
                                 "    CarDrawing drawing;\n    Axle axles[2];\n    CarStepState step;\n    CarInputs inputs;\n"
                                 "    int32_t wheelCount = 0, spare = 0;\n};\n"),
    "src/session/race.h": ("#pragma once\nstruct RacePlayer { int flags = 0; };\n"
                           "struct Race {\n    char trackName[32] = {};\n    uint8_t wind = 0;  // 0 none\n"
                           "    int32_t configuration = 0;\n    RacePlayerTable players;\n};\n"),
    # The owners write as they please.
    "src/vehicle/car_edits.cpp": ("void CarSetHorn(CarObject& car, int horn) { car.net.horn = horn; }\n"
                                  "void Fit(CarObject& car) { car.axles[1].tyreType = 2; ++car.wheelCount; }\n"),
    "src/session/race_edits.cpp": ("void SetRaceWind(Race& race, int level) { race.wind = level; }\n"
                                   "void Take(CarObject& car) { CarResultState& r = car.race.result; r.bestLap = 1; }\n"
                                   "void Name(Race& race) { CopyFixedString(race.trackName, \"x\", 32); }\n"),
    # Graphics keeps the car's drawing record.
    "src/graphics/car_graphics.cpp": "void Draw(CarObject& car) { car.drawing.bodyMesh = nullptr; }\n",
    # Reads, comparisons, const views and the owners' functions from outside.
    "src/net/player_packets.cpp": (
        "void Horn(const uint8_t* packet) {\n"
        "    CarObject* car = FindPacketCar(packet[1]);\n"
        "    if (car && car->net.horn == packet[2] && car->race.lapCount >= 1 && car->net.flash <= 1)\n"
        "        CarSetHorn(*car, packet[1]);\n"
        "    const CarResultState& result = car->race.result;\n"
        "    int laps = car->race.lapCount;\n"
        "    laps += CurrentRace->wind;\n"
        "    ownRecord.wind = 2;  // a record of net's own\n"
        "    std::memcpy(copy, car->net.message, 64);\n"
        "    // car->net.horn = 1; in a comment\n"
        "    Report(\"car->net.horn = 1\");\n"
        "    SetRaceWind(*CurrentRace, packet[1]);\n"
        "    CarObject& car = *race.players[1].car;\n"
        "    ObjectModel& model = *car.data.bodyModel;\n"
        "    if (race.configuration != 1) return;\n"
        "}\n"),
    "tools/headless_race/race.cpp": "int Wind(const Race& race) { return race.wind; }\n",
}


class FieldWriteCheckTest(unittest.TestCase):
    def faults_with(self, planted):
        with tempfile.TemporaryDirectory() as root:
            for rel, text in {**CLEAN_TREE, **planted}.items():
                path = os.path.join(root, rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
            return [f"{rel}:{line}: {message}" for rel, line, message in field_write_check.check(root)]

    def test_a_tree_that_keeps_the_rules_passes(self):
        self.assertEqual(self.faults_with({}), [])

    def test_the_fields_come_from_the_owners_headers(self):
        with tempfile.TemporaryDirectory() as root:
            for rel in ("src/vehicle/rigid_body.h", "src/vehicle/car_object.h", "src/session/race.h"):
                os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
                with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
                    f.write(CLEAN_TREE[rel])
            car = field_write_check.object_fields(root, field_write_check.OBJECTS["car"])
            race = field_write_check.object_fields(root, field_write_check.OBJECTS["race"])
        self.assertEqual(car, {"position", "velocity", "data", "race", "net", "drawing", "axles", "step", "inputs",
                               "wheelCount", "spare"})
        self.assertEqual(race, {"trackName", "wind", "configuration", "players"})

    def test_writes_from_outside_the_owners(self):
        cases = [
            ("an assignment through a pointer", "car->net.horn = 1;", "writes the car's field net"),
            ("an assignment through the slot", "slot->car->data.driverAnimation = packet[2];",
             "writes the car's field data"),
            ("a compound assignment", "car.race.result.timePenalty += 100 * packet[2];",
             "writes the car's field race"),
            ("an increment", "++car.race.result.pitStops;", "writes the car's field race"),
            ("a post-decrement", "car.wheelCount--;", "writes the car's field wheelCount"),
            ("an indexed field", "car.axles[axle].tyreType = 3;", "writes the car's field axles"),
            ("an inherited field", "car->position = place;", "writes the car's field position"),
            ("a second field of one declaration", "car->spare = 1;", "writes the car's field spare"),
            ("a car found by a call", "GetRaceSlotCar(race, i)->net.flash = 1;", "writes the car's field net"),
            ("a car by another name", "playerCar->net.flagBits |= 1;", "writes the car's field net"),
            ("a copy into a field", "std::memcpy(slot->car->data.plateText, plate, 8);",
             "copies into the car's field data"),
            ("a writable alias", "CarResultState& result = car.race.result;",
             "takes a writable alias of the car's field race"),
            ("a writable pointer alias", "char* text = slot.car->net.message;",
             "takes a writable alias of the car's field net"),
            ("a writable alias right after another declaration",
             "CarObject& car = *slot->car; CarResultState& result = car.race.result;",
             "takes a writable alias of the car's field race"),
            ("a race field", "CurrentRace->wind = 2;", "writes the race's field wind"),
            ("a race by reference", "race.configuration = packet[1];", "writes the race's field configuration"),
            ("a race's name by copy", "CopyFixedString(CurrentRace->trackName, name, 32);",
             "copies into the race's field trackName"),
            ("a drawing field from the network", "car.drawing.bodyMesh = nullptr;", "writes the car's field drawing"),
        ]
        for what, line, expected in cases:
            with self.subTest(what):
                faults = self.faults_with({"src/net/planted.cpp": "void F() {\n    " + line + "\n}\n"})
                self.assertEqual(len(faults), 1, faults)
                self.assertTrue(faults[0].startswith("src/net/planted.cpp:2: " + expected), faults)

    def test_owners_are_judged_by_object(self):
        cases = [
            ("the session writes a race", "src/session/x.cpp", "race.wind = 1;", 0),
            ("the vehicle writes a race", "src/vehicle/x.cpp", "race.wind = 1;", 1),
            ("the session writes a car", "src/session/x.cpp", "car.net.horn = 1;", 0),
            ("graphics writes the car's drawing", "src/graphics/x.cpp", "car.drawing.lampMesh = 0;", 0),
            ("graphics writes the car's steering", "src/graphics/x.cpp", "car.data.steer = 0;", 1),
            ("the interface writes a car", "src/ui/x.cpp", "car.net.horn = 1;", 1),
            ("a tool writes a race", "tools/headless_race/x.cpp", "race->wind = 0;", 1),
            ("the robot driver writes a car's input words", "tools/headless_race/x.cpp", "car.inputs.words[0] = 1;", 0),
            ("the robot driver writes a car's step", "tools/headless_race/x.cpp", "car.step.held = 1;", 1),
        ]
        for what, rel, line, count in cases:
            with self.subTest(what):
                self.assertEqual(len(self.faults_with({rel: "void F() { " + line + " }\n"})), count)


if __name__ == "__main__":
    unittest.main()

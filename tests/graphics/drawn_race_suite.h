// A suite whose cases read what one race of the program's AI drivers
// showed, drawn once on OpenGL before the suite's first case: the suite's
// SetUpTestSuite clears what its frames keep and calls DrawRace; a case
// fails at once without OpenGL or when the race was not drawn.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "race_drawing.h"

template <class Suite>
class DrawnRaceSuite : public ::testing::Test {
protected:
    // The race in the game folder on a device of width x height, with the
    // suite's drawing installed and its frame hook after every frame.
    static void DrawRace(const std::string& game, int width, int height, HeadlessRaceOptions options,
                         void (*installDrawing)(), void (*frame)(Race& race))
    {
        options.installDrawing = installDrawing;
        options.frame = frame;
        Loaded = DrawRaceOnGl(game, width, height, options);
    }
    void SetUp() override
    {
        ASSERT_NE(KeptGlSystem(), nullptr) << "no OpenGL back end on the private X server";
        ASSERT_TRUE(Loaded) << "the race was not drawn";
    }
    static inline int Loaded = 0;
};

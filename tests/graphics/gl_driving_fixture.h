// A car of the data builder's folder driven on the test ground with the
// OpenGL device created in the private X server, for the tests that draw
// what a real car leaves or shows.
#pragma once

#include <gtest/gtest.h>

#include <cfenv>

#include "graphics/local.h"
#include "graphics/services.h"
#include "platform/gfx.h"
#include "platform/gfx_util.h"
#include "support/car_world.h"
#include "support/driving_fixture.h"
#include "support/gl_device.h"
#include "support/x_server.h"

class GlDrivingTest : public DrivingTest {
protected:
    void InstallCarServices() override { InstallCarWorldServices(); }
    void SetUp() override
    {
        DrivingTest::SetUp();
        // The driver and Mesa compute with traps off; a test turns them on
        // around its own steps.
        fedisableexcept(FE_ALL_EXCEPT);
        ASSERT_NE(KeptGlSystem(), nullptr) << "no OpenGL back end on the private X server";
        ResetGraphicsTables();
        ASSERT_TRUE(OpenGlTestDevice());
    }
    void TearDown() override
    {
        ResetGraphicsTables();
        DrivingTest::TearDown();
    }
};

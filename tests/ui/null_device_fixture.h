// A test on the null graphics device: created with its defaults, every
// table reset before and after, so that what a drawing sends can be read
// from the device's record.
#pragma once

#include <gtest/gtest.h>

#include "graphics/services.h"
#include "platform/gfx_null.h"
#include "ui/services.h"

class NullDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCoreTables();
        ResetGraphicsTables();
        platform::ResetNullGfx();
        ASSERT_EQ(PreInitDirect3D(1, -1, 0, 0, 0), 0);
        ASSERT_EQ(CreateRenderDevice(nullptr, 0, -1), 0);
    }
    void TearDown() override
    {
        platform::ResetNullGfx();
        ResetGraphicsTables();
        ResetCoreTables();
    }
};

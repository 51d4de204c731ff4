// Reading the drawn picture back in the OpenGL tests: one pixel of the
// device's back buffer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "graphics/local.h"
#include "platform/gfx.h"
#include "platform/gfx_util.h"

// The colour of a back-buffer pixel (0xAARRGGBB).
inline uint32_t BackBufferPixel(int x, int y)
{
    platform::GfxSurface* back = nullptr;
    EXPECT_TRUE(platform::GfxSucceeded(Gfx.device->GetBackBuffer(0, &back)));
    platform::GfxSurfaceDesc desc;
    back->GetDesc(desc);
    platform::GfxLockedRect locked;
    EXPECT_TRUE(platform::GfxSucceeded(back->LockRect(locked, nullptr, platform::LockReadOnly)));
    const uint8_t* row = static_cast<const uint8_t*>(locked.bits) + size_t(y) * locked.pitch;
    const uint32_t argb =
        platform::GfxPixelToArgb(desc.format, row + size_t(x) * platform::GfxFormatBytesPerPixel(desc.format));
    back->UnlockRect();
    back->Release();
    return argb;
}

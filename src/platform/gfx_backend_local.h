// What the graphics back ends share of their bookkeeping: a holder of one
// reference, a device's own back buffer and depth surface with the
// surfaces bound for drawing, a texture's full level count and the area of
// a lock.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/gfx.h"

namespace platform {

// Holds one reference to whatever it is set to.
template <class T>
class GfxBinding {
public:
    GfxBinding() = default;
    ~GfxBinding() { Set(nullptr); }
    GfxBinding(const GfxBinding&) = delete;
    GfxBinding& operator=(const GfxBinding&) = delete;
    void Set(T* object)
    {
        if (object)
            object->AddRef();
        if (held)
            held->Release();
        held = object;
    }
    T* Get() const { return held; }

private:
    T* held = nullptr;
};

// The levels of the whole chain of a texture of that size, down to 1 x 1.
inline uint32_t GfxFullLevelCount(uint32_t width, uint32_t height)
{
    uint32_t levels = 1;
    for (uint32_t side = std::max(width, height); side > 1; side /= 2)
        ++levels;
    return levels;
}

// The top left corner (x, y) of a lock's area in a level of width x height:
// 0, 0 without an area. False for an area that is empty or reaches outside
// the level.
inline bool GfxLockCorner(const GfxRect* area, uint32_t width, uint32_t height, uint32_t& x, uint32_t& y)
{
    x = y = 0;
    if (!area)
        return true;
    if (area->left < 0 || area->top < 0 || area->right > static_cast<int32_t>(width) ||
        area->bottom > static_cast<int32_t>(height) || area->left >= area->right || area->top >= area->bottom)
        return false;
    x = static_cast<uint32_t>(area->left);
    y = static_cast<uint32_t>(area->top);
    return true;
}

// The surfaces of a device: the back buffer and automatic depth surface it
// owns (one reference each, made by the back end) and the colour and depth
// surfaces bound for drawing, with the getters of the device interface.
// Counted is the back end's counted GfxDevice, Own its surface type, Bound
// the type its bindings hold. The back end releases them (ReleaseSurfaces)
// before its own members go.
template <class Counted, class Own, class Bound>
class GfxDeviceSurfaces : public Counted {
public:
    GfxResult GetBackBuffer(uint32_t index, GfxSurface** surface) override
    {
        if (!surface || index != 0)
            return GfxResult::InvalidCall;
        backBuffer->AddRef();
        *surface = backBuffer;
        return GfxResult::Ok;
    }

    GfxResult GetDepthStencilSurface(GfxSurface** surface) override
    {
        if (!surface)
            return GfxResult::InvalidCall;
        *surface = depth.Get();
        if (!*surface)
            return GfxResult::NotAvailable;
        (*surface)->AddRef();
        return GfxResult::Ok;
    }

    GfxResult GetRenderTarget(GfxSurface** surface) override
    {
        if (!surface)
            return GfxResult::InvalidCall;
        *surface = renderTarget.Get();
        (*surface)->AddRef();
        return GfxResult::Ok;
    }

protected:
    // Whether a caller still holds the back buffer or the automatic depth
    // surface beyond the device's own and the bindings' references (a
    // Reset is refused then).
    bool OwnSurfacesHeld() const
    {
        const uint32_t backRefs = backBuffer->RefCount() - 1 - (renderTarget.Get() == backBuffer ? 1 : 0);
        const uint32_t depthRefs = autoDepth ? autoDepth->RefCount() - 1 - (depth.Get() == autoDepth ? 1 : 0) : 0;
        return backRefs || depthRefs;
    }
    // Binds the own surfaces for drawing, once they are made.
    void BindOwnSurfaces()
    {
        renderTarget.Set(backBuffer);
        depth.Set(autoDepth);
    }
    // Unbinds both surfaces and releases the own ones.
    void ReleaseSurfaces()
    {
        renderTarget.Set(nullptr);
        depth.Set(nullptr);
        if (backBuffer)
            backBuffer->Release();
        if (autoDepth)
            autoDepth->Release();
        backBuffer = autoDepth = nullptr;
    }

    Own* backBuffer = nullptr;
    Own* autoDepth = nullptr;
    GfxBinding<Bound> renderTarget, depth;
};

} // namespace platform

// The null graphics back end: adapters from a configuration, resources in
// memory, states held as a device holds them, every call optionally
// recorded, and a device that can be made lost on demand.
#include "platform/gfx_null.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "platform/gfx_backend_local.h"
#include "platform/gfx_util.h"

namespace platform {

namespace {

// ---------------------------------------------------------------------------
// Module state: lives for the whole run; ResetNullGfx empties it.

struct Core;

// The configuration is built on first use, not during static initialisation, so code in other
// modules may ask for it early. It is returned by reference so that SetNullGfxConfig and
// ResetNullGfx can assign through it.
NullGfxConfig& Config()
{
    static NullGfxConfig config = DefaultNullGfxConfig();
    return config;
}

bool Recording = false;
// The call log, oldest first. Record appends here, and the pointers it hands out lead straight
// into this vector.
std::vector<GfxCall> Calls;
enum class Loss { None, Lost, NotReset };
// One loss state serves every device in the process. NullGfxLoseDevice moves it to Lost,
// NullGfxAllowReset from Lost to NotReset, and a successful Reset or CreateDevice back to None.
Loss LossState = Loss::None;
// Starts at 1 because IdOf uses 0 for "no object". Nothing here sets it back, so ids go on
// counting across ResetNullGfx.
uint32_t NextId = 1;
// The core of the device created last. It keeps state and shaders readable by NullGfxCurrentState
// and NullGfxEvaluateDraw after that device is gone, until the next CreateDevice or ResetNullGfx.
std::shared_ptr<Core> LatestCore;

// What CreateVertexShader stores under a handle: the program to run and the layout of a vertex.
// Draws sum the element sizes for the stride check, and NullGfxEvaluateDraw walks the elements in
// the same order to unpack vertices.
struct ShaderRecord {
    vs11::Program program;
    std::vector<GfxVertexElement> declaration;
};

// What one device and its resources share; outlives the device while any
// resource holds it.
struct Core {
    NullGfxState state;
    std::map<uint32_t, ShaderRecord> shaders;
    uint32_t nextShader = 1;
    GfxCaps caps;
};

// Appends a call to the log, or returns null while recording is off, so callers test the pointer
// before they write through it. The pointer holds until the next Record or clear, because growing
// the vector may move its elements; fill the entry in before anything else can be recorded.
GfxCall* Record(GfxCallKind kind, std::initializer_list<uint32_t> args, GfxResult result = GfxResult::Ok)
{
    if (!Recording)
        return nullptr;
    GfxCall& call = Calls.emplace_back();
    call.kind = kind;
    call.result = result;
    for (uint32_t value : args)
        call.args[call.argCount++] = value;
    return &call;
}

// Keeps the first 16 floats at most, enough for one 4x4 matrix or four shader constants. A null
// call means recording is off and nothing is kept.
void RecordValues(GfxCall* call, const float* values, int count)
{
    if (!call)
        return;
    for (int i = 0; i < count && i < 16; ++i)
        call->values[call->valueCount++] = values[i];
}

// The first fault stays. A draw can run several checks that each find something, and later
// messages must not hide the earliest one.
void RecordFault(GfxCall* call, const std::string& fault)
{
    if (call && call->fault.empty())
        call->fault = fault;
}

// Each object takes its id when this base is constructed. A texture gets its own before its level
// surfaces do, so texture 10 with three levels is followed by levels 11, 12 and 13.
struct NullIdentity {
    uint32_t id = NextId++;
    virtual ~NullIdentity() = default;
};

// Casts across from the interface to the identity base. A null pointer, or an object that does not
// come from this back end, gives 0, which the recorded state reads as "nothing bound".
uint32_t IdOf(GfxObject* object)
{
    auto* identity = dynamic_cast<NullIdentity*>(object);
    return identity ? identity->id : 0;
}

// The null back end's objects count their references and carry an identity.
template <class Interface>
using Counted = GfxCounted<Interface, NullIdentity>;

// Keeps the live count of the caller's default-pool resources.
class DefaultPoolToken {
public:
    // The parameter is called owner so that core in the body means the member. The parameter has
    // been moved from by then and must not be used.
    DefaultPoolToken(std::shared_ptr<Core> owner, bool counts) : core(std::move(owner)), counted(counts)
    {
        if (counted)
            ++core->state.liveDefaultPool;
    }
    ~DefaultPoolToken()
    {
        if (counted)
            --core->state.liveDefaultPool;
    }
    // A copy would lower the count twice for one raise, and Reset relies on the count being exact.
    DefaultPoolToken(const DefaultPoolToken&) = delete;
    DefaultPoolToken& operator=(const DefaultPoolToken&) = delete;

private:
    // A strong reference, so the counter still exists when a resource is destroyed after its
    // device.
    std::shared_ptr<Core> core;
    bool counted;
};

// Pixels of one surface or texture level, rows top first.
struct PixelStore {
    uint32_t format = FmtUnknown;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> bytes;

    // Sets format and size and fills the storage with zeros. The vector is not resized afterwards,
    // so pointers given out by LockStore stay good while the store itself stays in place.
    void Make(uint32_t f, uint32_t w, uint32_t h)
    {
        format = f;
        width = w;
        height = h;
        uint32_t size = GfxFormatLevelSize(f, w, h);
        // A compressed format with size 0 keeps empty storage. Otherwise four bytes a pixel are
        // assumed, so 640 by 480 takes 640 * 480 * 4 = 1228800 bytes.
        if (size == 0 && !GfxFormatIsCompressed(f))
            size = w * h * 4; // depth and unknown formats: opaque storage
        bytes.assign(size, 0);
    }
    // The fallback of four bytes a pixel must agree with the one in Make, or row offsets would run
    // past the storage.
    uint32_t Pitch() const
    {
        uint32_t pitch = GfxFormatPitch(format, width);
        return pitch ? pitch : width * 4;
    }
};

// Points the caller at the store's own bytes, starting at the corner of the area. Writes therefore
// land in the store at once, and unlocking has nothing to copy back. Whether a lock is already
// open is for the callers to check before they come here.
GfxResult LockStore(PixelStore& store, GfxLockedRect& locked, const GfxRect* area)
{
    uint32_t x = 0, y = 0;
    if (!GfxLockCorner(area, store.width, store.height, x, y))
        return GfxResult::InvalidCall;
    uint32_t pitch = store.Pitch();
    size_t offset;
    // Compressed formats are stored as blocks of 4 by 4 pixels, so a pitch covers one row of
    // blocks. For x = 9, y = 6 the offset is one pitch (6 / 4 = 1) plus the pitch of an 8 pixel
    // wide row (9 - 9 % 4 = 8), which is two blocks.
    if (GfxFormatIsCompressed(store.format))
        offset = static_cast<size_t>(y / 4) * pitch + GfxFormatPitch(store.format, x - x % 4);
    else
        offset = static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * (pitch / std::max(store.width, 1u));
    locked.pitch = static_cast<int32_t>(pitch);
    locked.bits = store.bytes.data() + offset;
    return GfxResult::Ok;
}

// ---------------------------------------------------------------------------
// Surfaces and textures.

class NullSurface : public Counted<GfxSurface> {
public:
    // Serves render targets, depth surfaces and the device's own back buffer and automatic depth
    // surface. The own ones pass false for countsAsDefault, otherwise they would raise the count
    // that Reset requires to be zero.
    NullSurface(std::shared_ptr<Core> core, uint32_t format, uint32_t width, uint32_t height, uint32_t usage,
                uint32_t multiSample, bool countsAsDefault)
        : token(core, countsAsDefault)
    {
        store.Make(format, width, height);
        desc.format = format;
        desc.type = ResourceSurface;
        desc.usage = usage;
        desc.pool = PoolDefault;
        // Read from the store, so Make must have run first.
        desc.size = static_cast<uint32_t>(store.bytes.size());
        desc.multiSampleType = multiSample;
        desc.width = width;
        desc.height = height;
    }
    GfxResult GetDesc(GfxSurfaceDesc& out) override
    {
        out = desc;
        return GfxResult::Ok;
    }
    GfxResult LockRect(GfxLockedRect& locked, const GfxRect* area, uint32_t) override
    {
        // Depth surfaces cannot be locked, and a surface takes one lock at a time. A second
        // LockRect fails until UnlockRect is called.
        if (GfxFormatIsDepth(desc.format) || locked_)
            return GfxResult::InvalidCall;
        GfxResult result = LockStore(store, locked, area);
        // A lock that LockStore refuses leaves the surface unlocked, so the caller must not pair
        // it with an UnlockRect.
        locked_ = GfxSucceeded(result);
        return result;
    }
    GfxResult UnlockRect() override
    {
        if (!locked_)
            return GfxResult::InvalidCall;
        locked_ = false;
        return GfxResult::Ok;
    }
    PixelStore& Store() { return store; }

private:
    DefaultPoolToken token;
    PixelStore store;
    GfxSurfaceDesc desc;
    bool locked_ = false;
};

class NullTexture;

// A level of a texture: shares the texture's reference count, so holding
// the level keeps the texture.
class NullLevelSurface : public GfxSurface, public NullIdentity {
public:
    NullLevelSurface(NullTexture* owner, uint32_t level) : texture(owner), level(level) {}
    uint32_t AddRef() override;
    uint32_t Release() override;
    GfxResult GetDesc(GfxSurfaceDesc& desc) override;
    GfxResult LockRect(GfxLockedRect& locked, const GfxRect* area, uint32_t flags) override;
    GfxResult UnlockRect() override;
    PixelStore& Store();

private:
    // A plain pointer, because the texture owns its level surfaces. A counted reference back to
    // the texture would form a cycle and neither would be freed.
    NullTexture* texture;
    uint32_t level;
};

class NullTexture : public Counted<GfxTexture> {
public:
    // Builds the stores for all levels first and then one surface for each. The surfaces keep a
    // level number, not a pointer to a store, so growing the vector cannot leave them dangling.
    // CreateTexture has already brought levels into range.
    NullTexture(std::shared_ptr<Core> core, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                uint32_t format, uint32_t pool)
        : token(core, pool == PoolDefault), usage(usage), format(format), pool(pool)
    {
        uint32_t w = width, h = height;
        for (uint32_t i = 0; i < levels; ++i) {
            store.emplace_back().Make(format, w, h);
            locks.push_back(false);
            // Each side halves, rounds down and stops at 1. An 8 by 2 texture has levels of 8x2,
            // 4x1, 2x1 and 1x1.
            w = std::max(1u, w / 2);
            h = std::max(1u, h / 2);
        }
        for (uint32_t i = 0; i < levels; ++i)
            surfaces.push_back(std::make_unique<NullLevelSurface>(this, i));
    }
    uint32_t GetLevelCount() override { return static_cast<uint32_t>(store.size()); }
    GfxResult GetLevelDesc(uint32_t level, GfxSurfaceDesc& desc) override
    {
        if (level >= store.size())
            return GfxResult::InvalidCall;
        // Starts from an empty description, so fields not set below, such as the multisample type,
        // do not keep what the caller had in them.
        desc = GfxSurfaceDesc{};
        desc.format = format;
        desc.type = ResourceSurface;
        desc.usage = usage;
        desc.pool = pool;
        desc.size = static_cast<uint32_t>(store[level].bytes.size());
        desc.width = store[level].width;
        desc.height = store[level].height;
        return GfxResult::Ok;
    }
    GfxResult GetSurfaceLevel(uint32_t level, GfxSurface** surface) override
    {
        if (!surface || level >= store.size())
            return GfxResult::InvalidCall;
        // The level has no count of its own. This reference belongs to the caller, who gives it
        // back by releasing the level surface, and that call releases the texture.
        AddRef();
        *surface = surfaces[level].get();
        return GfxResult::Ok;
    }
    GfxResult LockRect(uint32_t level, GfxLockedRect& locked, const GfxRect* area, uint32_t) override
    {
        // Locks are kept for each level, so two levels may be open at once. A lock taken through a
        // level surface arrives here too and uses the same flag.
        if (level >= store.size() || locks[level])
            return GfxResult::InvalidCall;
        GfxResult result = LockStore(store[level], locked, area);
        locks[level] = GfxSucceeded(result);
        return result;
    }
    GfxResult UnlockRect(uint32_t level) override
    {
        if (level >= store.size() || !locks[level])
            return GfxResult::InvalidCall;
        locks[level] = false;
        return GfxResult::Ok;
    }
    PixelStore& Level(uint32_t level) { return store[level]; }

private:
    DefaultPoolToken token;
    uint32_t usage, format, pool;
    std::vector<PixelStore> store;
    // One flag for each entry of store, in the same order.
    std::vector<bool> locks;
    std::vector<std::unique_ptr<NullLevelSurface>> surfaces;
};

uint32_t NullLevelSurface::AddRef() { return texture->AddRef(); }
uint32_t NullLevelSurface::Release() { return texture->Release(); }
GfxResult NullLevelSurface::GetDesc(GfxSurfaceDesc& desc) { return texture->GetLevelDesc(level, desc); }
GfxResult NullLevelSurface::LockRect(GfxLockedRect& locked, const GfxRect* area, uint32_t flags)
{
    return texture->LockRect(level, locked, area, flags);
}
GfxResult NullLevelSurface::UnlockRect() { return texture->UnlockRect(level); }
PixelStore& NullLevelSurface::Store() { return texture->Level(level); }

// Finds the pixels behind either kind of surface. Null, or a surface of another kind, gives null,
// and Clear then writes nothing.
PixelStore* StoreOf(GfxSurface* surface)
{
    if (auto* plain = dynamic_cast<NullSurface*>(surface))
        return &plain->Store();
    if (auto* level = dynamic_cast<NullLevelSurface*>(surface))
        return &level->Store();
    return nullptr;
}

// ---------------------------------------------------------------------------
// Buffers.

template <class Interface>
class NullBuffer : public Counted<Interface> {
public:
    // Vertex and index buffers share this code. formatOrFvf goes into the field that suits
    // isIndex, and the other one is set to FmtUnknown or 0.
    NullBuffer(std::shared_ptr<Core> core, uint32_t length, uint32_t usage, uint32_t formatOrFvf, uint32_t pool,
               bool isIndex)
        : token(core, pool == PoolDefault), bytes(length, 0)
    {
        desc.type = isIndex ? ResourceIndexBuffer : ResourceVertexBuffer;
        desc.format = isIndex ? formatOrFvf : FmtUnknown;
        desc.fvf = isIndex ? 0 : formatOrFvf;
        desc.usage = usage;
        desc.pool = pool;
        desc.size = length;
    }
    // Hands out a pointer into the buffer's own bytes and counts the open locks. The log keeps the
    // size as the caller passed it, so a request for "the rest" shows as 0.
    GfxResult Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override
    {
        // The id is written as this->id because the base class depends on the template parameter,
        // and a bare name would not be looked up there.
        GfxCall* call = Record(desc.type == ResourceIndexBuffer ? GfxCallKind::LockIndexBuffer
                                                                : GfxCallKind::LockVertexBuffer,
                               {this->id, offset, size, flags});
        // Size 0 means from the offset to the end: 100 bytes with offset 40 gives 60. An offset
        // past the end is left alone, so the subtraction cannot wrap and the range check below
        // refuses it.
        if (size == 0 && offset <= bytes.size())
            size = static_cast<uint32_t>(bytes.size()) - offset;
        // The sum is made in 64 bits, since a large offset plus size could wrap in 32 and seem to
        // fit.
        if (!data || static_cast<uint64_t>(offset) + size > bytes.size()) {
            RecordFault(call, "lock outside the buffer");
            if (call)
                call->result = GfxResult::InvalidCall;
            return GfxResult::InvalidCall;
        }
        // The whole buffer is overwritten, not just the locked range. Code that discards and then
        // draws from bytes it did not write again shows up as 0xCD in the recorded vertices.
        if (flags & LockDiscard)
            std::fill(bytes.begin(), bytes.end(), uint8_t{0xCD}); // old content is gone
        // Locks nest, and each one needs its own Unlock. DrawIndexedPrimitive reports a fault
        // while the count is above zero.
        ++lockCount;
        *data = bytes.data() + offset;
        return GfxResult::Ok;
    }
    GfxResult Unlock() override
    {
        if (lockCount == 0)
            return GfxResult::InvalidCall;
        --lockCount;
        return GfxResult::Ok;
    }
    GfxResult GetDesc(GfxBufferDesc& out) override
    {
        out = desc;
        return GfxResult::Ok;
    }
    bool Locked() const { return lockCount > 0; }
    const std::vector<uint8_t>& Bytes() const { return bytes; }
    const GfxBufferDesc& Desc() const { return desc; }

private:
    DefaultPoolToken token;
    GfxBufferDesc desc;
    std::vector<uint8_t> bytes;
    int lockCount = 0;
};

using NullVertexBuffer = NullBuffer<GfxVertexBuffer>;
using NullIndexBuffer = NullBuffer<GfxIndexBuffer>;

// ---------------------------------------------------------------------------
// The device.

class NullDevice : public GfxDeviceSurfaces<Counted<GfxDevice>, NullSurface, GfxSurface> {
public:
    // The parameter hides the member of the same name and is empty after the move. The body
    // therefore leaves the work to MakeDefaults, where core means the member.
    NullDevice(std::shared_ptr<Core> core, const GfxPresentParams& params) : core(std::move(core))
    {
        MakeDefaults(params);
    }
    // Drops the bindings and the device's own surfaces, then marks the state as gone. The core may
    // outlive this through LatestCore or a resource still held, so exists is how an observer
    // learns that the device is no longer there.
    ~NullDevice() override
    {
        for (GfxBinding<GfxTexture>& texture : textures)
            texture.Set(nullptr);
        stream.Set(nullptr);
        indices.Set(nullptr);
        ReleaseSurfaces();
        core->state.exists = false;
    }

    // Not recorded, so a program that polls this each frame does not fill the log.
    GfxResult TestCooperativeLevel() override
    {
        switch (LossState) {
        case Loss::Lost: return GfxResult::DeviceLost;
        case Loss::NotReset: return GfxResult::DeviceNotReset;
        default: return GfxResult::Ok;
        }
    }

    // Makes every check before it changes anything, so a refused Reset leaves bindings, surfaces
    // and state as they were. On success the old surfaces go and MakeDefaults builds new ones with
    // new ids. Shaders, drawCount and resetCount live on in the core.
    GfxResult Reset(GfxPresentParams& params) override
    {
        GfxCall* call = Record(GfxCallKind::Reset, {params.backBufferWidth, params.backBufferHeight,
                                                    params.backBufferFormat, params.windowed ? 1u : 0u});
        auto fail = [&](GfxResult result, const std::string& why) {
            if (call) {
                call->result = result;
                RecordFault(call, why);
            }
            return result;
        };
        // Lost is refused, while NotReset and None both go on. A lost device therefore needs
        // NullGfxAllowReset before it can be reset.
        if (LossState == Loss::Lost)
            return fail(GfxResult::DeviceLost, "device lost");
        if (OwnSurfacesHeld())
            return fail(GfxResult::InvalidCall, "back buffer or depth surface still held");
        // The count covers the resources created in the default pool that still exist; the message
        // names how many, which helps to find a forgotten release.
        if (core->state.liveDefaultPool > 0)
            return fail(GfxResult::InvalidCall,
                        std::to_string(core->state.liveDefaultPool) + " default-pool resources alive");
        if (core->state.inScene)
            return fail(GfxResult::InvalidCall, "inside a scene");
        for (GfxBinding<GfxTexture>& texture : textures)
            texture.Set(nullptr);
        stream.Set(nullptr);
        indices.Set(nullptr);
        // The old surfaces must be let go first, since MakeDefaults overwrites the pointers to
        // them.
        ReleaseSurfaces();
        MakeDefaults(params);
        ++core->state.resetCount;
        LossState = Loss::None;
        return GfxResult::Ok;
    }

    // Loss is tested before the scene. A lost device reports DeviceLost even inside a scene, and
    // NotReset is reported as DeviceLost too; TestCooperativeLevel tells the two apart.
    GfxResult Present() override
    {
        GfxCall* call = Record(GfxCallKind::Present, {});
        if (LossState != Loss::None) {
            if (call)
                call->result = GfxResult::DeviceLost;
            return GfxResult::DeviceLost;
        }
        if (core->state.inScene) {
            RecordFault(call, "present inside a scene");
            if (call)
                call->result = GfxResult::InvalidCall;
            return GfxResult::InvalidCall;
        }
        return GfxResult::Ok;
    }

    // Scenes do not nest: inScene has to be false here and true in EndScene. Present and Reset
    // both refuse while it is set.
    GfxResult BeginScene() override
    {
        GfxCall* call = Record(GfxCallKind::BeginScene, {});
        if (core->state.inScene) {
            RecordFault(call, "already inside a scene");
            return GfxResult::InvalidCall;
        }
        core->state.inScene = true;
        return GfxResult::Ok;
    }

    GfxResult EndScene() override
    {
        GfxCall* call = Record(GfxCallKind::EndScene, {});
        if (!core->state.inScene) {
            RecordFault(call, "not inside a scene");
            return GfxResult::InvalidCall;
        }
        core->state.inScene = false;
        return GfxResult::Ok;
    }

    // Fills the colour target in memory, so a test can lock it and look at the pixels. Depth and
    // stencil values go into the log and touch no storage.
    GfxResult Clear(uint32_t rectCount, const GfxRect* rects, uint32_t flags, uint32_t colour, float z,
                    uint32_t stencil) override
    {
        GfxCall* call = Record(GfxCallKind::Clear, {rectCount, flags, colour, stencil});
        RecordValues(call, &z, 1);
        // A lost device accepts the call and does nothing, as drawing does. The caller learns of
        // the loss from Present or TestCooperativeLevel.
        if (LossState != Loss::None)
            return GfxResult::Ok;
        if ((flags & ClearTarget) == 0)
            return GfxResult::Ok;
        PixelStore* store = StoreOf(renderTarget.Get());
        int bytesPerPixel = store ? GfxFormatBytesPerPixel(store->format) : 0;
        // Formats without a whole number of bytes for each pixel have nothing that could be filled
        // pixel by pixel.
        if (!store || bytesPerPixel == 0)
            return GfxResult::Ok;
        const GfxViewport& vp = core->state.viewport;
        GfxRect whole{static_cast<int32_t>(vp.x), static_cast<int32_t>(vp.y),
                      static_cast<int32_t>(vp.x + vp.width), static_cast<int32_t>(vp.y + vp.height)};
        uint8_t pixel[4];
        GfxArgbToPixel(store->format, colour, pixel);
        // Without rectangles the viewport is cleared once, whatever rectCount says.
        uint32_t count = rects ? rectCount : 1;
        for (uint32_t i = 0; i < count; ++i) {
            GfxRect r = rects ? rects[i] : whole;
            // Every rectangle is cut to the viewport and to the surface. With a 640 wide viewport
            // and target, a rectangle from 600 to 700 fills 600 to 639. One that lies wholly
            // outside ends with right <= left or bottom <= top, and the loops do not run.
            int32_t left = std::max({r.left, whole.left, 0}), top = std::max({r.top, whole.top, 0});
            int32_t right = std::min({r.right, whole.right, static_cast<int32_t>(store->width)});
            int32_t bottom = std::min({r.bottom, whole.bottom, static_cast<int32_t>(store->height)});
            for (int32_t y = top; y < bottom; ++y)
                for (int32_t x = left; x < right; ++x)
                    std::memcpy(store->bytes.data() + static_cast<size_t>(y) * store->Pitch() +
                                    static_cast<size_t>(x) * bytesPerPixel,
                                pixel, static_cast<size_t>(bytesPerPixel));
        }
        return GfxResult::Ok;
    }

    GfxResult GetDeviceCaps(GfxCaps& caps) override
    {
        caps = core->caps;
        return GfxResult::Ok;
    }

    // Checks the pair first and binds afterwards, so a refused call keeps the old target and depth
    // surface. A null colour keeps the current target, while a null depth surface takes depth
    // away.
    GfxResult SetRenderTarget(GfxSurface* colour, GfxSurface* depthSurface) override
    {
        GfxCall* call = Record(GfxCallKind::SetRenderTarget, {IdOf(colour), IdOf(depthSurface)});
        GfxSurface* target = colour ? colour : renderTarget.Get();
        GfxSurfaceDesc colourDesc, depthDesc;
        target->GetDesc(colourDesc);
        if (depthSurface) {
            depthSurface->GetDesc(depthDesc);
            // The depth surface may be larger than the target but not smaller in either direction:
            // 1024x768 depth serves an 800x600 target, and 800x600 depth does not serve 1024x768.
            if (!GfxFormatIsDepth(depthDesc.format) || depthDesc.width < colourDesc.width ||
                depthDesc.height < colourDesc.height) {
                RecordFault(call, "depth surface does not fit the target");
                if (call)
                    call->result = GfxResult::InvalidCall;
                return GfxResult::InvalidCall;
            }
        }
        if (colour && (colourDesc.usage & UsageRenderTarget) == 0 && colour != backBuffer) {
            RecordFault(call, "not a render target");
            if (call)
                call->result = GfxResult::InvalidCall;
            return GfxResult::InvalidCall;
        }
        renderTarget.Set(target);
        depth.Set(depthSurface);
        core->state.renderTarget = IdOf(target);
        core->state.depthSurface = IdOf(depthSurface);
        // A new target resets the viewport to its full size. A caller that wants a smaller one
        // must set it again after this call.
        core->state.viewport = GfxViewport{0, 0, colourDesc.width, colourDesc.height, 0.0f, 1.0f};
        return GfxResult::Ok;
    }

    GfxResult CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSample,
                                        GfxSurface** surface) override
    {
        GfxCall* call = Record(GfxCallKind::CreateDepthStencilSurface, {width, height, format, multiSample});
        if (!surface || width == 0 || height == 0 || !GfxFormatIsDepth(format)) {
            if (call)
                call->result = GfxResult::InvalidCall;
            return GfxResult::InvalidCall;
        }
        auto* made = new NullSurface(core, format, width, height, UsageDepthStencil, multiSample, true);
        *surface = made;
        // The new object's id follows the four inputs, at args[4], so later calls in the log can
        // be matched to their creation.
        if (call)
            call->args[call->argCount++] = made->id;
        return GfxResult::Ok;
    }

    GfxResult CreateRenderTarget(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSample,
                                 bool lockable, GfxSurface** surface) override
    {
        GfxCall* call = Record(GfxCallKind::CreateRenderTarget, {width, height, format, lockable ? 1u : 0u});
        // Asking for at least one byte for each pixel shuts out compressed and unknown formats,
        // and depth formats have their own call.
        if (!surface || width == 0 || height == 0 || GfxFormatBytesPerPixel(format) == 0 ||
            GfxFormatIsDepth(format)) {
            if (call)
                call->result = GfxResult::InvalidCall;
            return GfxResult::InvalidCall;
        }
        auto* made = new NullSurface(core, format, width, height, UsageRenderTarget, multiSample, true);
        *surface = made;
        if (call)
            call->args[call->argCount++] = made->id;
        return GfxResult::Ok;
    }

    GfxResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                            uint32_t pool, GfxTexture** texture) override
    {
        GfxCall* call = Record(GfxCallKind::CreateTexture, {width, height, levels, usage, format, pool});
        bool formatOk = GfxFormatIsCompressed(format) ||
                        (GfxFormatBytesPerPixel(format) > 0 && !GfxFormatIsDepth(format));
        // A texture that is to be rendered to must be in the default pool, which also means it has
        // to be released before Reset.
        bool renderTargetOk = (usage & UsageRenderTarget) == 0 || pool == PoolDefault;
        if (!texture || width == 0 || height == 0 || !formatOk || !renderTargetOk ||
            width > core->caps.maxTextureWidth || height > core->caps.maxTextureHeight) {
            if (call)
                call->result = GfxResult::InvalidCall;
            return GfxResult::InvalidCall;
        }
        const uint32_t full = GfxFullLevelCount(width, height);
        // 0 asks for the full chain, and a number beyond it is cut down. The log was written
        // before this, so it shows the number the caller asked for.
        if (levels == 0 || levels > full)
            levels = full;
        *texture = new NullTexture(core, width, height, levels, usage, format, pool);
        return GfxResult::Ok;
    }

    GfxResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                                 GfxVertexBuffer** buffer) override
    {
        GfxCall* call = Record(GfxCallKind::CreateVertexBuffer, {length, usage, fvf, pool});
        if (!buffer || length == 0) {
            if (call)
                call->result = GfxResult::InvalidCall;
            return GfxResult::InvalidCall;
        }
        // In the default pool the buffer counts against Reset; in other pools it does not and may
        // stay alive through one.
        auto* made = new NullVertexBuffer(core, length, usage, fvf, pool, false);
        *buffer = made;
        if (call)
            call->args[call->argCount++] = made->id;
        return GfxResult::Ok;
    }

    GfxResult CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                                GfxIndexBuffer** buffer) override
    {
        GfxCall* call = Record(GfxCallKind::CreateIndexBuffer, {length, usage, format, pool});
        if (!buffer || length == 0 || (format != FmtIndex16 && format != FmtIndex32)) {
            if (call)
                call->result = GfxResult::InvalidCall;
            return GfxResult::InvalidCall;
        }
        auto* made = new NullIndexBuffer(core, length, usage, format, pool, true);
        *buffer = made;
        if (call)
            call->args[call->argCount++] = made->id;
        return GfxResult::Ok;
    }

    // The matrix is recorded in full, 16 values row by row, before the kind is looked at. World,
    // view and projection are also kept in the state for GetTransform.
    GfxResult SetTransform(uint32_t which, const GfxMatrix& matrix) override
    {
        GfxCall* call = Record(GfxCallKind::SetTransform, {which});
        RecordValues(call, &matrix.m[0][0], 16);
        switch (which) {
        case TransformWorld: core->state.world = matrix; break;
        case TransformView: core->state.view = matrix; break;
        case TransformProjection: core->state.projection = matrix; break;
        default:
            // Texture matrices for valid stages are accepted and logged but not kept, so
            // GetTransform answers InvalidCall for them.
            if (which < TransformTexture0 || which >= TransformTexture0 + GfxStageCount)
                return GfxResult::InvalidCall;
        }
        return GfxResult::Ok;
    }

    GfxResult GetTransform(uint32_t which, GfxMatrix& matrix) override
    {
        switch (which) {
        case TransformWorld: matrix = core->state.world; return GfxResult::Ok;
        case TransformView: matrix = core->state.view; return GfxResult::Ok;
        case TransformProjection: matrix = core->state.projection; return GfxResult::Ok;
        default: return GfxResult::InvalidCall;
        }
    }

    // The viewport must have an area and lie within the current target. On an 800 wide target, x =
    // 400 with width 400 just fits and width 401 is refused. A refused viewport leaves the old one
    // in force.
    GfxResult SetViewport(const GfxViewport& viewport) override
    {
        GfxCall* call = Record(GfxCallKind::SetViewport, {viewport.x, viewport.y, viewport.width, viewport.height});
        float z[2] = {viewport.minZ, viewport.maxZ};
        RecordValues(call, z, 2);
        GfxSurfaceDesc desc;
        renderTarget.Get()->GetDesc(desc);
        if (viewport.width == 0 || viewport.height == 0 || viewport.x + viewport.width > desc.width ||
            viewport.y + viewport.height > desc.height) {
            RecordFault(call, "viewport outside the target");
            if (call)
                call->result = GfxResult::InvalidCall;
            return GfxResult::InvalidCall;
        }
        core->state.viewport = viewport;
        return GfxResult::Ok;
    }

    // Recorded with the rectangle (left, top, right, bottom), or with no
    // arguments when the limit is lifted.
    GfxResult SetScissorRect(const GfxRect* rect) override
    {
        if (rect)
            Record(GfxCallKind::SetScissorRect, {uint32_t(rect->left), uint32_t(rect->top), uint32_t(rect->right),
                                                 uint32_t(rect->bottom)});
        else
            Record(GfxCallKind::SetScissorRect, {});
        return GfxResult::Ok;
    }

    GfxResult GetViewport(GfxViewport& viewport) override
    {
        viewport = core->state.viewport;
        return GfxResult::Ok;
    }

    // The log holds every set, even one that repeats the current value, so redundant changes can
    // be counted. An index outside the table is refused before it is used.
    GfxResult SetRenderState(uint32_t state, uint32_t value) override
    {
        GfxCall* call = Record(GfxCallKind::SetRenderState, {state, value});
        if (state >= GfxRenderStateCount) {
            RecordFault(call, "no such render state");
            return GfxResult::InvalidCall;
        }
        core->state.renderStates[state] = value;
        return GfxResult::Ok;
    }

    GfxResult GetRenderState(uint32_t state, uint32_t& value) override
    {
        if (state >= GfxRenderStateCount)
            return GfxResult::InvalidCall;
        value = core->state.renderStates[state];
        return GfxResult::Ok;
    }

    GfxResult SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override
    {
        GfxCall* call = Record(GfxCallKind::SetTextureStageState, {stage, type, value});
        if (stage >= GfxStageCount || type >= GfxStageStateCount) {
            RecordFault(call, "no such stage state");
            return GfxResult::InvalidCall;
        }
        core->state.stageStates[stage][type] = value;
        return GfxResult::Ok;
    }

    GfxResult GetTextureStageState(uint32_t stage, uint32_t type, uint32_t& value) override
    {
        if (stage >= GfxStageCount || type >= GfxStageStateCount)
            return GfxResult::InvalidCall;
        value = core->state.stageStates[stage][type];
        return GfxResult::Ok;
    }

    // The binding and the id in the state change together; the state carries the id so that
    // observers need no pointer. A null texture clears the stage and is shown as 0.
    GfxResult SetTexture(uint32_t stage, GfxTexture* texture) override
    {
        GfxCall* call = Record(GfxCallKind::SetTexture, {stage, IdOf(texture)});
        if (stage >= GfxStageCount) {
            RecordFault(call, "no such stage");
            return GfxResult::InvalidCall;
        }
        textures[stage].Set(texture);
        core->state.textures[stage] = IdOf(texture);
        return GfxResult::Ok;
    }

    GfxResult SetStreamSource(uint32_t streamNumber, GfxVertexBuffer* buffer, uint32_t stride) override
    {
        GfxCall* call = Record(GfxCallKind::SetStreamSource, {streamNumber, IdOf(buffer), stride});
        if (streamNumber != 0) {
            RecordFault(call, "only stream 0 is used");
            return GfxResult::InvalidCall;
        }
        // Narrowed to this back end's own buffer type, since drawing reads its bytes directly. A
        // buffer of another kind becomes null here, and a recorded draw then reports that there is
        // no stream.
        stream.Set(dynamic_cast<NullVertexBuffer*>(buffer));
        core->state.streamBuffer = IdOf(buffer);
        core->state.streamStride = stride;
        return GfxResult::Ok;
    }

    // baseVertexIndex is added to the index when vertices are fetched, so it is kept with the
    // buffer and used when the draw picks out its vertex bytes.
    GfxResult SetIndices(GfxIndexBuffer* buffer, uint32_t baseVertexIndex) override
    {
        Record(GfxCallKind::SetIndices, {IdOf(buffer), baseVertexIndex});
        indices.Set(dynamic_cast<NullIndexBuffer*>(buffer));
        core->state.indexBuffer = IdOf(buffer);
        core->state.baseVertex = baseVertexIndex;
        return GfxResult::Ok;
    }

    // Renders nothing. While recording, it checks the draw against the current state and copies
    // the indices, vertices and constants it would use into the log, so that NullGfxEvaluateDraw
    // can run it later even if the buffers have changed by then.
    GfxResult DrawIndexedPrimitive(uint32_t type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                                   uint32_t primitiveCount) override
    {
        GfxCall* call =
            Record(GfxCallKind::DrawIndexedPrimitive, {type, minIndex, numVertices, startIndex, primitiveCount});
        if (LossState != Loss::None)
            return GfxResult::Ok;
        ++core->state.drawCount;
        // Without a log entry there is nowhere to put faults or data. The draw is counted and
        // accepted unchecked, which keeps runs without recording cheap.
        if (!call)
            return GfxResult::Ok;
        NullGfxState& s = core->state;
        call->vertexShader = s.vertexShader;
        call->stride = s.streamStride;
        // This fault and the ones for locks, shader and stride do not stop the draw. The checks go
        // on, so the log still gets the data where the ranges allow.
        if (!s.inScene)
            RecordFault(call, "draw outside a scene");
        NullVertexBuffer* vertices = stream.Get();
        NullIndexBuffer* indexBuffer = indices.Get();
        if (!vertices || !indexBuffer) {
            RecordFault(call, "no stream or no indices");
            return GfxResult::InvalidCall;
        }
        if (vertices->Locked() || indexBuffer->Locked())
            RecordFault(call, "draw from a locked buffer");
        uint32_t expectedStride = 0;
        if (s.vertexShader == 0) {
            RecordFault(call, "no vertex shader or format set");
        } else if (GfxIsShaderHandle(s.vertexShader)) {
            // The state holds just a handle, so the declaration has to be looked up among the
            // core's shaders on each draw.
            auto found = core->shaders.find(s.vertexShader);
            if (found == core->shaders.end()) {
                RecordFault(call, "deleted vertex shader");
            } else {
                for (const GfxVertexElement& element : found->second.declaration)
                    expectedStride += GfxElementSize(element.type);
                // Copies all 96 registers of four floats, 384 in total, because later calls
                // overwrite them. NullGfxEvaluateDraw takes a draw as runnable when exactly this
                // many are present.
                call->constants.assign(&s.constants[0][0], &s.constants[0][0] + 96 * 4);
            }
        } else {
            expectedStride = GfxFvfStride(s.vertexShader);
        }
        // 0 means that no layout is known, and that has been reported above. Otherwise the sizes
        // must match exactly: three floats and a colour take 12 + 4 = 16, so a stride of 20 is a
        // fault.
        if (expectedStride && expectedStride != s.streamStride)
            RecordFault(call, std::string("stride ") + std::to_string(s.streamStride) + " but the format takes " +
                                  std::to_string(expectedStride));
        // Lists use fresh indices for each primitive, strips and fans share them. Ten triangles
        // take 30 indices as a list and 12 as a strip or fan; the default case takes one index for
        // each primitive.
        uint32_t indexCount = 0;
        switch (type) {
        case PrimTriangleList: indexCount = primitiveCount * 3; break;
        case PrimTriangleStrip:
        case PrimTriangleFan: indexCount = primitiveCount + 2; break;
        case PrimLineList: indexCount = primitiveCount * 2; break;
        case PrimLineStrip: indexCount = primitiveCount + 1; break;
        default: indexCount = primitiveCount; break;
        }
        uint32_t indexSize = indexBuffer->Desc().format == FmtIndex32 ? 4 : 2;
        const std::vector<uint8_t>& indexBytes = indexBuffer->Bytes();
        if (static_cast<uint64_t>(startIndex + indexCount) * indexSize > indexBytes.size()) {
            RecordFault(call, "indices beyond the index buffer");
            return GfxResult::InvalidCall;
        }
        for (uint32_t i = 0; i < indexCount; ++i) {
            uint32_t value = 0;
            // value starts at zero, so on a little-endian machine a 16 bit index fills the low
            // half and the upper half stays 0.
            std::memcpy(&value, indexBytes.data() + static_cast<size_t>(startIndex + i) * indexSize, indexSize);
            call->indices.push_back(value);
            // The draw promises to use numVertices vertices from minIndex on. With minIndex 4 and
            // numVertices 3, the indices 4, 5 and 6 are in range. An index outside is still
            // copied, and the first one found is the one reported.
            if (value < minIndex || value >= minIndex + numVertices)
                RecordFault(call, std::string("index ") + std::to_string(value) + std::string(" outside ") + std::to_string(minIndex) +
                                      std::string("..") + std::to_string(minIndex + numVertices - 1));
        }
        const std::vector<uint8_t>& vertexBytes = vertices->Bytes();
        // Only the promised range is copied, not the whole buffer. With base vertex 100, minIndex
        // 4, 3 vertices and stride 16, the copy starts at byte 1664 and is 48 bytes long. Its
        // first vertex therefore belongs to index minIndex.
        uint64_t first = static_cast<uint64_t>(s.baseVertex + minIndex) * s.streamStride;
        uint64_t size = static_cast<uint64_t>(numVertices) * s.streamStride;
        if (first + size > vertexBytes.size()) {
            RecordFault(call, "vertices beyond the vertex buffer");
            return GfxResult::InvalidCall;
        }
        call->vertexBytes.assign(vertexBytes.begin() + static_cast<std::ptrdiff_t>(first),
                                 vertexBytes.begin() + static_cast<std::ptrdiff_t>(first + size));
        return GfxResult::Ok;
    }

    // Checks everything into a local record and stores it at the end, so a refusal leaves neither
    // a shader nor a used-up handle behind. An elementCount of 0 may come with a null declaration.
    GfxResult CreateVertexShader(const GfxVertexElement* declaration, uint32_t elementCount,
                                 const vs11::Program& program, uint32_t* handle, uint32_t) override
    {
        GfxCall* call = Record(GfxCallKind::CreateVertexShader, {elementCount});
        auto fail = [&](const char* why) {
            RecordFault(call, why);
            if (call)
                call->result = GfxResult::InvalidCall;
            return GfxResult::InvalidCall;
        };
        if (!handle || (elementCount && !declaration))
            return fail("no declaration");
        // Read from the configuration at each call, so a test can switch the refusal on while a
        // device exists.
        if (Config().failCreateVertexShader)
            return fail("vertex shaders refused by the configuration");
        if (program.code.empty())
            return fail("empty program");
        ShaderRecord record;
        for (uint32_t i = 0; i < elementCount; ++i) {
            // All elements must come from stream 0, the one SetStreamSource accepts. The register
            // must be below InputCount because NullGfxEvaluateDraw uses it as an array index.
            if (declaration[i].stream != 0 || declaration[i].inputRegister >= vs11::InputCount)
                return fail("bad declaration");
            record.declaration.push_back(declaration[i]);
        }
        record.program = program;
        // Handles are the odd numbers from 3 on: 3, 5, 7 and so forth. The low bit sets them apart
        // from vertex format codes, which share the same argument in SetVertexShader, and 0 stays
        // free to mean no shader.
        uint32_t made = core->nextShader * 2 + 1;
        ++core->nextShader;
        core->shaders.emplace(made, std::move(record));
        core->state.liveShaders = static_cast<int>(core->shaders.size());
        *handle = made;
        if (call)
            call->args[call->argCount++] = made;
        return GfxResult::Ok;
    }

    // Takes a shader handle or a fixed vertex format. A handle must exist in this core, and a
    // format must describe at least one byte; anything else leaves the earlier choice in place.
    GfxResult SetVertexShader(uint32_t handleOrFvf) override
    {
        GfxCall* call = Record(GfxCallKind::SetVertexShader, {handleOrFvf});
        bool known = GfxIsShaderHandle(handleOrFvf) ? core->shaders.count(handleOrFvf) > 0
                                                     : GfxFvfStride(handleOrFvf) > 0;
        if (!known) {
            RecordFault(call, "unknown shader or format");
            return GfxResult::InvalidCall;
        }
        core->state.vertexShader = handleOrFvf;
        return GfxResult::Ok;
    }

    GfxResult DeleteVertexShader(uint32_t handle) override
    {
        GfxCall* call = Record(GfxCallKind::DeleteVertexShader, {handle});
        if (core->shaders.erase(handle) == 0) {
            RecordFault(call, "unknown shader");
            return GfxResult::InvalidCall;
        }
        core->state.liveShaders = static_cast<int>(core->shaders.size());
        // Deleting the shader in use also unsets it, so the state does not name a handle that is
        // gone.
        if (core->state.vertexShader == handle)
            core->state.vertexShader = 0;
        return GfxResult::Ok;
    }

    GfxResult SetVertexShaderConstant(uint32_t firstRegister, const float* values, uint32_t count) override
    {
        GfxCall* call = Record(GfxCallKind::SetVertexShaderConstant, {firstRegister, count});
        // At most the first four registers go into the log: a count of 6 would be 24 floats and is
        // cut to 16. The state below receives all of them.
        RecordValues(call, values, static_cast<int>(std::min(count * 4, 16u)));
        if (!values || firstRegister + count > 96) {
            RecordFault(call, "constant register out of range");
            return GfxResult::InvalidCall;
        }
        std::memcpy(&core->state.constants[firstRegister][0], values, sizeof(float) * 4 * count);
        return GfxResult::Ok;
    }

private:
    // Puts the device into its starting state, for the constructor and for Reset. It creates the
    // device's own surfaces and sets every state to its default. It expects the old surfaces and
    // bindings to have been released, since it overwrites the pointers and zeroes the ids without
    // releasing anything.
    void MakeDefaults(const GfxPresentParams& params)
    {
        NullGfxState& s = core->state;
        s.exists = true;
        s.inScene = false;
        s.params = params;
        // A size of 0 becomes 1, so the back buffer has at least one pixel. The state's params
        // keep the values as they were given.
        uint32_t width = std::max(1u, params.backBufferWidth);
        uint32_t height = std::max(1u, params.backBufferHeight);
        backBuffer = new NullSurface(core, params.backBufferFormat, width, height, UsageRenderTarget,
                                     params.multiSampleType, false);
        autoDepth = params.enableAutoDepthStencil
                        ? new NullSurface(core, params.autoDepthStencilFormat, width, height, UsageDepthStencil,
                                          params.multiSampleType, false)
                        : nullptr;
        BindOwnSurfaces();
        s.backBuffer = s.renderTarget = backBuffer->id;
        s.autoDepthSurface = s.depthSurface = autoDepth ? autoDepth->id : 0;
        // The defaults depend on whether there is an automatic depth surface, so autoDepth has to
        // be settled before this loop.
        for (uint32_t state = 0; state < GfxRenderStateCount; ++state)
            s.renderStates[state] = GfxDefaultRenderState(state, autoDepth != nullptr);
        for (uint32_t stage = 0; stage < GfxStageCount; ++stage) {
            for (uint32_t type = 0; type < GfxStageStateCount; ++type)
                s.stageStates[stage][type] = GfxDefaultStageState(stage, type);
            s.textures[stage] = 0;
        }
        s.world = s.view = s.projection = GfxIdentityMatrix();
        s.viewport = GfxViewport{0, 0, width, height, 0.0f, 1.0f};
        std::memset(s.constants, 0, sizeof s.constants);
        s.vertexShader = 0;
        s.streamBuffer = s.streamStride = s.indexBuffer = s.baseVertex = 0;
    }

    std::shared_ptr<Core> core;
    // The real bindings behind the ids in the core's state. Each setter changes both, and Reset
    // clears these while MakeDefaults zeroes the ids.
    GfxBinding<GfxTexture> textures[GfxStageCount];
    GfxBinding<NullVertexBuffer> stream;
    GfxBinding<NullIndexBuffer> indices;
};

// ---------------------------------------------------------------------------
// The system.

bool Contains(const std::vector<uint32_t>& list, uint32_t value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Answers questions about adapters from the configuration and creates devices. InvalidCall means a
// bad adapter, device type or index, while NotAvailable means a proper question whose answer is
// no.
class NullSystem : public Counted<GfxSystem> {
public:
    // The adapters are copied, so a later SetNullGfxConfig does not change a system that already
    // exists. The two failure switches are read from the live configuration instead.
    NullSystem() : adapters(Config().adapters) {}

    uint32_t GetAdapterCount() override { return static_cast<uint32_t>(adapters.size()); }

    GfxResult GetAdapterIdentifier(uint32_t adapter, uint32_t, GfxAdapterIdentifier& identifier) override
    {
        if (adapter >= adapters.size())
            return GfxResult::InvalidCall;
        identifier = GfxAdapterIdentifier{};
        std::snprintf(identifier.driver, sizeof identifier.driver, "null");
        // The text goes in through %s so that a percent sign in a configured name is not read as a
        // format, and a long name is cut to the size of the field.
        std::snprintf(identifier.description, sizeof identifier.description, "%s",
                      adapters[adapter].description.c_str());
        return GfxResult::Ok;
    }

    GfxResult GetAdapterDisplayMode(uint32_t adapter, GfxDisplayMode& mode) override
    {
        if (adapter >= adapters.size())
            return GfxResult::InvalidCall;
        mode = adapters[adapter].desktop;
        return GfxResult::Ok;
    }

    uint32_t GetAdapterModeCount(uint32_t adapter) override
    {
        return adapter < adapters.size() ? static_cast<uint32_t>(adapters[adapter].modes.size()) : 0;
    }

    GfxResult EnumAdapterModes(uint32_t adapter, uint32_t mode, GfxDisplayMode& out) override
    {
        if (adapter >= adapters.size() || mode >= adapters[adapter].modes.size())
            return GfxResult::InvalidCall;
        out = adapters[adapter].modes[mode];
        return GfxResult::Ok;
    }

    GfxResult GetDeviceCaps(uint32_t adapter, uint32_t deviceType, GfxCaps& caps) override
    {
        if (adapter >= adapters.size() || deviceType != DeviceHal)
            return GfxResult::InvalidCall;
        caps = adapters[adapter].caps;
        caps.adapterOrdinal = adapter;
        return GfxResult::Ok;
    }

    GfxResult CheckDeviceType(uint32_t adapter, uint32_t deviceType, uint32_t displayFormat,
                              uint32_t backBufferFormat, bool windowed) override
    {
        if (adapter >= adapters.size() || deviceType != DeviceHal)
            return GfxResult::InvalidCall;
        if (!Contains(adapters[adapter].displayFormats, displayFormat))
            return GfxResult::NotAvailable;
        // Full screen, the back buffer is what the display shows, so the formats must be equal. In
        // a window they may differ, and a 16 bit back buffer on a 32 bit desktop is accepted.
        if (!windowed && backBufferFormat != displayFormat)
            return GfxResult::NotAvailable;
        return GfxResult::Ok;
    }

    GfxResult CheckDeviceFormat(uint32_t adapter, uint32_t deviceType, uint32_t, uint32_t usage, uint32_t,
                                uint32_t checkFormat) override
    {
        if (adapter >= adapters.size() || deviceType != DeviceHal)
            return GfxResult::InvalidCall;
        // Depth formats are answered from the adapter's list. Without the depth usage bit the
        // question is about colour, and a depth format is then not available.
        if (usage & UsageDepthStencil)
            return Contains(adapters[adapter].depthFormats, checkFormat) ? GfxResult::Ok : GfxResult::NotAvailable;
        // Compressed formats depend on the adapter's switch. Plain colour formats are accepted if
        // they have a size in bytes, except the packed 24 bit FmtR8G8B8.
        bool colour = (GfxFormatIsCompressed(checkFormat) && adapters[adapter].compressedTextures) ||
                      (GfxFormatBytesPerPixel(checkFormat) > 0 && !GfxFormatIsDepth(checkFormat) &&
                       checkFormat != FmtR8G8B8);
        return colour ? GfxResult::Ok : GfxResult::NotAvailable;
    }

    GfxResult CheckDepthStencilMatch(uint32_t adapter, uint32_t deviceType, uint32_t, uint32_t,
                                     uint32_t depthFormat) override
    {
        if (adapter >= adapters.size() || deviceType != DeviceHal)
            return GfxResult::InvalidCall;
        return Contains(adapters[adapter].depthFormats, depthFormat) ? GfxResult::Ok : GfxResult::NotAvailable;
    }

    GfxResult CheckDeviceMultiSampleType(uint32_t adapter, uint32_t deviceType, uint32_t, bool,
                                         uint32_t multiSampleType) override
    {
        if (adapter >= adapters.size() || deviceType != DeviceHal)
            return GfxResult::InvalidCall;
        // Real sample counts start at 2. With maxMultiSamples of 4 the counts 2, 3 and 4 are
        // available beside none; with a maximum below 2 just none is left.
        bool ok = multiSampleType == MultiSampleNone ||
                  (multiSampleType >= 2 && multiSampleType <= adapters[adapter].maxMultiSamples);
        return ok ? GfxResult::Ok : GfxResult::NotAvailable;
    }

    // Validates the request, then gives the new device a core of its own and makes that core the
    // one the public controls look at. Bad arguments are tested before the configured failure, so
    // they give InvalidCall even when failCreateDevice is set.
    GfxResult CreateDevice(uint32_t adapter, uint32_t deviceType, WindowHandle, uint32_t behaviourFlags,
                           GfxPresentParams& params, GfxDevice** device) override
    {
        GfxCall* call = Record(GfxCallKind::CreateDevice, {adapter, behaviourFlags, params.backBufferWidth,
                                                           params.backBufferHeight, params.backBufferFormat,
                                                           params.windowed ? 1u : 0u});
        GfxResult result = GfxResult::Ok;
        if (!device || adapter >= adapters.size() || deviceType != DeviceHal ||
            (behaviourFlags & CreatePureDevice))
            result = GfxResult::InvalidCall;
        else if (Config().failCreateDevice)
            result = GfxResult::NotAvailable;
        if (!GfxSucceeded(result)) {
            if (call)
                call->result = result;
            return result;
        }
        // params belongs to the caller, who can read here which format was chosen. It must be
        // settled before the device is built, because MakeDefaults creates the back buffer from
        // it.
        if (params.backBufferFormat == FmtUnknown)
            params.backBufferFormat = adapters[adapter].desktop.format;
        auto core = std::make_shared<Core>();
        core->caps = adapters[adapter].caps;
        core->caps.adapterOrdinal = adapter;
        // An earlier device keeps working with its own core, but NullGfxCurrentState no longer
        // shows it.
        LatestCore = core;
        LossState = Loss::None;
        *device = new NullDevice(core, params);
        return GfxResult::Ok;
    }

private:
    std::vector<NullGfxAdapter> adapters;
};

const char* CallName(GfxCallKind kind)
{
    // Indexed by the value of the kind, so the order must follow GfxCallKind. A new kind needs its
    // name at the same position, or later names shift and the last one reads past the table.
    static constexpr const char* Names[] = {
        "CreateDevice", "Reset", "Present", "BeginScene", "EndScene", "Clear",
        "SetRenderTarget", "CreateDepthStencilSurface", "CreateRenderTarget",
        "CreateTexture", "CreateVertexBuffer", "CreateIndexBuffer",
        "SetTransform", "SetViewport", "SetRenderState", "SetTextureStageState", "SetTexture",
        "SetStreamSource", "SetIndices", "DrawIndexedPrimitive",
        "CreateVertexShader", "SetVertexShader", "DeleteVertexShader", "SetVertexShaderConstant",
        "LockVertexBuffer", "LockIndexBuffer", "SetScissorRect",
    };
    return Names[static_cast<int>(kind)];
}

} // namespace

// ---------------------------------------------------------------------------
// Public controls.

NullGfxConfig DefaultNullGfxConfig()
{
    NullGfxAdapter adapter;
    static constexpr uint32_t Sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
    // Four sizes in each of two formats give eight modes, the 32 bit ones first.
    for (uint32_t format : {FmtX8R8G8B8, FmtR5G6B5})
        for (const auto& size : Sizes)
            adapter.modes.push_back(GfxDisplayMode{size[0], size[1], 60, format});
    adapter.displayFormats = {FmtX8R8G8B8, FmtR5G6B5};
    adapter.depthFormats = {FmtD16, FmtD24X8, FmtD24S8, FmtD32};
    GfxCaps& caps = adapter.caps;
    caps.caps2 = Caps2CanRenderWindowed | Caps2DynamicTextures;
    caps.devCaps = DevCapsHwTransformAndLight;
    caps.textureAddressCaps =
        TextureAddressCapsWrap | TextureAddressCapsMirror | TextureAddressCapsClamp | TextureAddressCapsBorder;
    caps.srcBlendCaps = caps.destBlendCaps = BlendCapsAll;
    caps.textureOpCaps = TextureOpCapsModulate | TextureOpCapsModulate2x | TextureOpCapsAdd;
    caps.maxTextureWidth = caps.maxTextureHeight = 4096;
    caps.maxTextureBlendStages = 8;
    caps.maxSimultaneousTextures = 8;
    caps.maxAnisotropy = 16;
    caps.vertexShaderVersion = VertexShaderVersion(1, 1);
    // Equal to the 96 registers that SetVertexShaderConstant accepts and a recorded draw copies.
    caps.maxVertexShaderConst = 96;
    caps.pixelShaderVersion = PixelShaderVersion(0, 0);
    NullGfxConfig config;
    config.adapters.push_back(adapter);
    return config;
}

// Set this before CreateNullGfxSystem, because a system takes its copy of the adapters when it is
// created.
void SetNullGfxConfig(const NullGfxConfig& config) { Config() = config; }

// Brings the module back to its starting point between tests. Devices still alive keep their core
// through their own reference and go on working, but the public controls no longer see them.
void ResetNullGfx()
{
    Config() = DefaultNullGfxConfig();
    Recording = false;
    Calls.clear();
    LossState = Loss::None;
    LatestCore.reset();
}

void NullGfxRecord(bool on) { Recording = on; }
// Returns the live log, not a copy. Recording more calls or clearing the log can invalidate
// references to its entries, so copy an entry that has to last.
const std::vector<GfxCall>& NullGfxCalls() { return Calls; }
void NullGfxClearCalls() { Calls.clear(); }

// Gives the name, then the whole-number arguments, then the floats. A viewport of 640 by 480 at
// the origin with depth 0 to 1 reads "SetViewport 0 0 640 480 0 1". The result and the fault are
// not part of the text.
std::string NullGfxDescribe(const GfxCall& call)
{
    std::string text = CallName(call.kind);
    for (int i = 0; i < call.argCount; ++i)
        text += std::string(" ") + std::to_string(call.args[i]);
    for (int i = 0; i < call.valueCount; ++i) {
        char number[32];
        std::snprintf(number, sizeof number, " %g", static_cast<double>(call.values[i]));
        text += number;
    }
    return text;
}

std::vector<std::string> NullGfxDescribeAll(GfxCallKind kind)
{
    std::vector<std::string> out;
    for (const GfxCall& call : Calls)
        if (call.kind == kind)
            out.push_back(NullGfxDescribe(call));
    return out;
}

// Lists the calls that broke a rule, in call order, each with its description and reason. Faults
// are noted only while recording is on, so an empty list says nothing about a run without it.
std::vector<std::string> NullGfxFaults()
{
    std::vector<std::string> out;
    for (const GfxCall& call : Calls)
        if (!call.fault.empty())
            out.push_back(NullGfxDescribe(call) + " : " + call.fault);
    return out;
}

// Runs the vertex shader of a recorded draw on its copied data and gives one output for each
// index, in index order; a repeated index is computed again. On false the outputs may hold the
// vertices done so far and should not be used.
bool NullGfxEvaluateDraw(const GfxCall& draw, std::vector<vs11::VertexOutputs>& outputs)
{
    outputs.clear();
    if (draw.kind != GfxCallKind::DrawIndexedPrimitive || !GfxIsShaderHandle(draw.vertexShader) || !LatestCore ||
        draw.constants.size() != 96 * 4)
        return false;
    // The draw carries the handle, not the program. The shader must still exist in the latest
    // core, so a draw can be evaluated before its shader is deleted or another device is created.
    auto found = LatestCore->shaders.find(draw.vertexShader);
    if (found == LatestCore->shaders.end())
        return false;
    const ShaderRecord& shader = found->second;
    vs11::Vec4 constants[96];
    for (int i = 0; i < 96; ++i)
        constants[i] = {draw.constants[i * 4], draw.constants[i * 4 + 1], draw.constants[i * 4 + 2],
                        draw.constants[i * 4 + 3]};
    uint32_t minIndex = draw.args[1];
    for (uint32_t index : draw.indices) {
        vs11::VertexInputs inputs;
        // Registers that the declaration does not fill read as (0, 0, 0, 1), and the present bits
        // tell which ones were filled.
        for (vs11::Vec4& v : inputs.v)
            v = {0.0f, 0.0f, 0.0f, 1.0f};
        // The copied bytes begin at minIndex, so that much is taken off: with minIndex 4 and
        // stride 16, index 6 starts at byte 32. For an index below minIndex the subtraction wraps,
        // and the test that follows rejects it before the offset is used.
        size_t offset = static_cast<size_t>(index - minIndex) * draw.stride;
        if (index < minIndex || offset + draw.stride > draw.vertexBytes.size())
            return false;
        const uint8_t* vertex = draw.vertexBytes.data() + offset;
        for (const GfxVertexElement& element : shader.declaration) {
            vs11::Vec4& v = inputs.v[element.inputRegister];
            inputs.present |= 1u << element.inputRegister;
            if (element.type == GfxElementType::Colour) {
                uint32_t argb;
                std::memcpy(&argb, vertex, 4);
                // A packed colour arrives as red, green, blue, alpha in x to w, each scaled to
                // 0..1. 0x80FF0000 becomes (1, 0, 0, 128 / 255), or about 0.502 in w.
                v = {((argb >> 16) & 255) / 255.0f, ((argb >> 8) & 255) / 255.0f, (argb & 255) / 255.0f,
                     (argb >> 24) / 255.0f};
            } else {
                // An element with fewer than four floats overwrites just its own part, so a
                // two-float element leaves z at 0 and w at 1.
                float f[4] = {0.0f, 0.0f, 0.0f, 1.0f};
                std::memcpy(f, vertex, GfxElementSize(element.type));
                v = {f[0], f[1], f[2], f[3]};
            }
            // Elements lie back to back in declaration order, which is also how the draw adds up
            // the expected stride.
            vertex += GfxElementSize(element.type);
        }
        vs11::Evaluate(shader.program, inputs, constants, outputs.emplace_back());
    }
    return true;
}

// Refers to the live state of the latest device, so later calls on it show through. With no core
// it gives a constant empty state. Do not keep the reference across CreateDevice or ResetNullGfx,
// which may free the core behind it.
const NullGfxState& NullGfxCurrentState()
{
    static const NullGfxState None;
    return LatestCore ? LatestCore->state : None;
}

uint32_t NullGfxId(GfxObject* object) { return IdOf(object); }

// Takes effect at once: Present reports the loss, while clears and draws succeed without doing
// anything. Resources and state stay as they are until the program releases them and resets.
void NullGfxLoseDevice() { LossState = Loss::Lost; }

void NullGfxAllowReset()
{
    // Without a loss before it this does nothing, so a healthy device cannot be pushed into
    // NotReset.
    if (LossState == Loss::Lost)
        LossState = Loss::NotReset;
}

GfxSystem* CreateNullGfxSystem() { return new NullSystem(); }

} // namespace platform

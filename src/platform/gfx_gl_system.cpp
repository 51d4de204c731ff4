// The OpenGL graphics system: adapters are SDL's displays, described by the
// GL renderer; what the context can draw into and sample is probed once;
// devices get their own GL context on the window they are given (or on a
// hidden window of their own). The context made for the probe becomes the
// first device's, so that a run makes one context, not two: making a
// context costs more than everything the probe asks of it.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "platform/gfx_gl_local.h"

namespace platform {

namespace gl {

namespace {

// Goes by colour depth alone, not by channel order. SDL counts 24 bits for its 32-bit RGB888
// modes, so those land in the default together with real 32-bit modes.
uint32_t FormatOfSdl(uint32_t sdlFormat)
{
    switch (SDL_BITSPERPIXEL(sdlFormat)) {
    case 15: return FmtX1R5G5B5;
    case 16: return FmtR5G6B5;
    default: return FmtX8R8G8B8;
    }
}

// Which of the formats can be attached to a framebuffer and drawn into.
std::vector<uint32_t> ProbeFormats(std::initializer_list<uint32_t> formats, bool depthFormats)
{
    // Keeps the order of the list passed in. Needs a current context and loaded GL functions. The
    // formats share one framebuffer, and each attaches and removes its own 4x4 image.
    std::vector<uint32_t> usable;
    GLuint framebuffer = 0, colour = 0;
    Api.GenFramebuffers(1, &framebuffer);
    Api.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    Api.GenTextures(1, &colour);
    Api.BindTexture(GL_TEXTURE_2D, colour);
    // This plain RGBA8 image is the colour half of the depth tests. A framebuffer without one can
    // count as incomplete for reasons that have nothing to do with the depth format.
    Api.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    for (uint32_t format : formats) {
        // GL holds an error until it is read, so one left by the previous format would make this
        // format fail as well.
        while (Api.GetError() != GL_NO_ERROR) {
        }
        bool ok = false;
        if (depthFormats) {
            GLuint renderbuffer = 0;
            Api.GenRenderbuffers(1, &renderbuffer);
            Api.BindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
            Api.RenderbufferStorage(GL_RENDERBUFFER, DepthFormatOf(format), 4, 4);
            Api.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
            Api.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
            // The status is asked only when no call above raised an error. Both must hold, as a
            // refused storage format shows up as an error first.
            ok = Api.GetError() == GL_NO_ERROR &&
                 Api.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            // Detached before deletion, so the next format starts from a framebuffer without a
            // depth buffer.
            Api.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
            Api.DeleteRenderbuffers(1, &renderbuffer);
        } else {
            TextureFormat tf = TextureFormatOf(format);
            GLuint texture = 0;
            Api.GenTextures(1, &texture);
            Api.BindTexture(GL_TEXTURE_2D, texture);
            // Allocates one level without pixel data. Attaching level 0 needs no further mip
            // levels, so this is enough for the test.
            Api.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(tf.internalFormat), 4, 4, 0, tf.format, tf.type,
                           nullptr);
            Api.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
            ok = Api.GetError() == GL_NO_ERROR &&
                 Api.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            Api.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
            Api.DeleteTextures(1, &texture);
        }
        if (ok)
            usable.push_back(format);
    }
    Api.BindFramebuffer(GL_FRAMEBUFFER, 0);
    Api.DeleteFramebuffers(1, &framebuffer);
    Api.DeleteTextures(1, &colour);
    return usable;
}

// The sample counts from 2 to 16 that GL gives exactly as asked for, to
// a colour buffer of the usual back-buffer format and to a depth buffer of
// each usable depth format, as bits (bit n: n samples). GL may round a
// count up to one it has, so a count is only offered when what it makes
// holds that many: a choice of two samples never silently gives four.
uint32_t ProbeSampleCounts(const std::vector<uint32_t>& depthFormats)
{
    GLint maxSamples = 0;
    // maxSamples stays 0 if GL does not answer, and then the loop below does not run and no count
    // is offered.
    Api.GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    uint32_t counts = 0;
    GLuint renderbuffer = 0;
    Api.GenRenderbuffers(1, &renderbuffer);
    Api.BindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    // Gives the one shared renderbuffer new storage and reads back what GL made. The error check
    // matters beside the comparison: after a refused call the buffer may still report the samples
    // of its earlier storage.
    auto exact = [](GLenum internal, GLint samples) {
        while (Api.GetError() != GL_NO_ERROR) {
        }
        Api.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internal, 4, 4);
        GLint made = 0;
        Api.GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &made);
        return Api.GetError() == GL_NO_ERROR && made == samples;
    };
    // With a maximum of 8 and a GL that has 2, 4 and 8, asking for 3 makes 4 and is dropped. Bits
    // 2, 4 and 8 remain, so the result is 0x114.
    for (GLint n = 2; n <= std::min(maxSamples, 16); ++n) {
        bool ok = exact(GL_RGBA8, n);
        // A single depth format that misses the count rules it out for all of them, so callers
        // need not ask per format. With no usable depth format the colour buffer decides alone.
        for (uint32_t format : depthFormats)
            ok = ok && exact(DepthFormatOf(format), n);
        if (ok)
            counts |= 1u << n;
    }
    Api.DeleteRenderbuffers(1, &renderbuffer);
    return counts;
}

bool Contains(const std::vector<uint32_t>& list, uint32_t value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Answers queries from the facts gathered by Probe and from SDL's display list, and makes devices.
// The facts were read from one context and serve all adapters alike; what differs per adapter is
// its display modes and its ordinal.
class GlSystem : public Counted<GfxSystem> {
public:
    // Takes its own hold on SDL video, which is counted. CreateGlGfxSystem gives its hold back
    // right after construction, and this one then keeps the probe's window alive.
    GlSystem(const ContextFacts& contextFacts, const AdapterFacts& adapterFacts)
        : facts(contextFacts), adapterFacts(adapterFacts)
    {
        // The GL library stays loaded while the system lives, rather than
        // coming and going with each device's window.
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        // The result is remembered because the destructor may unload only what was loaded here.
        libraryLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
        // SDL reports failure as a negative number, which becomes one adapter. The count is taken
        // once, so displays connected later do not change it.
        displayCount = std::clamp(SDL_GetNumVideoDisplays(), 1, 8);
    }
    ~GlSystem() override
    {
        // The spare context and window go first, while the GL library and SDL video they depend on
        // are still up.
        DropSpareContext();
        if (libraryLoaded)
            SDL_GL_UnloadLibrary();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    uint32_t GetAdapterCount() override { return static_cast<uint32_t>(displayCount); }

    GfxResult GetAdapterIdentifier(uint32_t adapter, uint32_t, GfxAdapterIdentifier& identifier) override
    {
        if (adapter >= GetAdapterCount())
            return GfxResult::InvalidCall;
        // Cleared first, so fields not filled below hold their defaults. Over-long strings are cut
        // to fit by snprintf, which keeps the closing zero.
        identifier = GfxAdapterIdentifier{};
        std::snprintf(identifier.driver, sizeof identifier.driver, "OpenGL %s (%s)", facts.version.c_str(),
                      facts.vendor.c_str());
        std::snprintf(identifier.description, sizeof identifier.description, "%s", facts.renderer.c_str());
        return GfxResult::Ok;
    }

    GfxResult GetAdapterDisplayMode(uint32_t adapter, GfxDisplayMode& mode) override
    {
        SDL_DisplayMode sdlMode;
        // The range test comes first, so SDL is not asked about a display beyond the count. On
        // failure mode is left as it was.
        if (adapter >= GetAdapterCount() || SDL_GetDesktopDisplayMode(static_cast<int>(adapter), &sdlMode) != 0)
            return GfxResult::InvalidCall;
        mode = {static_cast<uint32_t>(sdlMode.w), static_cast<uint32_t>(sdlMode.h),
                static_cast<uint32_t>(sdlMode.refresh_rate), FormatOfSdl(sdlMode.format)};
        return GfxResult::Ok;
    }

    uint32_t GetAdapterModeCount(uint32_t adapter) override
    {
        if (adapter >= GetAdapterCount())
            return 0;
        // SDL returns a negative number on failure, which would turn into a huge unsigned count
        // without the max.
        return static_cast<uint32_t>(std::max(0, SDL_GetNumDisplayModes(static_cast<int>(adapter))));
    }

    GfxResult EnumAdapterModes(uint32_t adapter, uint32_t index, GfxDisplayMode& out) override
    {
        SDL_DisplayMode sdlMode;
        // Index runs from 0 to GetAdapterModeCount - 1. The order is SDL's own, and modes that
        // differ only in refresh rate are separate entries.
        if (adapter >= GetAdapterCount() || index >= GetAdapterModeCount(adapter) ||
            SDL_GetDisplayMode(static_cast<int>(adapter), static_cast<int>(index), &sdlMode) != 0)
            return GfxResult::InvalidCall;
        out = {static_cast<uint32_t>(sdlMode.w), static_cast<uint32_t>(sdlMode.h),
               static_cast<uint32_t>(sdlMode.refresh_rate), FormatOfSdl(sdlMode.format)};
        return GfxResult::Ok;
    }

    GfxResult GetDeviceCaps(uint32_t adapter, uint32_t deviceType, GfxCaps& caps) override
    {
        if (adapter >= GetAdapterCount() || deviceType != DeviceHal)
            return GfxResult::InvalidCall;
        // Copies the shared caps, then stamps in the adapter asked about. That ordinal is the one
        // value that depends on it.
        caps = adapterFacts.caps;
        caps.adapterOrdinal = adapter;
        return GfxResult::Ok;
    }

    GfxResult CheckDeviceType(uint32_t adapter, uint32_t deviceType, uint32_t displayFormat,
                              uint32_t backBufferFormat, bool windowed) override
    {
        if (adapter >= GetAdapterCount() || deviceType != DeviceHal)
            return GfxResult::InvalidCall;
        // The display format must be the desktop's or that of one of the adapter's modes. The set
        // is rebuilt on each call, so it follows a change of desktop mode.
        if (!DisplayFormats(adapter).count(displayFormat))
            return GfxResult::NotAvailable;
        // Full screen needs equal formats. In a window they may differ: a R5G6B5 back buffer on an
        // X8R8G8B8 desktop passes here and then depends on the render target list.
        if (!windowed && backBufferFormat != displayFormat)
            return GfxResult::NotAvailable;
        return Contains(adapterFacts.renderTargetFormats, backBufferFormat) ? GfxResult::Ok : GfxResult::NotAvailable;
    }

    GfxResult CheckDeviceFormat(uint32_t adapter, uint32_t deviceType, uint32_t, uint32_t usage, uint32_t,
                                uint32_t checkFormat) override
    {
        if (adapter >= GetAdapterCount() || deviceType != DeviceHal)
            return GfxResult::InvalidCall;
        // Depth usage is tested before render target usage, so a request with both flags is
        // answered from the depth list alone.
        if (usage & UsageDepthStencil)
            return Contains(adapterFacts.depthFormats, checkFormat) ? GfxResult::Ok : GfxResult::NotAvailable;
        if (usage & UsageRenderTarget)
            return Contains(adapterFacts.renderTargetFormats, checkFormat) ? GfxResult::Ok : GfxResult::NotAvailable;
        TextureFormat tf = TextureFormatOf(checkFormat);
        // Without either usage the format is meant for sampling. An internal format of 0 means
        // there is no GL equivalent, and compressed formats also need the context's DXT support.
        bool ok = tf.internalFormat != 0 && (!tf.compressed || facts.compressedDxt);
        return ok ? GfxResult::Ok : GfxResult::NotAvailable;
    }

    GfxResult CheckDepthStencilMatch(uint32_t adapter, uint32_t deviceType, uint32_t, uint32_t,
                                     uint32_t depthFormat) override
    {
        if (adapter >= GetAdapterCount() || deviceType != DeviceHal)
            return GfxResult::InvalidCall;
        // The unnamed arguments play no part. A depth format passes if ProbeFormats found it
        // usable beside an RGBA8 colour image.
        return Contains(adapterFacts.depthFormats, depthFormat) ? GfxResult::Ok : GfxResult::NotAvailable;
    }

    GfxResult CheckDeviceMultiSampleType(uint32_t adapter, uint32_t deviceType, uint32_t, bool,
                                         uint32_t multiSampleType) override
    {
        if (adapter >= GetAdapterCount() || deviceType != DeviceHal)
            return GfxResult::InvalidCall;
        // The answer is the same for windowed and full screen and for all formats, since
        // ProbeSampleCounts tested one combined set.
        return SampleCountUsable(adapterFacts, multiSampleType) ? GfxResult::Ok : GfxResult::NotAvailable;
    }

    // Checks the request, finds or makes a window, gives it a GL context and builds the device on
    // that. params is also written to: an unknown back buffer format is replaced by the one
    // chosen, so the caller sees it.
    GfxResult CreateDevice(uint32_t adapter, uint32_t deviceType, WindowHandle focusWindow, uint32_t behaviourFlags,
                           GfxPresentParams& params, GfxDevice** device) override
    {
        if (!device || adapter >= GetAdapterCount() || deviceType != DeviceHal || (behaviourFlags & CreatePureDevice))
            return GfxResult::InvalidCall;
        if (!SampleCountUsable(adapterFacts, params.multiSampleType) ||
            (params.enableAutoDepthStencil && !Contains(adapterFacts.depthFormats, params.autoDepthStencilFormat)))
            return GfxResult::InvalidCall;
        // An unknown format means the desktop's. It is settled before the render target check
        // below, which would otherwise test the placeholder.
        if (params.backBufferFormat == FmtUnknown) {
            GfxDisplayMode desktop;
            GetAdapterDisplayMode(adapter, desktop);
            params.backBufferFormat = desktop.format;
        }
        if (!Contains(adapterFacts.renderTargetFormats, params.backBufferFormat))
            return GfxResult::InvalidCall;
        // Held by shared pointer: on the early return below the last reference goes, and the
        // destructor cleans up what was set so far.
        auto context = std::make_shared<Context>();
        SDL_InitSubSystem(SDL_INIT_VIDEO); // the context's own hold, given back by its destructor
        // The device window wins over the focus window, and with neither a hidden one is made.
        WindowHandle window = params.deviceWindow ? params.deviceWindow : focusWindow;
        if (window) {
            context->window = static_cast<SDL_Window*>(window);
        } else {
            // SDL reads the GL attributes when it creates a window, so they must be set
            // beforehand.
            SetWindowAttributes();
            context->window = SDL_CreateWindow("Quorvan", SDL_WINDOWPOS_CENTERED_DISPLAY(adapter),
                                               SDL_WINDOWPOS_CENTERED_DISPLAY(adapter),
                                               static_cast<int>(std::max(1u, params.backBufferWidth)),
                                               static_cast<int>(std::max(1u, params.backBufferHeight)),
                                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
            // Marks the window as the context's own. ApplyWindowMode resizes windows with this
            // mark and leaves the caller's at their size.
            context->ownsWindow = true;
        }
        if (context->window && spareContext) {
            // The probe's context is made for windows of the same GL
            // attributes; on any other window a context of its own is made.
            if (SDL_GL_MakeCurrent(context->window, spareContext) == 0) {
                // Ownership moves to the new device. Clearing spareContext makes DropSpareContext
                // below destroy the hidden window and leave the context alone.
                context->glContext = spareContext;
                spareContext = nullptr;
            }
            // Runs whether or not the context was taken, so the spare is tried for one device. If
            // it did not fit the window, both context and window go here.
            DropSpareContext();
        }
        // Reached with no context when the spare was used up earlier or did not fit.
        if (context->window && !context->glContext)
            context->glContext = SDL_GL_CreateContext(context->window);
        // Also catches a window that could not be created, because then no context was tried
        // either. SDL_GetError tells the two apart.
        if (!context->glContext) {
            std::fprintf(stderr, "CreateDevice : no OpenGL context : %s\n", SDL_GetError());
            return GfxResult::NotAvailable;
        }
        // The context must be current before the device is built, since GL calls act on the
        // thread's current context.
        MakeCurrent(*context);
        context->facts = facts;
        *device = gl::CreateDevice(context, adapterFacts, params);
        return GfxResult::Ok;
    }

    // Keeps the probe's window and context for the first device.
    void KeepSpareContext(SDL_Window* window, SDL_GLContext glContext)
    {
        // From here the system owns both. They are freed by DropSpareContext, except for a context
        // that CreateDevice hands to a device.
        spareWindow = window;
        spareContext = glContext;
    }

private:
    // Copes with either pointer being null, and a second call does nothing because both are
    // cleared.
    void DropSpareContext()
    {
        // The context is deleted before the window it was made on.
        if (spareContext)
            SDL_GL_DeleteContext(spareContext);
        if (spareWindow)
            SDL_DestroyWindow(spareWindow);
        spareContext = nullptr;
        spareWindow = nullptr;
    }

    // Collects the desktop's format and those of the listed modes, each once. Modes that SDL fails
    // to report are skipped, so the set can be empty, and CheckDeviceType then finds no format
    // available.
    std::set<uint32_t> DisplayFormats(uint32_t adapter)
    {
        std::set<uint32_t> formats;
        GfxDisplayMode mode;
        if (GfxSucceeded(GetAdapterDisplayMode(adapter, mode)))
            formats.insert(mode.format);
        for (uint32_t i = 0; i < GetAdapterModeCount(adapter); ++i)
            if (GfxSucceeded(EnumAdapterModes(adapter, i, mode)))
                formats.insert(mode.format);
        return formats;
    }

    ContextFacts facts;
    // The probed format lists, sample counts and caps, fixed from construction on.
    AdapterFacts adapterFacts;
    int displayCount = 1;
    bool libraryLoaded = false;
    SDL_Window* spareWindow = nullptr;     // the probe's hidden window, until the first device
    SDL_GLContext spareContext = nullptr;  // the probe's context, for the first device
};

// Opens a hidden window and context to learn what the machine offers; on
// success both are handed back, the context no longer current.
bool Probe(ContextFacts& facts, AdapterFacts& adapter, SDL_Window*& probeWindow, SDL_GLContext& probeContext)
{
    // Set before the window is created, with the same call CreateDevice uses for its own windows,
    // so that this context can later be moved to one of them.
    SetWindowAttributes();
    SDL_Window* window = SDL_CreateWindow("Quorvan", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        std::fprintf(stderr, "CreateGlGfxSystem : no window : %s\n", SDL_GetError());
        return false;
    }
    SDL_GLContext glContext = SDL_GL_CreateContext(window);
    if (!glContext) {
        std::fprintf(stderr, "CreateGlGfxSystem : no OpenGL context : %s\n", SDL_GetError());
        SDL_DestroyWindow(window);
        return false;
    }
    SDL_GL_MakeCurrent(window, glContext);
    std::string missing;
    // Entry points are looked up with the context current, and before ReadContextFacts and the
    // format probes, which need them.
    bool ok = LoadFunctions(missing);
    if (!ok) {
        std::fprintf(stderr, "CreateGlGfxSystem : OpenGL entry point missing : %s\n", missing.c_str());
    } else {
        facts = ReadContextFacts();
        // A non-empty text is the reason this context cannot serve. It is printed with the
        // renderer's name, and the probe then counts as failed.
        if (!facts.unusable.empty()) {
            std::fprintf(stderr, "CreateGlGfxSystem : %s : %s\n", facts.unusable.c_str(), facts.renderer.c_str());
            ok = false;
        }
    }
    if (ok) {
        // Depth formats come before the sample counts, which are tested against this list.
        adapter.depthFormats = ProbeFormats({FmtD16, FmtD24X8, FmtD24S8, FmtD32}, true);
        adapter.renderTargetFormats =
            ProbeFormats({FmtA8R8G8B8, FmtX8R8G8B8, FmtR5G6B5, FmtX1R5G5B5, FmtA1R5G5B5, FmtA4R4G4B4}, false);
        adapter.sampleCounts = ProbeSampleCounts(adapter.depthFormats);
        GfxCaps& caps = adapter.caps;
        caps.caps2 = Caps2CanRenderWindowed | Caps2DynamicTextures;
        caps.devCaps = DevCapsHwTransformAndLight;
        caps.textureAddressCaps =
            TextureAddressCapsWrap | TextureAddressCapsMirror | TextureAddressCapsClamp | TextureAddressCapsBorder;
        // Every factor of the interface is a core blend factor of the GL
        // versions the device needs, as source and as destination.
        caps.srcBlendCaps = caps.destBlendCaps = BlendCapsAll;
        caps.textureOpCaps = TextureOpCapsModulate | TextureOpCapsModulate2x | TextureOpCapsAdd;
        // The GL limit is capped at 4096: a driver offering 16384 reports 4096, one offering 2048
        // reports 2048.
        caps.maxTextureWidth = caps.maxTextureHeight = static_cast<uint32_t>(std::min(facts.maxTextureSize, 4096));
        caps.maxTextureBlendStages = GfxStageCount;
        caps.maxSimultaneousTextures = GfxStageCount;
        // At least 1, which means no anisotropy, even where the context reports 0.
        caps.maxAnisotropy = static_cast<uint32_t>(std::max(1.0f, facts.maxAnisotropy));
        caps.vertexShaderVersion = VertexShaderVersion(1, 1);
        caps.maxVertexShaderConst = vs11::ConstantCount;
        caps.pixelShaderVersion = PixelShaderVersion(0, 0);
    }
    // A context can be current in one thread at a time. Releasing it lets whichever thread creates
    // the first device take it over.
    SDL_GL_MakeCurrent(window, nullptr);
    if (!ok) {
        SDL_GL_DeleteContext(glContext);
        SDL_DestroyWindow(window);
        return false;
    }
    // The handles are written on success alone, so after a failure the caller's pointers are still
    // null and there is nothing for it to free.
    probeWindow = window;
    probeContext = glContext;
    return true;
}

} // namespace

// Puts the window into the mode asked for. The context must be current on this thread, because the
// swap interval applies to the current context.
void ApplyWindowMode(Context& context, const GfxPresentParams& params)
{
    // SDL needs sizes of at least 1, so a zero size becomes 1.
    int width = static_cast<int>(std::max(1u, params.backBufferWidth));
    int height = static_cast<int>(std::max(1u, params.backBufferHeight));
    if (params.windowed) {
        // Full screen is left first, so that the new size applies to the ordinary window.
        SDL_SetWindowFullscreen(context.window, 0);
        if (context.ownsWindow)
            SDL_SetWindowSize(context.window, width, height);
        // A window shows each frame at once.
        SDL_GL_SetSwapInterval(0);
    } else {
        SDL_DisplayMode mode{};
        // Back buffer formats other than R5G6B5 ask for a 32-bit display mode, including the other
        // 16-bit ones.
        mode.format = params.backBufferFormat == FmtR5G6B5 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
        mode.w = width;
        mode.h = height;
        mode.refresh_rate = static_cast<int>(params.fullScreenRefreshRate);
        // The mode is set before the switch, as SDL uses it on entering full screen. A refusal is
        // reported on stderr and the function carries on, so the caller does not learn of it.
        if (SDL_SetWindowDisplayMode(context.window, &mode) != 0 ||
            SDL_SetWindowFullscreen(context.window, SDL_WINDOW_FULLSCREEN) != 0)
            std::fprintf(stderr, "Reset : full screen refused : %s\n", SDL_GetError());
        // Immediate presentation swaps without waiting; the other intervals wait for one vertical
        // refresh.
        SDL_GL_SetSwapInterval(params.presentationInterval == PresentIntervalImmediate ? 0 : 1);
    }
}

} // namespace gl

// Returns null when there is no video, no window, no context or no usable GL, with the reason on
// stderr.
GfxSystem* CreateGlGfxSystem()
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "CreateGlGfxSystem : no video : %s\n", SDL_GetError());
        return nullptr;
    }
    gl::ContextFacts facts;
    gl::AdapterFacts adapter;
    SDL_Window* probeWindow = nullptr;
    SDL_GLContext probeContext = nullptr;
    gl::GlSystem* system = nullptr;
    if (gl::Probe(facts, adapter, probeWindow, probeContext)) {
        // The constructor takes its own video hold before the one above is released. The count
        // thus does not reach zero in between, which would shut down video under the probe's
        // window.
        system = new gl::GlSystem(facts, adapter);
        system->KeepSpareContext(probeWindow, probeContext);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return system;
}

// A window opened here carries one hold on SDL video, which GfxGlCloseWindow gives back. If the
// window cannot be made, the hold is returned at once.
WindowHandle GfxGlOpenWindow(const char* title, uint32_t width, uint32_t height, bool shown)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return nullptr;
    gl::SetWindowAttributes();
    SDL_Window* window = SDL_CreateWindow(title ? title : "Quorvan", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          static_cast<int>(std::max(1u, width)), static_cast<int>(std::max(1u, height)),
                                          SDL_WINDOW_OPENGL | (shown ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN));
    if (!window)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return window;
}

void GfxGlCloseWindow(WindowHandle window)
{
    // A null window took no hold, so none is given back.
    if (!window)
        return;
    // The window goes before the hold, as releasing the last hold shuts SDL video down.
    SDL_DestroyWindow(static_cast<SDL_Window*>(window));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace platform

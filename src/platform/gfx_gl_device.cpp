// The OpenGL device: states kept as the device holds them and sent to GL as
// they change, drawing through generated vertex and fragment programs into
// framebuffer objects whose row 0 is the top of the picture, and present
// by one turned-over copy to the window.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/gfx_backend_local.h"
#include "platform/gfx_gl_local.h"
#include "platform/gfx_util.h"

namespace platform::gl {

namespace {


// Some states carry a float in their 32 bits: fog start, fog end and the mip level bias. The bits
// are copied, not converted, so 0x3F800000 gives 1.0 and not 1065353216.0; memcpy does this
// without breaking the aliasing rules.
float FloatOf(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A value outside the listed ones falls to GL_ALWAYS, so an unknown comparison lets the pixel
// through instead of handing GL an enum it would refuse.
GLenum CompareFunction(uint32_t cmp)
{
    switch (cmp) {
    case CmpNever: return GL_NEVER;
    case CmpLess: return GL_LESS;
    case CmpEqual: return GL_EQUAL;
    case CmpLessEqual: return GL_LEQUAL;
    case CmpGreater: return GL_GREATER;
    case CmpNotEqual: return GL_NOTEQUAL;
    case CmpGreaterEqual: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

// Used for both the source and the destination factor. A factor not listed here becomes GL_ONE.
GLenum BlendFactor(uint32_t blend)
{
    switch (blend) {
    case BlendZero: return GL_ZERO;
    case BlendOne: return GL_ONE;
    case BlendSrcColour: return GL_SRC_COLOR;
    case BlendInvSrcColour: return GL_ONE_MINUS_SRC_COLOR;
    case BlendSrcAlpha: return GL_SRC_ALPHA;
    case BlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case BlendDestAlpha: return GL_DST_ALPHA;
    case BlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case BlendDestColour: return GL_DST_COLOR;
    case BlendInvDestColour: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
    }
}

// Repeat is the fallback. Clamp goes to the edge texel, so the border colour shows only with
// AddressBorder.
GLenum AddressMode(uint32_t address)
{
    switch (address) {
    case AddressMirror: return GL_MIRRORED_REPEAT;
    case AddressClamp: return GL_CLAMP_TO_EDGE;
    case AddressBorder: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
    }
}

// Turns a colour packed as alpha, red, green, blue from the top byte down into the red, green,
// blue, alpha order that GL takes. 0x80FF0000 gives 1, 0, 0 and 128/255, about 0.502.
void ArgbToFloats(uint32_t argb, float out[4])
{
    out[0] = static_cast<float>((argb >> 16) & 255) / 255.0f;
    out[1] = static_cast<float>((argb >> 8) & 255) / 255.0f;
    out[2] = static_cast<float>(argb & 255) / 255.0f;
    out[3] = static_cast<float>(argb >> 24) / 255.0f;
}

// What is kept for a created vertex shader. Draws use the compiled program; the code stays because
// a capture translates it again for each pass, and the declaration because the attribute pointers
// are worked out from it.
struct ShaderRecord {
    GLuint program = 0;
    vs11::Program code;
    std::vector<GfxVertexElement> declaration;
    uint32_t inputs = 0; // bit n: vn is in the declaration
};

// The targets a shader's outputs are captured in: float textures one pixel
// per vertex, one for each output group of a pass, on a framebuffer of
// their own.
struct CaptureTargets {
    GLuint textures[CaptureGroupsPerPass] = {};
    // The same list serves twice: CaptureTargetsOpen hands it to DrawBuffers, and CaptureReadPass
    // picks its entries for ReadBuffer.
    GLenum attachments[CaptureGroupsPerPass] = {};
    GLuint framebuffer = 0;
};

// The input register that carries each vertex's place on the capture
// targets: the highest one the shader's declaration leaves free.
int CaptureInputRegister(const ShaderRecord& shader)
{
    // The search goes down from the top register: with the top two declared, the third from the
    // top is taken. TranslateVertexShader is given the same number, so the program reads the place
    // where CaptureBindVertices put it.
    int captureInput = vs11::InputCount - 1;
    while (captureInput > 0 && (shader.inputs & (1u << captureInput)))
        --captureInput;
    return captureInput;
}

// Bytes from one vertex to the next in a stream of the declaration.
uint32_t DeclarationStride(const std::vector<GfxVertexElement>& declaration)
{
    // Elements lie one after the other without padding, the same rule by which
    // EnableDeclaredAttributes adds up its offsets. The two must agree, or a capture reads its
    // vertices askew.
    uint32_t stride = 0;
    for (const GfxVertexElement& element : declaration)
        stride += GfxElementSize(element.type);
    return stride;
}

// Makes the capture targets for `count` vertices and points drawing at
// them, over their whole row, with the full depth range.
CaptureTargets CaptureTargetsOpen(uint32_t count)
{
    CaptureTargets targets;
    Api.GenTextures(CaptureGroupsPerPass, targets.textures);
    Api.GenFramebuffers(1, &targets.framebuffer);
    // Both bindings are needed: the passes draw through the draw binding and CaptureReadPass reads
    // through the read binding.
    Api.BindFramebuffer(GL_DRAW_FRAMEBUFFER, targets.framebuffer);
    Api.BindFramebuffer(GL_READ_FRAMEBUFFER, targets.framebuffer);
    // SetTexture does not bind again a texture that a stage already has, so binding the targets on
    // a stage's own unit would leave that stage sampling the wrong image after the capture.
    Api.ActiveTexture(UploadUnit);
    for (int i = 0; i < CaptureGroupsPerPass; ++i) {
        Api.BindTexture(GL_TEXTURE_2D, targets.textures[i]);
        // 32-bit float texels keep outputs outside 0 to 1, such as positions, which a normalised
        // format would cut off.
        Api.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, static_cast<GLsizei>(count), 1, 0, GL_RGBA, GL_FLOAT, nullptr);
        targets.attachments[i] = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
        Api.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, targets.attachments[i], GL_TEXTURE_2D, targets.textures[i], 0);
    }
    // Texture i is at colour attachment i, and this sends result.color[i] of the pass-through
    // program there.
    Api.DrawBuffers(CaptureGroupsPerPass, targets.attachments);
    Api.Viewport(0, 0, static_cast<GLsizei>(count), 1);
    Api.DepthRange(0.0, 1.0);
    return targets;
}

void CaptureTargetsClose(CaptureTargets& targets)
{
    // Deleting the bound framebuffer puts GL back on the window's own, so AttachTargets has to run
    // before the next draw; CaptureRestoreState does that.
    Api.DeleteFramebuffers(1, &targets.framebuffer);
    Api.DeleteTextures(CaptureGroupsPerPass, targets.textures);
    // Clears the names, so that nothing can use or delete them a second time through this struct.
    targets = CaptureTargets{};
}

// The clip-space places of `count` vertices, vertex i at the centre of
// pixel i of the capture targets, four floats each.
std::vector<float> CapturePlaces(uint32_t count)
{
    std::vector<float> places(static_cast<size_t>(count) * 4);
    for (uint32_t i = 0; i < count; ++i) {
        // The half moves the point to the middle of its pixel, away from the edge where rounding
        // could choose the neighbour. With 4 vertices the places are -0.75, -0.25, 0.25 and 0.75.
        places[i * 4] = (static_cast<float>(i) + 0.5f) / static_cast<float>(count) * 2.0f - 1.0f;
        places[i * 4 + 1] = 0.0f;
        places[i * 4 + 2] = 0.0f;
        places[i * 4 + 3] = 1.0f;
    }
    return places;
}

// The fragment program of the capture: each texture coordinate set, which
// holds one output group, to the target of the same number; 0 when GL
// refuses it.
GLuint CaptureCompilePassThrough()
{
    // Writing to more than one result.color needs the ARB_draw_buffers option; without it the
    // program has a single colour output.
    std::string text = "!!ARBfp1.0\nOPTION ARB_draw_buffers;\n";
    for (int i = 0; i < CaptureGroupsPerPass; ++i)
        text += "MOV result.color[" + std::to_string(i) + "], fragment.texcoord[" + std::to_string(i) + "];\n";
    text += "END\n";
    std::string error;
    GLuint passThrough = CompileProgram(GL_FRAGMENT_PROGRAM_ARB, text, error);
    if (!passThrough)
        std::fprintf(stderr, "CaptureShader : fragment program refused : %s\n", error.c_str());
    return passThrough;
}

// Puts one captured value into the output that its group names.
void CaptureStoreGroup(int group, const vs11::Vec4& value, vs11::VertexOutputs& out)
{
    // The named groups are tested first and what remains is taken as a texture coordinate set, so
    // the texture coordinate groups must follow one another from CaptureTexCoord0. Fog is a single
    // number, kept in x.
    if (group == CapturePosition)
        out.position = value;
    else if (group == CaptureColour0)
        out.colour[0] = value;
    else if (group == CaptureColour1)
        out.colour[1] = value;
    else if (group == CaptureFog)
        out.fog = value.x;
    else
        out.texCoord[group - CaptureTexCoord0] = value;
}

// Reads back the output groups that a pass wrote into the targets.
void CaptureReadPass(int pass, const CaptureTargets& targets, uint32_t count,
                     std::vector<vs11::VertexOutputs>& outputs)
{
    // One row of count pixels with four floats each, used again for each slot. The device sets the
    // pack alignment to 1, so the row is read without padding.
    std::vector<float> pixels(static_cast<size_t>(count) * 4);
    for (int slot = 0; slot < CaptureGroupsPerPass; ++slot) {
        // Groups are numbered through the passes: with 4 groups a pass, slot 2 of pass 1 would be
        // group 6. TranslateVertexShader must share them out in the same way.
        int group = pass * CaptureGroupsPerPass + slot;
        // The last pass may have more targets than groups left; the targets beyond the last group
        // hold nothing to read.
        if (group >= CaptureGroupCount)
            break;
        Api.ReadBuffer(targets.attachments[slot]);
        Api.ReadPixels(0, 0, static_cast<GLsizei>(count), 1, GL_RGBA, GL_FLOAT, pixels.data());
        for (uint32_t i = 0; i < count; ++i) {
            vs11::Vec4 value{pixels[i * 4], pixels[i * 4 + 1], pixels[i * 4 + 2], pixels[i * 4 + 3]};
            CaptureStoreGroup(group, value, outputs[i]);
        }
    }
}

// Draws the bound vertices as points once per pass, with blending, depth,
// culling and wireframe off, each pass writing its share of the output
// groups, and reads every group back into outputs (one a vertex). False
// when GL refuses a program.
bool CaptureRunPasses(const ShaderRecord& shader, uint32_t count, int captureInput, const CaptureTargets& targets,
                      std::vector<vs11::VertexOutputs>& outputs)
{
    GLuint passThrough = CaptureCompilePassThrough();
    // Blending would mix outputs with what the target holds, and a depth test or wireframe state
    // left from drawing could drop or alter points. CaptureRestoreState sets these states again
    // from renderStates.
    Api.Disable(GL_BLEND);
    Api.Disable(GL_DEPTH_TEST);
    Api.Disable(GL_CULL_FACE);
    Api.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // Entries start blank and are filled group by group, so after a refused program the caller
    // finds only the groups of the passes before it.
    outputs.assign(count, vs11::VertexOutputs{});
    bool ok = passThrough != 0;
    for (int pass = 0; ok && pass < CapturePassCount; ++pass) {
        std::string error;
        // The new vertex program is not bound here: the draw below counts on CompileProgram
        // leaving it bound. The fragment program is bound by hand, since it was compiled before
        // the loop and serves all passes.
        GLuint program =
            CompileProgram(GL_VERTEX_PROGRAM_ARB, TranslateVertexShader(shader.code, shader.inputs, pass, captureInput),
                           error);
        if (!program) {
            std::fprintf(stderr, "CaptureShader : vertex program refused : %s\n", error.c_str());
            ok = false;
            break;
        }
        Api.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, passThrough);
        Api.DrawArrays(GL_POINTS, 0, static_cast<GLsizei>(count));
        Api.DeleteProgramsARB(1, &program);
        // Must come before the next pass draws, because each pass writes over the same targets.
        CaptureReadPass(pass, targets, count, outputs);
    }
    if (passThrough)
        Api.DeleteProgramsARB(1, &passThrough);
    return ok;
}

} // namespace

// Setters store a state and either send it to GL at once or mark it dirty; PrepareDraw settles
// what is dirty just before a draw. Transforms, the fragment program and the attribute pointers
// wait in this way, since several calls usually change them together. GL objects bound behind the
// device's back make the bound... and enabledAttributes fields stale, so code that does so must
// reset them, as the capture does.
class GlDevice : public GfxDeviceSurfaces<Counted<GfxDevice>, GlSurface, GlSurface> {
public:
    // The context must be current on entry, as objects are made before MakeDefaults runs. The
    // vertex array and the samplers are bound once here and stay bound; later calls change only
    // their contents.
    GlDevice(const ContextPtr& shared, const AdapterFacts& adapterFacts, const GfxPresentParams& presentParams)
        : context(shared), adapter(adapterFacts)
    {
        context->deviceAlive = true;
        Api.GenFramebuffers(1, &drawFramebuffer);
        Api.GenFramebuffers(1, &presentFramebuffer);
        Api.GenFramebuffers(1, &context->readFramebuffer);
        Api.GenVertexArrays(1, &vertexArray);
        Api.BindVertexArray(vertexArray);
        Api.GenSamplers(GfxStageCount, samplers);
        // A sampler bound to a unit overrides the filter and address settings of the texture
        // there, so these states belong to the stage and outlive a change of texture.
        for (uint32_t stage = 0; stage < GfxStageCount; ++stage)
            Api.BindSampler(stage, samplers[stage]);
        // Rows are packed tightly. With GL's default alignment of 4, a row of 3 pixels at 2 bytes
        // each would take 8 bytes instead of 6.
        Api.PixelStorei(GL_PACK_ALIGNMENT, 1);
        Api.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        Api.Enable(GL_VERTEX_PROGRAM_ARB);
        Api.Enable(GL_FRAGMENT_PROGRAM_ARB);
        // Targets hold the picture top row first, so GL's counter-clockwise
        // (y up) is clockwise as the picture is seen.
        Api.FrontFace(GL_CCW);
        // MakeDefaults relies on the framebuffers, samplers and vertex array made above, so it
        // comes last.
        Api.BindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
        MakeDefaults(presentParams);
    }

    ~GlDevice() override
    {
        // Another context may be current by now, and the deletes below would then hit that one's
        // objects of the same names.
        MakeCurrent(*context);
        // The bindings and the device's own surfaces go while the context is current and still
        // marked alive; the mark is taken off as the last step.
        for (auto& texture : textures)
            texture.Set(nullptr);
        stream.Set(nullptr);
        indices.Set(nullptr);
        ReleaseSurfaces();
        for (auto& entry : shaders)
            Api.DeleteProgramsARB(1, &entry.second.program);
        // A program that GL refused is cached as 0, and deleting the name 0 does nothing, so the
        // caches need no check here.
        for (auto& entry : fixedPrograms)
            Api.DeleteProgramsARB(1, &entry.second);
        for (auto& entry : pixelPrograms)
            Api.DeleteProgramsARB(1, &entry.second);
        Api.DeleteSamplers(GfxStageCount, samplers);
        Api.DeleteVertexArrays(1, &vertexArray);
        Api.BindFramebuffer(GL_FRAMEBUFFER, 0);
        Api.DeleteFramebuffers(1, &drawFramebuffer);
        Api.DeleteFramebuffers(1, &presentFramebuffer);
        context->deviceAlive = false;
    }

    // -----------------------------------------------------------------------
    // Life and frame.

    GfxResult TestCooperativeLevel() override { return GfxResult::Ok; }

    GfxResult Reset(GfxPresentParams& presentParams) override
    {
        // Refused while the caller still holds one of the device's own surfaces, while default
        // pool resources live, inside a scene, or for a sample count the adapter lacks. These
        // checks come before anything is changed, so a refused Reset leaves the device as it was.
        if (OwnSurfacesHeld() || context->liveDefaultPool > 0 || inScene ||
            !SampleCountUsable(adapter, presentParams.multiSampleType))
            return GfxResult::InvalidCall;
        MakeCurrent(*context);
        // Frees the bindings and the old surfaces before MakeDefaults makes new ones. Shaders and
        // cached programs are kept, so handles from CreateVertexShader stay valid, but the current
        // shader is cleared and must be set again.
        for (auto& texture : textures)
            texture.Set(nullptr);
        stream.Set(nullptr);
        indices.Set(nullptr);
        ReleaseSurfaces();
        // An unknown format means the one in use. It is written into the caller's struct too, so
        // the caller can see what was chosen.
        if (presentParams.backBufferFormat == FmtUnknown)
            presentParams.backBufferFormat = params.backBufferFormat;
        MakeDefaults(presentParams);
        return backBuffer->Valid() ? GfxResult::Ok : GfxResult::OutOfVideoMemory;
    }

    GfxResult Present() override
    {
        // The picture is not finished between BeginScene and EndScene, so it cannot be shown.
        if (inScene)
            return GfxResult::InvalidCall;
        MakeCurrent(*context);
        int width = 0, height = 0;
        // Asked for at each present, because the drawable can change size with the window while
        // the back buffer keeps its own.
        SDL_GL_GetDrawableSize(context->window, &width, &height);
        GfxSurfaceDesc desc = backBuffer->desc;
        // The copy below reads the back buffer's texture, whereas multisampled drawing lands in a
        // separate sample buffer, so the samples must be brought into the texture first.
        backBuffer->ResolveSamples();
        Api.BindFramebuffer(GL_READ_FRAMEBUFFER, presentFramebuffer);
        Api.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                 backBuffer->image->texture, 0);
        Api.ReadBuffer(GL_COLOR_ATTACHMENT0);
        Api.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        Api.DrawBuffer(GL_BACK);
        // Nearest copies pixels unchanged when the sizes agree. Otherwise the picture is
        // stretched, and linear filtering smooths it.
        bool sameSize = width == static_cast<int>(desc.width) && height == static_cast<int>(desc.height);
        // Row 0 of the back buffer is the top: the window's row 0 is its bottom.
        Api.BlitFramebuffer(0, 0, static_cast<GLint>(desc.width), static_cast<GLint>(desc.height), 0, height, width, 0,
                            GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
        SDL_GL_SwapWindow(context->window);
        // Draws and Clear expect the device's framebuffer to be bound and do not bind it
        // themselves, so it must be put back before leaving.
        Api.BindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
        return GfxResult::Ok;
    }

    GfxResult BeginScene() override
    {
        // Scenes do not nest. The flag holds back Present and Reset; draws and clears do not look
        // at it.
        if (inScene)
            return GfxResult::InvalidCall;
        inScene = true;
        return GfxResult::Ok;
    }

    GfxResult EndScene() override
    {
        if (!inScene)
            return GfxResult::InvalidCall;
        inScene = false;
        return GfxResult::Ok;
    }

    GfxResult Clear(uint32_t rectCount, const GfxRect* rects, uint32_t flags, uint32_t colour, float z,
                    uint32_t stencil) override
    {
        // A clear is limited to the viewport, by way of GL's scissor, and not to the rectangle
        // from SetScissorRect. Given rectangles are clipped to the viewport; without any, the
        // viewport itself is cleared.
        MakeCurrent(*context);
        GLbitfield mask = 0;
        if (flags & ClearTarget)
            mask |= GL_COLOR_BUFFER_BIT;
        // Asking to clear a depth or stencil that is not bound is no error: that bit is dropped,
        // and if none is left the call returns Ok without touching GL.
        GfxSurface* depthSurface = depth.Get();
        if ((flags & ClearZBuffer) && depthSurface)
            mask |= GL_DEPTH_BUFFER_BIT;
        if ((flags & ClearStencil) && depthSurface && HasStencil(depthSurface))
            mask |= GL_STENCIL_BUFFER_BIT;
        if (!mask)
            return GfxResult::Ok;
        float rgba[4];
        ArgbToFloats(colour, rgba);
        Api.ClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
        Api.ClearDepth(z);
        // GL's depth clear obeys the depth mask, so with depth writes turned off the clear would
        // do nothing. The mask is set back from RsZWriteEnable afterwards.
        Api.DepthMask(GL_TRUE);
        Api.Enable(GL_SCISSOR_TEST);
        (void)stencil;
        GfxRect whole{static_cast<int32_t>(viewport.x), static_cast<int32_t>(viewport.y),
                      static_cast<int32_t>(viewport.x + viewport.width),
                      static_cast<int32_t>(viewport.y + viewport.height)};
        // A null list stands for one rectangle, the viewport, whatever rectCount says; a list with
        // a count of 0 clears nothing.
        uint32_t count = rects ? rectCount : 1;
        for (uint32_t i = 0; i < count; ++i) {
            GfxRect r = rects ? rects[i] : whole;
            // With a viewport of 320 by 240 at the origin, a rectangle from 300,200 to 400,300 is
            // cut to 300,200 to 320,240 and scissored as 20 by 40. One that falls wholly outside
            // is skipped, which also keeps negative sizes from GL.
            int32_t left = std::max(r.left, whole.left), top = std::max(r.top, whole.top);
            int32_t right = std::min(r.right, whole.right), bottom = std::min(r.bottom, whole.bottom);
            if (right <= left || bottom <= top)
                continue;
            Api.Scissor(left, top, right - left, bottom - top);
            Api.Clear(mask);
        }
        Api.Disable(GL_SCISSOR_TEST);
        Api.DepthMask(renderStates[RsZWriteEnable] ? GL_TRUE : GL_FALSE);
        return GfxResult::Ok;
    }

    GfxResult GetDeviceCaps(GfxCaps& out) override
    {
        out = adapter.caps;
        return GfxResult::Ok;
    }

    // -----------------------------------------------------------------------
    // Render targets (the getters are the shared GfxDeviceSurfaces').

    GfxResult SetRenderTarget(GfxSurface* colour, GfxSurface* depthSurface) override
    {
        // A null colour surface keeps the present target, but a null depth surface takes the depth
        // buffer away. The casts give null for a surface that is not a GlSurface, and that is
        // refused below.
        auto* target = colour ? dynamic_cast<GlSurface*>(colour) : renderTarget.Get();
        auto* newDepth = depthSurface ? dynamic_cast<GlSurface*>(depthSurface) : nullptr;
        if (!target || !target->image || (depthSurface && (!newDepth || !newDepth->renderbuffer)))
            return GfxResult::InvalidCall;
        // The depth surface may be larger than the target but not smaller in either direction,
        // since each pixel drawn needs a depth value of its own.
        if (newDepth && (newDepth->desc.width < target->desc.width || newDepth->desc.height < target->desc.height))
            return GfxResult::InvalidCall;
        if (colour && (target->desc.usage & UsageRenderTarget) == 0)
            return GfxResult::InvalidCall;
        // All checks are done by now, so a refused call changes nothing. The new target is set
        // before SetViewport, which measures the viewport against the target bound at that time.
        renderTarget.Set(target);
        depth.Set(newDepth);
        AttachTargets();
        SetViewport(GfxViewport{0, 0, target->desc.width, target->desc.height, 0.0f, 1.0f});
        scissorOn = false;
        return GfxResult::Ok;
    }

    GfxResult CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSample,
                                        GfxSurface** surface) override
    {
        if (!surface || width == 0 || height == 0 || !GfxFormatIsDepth(format) || multiSample != MultiSampleNone)
            return GfxResult::InvalidCall;
        MakeCurrent(*context);
        auto* made = new GlSurface(context, width, height, format, true);
        // The object is counted, so a failed one is given back with Release and not deleted. The
        // caller's pointer is written only on success.
        if (!made->Valid()) {
            made->Release();
            return GfxResult::InvalidCall;
        }
        *surface = made;
        return GfxResult::Ok;
    }

    GfxResult CreateRenderTarget(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSample, bool,
                                 GfxSurface** surface) override
    {
        // Depth formats have their own call above, and a colour format must be on the adapter's
        // list. The caller can ask for no multisampling here; samples are made only for the
        // device's own surfaces in MakeDefaults.
        if (!surface || width == 0 || height == 0 || GfxFormatIsDepth(format) || multiSample != MultiSampleNone ||
            !Contains(adapter.renderTargetFormats, format))
            return GfxResult::InvalidCall;
        MakeCurrent(*context);
        auto* made = new GlSurface(context, width, height, format, UsageRenderTarget, true);
        if (!made->Valid()) {
            made->Release();
            return GfxResult::InvalidCall;
        }
        *surface = made;
        return GfxResult::Ok;
    }

    // -----------------------------------------------------------------------
    // Resources.

    GfxResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                            uint32_t pool, GfxTexture** texture) override
    {
        // A texture to be drawn into must be in the default pool and have a format the adapter can
        // render to. Other textures pass this test whatever their pool.
        bool renderTargetOk = (usage & UsageRenderTarget) == 0 ||
                              (pool == PoolDefault && Contains(adapter.renderTargetFormats, format));
        if (!texture || width == 0 || height == 0 || !renderTargetOk || width > adapter.caps.maxTextureWidth ||
            height > adapter.caps.maxTextureHeight || GfxFormatIsDepth(format))
            return GfxResult::InvalidCall;
        const uint32_t full = GfxFullLevelCount(width, height);
        // Zero asks for the whole chain down to the smallest level, and a count beyond that is cut
        // to it, not refused.
        if (levels == 0 || levels > full)
            levels = full;
        MakeCurrent(*context);
        auto* made = new GlTexture(context, width, height, levels, usage, format, pool);
        if (!made->Valid()) {
            made->Release();
            return GfxResult::InvalidCall;
        }
        *texture = made;
        return GfxResult::Ok;
    }

    GfxResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                                 GfxVertexBuffer** buffer) override
    {
        if (!buffer || length == 0)
            return GfxResult::InvalidCall;
        *buffer = new GlVertexBuffer(context, length, usage, fvf, pool, false);
        return GfxResult::Ok;
    }

    GfxResult CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                                GfxIndexBuffer** buffer) override
    {
        if (!buffer || length == 0 || (format != FmtIndex16 && format != FmtIndex32))
            return GfxResult::InvalidCall;
        *buffer = new GlIndexBuffer(context, length, usage, format, pool, true);
        return GfxResult::Ok;
    }

    // -----------------------------------------------------------------------
    // Transforms and viewport.

    GfxResult SetTransform(uint32_t which, const GfxMatrix& matrix) override
    {
        switch (which) {
        case TransformWorld: world = matrix; break;
        case TransformView: view = matrix; break;
        case TransformProjection: projection = matrix; break;
        default:
            if (which < TransformTexture0 || which >= TransformTexture0 + GfxStageCount)
                return GfxResult::InvalidCall;
            return GfxResult::Ok;
        }
        // The product is worked out by SendTransforms at the next draw that needs it, so setting
        // world, view and projection in turn costs one multiplication and one upload, not three.
        transformsDirty = true;
        return GfxResult::Ok;
    }

    GfxResult GetTransform(uint32_t which, GfxMatrix& matrix) override
    {
        switch (which) {
        case TransformWorld: matrix = world; return GfxResult::Ok;
        case TransformView: matrix = view; return GfxResult::Ok;
        case TransformProjection: matrix = projection; return GfxResult::Ok;
        default: return GfxResult::InvalidCall;
        }
    }

    GfxResult SetViewport(const GfxViewport& wanted) override
    {
        // Needs a bound render target, which is why MakeDefaults binds the device's surfaces
        // first. A viewport that is empty or reaches past the target is refused and the old one
        // stays.
        const GfxSurfaceDesc& desc = renderTarget.Get()->desc;
        if (wanted.width == 0 || wanted.height == 0 || wanted.x + wanted.width > desc.width ||
            wanted.y + wanted.height > desc.height)
            return GfxResult::InvalidCall;
        viewport = wanted;
        MakeCurrent(*context);
        // GL's window rows count from row 0 of the target as the device's do.
        Api.Viewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y),
                     static_cast<GLsizei>(viewport.width), static_cast<GLsizei>(viewport.height));
        Api.DepthRange(viewport.minZ, viewport.maxZ);
        float w = static_cast<float>(viewport.width), h = static_cast<float>(viewport.height);
        float depthSpan = viewport.maxZ - viewport.minZ;
        // Together with DepthRange this maps screen depth to clip depth and back. From minZ 0 to
        // maxZ 1 the scale is 2 and the offset -1, so 0 goes to -1 and 1 to 1. An empty range
        // would divide by zero; there all depths go to -1.
        float zScale = depthSpan != 0.0f ? 2.0f / depthSpan : 0.0f;
        float zOffset = depthSpan != 0.0f ? -2.0f * viewport.minZ / depthSpan - 1.0f : -1.0f;
        // Scale and offset take a position in pixels to clip space. On a viewport 640 wide at x 0,
        // pixel 0 becomes 0.5 * 2 / 640 - 1, about -0.9984, the centre of GL's first pixel, and
        // pixel 639 becomes about 0.9984.
        float scale[4] = {2.0f / w, 2.0f / h, zScale, 0.0f};
        // Pixel centres at integers become GL's centres at half-integers.
        float offset[4] = {(0.5f - static_cast<float>(viewport.x)) * 2.0f / w - 1.0f,
                           (0.5f - static_cast<float>(viewport.y)) * 2.0f / h - 1.0f, zOffset, 0.0f};
        Api.ProgramEnvParameter4fvARB(GL_VERTEX_PROGRAM_ARB, EnvScreenScale, scale);
        Api.ProgramEnvParameter4fvARB(GL_VERTEX_PROGRAM_ARB, EnvScreenOffset, offset);
        return GfxResult::Ok;
    }

    GfxResult GetViewport(GfxViewport& out) override
    {
        out = viewport;
        return GfxResult::Ok;
    }

    GfxResult SetScissorRect(const GfxRect* rect) override
    {
        // A null rectangle turns the limit off. Otherwise the rectangle is only stored here;
        // DrawIndexedPrimitive sends it to GL.
        scissorOn = rect != nullptr;
        if (!rect)
            return GfxResult::Ok;
        const GfxSurfaceDesc& desc = renderTarget.Get()->desc;
        const int32_t width = static_cast<int32_t>(desc.width), height = static_cast<int32_t>(desc.height);
        // Clamping right against the clamped left keeps the width from going negative, which GL
        // refuses. On a target 640 wide, 700 to 800 becomes 640 to 640: an empty rectangle, so
        // nothing is drawn.
        scissor.left = std::clamp(rect->left, 0, width);
        scissor.top = std::clamp(rect->top, 0, height);
        scissor.right = std::clamp(rect->right, scissor.left, width);
        scissor.bottom = std::clamp(rect->bottom, scissor.top, height);
        return GfxResult::Ok;
    }

    // -----------------------------------------------------------------------
    // States.

    GfxResult SetRenderState(uint32_t state, uint32_t value) override
    {
        if (state >= GfxRenderStateCount)
            return GfxResult::InvalidCall;
        // Skipping an equal value is sound because MakeDefaults sends each state once without this
        // test, so GL and renderStates agree from the start.
        if (renderStates[state] == value)
            return GfxResult::Ok;
        renderStates[state] = value;
        MakeCurrent(*context);
        ApplyRenderState(state);
        return GfxResult::Ok;
    }

    GfxResult GetRenderState(uint32_t state, uint32_t& value) override
    {
        if (state >= GfxRenderStateCount)
            return GfxResult::InvalidCall;
        value = renderStates[state];
        return GfxResult::Ok;
    }

    GfxResult SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override
    {
        if (stage >= GfxStageCount || type >= GfxStageStateCount)
            return GfxResult::InvalidCall;
        if (stageStates[stage][type] == value)
            return GfxResult::Ok;
        stageStates[stage][type] = value;
        MakeCurrent(*context);
        ApplyStageState(stage, type);
        return GfxResult::Ok;
    }

    GfxResult GetTextureStageState(uint32_t stage, uint32_t type, uint32_t& value) override
    {
        if (stage >= GfxStageCount || type >= GfxStageStateCount)
            return GfxResult::InvalidCall;
        value = stageStates[stage][type];
        return GfxResult::Ok;
    }

    GfxResult SetTexture(uint32_t stage, GfxTexture* texture) override
    {
        if (stage >= GfxStageCount)
            return GfxResult::InvalidCall;
        auto* glTexture = texture ? dynamic_cast<GlTexture*>(texture) : nullptr;
        if (texture && !glTexture)
            return GfxResult::InvalidCall;
        // The texture on the unit is already this one, so neither the binding nor the fragment
        // program needs work.
        if (glTexture == textures[stage].Get())
            return GfxResult::Ok;
        textures[stage].Set(glTexture);
        MakeCurrent(*context);
        Api.ActiveTexture(GL_TEXTURE0 + stage);
        Api.BindTexture(GL_TEXTURE_2D, glTexture ? glTexture->image.texture : 0);
        // The fragment program depends on whether a stage has a texture at all, so the key must be
        // made again.
        pixelDirty = true;
        return GfxResult::Ok;
    }

    // -----------------------------------------------------------------------
    // Geometry.

    GfxResult SetStreamSource(uint32_t streamNumber, GfxVertexBuffer* buffer, uint32_t stride) override
    {
        if (streamNumber != 0)
            return GfxResult::InvalidCall;
        auto* glBuffer = buffer ? dynamic_cast<GlVertexBuffer*>(buffer) : nullptr;
        if (buffer && !glBuffer)
            return GfxResult::InvalidCall;
        // The attribute pointers hold the buffer and the stride, so either change makes them
        // stale. They are set again at the next draw, not here.
        if (glBuffer != stream.Get() || stride != streamStride)
            attribsDirty = true;
        stream.Set(glBuffer);
        streamStride = stride;
        return GfxResult::Ok;
    }

    GfxResult SetIndices(GfxIndexBuffer* buffer, uint32_t baseVertexIndex) override
    {
        auto* glBuffer = buffer ? dynamic_cast<GlIndexBuffer*>(buffer) : nullptr;
        if (buffer && !glBuffer)
            return GfxResult::InvalidCall;
        // The base vertex is added into the attribute pointers by EnableAttribute, so a new one
        // means setting them again. A new index buffer does not, and is bound at the draw.
        if (baseVertexIndex != baseVertex)
            attribsDirty = true;
        indices.Set(glBuffer);
        baseVertex = baseVertexIndex;
        return GfxResult::Ok;
    }

    GfxResult DrawIndexedPrimitive(uint32_t type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                                   uint32_t primitiveCount) override
    {
        GlVertexBuffer* vertices = stream.Get();
        GlIndexBuffer* indexBuffer = indices.Get();
        // A vertexShader of 0 means that none is set, or that the current one was deleted.
        if (!vertices || !indexBuffer || vertexShader == 0 || numVertices == 0 || primitiveCount == 0)
            return GfxResult::InvalidCall;
        GLenum mode;
        uint32_t indexCount;
        // From primitives to indices: 10 triangles take 30 as a list but 12 as a strip or fan,
        // where each triangle after the first adds one; 10 lines take 20 as a list and 11 as a
        // strip.
        switch (type) {
        case PrimTriangleList: mode = GL_TRIANGLES; indexCount = primitiveCount * 3; break;
        case PrimTriangleStrip: mode = GL_TRIANGLE_STRIP; indexCount = primitiveCount + 2; break;
        case PrimTriangleFan: mode = GL_TRIANGLE_FAN; indexCount = primitiveCount + 2; break;
        case PrimLineList: mode = GL_LINES; indexCount = primitiveCount * 2; break;
        case PrimLineStrip: mode = GL_LINE_STRIP; indexCount = primitiveCount + 1; break;
        case PrimPointList: mode = GL_POINTS; indexCount = primitiveCount; break;
        default: return GfxResult::InvalidCall;
        }
        uint32_t indexSize = indexBuffer->desc.format == FmtIndex32 ? 4 : 2;
        if (static_cast<uint64_t>(startIndex + indexCount) * indexSize > indexBuffer->desc.size)
            return GfxResult::InvalidCall;
        MakeCurrent(*context);
        if (!PrepareDraw())
            return GfxResult::InvalidCall;
        // Bound only when it differs from the last one used. The binding is part of the vertex
        // array, which stays bound, so it holds between draws.
        if (boundIndexBuffer != indexBuffer->buffer) {
            Api.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer->buffer);
            boundIndexBuffer = indexBuffer->buffer;
        }
        // The scissor test is on only for the draw itself, so that Clear and
        // the copies between targets never meet it.
        if (scissorOn) {
            Api.Enable(GL_SCISSOR_TEST);
            Api.Scissor(scissor.left, scissor.top, scissor.right - scissor.left, scissor.bottom - scissor.top);
        }
        // The range tells GL which vertices the indices use, both ends included: minIndex 10 with
        // 20 vertices gives 10 to 29. The last argument is a byte offset into the bound index
        // buffer, so startIndex 6 with 16-bit indices is 12.
        Api.DrawRangeElements(mode, minIndex, minIndex + numVertices - 1, static_cast<GLsizei>(indexCount),
                              indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * indexSize));
        if (scissorOn)
            Api.Disable(GL_SCISSOR_TEST);
        return GfxResult::Ok;
    }

    // -----------------------------------------------------------------------
    // Vertex shaders.

    GfxResult CreateVertexShader(const GfxVertexElement* declaration, uint32_t elementCount,
                                 const vs11::Program& program, uint32_t* handle, uint32_t) override
    {
        if (!handle || (elementCount && !declaration) || program.code.empty())
            return GfxResult::InvalidCall;
        ShaderRecord record;
        for (uint32_t i = 0; i < elementCount; ++i) {
            // The device has one stream, number 0, and an element must name an input register that
            // exists. Nothing has been made in GL yet, so returning here leaves nothing to free.
            if (declaration[i].stream != 0 || declaration[i].inputRegister >= vs11::InputCount)
                return GfxResult::InvalidCall;
            record.declaration.push_back(declaration[i]);
            record.inputs |= 1u << declaration[i].inputRegister;
        }
        record.code = program;
        MakeCurrent(*context);
        std::string error;
        record.program = CompileProgram(GL_VERTEX_PROGRAM_ARB, TranslateVertexShader(program, record.inputs), error);
        // Compiling disturbs the vertex program binding. Zero makes the next draw bind its program
        // again; without it, a draw with an unchanged shader would skip the bind and run the wrong
        // program.
        boundVertexProgram = 0;
        if (!record.program) {
            std::fprintf(stderr, "CreateVertexShader : vertex program refused : %s\n", error.c_str());
            return GfxResult::InvalidCall;
        }
        // Handles come out odd, beginning with 3, 5 and 7. They share one 32-bit value with vertex
        // format codes, and GfxIsShaderHandle has to tell the two apart, so this pattern must stay
        // in step with it.
        uint32_t made = nextShader * 2 + 1;
        ++nextShader;
        shaders.emplace(made, std::move(record));
        *handle = made;
        return GfxResult::Ok;
    }

    GfxResult SetVertexShader(uint32_t handleOrFvf) override
    {
        // The value is either a shader handle, which must still exist, or a vertex format code,
        // which must describe a vertex of some size.
        bool known = GfxIsShaderHandle(handleOrFvf) ? shaders.count(handleOrFvf) > 0 : GfxFvfStride(handleOrFvf) > 0;
        if (!known)
            return GfxResult::InvalidCall;
        if (handleOrFvf != vertexShader) {
            vertexShader = handleOrFvf;
            attribsDirty = true;
        }
        return GfxResult::Ok;
    }

    GfxResult DeleteVertexShader(uint32_t handle) override
    {
        auto found = shaders.find(handle);
        if (found == shaders.end())
            return GfxResult::InvalidCall;
        MakeCurrent(*context);
        // GL may give a deleted name to the next program. Were the old name kept as bound, that
        // new program would look bound already and never be.
        if (boundVertexProgram == found->second.program)
            boundVertexProgram = 0;
        Api.DeleteProgramsARB(1, &found->second.program);
        shaders.erase(found);
        if (vertexShader == handle)
            vertexShader = 0;
        return GfxResult::Ok;
    }

    GfxResult SetVertexShaderConstant(uint32_t firstRegister, const float* values, uint32_t count) override
    {
        if (!values || firstRegister + count > vs11::ConstantCount)
            return GfxResult::InvalidCall;
        if (count == 0)
            return GfxResult::Ok;
        // Each register holds four floats, so registers 4 and 5 take 8 values. They go to the
        // program environment, which all vertex programs share, so a change of shader does not
        // need them sent again.
        std::memcpy(&constants[firstRegister][0], values, sizeof(float) * 4 * count);
        MakeCurrent(*context);
        Api.ProgramEnvParameters4fvEXT(GL_VERTEX_PROGRAM_ARB, firstRegister, static_cast<GLsizei>(count), values);
        return GfxResult::Ok;
    }

    // Runs a shader over vertices into float targets, one output group a
    // target, and reads the outputs back.
    bool CaptureShader(uint32_t handle, const void* vertexData, uint32_t count,
                       std::vector<vs11::VertexOutputs>& outputs);

private:
    void CaptureBindVertices(const ShaderRecord& shader, const void* vertexData, uint32_t count, int captureInput,
                             GLuint (&buffers)[2]);
    void CaptureRestoreState();

    static bool Contains(const std::vector<uint32_t>& list, uint32_t value)
    {
        return std::find(list.begin(), list.end(), value) != list.end();
    }

    static bool HasStencil(GfxSurface* surface)
    {
        GfxSurfaceDesc desc;
        surface->GetDesc(desc);
        return desc.format == FmtD24S8;
    }

    // Brings the device to its starting state, for the constructor and for Reset. It makes new
    // surfaces without freeing old ones, so Reset calls ReleaseSurfaces first. Values are written
    // and applied directly, past the equality tests of the setters, because GL may hold something
    // else.
    void MakeDefaults(const GfxPresentParams& presentParams)
    {
        params = presentParams;
        ApplyWindowMode(*context, params);
        uint32_t width = std::max(1u, params.backBufferWidth);
        uint32_t height = std::max(1u, params.backBufferHeight);
        uint32_t format = params.backBufferFormat == FmtUnknown ? FmtX8R8G8B8 : params.backBufferFormat;
        // With several samples per pixel both the back buffer's drawing
        // buffer and the automatic depth surface carry them.
        const uint32_t samples = params.multiSampleType >= 2 ? params.multiSampleType : 0;
        backBuffer = new GlSurface(context, width, height, format, UsageRenderTarget, false);
        if (samples)
            backBuffer->MakeSampleBuffer(samples);
        autoDepth = params.enableAutoDepthStencil
                        ? new GlSurface(context, width, height, params.autoDepthStencilFormat, false, samples)
                        : nullptr;
        // When the automatic depth surface cannot be made, the device goes on without one. The
        // default render states below depend on whether it exists, so this has to be settled
        // before them.
        if (autoDepth && !autoDepth->Valid()) {
            autoDepth->Release();
            autoDepth = nullptr;
        }
        // The surfaces must be bound before they are attached, and before SetViewport below, which
        // reads the size of the bound target.
        BindOwnSurfaces();
        AttachTargets();
        scissorOn = false;
        for (uint32_t state = 0; state < GfxRenderStateCount; ++state) {
            renderStates[state] = GfxDefaultRenderState(state, autoDepth != nullptr);
            ApplyRenderState(state);
        }
        for (uint32_t stage = 0; stage < GfxStageCount; ++stage) {
            for (uint32_t type = 0; type < GfxStageStateCount; ++type)
                stageStates[stage][type] = GfxDefaultStageState(stage, type);
            ApplySampler(stage);
            Api.ActiveTexture(GL_TEXTURE0 + stage);
            Api.BindTexture(GL_TEXTURE_2D, 0);
        }
        world = view = projection = GfxIdentityMatrix();
        transformsDirty = true;
        SetViewport(GfxViewport{0, 0, width, height, 0.0f, 1.0f});
        std::memset(constants, 0, sizeof constants);
        Api.ProgramEnvParameters4fvEXT(GL_VERTEX_PROGRAM_ARB, 0, vs11::ConstantCount, &constants[0][0]);
        vertexShader = 0;
        streamStride = 0;
        baseVertex = 0;
        inScene = false;
        // Everything derived is made anew at the next draw. enabledAttributes is left alone on
        // purpose: the vertex array keeps its enabled arrays through a reset, and SetAttributes
        // works from that record.
        attribsDirty = pixelDirty = true;
        boundVertexProgram = boundFragmentProgram = 0;
        boundIndexBuffer = 0;
        Api.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    void AttachTargets()
    {
        MakeCurrent(*context);
        Api.BindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
        GlSurface* colour = renderTarget.Get();
        // A surface with several samples is drawn through its sample buffer, others straight into
        // their texture at the surface's own level, so a lower mip level can be a target.
        if (colour && colour->sampleBuffer)
            Api.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                        colour->sampleBuffer);
        else
            Api.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                     colour && colour->image ? colour->image->texture : 0,
                                     colour ? static_cast<GLint>(colour->level) : 0);
        GlSurface* depthSurface = depth.Get();
        // Name 0 detaches, so that a depth or stencil buffer of the former target does not stay
        // behind on the framebuffer.
        GLuint renderbuffer = depthSurface ? depthSurface->renderbuffer : 0;
        bool stencil = depthSurface && HasStencil(depthSurface);
        Api.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
        Api.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                    stencil ? renderbuffer : 0);
        Api.DrawBuffer(GL_COLOR_ATTACHMENT0);
    }

    // Takes one stored state to GL. States built into the fragment program only mark it dirty,
    // while plain numbers such as the alpha reference and the colours go into program parameters,
    // so changing them needs no new program.
    void ApplyRenderState(uint32_t state)
    {
        uint32_t value = renderStates[state];
        switch (state) {
        case RsZEnable:
            if (value)
                Api.Enable(GL_DEPTH_TEST);
            else
                Api.Disable(GL_DEPTH_TEST);
            break;
        case RsZWriteEnable: Api.DepthMask(value ? GL_TRUE : GL_FALSE); break;
        case RsZFunc: Api.DepthFunc(CompareFunction(value)); break;
        case RsAlphaBlendEnable:
            if (value)
                Api.Enable(GL_BLEND);
            else
                Api.Disable(GL_BLEND);
            break;
        case RsSrcBlend:
        case RsDestBlend:
            // GL takes both factors in one call, so a change of either one sends the pair.
            Api.BlendFunc(BlendFactor(renderStates[RsSrcBlend]), BlendFactor(renderStates[RsDestBlend]));
            break;
        case RsBlendOp: {
            static constexpr GLenum Ops[] = {GL_FUNC_ADD, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT,
                                             GL_MIN, GL_MAX};
            // The table is indexed by the state's value. Both 0 and 1 add, and a value past the
            // end falls back to adding.
            Api.BlendEquation(value < 6 ? Ops[value] : GL_FUNC_ADD);
            break;
        }
        case RsCullMode:
            if (value == CullCw || value == CullCcw) {
                Api.Enable(GL_CULL_FACE);
                // Front faces are those that look clockwise on the picture, as FrontFace is set in
                // the constructor, so culling clockwise means culling GL's front.
                Api.CullFace(value == CullCw ? GL_FRONT : GL_BACK);
            } else {
                Api.Disable(GL_CULL_FACE);
            }
            break;
        case RsFillMode:
            Api.PolygonMode(GL_FRONT_AND_BACK, value == FillPoint ? GL_POINT : value == FillWireframe ? GL_LINE : GL_FILL);
            break;
        case RsAlphaTestEnable:
        case RsAlphaFunc:
        case RsFogEnable:
        case RsSpecularEnable: pixelDirty = true; break;
        case RsFogVertexMode: attribsDirty = true; break;
        case RsAlphaRef: {
            // Sent as a number from 0 to 255, not divided by 255 as the colours are, so the
            // fragment program must compare on that scale.
            float ref[4] = {static_cast<float>(value & 255), 0.0f, 0.0f, 0.0f};
            Api.ProgramEnvParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, EnvAlphaRef, ref);
            break;
        }
        case RsFogColour: {
            float colour[4];
            // The alpha byte is forced to 255, so the alpha given by the caller has no effect.
            ArgbToFloats(value | 0xFF000000u, colour);
            Api.ProgramEnvParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, EnvFogColour, colour);
            break;
        }
        case RsTextureFactor: {
            float colour[4];
            ArgbToFloats(value, colour);
            Api.ProgramEnvParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, EnvTextureFactor, colour);
            break;
        }
        case RsFogStart:
        case RsFogEnd: {
            float start = FloatOf(renderStates[RsFogStart]), end = FloatOf(renderStates[RsFogEnd]);
            float span = end - start;
            // Scale and offset for a linear fog factor, 1 at the start and 0 at the end. From 10
            // to 50 they are -0.025 and 1.25: depth 10 gives 1, depth 30 gives 0.5 and depth 50
            // gives 0. Equal ends would divide by zero and give a constant 1, no fog.
            float fog[4] = {span != 0.0f ? -1.0f / span : 0.0f, span != 0.0f ? end / span : 1.0f, 0.0f, 0.0f};
            Api.ProgramEnvParameter4fvARB(GL_VERTEX_PROGRAM_ARB, EnvFog, fog);
            break;
        }
        default: break;
        }
    }

    void ApplyStageState(uint32_t stage, uint32_t type)
    {
        switch (type) {
        case TssColourOp:
        case TssColourArg1:
        case TssColourArg2:
        case TssAlphaOp:
        case TssAlphaArg1:
        case TssAlphaArg2:
        case TssTexCoordIndex: pixelDirty = true; break;
        case TssAddressU:
        case TssAddressV:
        case TssBorderColour:
        case TssMagFilter:
        case TssMinFilter:
        case TssMipFilter:
        case TssMipMapLodBias:
        case TssMaxAnisotropy: ApplySampler(stage); break;
        default: break;
        }
    }

    // Sends the stage's whole sampler at once, because GL's settings do not match the states one
    // to one: the minifying filter joins two of them, and anisotropy depends on three.
    void ApplySampler(uint32_t stage)
    {
        const uint32_t* s = stageStates[stage];
        GLuint sampler = samplers[stage];
        bool magLinear = s[TssMagFilter] >= FilterLinear;
        bool minLinear = s[TssMinFilter] >= FilterLinear;
        GLenum minFilter;
        // GL has one enum for the filter within a level and between levels. With no mip filter the
        // plain forms are used, which read the base level alone.
        switch (s[TssMipFilter]) {
        case FilterPoint: minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST; break;
        case FilterLinear:
        case FilterAnisotropic: minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR; break;
        default: minFilter = minLinear ? GL_LINEAR : GL_NEAREST; break;
        }
        Api.SamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
        Api.SamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
        Api.SamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(AddressMode(s[TssAddressU])));
        Api.SamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(AddressMode(s[TssAddressV])));
        float border[4];
        ArgbToFloats(s[TssBorderColour], border);
        Api.SamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
        Api.SamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, FloatOf(s[TssMipMapLodBias]));
        // The parameter is an error for GL without the extension. The level is held between 1 and
        // the driver's limit, so 16 asked with a limit of 8 gives 8, and it goes back to 1 when
        // neither filter is anisotropic.
        if (context->facts.anisotropic) {
            bool anisotropic = s[TssMagFilter] == FilterAnisotropic || s[TssMinFilter] == FilterAnisotropic;
            float level = anisotropic ? std::clamp(static_cast<float>(s[TssMaxAnisotropy]), 1.0f,
                                                   context->facts.maxAnisotropy)
                                      : 1.0f;
            Api.SamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY, level);
        }
    }

    // True when the vertex format gives positions already on the screen. Such draws skip the
    // transforms and the fog; a created shader does not count, whatever its inputs.
    bool Pretransformed() const
    {
        return !GfxIsShaderHandle(vertexShader) && (vertexShader & FvfPositionMask) == FvfXyzRhw;
    }

    GLuint FixedProgram(uint32_t fvf, bool fogLinear)
    {
        // The top bit tells the fog variant from the plain one, so a vertex format code must not
        // use that bit itself.
        uint32_t key = fvf | (fogLinear ? 0x80000000u : 0u);
        auto found = fixedPrograms.find(key);
        if (found != fixedPrograms.end())
            return found->second;
        std::string error;
        GLuint program = CompileProgram(GL_VERTEX_PROGRAM_ARB, FixedVertexProgram(fvf, fogLinear), error);
        if (!program)
            std::fprintf(stderr, "DrawIndexedPrimitive : vertex program refused : %s\n", error.c_str());
        // A refused program is kept as 0, so later draws with this key fail at once instead of
        // compiling and printing the message each time.
        fixedPrograms.emplace(key, program);
        return program;
    }

    // Finds or makes the fragment program for the current states. All that changes the program's
    // text must be in the key: anything left out would let two different states share one program.
    GLuint PixelProgram(bool pretransformed)
    {
        PixelKey key;
        for (uint32_t s = 0; s < GfxStageCount; ++s) {
            const uint32_t* st = stageStates[s];
            // The first disabled stage ends the chain, even when later ones are set up. States
            // beyond it stay out of the key, so they do not cause needless programs.
            if (st[TssColourOp] == TopDisable)
                break;
            StageKey& stage = key.stages[s];
            stage.colourOp = static_cast<uint8_t>(st[TssColourOp]);
            stage.colourArg1 = static_cast<uint8_t>(st[TssColourArg1]);
            stage.colourArg2 = static_cast<uint8_t>(st[TssColourArg2]);
            stage.alphaOp = static_cast<uint8_t>(st[TssAlphaOp]);
            stage.alphaArg1 = static_cast<uint8_t>(st[TssAlphaArg1]);
            stage.alphaArg2 = static_cast<uint8_t>(st[TssAlphaArg2]);
            // Only the low three bits, the number of the coordinate set from 0 to 7, are kept;
            // higher bits of the state are dropped.
            stage.texCoord = static_cast<uint8_t>(st[TssTexCoordIndex] & 7);
            stage.hasTexture = textures[s].Get() != nullptr;
            key.stageCount = static_cast<uint8_t>(s + 1);
        }
        // With the alpha test off, the function keeps the key's default, so changing it meanwhile
        // makes no new program. Values outside the range are brought to the nearest comparison.
        if (renderStates[RsAlphaTestEnable])
            key.alphaFunc = static_cast<uint8_t>(std::clamp<uint32_t>(renderStates[RsAlphaFunc], CmpNever, CmpAlways));
        key.fog = renderStates[RsFogEnable] && !pretransformed;
        key.specular = renderStates[RsSpecularEnable] != 0;
        // The key is made in a buffer kept with the device: a draw that
        // finds its program allocates nothing.
        std::string& bytes = pixelKeyBytes;
        key.Bytes(bytes);
        auto found = pixelPrograms.find(bytes);
        if (found != pixelPrograms.end())
            return found->second;
        std::string error;
        GLuint program = CompileProgram(GL_FRAGMENT_PROGRAM_ARB, FragmentProgram(key), error);
        if (!program)
            std::fprintf(stderr, "DrawIndexedPrimitive : fragment program refused : %s\n", error.c_str());
        pixelPrograms.emplace(bytes, program);
        return program;
    }

    // Sends what the next draw needs; false when it cannot draw.
    bool PrepareDraw()
    {
        bool pretransformed = Pretransformed();
        GLuint vertexProgram;
        if (GfxIsShaderHandle(vertexShader)) {
            auto found = shaders.find(vertexShader);
            if (found == shaders.end())
                return false;
            vertexProgram = found->second.program;
        } else {
            bool fogLinear = renderStates[RsFogEnable] && renderStates[RsFogVertexMode] == FogLinear;
            vertexProgram = FixedProgram(vertexShader, fogLinear);
            // Left dirty when a created shader or a pretransformed format draws, as neither uses
            // these matrices; the next draw that does will send them.
            if (transformsDirty && !pretransformed)
                SendTransforms();
        }
        if (!vertexProgram)
            return false;
        if (vertexProgram != boundVertexProgram) {
            Api.BindProgramARB(GL_VERTEX_PROGRAM_ARB, vertexProgram);
            boundVertexProgram = vertexProgram;
        }
        // Fog in the key depends on pretransformed as well as on the states, so going from
        // screen-space to ordinary vertices needs a new look even when no state changed.
        if (pixelDirty || pretransformed != lastPretransformed) {
            GLuint pixelProgram = PixelProgram(pretransformed);
            // Returning before the flag is cleared keeps it dirty, so the next draw looks for a
            // program again.
            if (!pixelProgram)
                return false;
            if (pixelProgram != boundFragmentProgram) {
                Api.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, pixelProgram);
                boundFragmentProgram = pixelProgram;
            }
            pixelDirty = false;
            lastPretransformed = pretransformed;
        }
        if (attribsDirty)
            SetAttributes();
        return true;
    }

    void SendTransforms()
    {
        GfxMatrix worldView, all;
        GfxMatrixMultiply(worldView, world, view);
        GfxMatrixMultiply(all, worldView, projection);
        float columns[5][4];
        // Vectors are rows here, multiplied from the left, so each result component is a dot
        // product with one column. Sending the columns as parameters lets a program get x, y, z
        // and w with one DP4 each.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                columns[c][r] = all.m[r][c];
        // The fifth parameter is the z column of world times view. Its dot product with a position
        // is the depth in view space, without the projection.
        for (int r = 0; r < 4; ++r)
            columns[4][r] = worldView.m[r][2];
        Api.ProgramEnvParameters4fvEXT(GL_VERTEX_PROGRAM_ARB, EnvWorldViewProjection, 5, &columns[0][0]);
        transformsDirty = false;
    }

    void EnableAttribute(uint32_t index, GLint size, GLenum type, bool normalised, size_t offset, uint32_t& mask)
    {
        // With base vertex 100, stride 32 and offset 12 the pointer is 3212. GL ties it to the
        // buffer bound to GL_ARRAY_BUFFER at this moment, so the caller must bind that first. The
        // array itself is not switched on here: the caller does so from mask.
        size_t base = static_cast<size_t>(baseVertex) * streamStride + offset;
        Api.VertexAttribPointer(index, size, type, normalised ? GL_TRUE : GL_FALSE, static_cast<GLsizei>(streamStride),
                                reinterpret_cast<const void*>(base));
        mask |= 1u << index;
    }

    // Points the input registers of a shader's declaration at the stream,
    // its elements one after the other in each vertex.
    void EnableDeclaredAttributes(const std::vector<GfxVertexElement>& declaration, uint32_t& mask)
    {
        size_t offset = 0;
        for (const GfxVertexElement& element : declaration) {
            // A colour is four bytes in memory order blue, green, red, alpha; GL_BGRA puts them
            // back into red, green, blue, alpha, and normalising brings them to 0 to 1. Other
            // types are floats, so 12 bytes make 3 components.
            if (element.type == GfxElementType::Colour)
                EnableAttribute(element.inputRegister, GL_BGRA, GL_UNSIGNED_BYTE, true, offset, mask);
            else
                EnableAttribute(element.inputRegister, static_cast<GLint>(GfxElementSize(element.type) / 4), GL_FLOAT,
                                false, offset, mask);
            offset += GfxElementSize(element.type);
        }
    }

    // Rebuilds the pointers from the stream and the current shader or vertex format, then switches
    // arrays on or off only where that differs from the last time. Without a stream all of them go
    // off.
    void SetAttributes()
    {
        GlVertexBuffer* vertices = stream.Get();
        Api.BindBuffer(GL_ARRAY_BUFFER, vertices ? vertices->buffer : 0);
        uint32_t mask = 0;
        if (vertices) {
            if (GfxIsShaderHandle(vertexShader)) {
                // The shader is known to exist here, since PrepareDraw looked it up before
                // calling.
                EnableDeclaredAttributes(shaders[vertexShader].declaration, mask);
            } else {
                uint32_t fvf = vertexShader;
                size_t offset = 0;
                bool rhw = (fvf & FvfPositionMask) == FvfXyzRhw;
                EnableAttribute(AttribPosition, rhw ? 4 : 3, GL_FLOAT, false, 0, mask);
                offset += rhw ? 16 : 12;
                // Walks the fields in their fixed order in the vertex. The normal is given to no
                // attribute but must still be stepped over. Position, normal, diffuse and one
                // texture set lie at 0, 12, 24 and 28, 36 bytes in all.
                if (fvf & FvfNormal)
                    offset += 12;
                if (fvf & FvfDiffuse) {
                    EnableAttribute(AttribDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, true, offset, mask);
                    offset += 4;
                }
                if (fvf & FvfSpecular) {
                    EnableAttribute(AttribSpecular, GL_BGRA, GL_UNSIGNED_BYTE, true, offset, mask);
                    offset += 4;
                }
                uint32_t sets = (fvf & FvfTexCountMask) >> FvfTexCountShift;
                for (uint32_t i = 0; i < sets && i < 8; ++i) {
                    EnableAttribute(AttribTexCoord0 + i, 2, GL_FLOAT, false, offset, mask);
                    offset += 8;
                }
            }
        }
        for (uint32_t i = 0; i < 16; ++i) {
            bool want = (mask >> i) & 1u, have = (enabledAttributes >> i) & 1u;
            if (want && !have)
                Api.EnableVertexAttribArray(i);
            else if (!want && have)
                Api.DisableVertexAttribArray(i);
        }
        enabledAttributes = mask;
        attribsDirty = false;
    }

    ContextPtr context;
    AdapterFacts adapter;
    GfxPresentParams params;
    GfxBinding<GlTexture> textures[GfxStageCount];
    GfxBinding<GlVertexBuffer> stream;
    GfxBinding<GlIndexBuffer> indices;
    // streamStride and baseVertex are read by EnableAttribute, also during a capture, which puts
    // its own values here for a moment.
    uint32_t streamStride = 0, baseVertex = 0;
    uint32_t renderStates[GfxRenderStateCount] = {};
    uint32_t stageStates[GfxStageCount][GfxStageStateCount] = {};
    GfxMatrix world, view, projection;
    GfxViewport viewport;
    bool scissorOn = false;  // draws are limited to scissor
    GfxRect scissor;
    float constants[vs11::ConstantCount][4] = {};
    // Either a handle from CreateVertexShader or a vertex format code, told apart by
    // GfxIsShaderHandle; 0 when nothing is set.
    uint32_t vertexShader = 0;
    std::map<uint32_t, ShaderRecord> shaders;
    uint32_t nextShader = 1;
    std::unordered_map<uint32_t, GLuint> fixedPrograms;
    // Keyed by the bytes of a PixelKey. Entries stay until the device goes, so each combination of
    // states is compiled once.
    std::unordered_map<std::string, GLuint> pixelPrograms;
    std::string pixelKeyBytes;
    GLuint drawFramebuffer = 0, presentFramebuffer = 0, vertexArray = 0;
    GLuint samplers[GfxStageCount] = {};
    bool inScene = false;
    bool transformsDirty = true, pixelDirty = true, attribsDirty = true, lastPretransformed = false;
    // What the device last bound. Zero means unknown or none, and makes the next draw bind again.
    GLuint boundVertexProgram = 0, boundFragmentProgram = 0, boundIndexBuffer = 0;
    // One bit for each array now enabled in the vertex array object. It must match GL, because
    // SetAttributes changes only the difference.
    uint32_t enabledAttributes = 0;
};

bool GlDevice::CaptureShader(uint32_t handle, const void* vertexData, uint32_t count,
                             std::vector<vs11::VertexOutputs>& outputs)
{
    // The vertices must be packed as the shader's declaration says, since there is no stride to
    // pass. An unknown handle, no vertices or null data returns false before any GL work, with
    // outputs untouched.
    auto found = shaders.find(handle);
    if (found == shaders.end() || count == 0 || !vertexData)
        return false;
    const ShaderRecord& shader = found->second;
    MakeCurrent(*context);
    int captureInput = CaptureInputRegister(shader);
    CaptureTargets targets = CaptureTargetsOpen(count);
    GLuint buffers[2] = {};
    CaptureBindVertices(shader, vertexData, count, captureInput, buffers);
    bool ok = CaptureRunPasses(shader, count, captureInput, targets, outputs);
    Api.DeleteBuffers(2, buffers);
    CaptureTargetsClose(targets);
    // Runs whether the passes succeeded or not, and after the targets are deleted, so that the
    // device's own framebuffer is the one left bound.
    CaptureRestoreState();
    return ok;
}

// Uploads the vertices into buffers[0] and their places on the capture
// targets into buffers[1], and points the shader's inputs and the capture
// input register at them. Draws after the capture set the attributes again.
void GlDevice::CaptureBindVertices(const ShaderRecord& shader, const void* vertexData, uint32_t count,
                                   int captureInput, GLuint (&buffers)[2])
{
    uint32_t stride = DeclarationStride(shader.declaration);
    Api.GenBuffers(2, buffers);
    Api.BindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    Api.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stride) * count, vertexData, GL_STATIC_DRAW);
    // EnableDeclaredAttributes takes stride and base from the members, so the capture's values
    // stand in for them. The application's values are put back at once, for its next draw.
    uint32_t savedStride = streamStride, savedBase = baseVertex;
    streamStride = stride;
    baseVertex = 0;
    uint32_t mask = 0;
    EnableDeclaredAttributes(shader.declaration, mask);
    streamStride = savedStride;
    baseVertex = savedBase;
    std::vector<float> places = CapturePlaces(count);
    Api.BindBuffer(GL_ARRAY_BUFFER, buffers[1]);
    Api.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(places.size() * sizeof(float)), places.data(),
                   GL_STATIC_DRAW);
    // Stride 0 means tightly packed, four floats a vertex. The pointer takes buffers[1], bound
    // just above, while the shader's own inputs keep pointing into buffers[0].
    Api.VertexAttribPointer(static_cast<GLuint>(captureInput), 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    mask |= 1u << captureInput;
    // All 16 arrays are set outright, not by difference, and the result is recorded so that the
    // next SetAttributes starts from the truth.
    for (uint32_t i = 0; i < 16; ++i) {
        if ((mask >> i) & 1u)
            Api.EnableVertexAttribArray(i);
        else
            Api.DisableVertexAttribArray(i);
    }
    enabledAttributes = mask;
    attribsDirty = true;
}

// Back to the device's own state after a capture: its programs, targets,
// viewport and the draw states the capture turned off.
void GlDevice::CaptureRestoreState()
{
    // Clearing the records with the bindings makes the next draw bind both programs, and
    // pixelDirty makes it look up the fragment program, which PrepareDraw would otherwise skip.
    boundVertexProgram = boundFragmentProgram = 0;
    Api.BindProgramARB(GL_VERTEX_PROGRAM_ARB, 0);
    Api.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
    pixelDirty = true;
    AttachTargets();
    // Setting the stored viewport again also restores the depth range, which the capture had
    // opened to its full extent.
    SetViewport(viewport);
    // These four states undo the three Disable calls and the PolygonMode of CaptureRunPasses. A
    // state that the capture comes to change later must be added here.
    for (uint32_t state : {RsAlphaBlendEnable, RsZEnable, RsCullMode, RsFillMode})
        ApplyRenderState(state);
}

// Callers hold the device by its GfxDevice base alone, which has no capture call;
// GfxGlRunVertexShader casts back to reach it.
GfxDevice* CreateDevice(const ContextPtr& context, const AdapterFacts& adapter, GfxPresentParams& params)
{
    return new GlDevice(context, adapter, params);
}

} // namespace platform::gl

namespace platform {

bool GfxGlRunVertexShader(GfxDevice* device, uint32_t handle, const void* vertices, uint32_t count,
                          std::vector<vs11::VertexOutputs>& outputs)
{
    // The cast gives null for a null device and for one of another backend, and the result is then
    // false with outputs unchanged.
    auto* glDevice = dynamic_cast<gl::GlDevice*>(device);
    return glDevice && glDevice->CaptureShader(handle, vertices, count, outputs);
}

} // namespace platform

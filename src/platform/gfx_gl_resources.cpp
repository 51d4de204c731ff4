// The OpenGL back end's resources: textures and colour surfaces kept in GL
// textures with a lockable copy, depth surfaces in renderbuffers, vertex
// and index buffers in GL buffers filled when a lock ends.
#include <algorithm>
#include <cstring>

#include "platform/gfx_backend_local.h"
#include "platform/gfx_gl_local.h"
#include "platform/gfx_util.h"

namespace platform::gl {

// Holds a reference to the context and, if asked, counts one live default-pool resource in it. The
// body uses the member because owner has been moved from and is empty by then.
ContextToken::ContextToken(ContextPtr owner, bool countsAsDefault) : context(std::move(owner)), counted(countsAsDefault)
{
    if (counted)
        ++context->liveDefaultPool;
}

ContextToken::~ContextToken()
{
    // The members are destroyed after this body, so the context is still held while its count goes
    // down.
    if (counted)
        --context->liveDefaultPool;
}

// ---------------------------------------------------------------------------
// Images.

Image::Image(const ContextPtr& owner, uint32_t width, uint32_t height, uint32_t levelCount, uint32_t imageFormat,
             bool isRenderTarget)
    : context(owner), format(imageFormat), renderTarget(isRenderTarget)
{
    TextureFormat tf = TextureFormatOf(format);
    // A format GL has no match for, or a compressed one the driver lacks, leaves the image without
    // levels, and Lock then refuses each index.
    if (!tf.internalFormat || (tf.compressed && !context->facts.compressedDxt))
        return;
    MakeCurrent(*context);
    // Drains old errors so that the check at the end reports on this texture alone.
    while (Api.GetError() != GL_NO_ERROR) {
    }
    Api.GenTextures(1, &texture);
    // Working on UploadUnit keeps the textures bound to the other units in place. The unit stays
    // active afterwards, so code that binds textures must choose its own unit.
    Api.ActiveTexture(UploadUnit);
    Api.BindTexture(GL_TEXTURE_2D, texture);
    uint32_t w = width, h = height;
    for (uint32_t i = 0; i < levelCount; ++i) {
        Level& level = levels.emplace_back();
        level.width = w;
        level.height = h;
        // Passing no data only reserves storage; the level's content is undefined until something
        // is uploaded or drawn.
        if (tf.compressed)
            Api.CompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), tf.internalFormat, static_cast<GLsizei>(w),
                                     static_cast<GLsizei>(h), 0,
                                     static_cast<GLsizei>(GfxFormatLevelSize(format, w, h)), nullptr);
        else
            Api.TexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLint>(tf.internalFormat),
                           static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, tf.format, tf.type, nullptr);
        // Each side halves but stops at 1: 8x2 is followed by 4x1, 2x1 and 1x1.
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    Api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // GL expects a chain down to 1x1 by default and treats a shorter one as incomplete, so the
    // last level is named here.
    Api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levelCount) - 1);
    // Formats marked alphaOne sample with an alpha of 1, whatever the store holds there.
    if (tf.alphaOne)
        Api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    // A failure at any step undoes the whole image, leaving the same empty state as an unsupported
    // format.
    if (Api.GetError() != GL_NO_ERROR) {
        Api.DeleteTextures(1, &texture);
        texture = 0;
        levels.clear();
    }
}

Image::~Image()
{
    if (texture) {
        MakeCurrent(*context);
        Api.DeleteTextures(1, &texture);
    }
}

// Hands out a pointer into the level's memory copy. A level takes one lock at a time, and the
// changes reach GL in Unlock.
GfxResult Image::Lock(uint32_t index, GfxLockedRect& locked, const GfxRect* area, uint32_t flags)
{
    if (index >= levels.size() || levels[index].locked)
        return GfxResult::InvalidCall;
    Level& level = levels[index];
    uint32_t x = 0, y = 0;
    if (!GfxLockCorner(area, level.width, level.height, x, y))
        return GfxResult::InvalidCall;
    // The copy is made at the first lock, filled with zeros, and kept, so a later lock finds what
    // was last written.
    if (level.bytes.empty())
        level.bytes.assign(GfxFormatLevelSize(format, level.width, level.height), 0);
    // Drawing changes a render target without touching the copy, so it is refreshed at each lock.
    // Locks for writing need this too, because Unlock sends the whole level back and stale bytes
    // would overwrite the drawing.
    if (renderTarget)
        ReadBack(index);
    uint32_t pitch = GfxFormatPitch(format, level.width);
    size_t offset;
    // Compressed data is stored in 4x4 blocks, so the corner is moved back to the start of its
    // block: x = 10 counts as 8, and y = 10 lies in block row 2.
    if (GfxFormatIsCompressed(format))
        offset = static_cast<size_t>(y / 4) * pitch + GfxFormatPitch(format, x - x % 4);
    else
        offset = static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * GfxFormatBytesPerPixel(format);
    // This is the pitch of the full level even when only an area is locked, so the caller steps
    // rows by it and not by the area's width.
    locked.pitch = static_cast<int32_t>(pitch);
    locked.bits = level.bytes.data() + offset;
    level.locked = true;
    level.readOnly = (flags & LockReadOnly) != 0;
    return GfxResult::Ok;
}

GfxResult Image::Unlock(uint32_t index)
{
    if (index >= levels.size() || !levels[index].locked)
        return GfxResult::InvalidCall;
    levels[index].locked = false;
    // The whole level is sent, not just the locked area. A read-only lock skips this, so anything
    // written under it stays in the copy alone.
    if (!levels[index].readOnly)
        Upload(index);
    return GfxResult::Ok;
}

void Image::ReadBack(uint32_t index)
{
    // The copy must already have its full size, which Lock sees to before calling. Rows are taken
    // in stored order with no reversal, since the vertex programs turn y over and row 0 is the top
    // of the picture.
    Level& level = levels[index];
    TextureFormat tf = TextureFormatOf(format);
    MakeCurrent(*context);
    Api.BindFramebuffer(GL_READ_FRAMEBUFFER, context->readFramebuffer);
    Api.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture,
                             static_cast<GLint>(index));
    Api.ReadBuffer(GL_COLOR_ATTACHMENT0);
    Api.ReadPixels(0, 0, static_cast<GLsizei>(level.width), static_cast<GLsizei>(level.height), tf.format, tf.type,
                   level.bytes.data());
    // Detaching keeps the shared framebuffer from referring to this texture later. The framebuffer
    // itself stays bound for reading.
    Api.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
}

void Image::Upload(uint32_t index)
{
    Level& level = levels[index];
    TextureFormat tf = TextureFormatOf(format);
    MakeCurrent(*context);
    Api.ActiveTexture(UploadUnit);
    Api.BindTexture(GL_TEXTURE_2D, texture);
    // A compressed level is specified anew as a whole, while an uncompressed one is written into
    // the storage the constructor reserved.
    if (tf.compressed)
        Api.CompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(index), tf.internalFormat,
                                 static_cast<GLsizei>(level.width), static_cast<GLsizei>(level.height), 0,
                                 static_cast<GLsizei>(level.bytes.size()), level.bytes.data());
    else
        Api.TexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(index), 0, 0, static_cast<GLsizei>(level.width),
                          static_cast<GLsizei>(level.height), tf.format, tf.type, level.bytes.data());
}

// ---------------------------------------------------------------------------
// Surfaces.

GlSurface::GlSurface(const ContextPtr& context, uint32_t width, uint32_t height, uint32_t format, uint32_t usage,
                     bool countsAsDefault)
    : token(std::make_unique<ContextToken>(context, countsAsDefault)),
      ownImage(std::make_unique<Image>(context, width, height, 1, format, true))
{
    // A surface of its own owns a one-level image and points at it, so locking works the same way
    // as for a texture's level. The image is made as a render target, so each lock reads it back
    // from GL.
    image = ownImage.get();
    desc.format = format;
    desc.type = ResourceSurface;
    desc.usage = usage;
    desc.pool = PoolDefault;
    desc.size = GfxFormatLevelSize(format, width, height);
    desc.width = width;
    desc.height = height;
}

// Makes a depth surface, which has a renderbuffer and no image; that is why LockRect and
// UnlockRect refuse it.
GlSurface::GlSurface(const ContextPtr& context, uint32_t width, uint32_t height, uint32_t format,
                     bool countsAsDefault, uint32_t sampleCount)
    : samples(sampleCount), token(std::make_unique<ContextToken>(context, countsAsDefault))
{
    desc.format = format;
    desc.type = ResourceSurface;
    desc.usage = UsageDepthStencil;
    desc.pool = PoolDefault;
    // The size describes one sample per pixel, whatever sampleCount is.
    desc.size = width * height * static_cast<uint32_t>(GfxFormatBytesPerPixel(format));
    desc.width = width;
    desc.height = height;
    GLenum internal = DepthFormatOf(format);
    // The description is already filled in, but there is no renderbuffer behind it.
    if (!internal)
        return;
    MakeCurrent(*context);
    while (Api.GetError() != GL_NO_ERROR) {
    }
    Api.GenRenderbuffers(1, &renderbuffer);
    Api.BindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    if (samples > 1)
        Api.RenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(samples), internal,
                                           static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    else
        Api.RenderbufferStorage(GL_RENDERBUFFER, internal, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    if (Api.GetError() != GL_NO_ERROR) {
        Api.DeleteRenderbuffers(1, &renderbuffer);
        renderbuffer = 0;
    }
}

// Makes the view of one texture level. It owns neither the image nor the texture and has no token,
// so it must not outlive the texture that holds it.
GlSurface::GlSurface(GlTexture* texture, Image* levelImage, uint32_t levelIndex, const GfxSurfaceDesc& levelDesc)
    : desc(levelDesc), image(levelImage), level(levelIndex), owner(texture)
{
}

GlSurface::~GlSurface()
{
    // A texture's level surface has no token, but it has none of these GL objects either, so the
    // token is not touched for it.
    if (renderbuffer || sampleBuffer || resolveFramebuffer)
        MakeCurrent(token->Get());
    if (renderbuffer)
        Api.DeleteRenderbuffers(1, &renderbuffer);
    if (sampleBuffer)
        Api.DeleteRenderbuffers(1, &sampleBuffer);
    if (resolveFramebuffer)
        Api.DeleteFramebuffers(1, &resolveFramebuffer);
}

// Adds a multisampled renderbuffer beside the image, for drawing, and a framebuffer for resolving
// into the image. Level surfaces, depth surfaces and counts below 2 are turned away.
void GlSurface::MakeSampleBuffer(uint32_t sampleCount)
{
    samples = sampleCount;
    TextureFormat tf = TextureFormatOf(desc.format);
    if (!image || !token || sampleCount < 2 || !tf.internalFormat)
        return;
    MakeCurrent(token->Get());
    while (Api.GetError() != GL_NO_ERROR) {
    }
    Api.GenRenderbuffers(1, &sampleBuffer);
    Api.BindRenderbuffer(GL_RENDERBUFFER, sampleBuffer);
    Api.RenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(sampleCount), tf.internalFormat,
                                       static_cast<GLsizei>(desc.width), static_cast<GLsizei>(desc.height));
    Api.GenFramebuffers(1, &resolveFramebuffer);
    // Both objects go if either failed, so a non-zero sampleBuffer means that resolving is
    // possible.
    if (Api.GetError() != GL_NO_ERROR) {
        Api.DeleteRenderbuffers(1, &sampleBuffer);
        Api.DeleteFramebuffers(1, &resolveFramebuffer);
        sampleBuffer = resolveFramebuffer = 0;
    }
}

// Copies the samples, averaged, into the image's texture. Without a sample buffer there is nothing
// to do, because drawing goes to the image itself.
void GlSurface::ResolveSamples()
{
    if (!sampleBuffer)
        return;
    Context& context = token->Get();
    MakeCurrent(context);
    // The caller may be in the middle of drawing, so both framebuffer bindings are saved here and
    // put back at the end.
    GLint drawBinding = 0, readBinding = 0;
    Api.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
    Api.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding);
    Api.BindFramebuffer(GL_READ_FRAMEBUFFER, context.readFramebuffer);
    Api.FramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sampleBuffer);
    Api.ReadBuffer(GL_COLOR_ATTACHMENT0);
    Api.BindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer);
    Api.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, image->texture, 0);
    Api.DrawBuffer(GL_COLOR_ATTACHMENT0);
    const GLint width = static_cast<GLint>(desc.width), height = static_cast<GLint>(desc.height);
    // Source and target rectangles have the same size, as GL requires when it resolves samples.
    Api.BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    Api.FramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    Api.BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBinding));
    Api.BindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawBinding));
}

uint32_t GlSurface::AddRef()
{
    // A level surface shares its texture's count, so holding the surface keeps the texture alive,
    // and the number returned is the texture's.
    if (owner)
        return owner->AddRef();
    return ++refs;
}

uint32_t GlSurface::Release()
{
    // Nothing may touch this surface after the call, since the last reference may take the texture
    // and its surfaces with it. A level surface is not deleted here; the texture's list owns it.
    if (owner)
        return owner->Release();
    uint32_t left = --refs;
    if (left == 0)
        delete this;
    return left;
}

GfxResult GlSurface::LockRect(GfxLockedRect& locked, const GfxRect* area, uint32_t flags)
{
    if (!image)
        return GfxResult::InvalidCall; // depth surfaces cannot be locked
    if (sampleBuffer) {
        // What is written into a lock would never reach the samples that
        // drawing goes on with; such a surface is only read.
        if ((flags & LockReadOnly) == 0)
            return GfxResult::InvalidCall;
        // Must come before the image's lock, which reads back the texture that this call fills.
        ResolveSamples();
    }
    return image->Lock(level, locked, area, flags);
}

GfxResult GlSurface::UnlockRect()
{
    if (!image)
        return GfxResult::InvalidCall;
    return image->Unlock(level);
}

// ---------------------------------------------------------------------------
// Textures.

GlTexture::GlTexture(const ContextPtr& context, uint32_t width, uint32_t height, uint32_t levels, uint32_t textureUsage,
                     uint32_t textureFormat, uint32_t texturePool)
    : token(context, texturePool == PoolDefault),
      image(context, width, height, levels, textureFormat, (textureUsage & UsageRenderTarget) != 0),
      usage(textureUsage), format(textureFormat), pool(texturePool)
{
    // The level surfaces are made once, up front, and point at the image member, so a texture must
    // stay at its address for as long as it lives.
    for (uint32_t i = 0; i < image.LevelCount(); ++i) {
        GfxSurfaceDesc desc;
        GetLevelDesc(i, desc);
        surfaces.push_back(std::make_unique<GlSurface>(this, &image, i, desc));
    }
}

GfxResult GlTexture::GetLevelDesc(uint32_t level, GfxSurfaceDesc& desc)
{
    if (level >= image.LevelCount())
        return GfxResult::InvalidCall;
    // Clears the caller's structure first, so fields not set below do not keep old values.
    desc = GfxSurfaceDesc{};
    desc.format = format;
    desc.type = ResourceSurface;
    desc.usage = usage;
    desc.pool = pool;
    desc.width = image.LevelWidth(level);
    desc.height = image.LevelHeight(level);
    desc.size = GfxFormatLevelSize(format, desc.width, desc.height);
    return GfxResult::Ok;
}

GfxResult GlTexture::GetSurfaceLevel(uint32_t level, GfxSurface** surface)
{
    if (!surface || level >= surfaces.size())
        return GfxResult::InvalidCall;
    // The reference is taken on the texture because the surface's Release gives it back there.
    // Repeated calls return the same surface object.
    AddRef();
    *surface = surfaces[level].get();
    return GfxResult::Ok;
}

GfxResult GlTexture::LockRect(uint32_t level, GfxLockedRect& locked, const GfxRect* area, uint32_t flags)
{
    // Locks through the texture and through its level surface meet in the same level state, so one
    // refuses while the other is open.
    return image.Lock(level, locked, area, flags);
}

GfxResult GlTexture::UnlockRect(uint32_t level) { return image.Unlock(level); }

// ---------------------------------------------------------------------------
// Buffers.

template <class Interface>
GlBuffer<Interface>::GlBuffer(const ContextPtr& context, uint32_t length, uint32_t usage, uint32_t formatOrFvf,
                              uint32_t pool, bool isIndex)
    : token(context, pool == PoolDefault), bytes(length, 0)
{
    // The one formatOrFvf argument is an index format for index buffers and a vertex format for
    // vertex buffers; the field that does not apply gets FmtUnknown or 0.
    desc.type = isIndex ? ResourceIndexBuffer : ResourceVertexBuffer;
    desc.format = isIndex ? formatOrFvf : FmtUnknown;
    desc.fvf = isIndex ? 0 : formatOrFvf;
    desc.usage = usage;
    desc.pool = pool;
    desc.size = length;
    MakeCurrent(*context);
    Api.GenBuffers(1, &buffer);
    // The copy binding point is used so that the vertex and index bindings set up for drawing are
    // not disturbed.
    Api.BindBuffer(GL_COPY_WRITE_BUFFER, buffer);
    // The memory copy starts as zeros, and so does the GL store.
    Api.BufferData(GL_COPY_WRITE_BUFFER, length, bytes.data(), (usage & UsageDynamic) ? GL_STREAM_DRAW : GL_STATIC_DRAW);
}

template <class Interface>
GlBuffer<Interface>::~GlBuffer()
{
    MakeCurrent(token.Get());
    Api.DeleteBuffers(1, &buffer);
}

template <class Interface>
GfxResult GlBuffer<Interface>::Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags)
{
    // A size of 0 means up to the end of the buffer: offset 100 in a buffer of 256 bytes locks
    // 156. An offset past the end keeps size 0 and fails the next check.
    if (size == 0 && offset <= bytes.size())
        size = static_cast<uint32_t>(bytes.size()) - offset;
    // The sum is made in 64 bits, since in 32 bits an offset of 0xFFFFFFF0 plus 0x20 would wrap to
    // 0x10 and pass.
    if (!data || static_cast<uint64_t>(offset) + size > bytes.size())
        return GfxResult::InvalidCall;
    if (lockCount == 0) {
        dirtyBegin = offset;
        dirtyEnd = offset + size;
        lockFlags = flags;
    } else {
        // Locks may overlap in time, and one range covers them all: 0..64 and 128..192 become
        // 0..192. The flags are combined with AND, so read-only, discard or no-overwrite holds
        // only if each lock asked for it.
        dirtyBegin = std::min(dirtyBegin, offset);
        dirtyEnd = std::max(dirtyEnd, offset + size);
        lockFlags &= flags;
    }
    ++lockCount;
    *data = bytes.data() + offset;
    return GfxResult::Ok;
}

template <class Interface>
GfxResult GlBuffer<Interface>::Unlock()
{
    if (lockCount == 0)
        return GfxResult::InvalidCall;
    // The upload waits for the last open lock, and is skipped if all the locks were read-only or
    // the range is empty.
    if (--lockCount > 0 || (lockFlags & LockReadOnly) || dirtyEnd <= dirtyBegin)
        return GfxResult::Ok;
    MakeCurrent(token.Get());
    Api.BindBuffer(GL_COPY_WRITE_BUFFER, buffer);
    GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT;
    if (lockFlags & LockDiscard) {
        // The old content may go: a fresh store lets draws still reading
        // the old one run on.
        Api.BufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(bytes.size()), nullptr,
                       (desc.usage & UsageDynamic) ? GL_STREAM_DRAW : GL_STATIC_DRAW);
        // No draw can be using the fresh store, so the write need not wait. Only the dirty range
        // is filled; the rest of the new store is undefined.
        access |= GL_MAP_UNSYNCHRONIZED_BIT;
    } else if (lockFlags & LockNoOverwrite) {
        // With this flag the caller promises not to touch data that earlier draws still use, so GL
        // need not wait for them.
        access |= GL_MAP_UNSYNCHRONIZED_BIT;
    } else {
        // A plain lock gives no such promise, so GL is left to keep this write in order after the
        // draws already issued.
        Api.BufferSubData(GL_COPY_WRITE_BUFFER, dirtyBegin, dirtyEnd - dirtyBegin, bytes.data() + dirtyBegin);
        return GfxResult::Ok;
    }
    void* target = Api.MapBufferRange(GL_COPY_WRITE_BUFFER, dirtyBegin, dirtyEnd - dirtyBegin, access);
    if (target) {
        std::memcpy(target, bytes.data() + dirtyBegin, dirtyEnd - dirtyBegin);
        Api.UnmapBuffer(GL_COPY_WRITE_BUFFER);
    } else {
        // Mapping can fail, and the same range then goes through an ordinary copy.
        Api.BufferSubData(GL_COPY_WRITE_BUFFER, dirtyBegin, dirtyEnd - dirtyBegin, bytes.data() + dirtyBegin);
    }
    return GfxResult::Ok;
}

// The template's members are defined in this source file, so the two kinds of buffer must be
// instantiated here for other files to link against them.
template class GlBuffer<GfxVertexBuffer>;
template class GlBuffer<GfxIndexBuffer>;

} // namespace platform::gl

// The OpenGL back end's programs: fixed-function vertex programs by vertex
// format, fragment programs by texture-stage set-up, and vs.1.1 programs
// translated to ARB vertex programs. Every vertex program ends by turning
// the device's clip space (y up, z from 0 to w) into GL's with y turned
// over, so that row 0 of every target is the top of the picture.
#include <cstdarg>
#include <cstdio>

#include "platform/gfx_gl_local.h"

namespace platform::gl {

namespace {

// The attribute counts parameters from one: the format is the second and its values start at the
// third, so the compiler checks each call's arguments against its format.
void Line(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
// vsnprintf cuts the formatted text at 255 characters without a word, so an emitted line must stay
// shorter than that. The newline is added after the cut and so is kept.
void Line(std::string& text, const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    text += buffer;
    text += '\n';
}

// Writes the device clip position held in temp `from` as GL's position.
void EmitPosition(std::string& text, const char* from)
{
    // The callers declare k with 2 in its z component, which the z line below depends on. The
    // fragment programs' k holds 255 there, so this text fits vertex programs only.
    Line(text, "MOV result.position.xw, %s;", from);
    Line(text, "MOV result.position.y, -%s.y;", from);
    // Computes 2z - w, which stretches 0..w to GL's -w..w: with w = 4, a z of 0 gives -4, 2 gives
    // 0 and 4 gives 4.
    Line(text, "MAD result.position.z, %s.z, k.z, -%s.w;", from, from);
}

} // namespace

// The text depends on nothing but the vertex format and the fog choice. Matrices, fog terms and
// screen scale are read from program.env when the program runs, so a change of transform needs no
// new program.
std::string FixedVertexProgram(uint32_t fvf, bool fogLinear)
{
    std::string text = "!!ARBvp1.0\n";
    Line(text, "PARAM m[4] = { program.env[%d..%d] };", EnvWorldViewProjection, EnvWorldViewProjection + 3);
    Line(text, "PARAM wvz = program.env[%d];", EnvWorldViewZ);
    Line(text, "PARAM fog = program.env[%d];", EnvFog);
    Line(text, "PARAM sscale = program.env[%d];", EnvScreenScale);
    Line(text, "PARAM soffset = program.env[%d];", EnvScreenOffset);
    Line(text, "PARAM k = { 0, 1, 2, 0.5 };");
    Line(text, "ATTRIB pos = vertex.attrib[%d];", AttribPosition);
    Line(text, "TEMP p, t;");
    if ((fvf & FvfPositionMask) == FvfXyzRhw) {
        // Pixels with centres at integers become GL's half-integer centres.
        Line(text, "MAD p.xyz, pos, sscale, soffset;");
        // The incoming w is a reciprocal, so its own reciprocal is the w to hand to GL. The
        // position is multiplied by it because GL divides by w later: with 0.25 coming in, w is 4,
        // an x of 0.5 goes out as 2, and 2 / 4 is 0.5 again. Keeping the real w leaves texture
        // coordinates perspective-correct.
        Line(text, "RCP t.w, pos.w;");
        Line(text, "MUL result.position.xyz, p, t.w;");
        Line(text, "MOV result.position.w, t.w;");
        Line(text, "MOV result.fogcoord.x, k.y;");
    } else {
        // Each component of p is the position dotted with one env entry, so the entries must be
        // loaded with m[0] producing x, m[1] producing y and so on.
        for (int i = 0; i < 4; ++i)
            Line(text, "DP4 p.%c, pos, m[%d];", "xyzw"[i], i);
        EmitPosition(text, "p");
        if (fogLinear) {
            // The fog factor is depth * fog.x + fog.y, held to 0..1. With fog.x = -0.025 and fog.y
            // = 1.25, a depth of 30 gives 0.5, 10 or nearer gives 1, and 50 or farther gives 0.
            Line(text, "DP4 t.x, pos, wvz;");
            Line(text, "MAD t.x, t.x, fog.x, fog.y;");
            Line(text, "MAX t.x, t.x, k.x;");
            Line(text, "MIN result.fogcoord.x, t.x, k.y;");
        } else {
            // A factor of 1 makes the fragment program's LRP return the colour unchanged.
            Line(text, "MOV result.fogcoord.x, k.y;");
        }
    }
    // A vertex without a diffuse colour counts as opaque white, so modulating with it changes
    // nothing.
    if (fvf & FvfDiffuse)
        Line(text, "MOV result.color, vertex.attrib[%d];", AttribDiffuse);
    else
        Line(text, "MOV result.color, k.y;");
    // A missing specular colour is 0, so adding it changes nothing.
    if (fvf & FvfSpecular)
        Line(text, "MOV result.color.secondary, vertex.attrib[%d];", AttribSpecular);
    else
        Line(text, "MOV result.color.secondary, k.x;");
    uint32_t sets = (fvf & FvfTexCountMask) >> FvfTexCountShift;
    for (uint32_t i = 0; i < GfxStageCount; ++i) {
        // Coordinates the format lacks are still written, as (0, 0, 0, 1), since a fragment
        // program may pick any set by number and would otherwise read an undefined value.
        if (i < sets)
            Line(text, "MOV result.texcoord[%u], vertex.attrib[%u];", i, AttribTexCoord0 + i);
        else
            Line(text, "MOV result.texcoord[%u], k.xxxy;", i);
    }
    text += "END\n";
    return text;
}

// Flattens the key into a byte string, replacing what the string held. Stages past stageCount are
// left out, so leftovers in them do not make two keys differ. The used stages are copied as raw
// memory, so equal set-ups need equal bytes throughout each StageKey.
void PixelKey::Bytes(std::string& bytes) const
{
    bytes.assign(reinterpret_cast<const char*>(stages), sizeof(StageKey) * stageCount);
    // The cast keeps the low eight bits, so the count and the three settings after it must each
    // fit in a byte.
    bytes += static_cast<char>(stageCount);
    bytes += static_cast<char>(alphaFunc);
    bytes += static_cast<char>(fog);
    bytes += static_cast<char>(specular);
}

namespace {

// The source text of a stage argument, written into temp when it needs a
// modifier.
std::string StageArgument(std::string& text, uint8_t arg, const char* temp, bool textureBound)
{
    // The low four bits of the argument choose the source and the flags above them modify it.
    // Without a flag no instruction is emitted and the register's own name is returned; otherwise
    // the result is in temp, which must stay untouched until the operation has read it.
    std::string base;
    switch (arg & 0x0F) {
    case TaDiffuse: base = "fragment.color.primary"; break;
    case TaCurrent: base = "cur"; break;
    // A texture argument with no texture bound reads as 1 in all four components.
    case TaTexture: base = textureBound ? "tex" : "k.yyyy"; break;
    case TaTFactor: base = "tfactor"; break;
    case TaSpecular: base = "fragment.color.secondary"; break;
    default: base = "cur"; break;
    }
    if ((arg & (TaComplement | TaAlphaReplicate)) == 0)
        return base;
    // "k.yyyy" already carries a swizzle and cannot take a further ".w", so that case names the
    // same value as k.y.
    if (arg & TaAlphaReplicate)
        Line(text, "MOV %s, %s;", temp, base == "k.yyyy" ? "k.y" : (base + ".w").c_str());
    else
        Line(text, "MOV %s, %s;", temp, base.c_str());
    // The complement comes after the replication, so with both flags an alpha of 0.25 becomes 0.75
    // in every component.
    if (arg & TaComplement)
        Line(text, "SUB %s, k.y, %s;", temp, temp);
    return temp;
}

// The modifier flags are masked off, so a complemented or alpha-replicated texture argument counts
// as well.
bool UsesTexture(uint8_t arg) { return (arg & 0x0F) == TaTexture; }

// result.<mask> = op(a, b), clamped as the device clamps.
void StageOperation(std::string& text, uint8_t op, const char* mask, const std::string& a, const std::string& b)
{
    // Each case writes just the masked components of r, which lets a stage's colour and alpha be
    // computed by separate calls. The temp t is scratch for the scaled products.
    switch (op) {
    case TopSelectArg1: Line(text, "MOV r.%s, %s;", mask, a.c_str()); break;
    case TopSelectArg2: Line(text, "MOV r.%s, %s;", mask, b.c_str()); break;
    // Doubles by adding the product to itself, clamping after the doubling: 0.5 * 0.75 gives 0.75,
    // while 0.8 * 0.8 gives 1.28 and is cut to 1.
    case TopModulate2x:
        Line(text, "MUL t, %s, %s;", a.c_str(), b.c_str());
        Line(text, "ADD_SAT r.%s, t, t;", mask);
        break;
    case TopModulate4x:
        Line(text, "MUL t, %s, %s;", a.c_str(), b.c_str());
        // k.w is 4 in the fragment program; the vertex programs' k holds 0.5 in that place.
        Line(text, "MUL_SAT r.%s, t, k.w;", mask);
        break;
    case TopAdd: Line(text, "ADD_SAT r.%s, %s, %s;", mask, a.c_str(), b.c_str()); break;
    // An operation not listed above is treated as a modulate. There is no clamp here, because the
    // product of two values in 0..1 stays in that range.
    case TopModulate:
    default: Line(text, "MUL r.%s, %s, %s;", mask, a.c_str(), b.c_str()); break;
    }
}

} // namespace

// The running colour cur starts as the diffuse colour and passes through the stages in order.
// Specular is added next, then come the alpha test and the fog, so the last two see the finished
// stage result.
std::string FragmentProgram(const PixelKey& key)
{
    std::string text = "!!ARBfp1.0\n";
    Line(text, "PARAM tfactor = program.env[%d];", EnvTextureFactor);
    Line(text, "PARAM fogc = program.env[%d];", EnvFogColour);
    Line(text, "PARAM aref = program.env[%d];", EnvAlphaRef);
    Line(text, "PARAM k = { 0, 1, 255, 4 };");
    Line(text, "TEMP cur, tex, a, b, r, t;");
    Line(text, "MOV cur, fragment.color.primary;");
    for (int s = 0; s < key.stageCount; ++s) {
        const StageKey& stage = key.stages[s];
        bool alphaOn = stage.alphaOp != TopDisable;
        // The texture is sampled if an argument in use reads it. Alpha arguments do not count
        // while the alpha operation is disabled, since no code is emitted for them.
        bool sample = stage.hasTexture &&
                      (UsesTexture(stage.colourArg1) || UsesTexture(stage.colourArg2) ||
                       (alphaOn && (UsesTexture(stage.alphaArg1) || UsesTexture(stage.alphaArg2))));
        // The coordinate set and the texture unit are separate choices: stage 1 may sample its own
        // texture with set 0.
        if (sample)
            Line(text, "TEX tex, fragment.texcoord[%d], texture[%d], 2D;", stage.texCoord, s);
        std::string a = StageArgument(text, stage.colourArg1, "a", stage.hasTexture);
        std::string b = StageArgument(text, stage.colourArg2, "b", stage.hasTexture);
        StageOperation(text, stage.colourOp, "xyz", a, b);
        if (alphaOn) {
            // The temps a and b can be used again here because the colour operation has already
            // consumed them.
            a = StageArgument(text, stage.alphaArg1, "a", stage.hasTexture);
            b = StageArgument(text, stage.alphaArg2, "b", stage.hasTexture);
            StageOperation(text, stage.alphaOp, "w", a, b);
        } else {
            // A disabled alpha operation passes the previous stage's alpha on.
            Line(text, "MOV r.w, cur.w;");
        }
        // cur is replaced only once both halves of r are ready. Writing the colour to it earlier
        // would give the alpha arguments this stage's result instead of the previous one's.
        Line(text, "MOV cur, r;");
    }
    // Only xyz is written, so the specular term cannot change the alpha that is tested below.
    if (key.specular)
        Line(text, "ADD_SAT cur.xyz, cur, fragment.color.secondary;");
    // Both a zero function and CmpAlways let each pixel through, so no test is emitted for them.
    if (key.alphaFunc && key.alphaFunc != CmpAlways) {
        // The device compares the alpha as a byte with the reference.
        Line(text, "MUL t.x, cur.w, k.z;");
        // Adding a half before FLR rounds to the nearest byte: an alpha of 0.5 is 127.5, becomes
        // 128 and stays 128.
        Line(text, "ADD t.x, t.x, 0.5;");
        Line(text, "FLR t.x, t.x;");
        // The reference in aref.x must be on the same 0..255 scale. With a whole-number reference
        // the difference is whole too, which is what the half steps below count on.
        Line(text, "SUB t.x, t.x, aref.x;");
        // KIL drops the pixel when a component is negative and keeps it at zero. The strict tests
        // therefore shift by a half: for CmpLess a difference of -1 gives 0.5 and is kept, while 0
        // gives -0.5 and is dropped. CmpEqual uses 0.5 - |t|, positive only for a difference of 0.
        switch (key.alphaFunc) {
        case CmpNever: Line(text, "KIL -k.y;"); break;
        case CmpLess: Line(text, "ADD t.x, -t.x, -0.5;"); Line(text, "KIL t.x;"); break;
        case CmpEqual: Line(text, "ABS t.x, t.x;"); Line(text, "SUB t.x, 0.5, t.x;"); Line(text, "KIL t.x;"); break;
        case CmpLessEqual: Line(text, "KIL -t.x;"); break;
        case CmpGreater: Line(text, "SUB t.x, t.x, 0.5;"); Line(text, "KIL t.x;"); break;
        case CmpNotEqual: Line(text, "ABS t.x, t.x;"); Line(text, "SUB t.x, t.x, 0.5;"); Line(text, "KIL t.x;"); break;
        case CmpGreaterEqual: Line(text, "KIL t.x;"); break;
        default: break;
        }
    }
    // The result is fogcoord * cur + (1 - fogcoord) * fogc, so 1 leaves the colour and 0 gives
    // pure fog. Alpha is not fogged.
    if (key.fog)
        Line(text, "LRP cur.xyz, fragment.fogcoord.x, cur, fogc;");
    Line(text, "MOV result.color, cur;");
    text += "END\n";
    return text;
}

// ---------------------------------------------------------------------------
// vs.1.1 translation.

namespace {

// Appends the ARB text of one decoded instruction at a time to text. It is built by aggregate
// initialisation, so the order of the fields matters, and it holds the program by reference, so
// the program must outlive it.
struct Translator {
    const vs11::Program& program;
    // Bit i is set when the vertex data supplies input i.
    uint32_t inputsSupplied;
    std::string text;

    // The names must match what TranslateVertexShader declares. An oT register is declared only if
    // its bit in texCoordWritten is set, so that mask has to cover each one the code writes.
    std::string RegisterName(vs11::RegisterFile file, int index) const
    {
        char name[32];
        switch (file) {
        case vs11::RegisterFile::Input:
            // An input without data has no ATTRIB declaration and is replaced by the constant (0,
            // 0, 0, 1).
            if (inputsSupplied & (1u << index))
                std::snprintf(name, sizeof name, "v%d", index);
            else
                std::snprintf(name, sizeof name, "missing");
            break;
        case vs11::RegisterFile::Temp: std::snprintf(name, sizeof name, "r%d", index); break;
        case vs11::RegisterFile::Constant: std::snprintf(name, sizeof name, "c[%d]", index); break;
        case vs11::RegisterFile::Position: std::snprintf(name, sizeof name, "oPos"); break;
        case vs11::RegisterFile::Fog: std::snprintf(name, sizeof name, "oFog"); break;
        case vs11::RegisterFile::Colour: std::snprintf(name, sizeof name, "oD%d", index); break;
        case vs11::RegisterFile::TexCoord: std::snprintf(name, sizeof name, "oT%d", index); break;
        }
        return name;
    }

    static bool IsParameterOrInput(vs11::RegisterFile file)
    {
        // An input without data still counts correctly, since "missing" is itself a parameter.
        return file == vs11::RegisterFile::Constant || file == vs11::RegisterFile::Input;
    }

    std::string Source(const vs11::Source& src, const std::string& name) const
    {
        // All four swizzle letters are written out: r1 negated with swizzle 0, 0, 0, 3 becomes
        // -r1.xxxw.
        std::string out = src.negate ? "-" : "";
        out += name;
        out += '.';
        for (int i = 0; i < 4; ++i)
            out += "xyzw"[src.swizzle[i]];
        return out;
    }

    std::string ScalarSource(const vs11::Source& src, const std::string& name) const
    {
        std::string out = src.negate ? "-" : "";
        out += name;
        out += '.';
        // RCP and RSQ take a single component, and the fourth swizzle entry supplies it, so an
        // unswizzled source gives its w.
        out += "xyzw"[src.swizzle[3]];
        return out;
    }

    std::string Destination(const vs11::Destination& dest) const
    {
        std::string out = RegisterName(dest.file, dest.index);
        // The write mask is ignored for fog, as only oFog.x is read when the fog result is
        // written.
        if (dest.file == vs11::RegisterFile::Fog)
            return out + ".x";
        // A full mask needs no suffix; a mask of 5 has bits 0 and 2 set and gives ".xz".
        if (dest.writeMask != vs11::MaskAll) {
            out += '.';
            for (int i = 0; i < 4; ++i)
                if (dest.writeMask & (1 << i))
                    out += "xyzw"[i];
        }
        return out;
    }

    void Emit(const vs11::Instruction& in)
    {
        // GL reads at most one parameter and one attribute per instruction:
        // further ones go through scratch temps first.
        std::string names[3];
        int usedParameterOrInput = 0;
        for (int s = 0; s < in.sourceCount; ++s) {
            names[s] = RegisterName(in.src[s].file, in.src[s].index);
            bool isMatrix = in.opcode == vs11::Opcode::M4x4 && s == 1;
            if (!isMatrix && IsParameterOrInput(in.src[s].file)) {
                // The first such source stays in place and later ones are copied whole, with
                // swizzle and sign applied to the copy. MAD with v0, c[4] and c[5] first emits
                // moves of c[4] to xs1 and c[5] to xs2. The matrix operand is skipped because its
                // rows are addressed directly below.
                if (usedParameterOrInput++ > 0) {
                    Line(text, "MOV xs%d, %s;", s, names[s].c_str());
                    names[s] = "xs" + std::to_string(s);
                }
            }
        }
        std::string dest = Destination(in.dest);
        auto src = [&](int s) { return Source(in.src[s], names[s]); };
        switch (in.opcode) {
        case vs11::Opcode::Mov: Line(text, "MOV %s, %s;", dest.c_str(), src(0).c_str()); break;
        case vs11::Opcode::Add: Line(text, "ADD %s, %s, %s;", dest.c_str(), src(0).c_str(), src(1).c_str()); break;
        case vs11::Opcode::Sub: Line(text, "SUB %s, %s, %s;", dest.c_str(), src(0).c_str(), src(1).c_str()); break;
        case vs11::Opcode::Mul: Line(text, "MUL %s, %s, %s;", dest.c_str(), src(0).c_str(), src(1).c_str()); break;
        case vs11::Opcode::Mad:
            Line(text, "MAD %s, %s, %s, %s;", dest.c_str(), src(0).c_str(), src(1).c_str(), src(2).c_str());
            break;
        case vs11::Opcode::Dp3: Line(text, "DP3 %s, %s, %s;", dest.c_str(), src(0).c_str(), src(1).c_str()); break;
        case vs11::Opcode::Dp4: Line(text, "DP4 %s, %s, %s;", dest.c_str(), src(0).c_str(), src(1).c_str()); break;
        case vs11::Opcode::Min: Line(text, "MIN %s, %s, %s;", dest.c_str(), src(0).c_str(), src(1).c_str()); break;
        case vs11::Opcode::Max: Line(text, "MAX %s, %s, %s;", dest.c_str(), src(0).c_str(), src(1).c_str()); break;
        case vs11::Opcode::Rsq:
            // The root is taken of the absolute value, so -4 gives 0.5. xs2 is free, since an
            // instruction with one source copies nothing into it.
            Line(text, "ABS xs2.x, %s;", ScalarSource(in.src[0], names[0]).c_str());
            Line(text, "RSQ %s, xs2.x;", dest.c_str());
            break;
        case vs11::Opcode::Rcp: Line(text, "RCP %s, %s;", dest.c_str(), ScalarSource(in.src[0], names[0]).c_str()); break;
        // The rows are four constants in a run from the second source's index. The result gathers
        // in xm because the destination may also be the source: writing r0.x at once would spoil
        // the r0 that the next DP4 reads. The final MOV applies the write mask.
        case vs11::Opcode::M4x4: {
            int row = in.src[1].index;
            for (int i = 0; i < 4; ++i)
                Line(text, "DP4 xm.%c, %s, c[%d];", "xyzw"[i], src(0).c_str(), row + i);
            Line(text, "MOV %s, xm;", dest.c_str());
            break;
        }
        }
    }
};

} // namespace

// With capture below 0 the program draws. Otherwise capture is a pass number, and the program's
// outputs are sent out as texture coordinates, a group per slot.
std::string TranslateVertexShader(const vs11::Program& program, uint32_t inputsSupplied, int capture,
                                  int captureInput)
{
    Translator tr{program, inputsSupplied, "!!ARBvp1.0\n"};
    std::string& text = tr.text;
    Line(text, "PARAM c[%d] = { program.env[0..%d] };", vs11::ConstantCount, vs11::ConstantCount - 1);
    Line(text, "PARAM k = { 0, 1, 2, 0.5 };");
    Line(text, "PARAM missing = { 0, 0, 0, 1 };");
    for (int i = 0; i < vs11::InputCount; ++i)
        if (inputsSupplied & (1u << i))
            Line(text, "ATTRIB v%d = vertex.attrib[%d];", i, i);
    // Outputs live in temps until the end, because GL's result registers cannot be read back and
    // the values still have to be clamped, turned over or captured.
    text += "TEMP xs0, xs1, xs2, xm, oPos, oFog, oD0, oD1";
    for (int i = 0; i < vs11::TempCount; ++i)
        text += ", r" + std::to_string(i);
    for (int i = 0; i < vs11::TexCoordOutputCount; ++i)
        if (program.texCoordWritten & (1u << i))
            text += ", oT" + std::to_string(i);
    text += ";\n";
    // Outputs the program leaves unwritten read as 0 (fog as 1).
    Line(text, "MOV oPos, k.x;");
    Line(text, "MOV oD0, k.x;");
    Line(text, "MOV oD1, k.x;");
    Line(text, "MOV oFog, k.y;");
    for (int i = 0; i < vs11::TexCoordOutputCount; ++i)
        if (program.texCoordWritten & (1u << i))
            Line(text, "MOV oT%d, k.x;", i);
    for (const vs11::Instruction& in : program.code)
        tr.Emit(in);
    // Colours and fog are clamped to 0..1.
    Line(text, "MAX oD0, oD0, k.x;");
    Line(text, "MIN oD0, oD0, k.y;");
    Line(text, "MAX oD1, oD1, k.x;");
    Line(text, "MIN oD1, oD1, k.y;");
    Line(text, "MAX oFog.x, oFog.x, k.x;");
    Line(text, "MIN oFog.x, oFog.x, k.y;");
    // An oT the program never writes was not declared, so the constant 0 stands in for it.
    auto texName = [&](int i) { return (program.texCoordWritten & (1u << i)) ? "oT" + std::to_string(i) : std::string("k.x"); };
    if (capture < 0) {
        EmitPosition(text, "oPos");
        Line(text, "MOV result.color, oD0;");
        Line(text, "MOV result.color.secondary, oD1;");
        Line(text, "MOV result.fogcoord.x, oFog.x;");
        for (int i = 0; i < vs11::TexCoordOutputCount; ++i)
            Line(text, "MOV result.texcoord[%d], %s;", i, texName(i).c_str());
    } else {
        // The vertex is placed by the given attribute, unturned, while the program's own oPos goes
        // out as data in the device's clip space, without the EmitPosition conversion.
        Line(text, "MOV result.position, vertex.attrib[%d];", captureInput);
        for (int slot = 0; slot < CaptureGroupsPerPass; ++slot) {
            // Groups are numbered on from pass to pass, so slot 0 of pass 1 carries group
            // CaptureGroupsPerPass. The last pass may run out of groups and leave its remaining
            // slots unwritten.
            int group = capture * CaptureGroupsPerPass + slot;
            if (group >= CaptureGroupCount)
                break;
            std::string from;
            if (group == CapturePosition)
                from = "oPos";
            else if (group == CaptureColour0)
                from = "oD0";
            else if (group == CaptureColour1)
                from = "oD1";
            else if (group == CaptureFog)
                from = "oFog.xxxx";
            else
                from = texName(group - CaptureTexCoord0);
            Line(text, "MOV result.texcoord[%d], %s;", slot, from.c_str());
        }
        Line(text, "MOV result.color, k.x;");
    }
    text += "END\n";
    return text;
}

// Returns the program's name, left bound to target, or 0 with the reason in error. On success
// error is not touched. A GL context must be current.
GLuint CompileProgram(GLenum target, const std::string& text, std::string& error)
{
    GLuint name = 0;
    Api.GenProgramsARB(1, &name);
    Api.BindProgramARB(target, name);
    // Errors left by earlier calls are drained first, or the check after ProgramStringARB would
    // blame this text for them.
    while (Api.GetError() != GL_NO_ERROR) {
    }
    Api.ProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(text.size()), text.data());
    if (Api.GetError() != GL_NO_ERROR) {
        GLint position = -1;
        // The position is an offset into the program text, which leads to the line GL rejected.
        Api.GetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
        const char* message = reinterpret_cast<const char*>(Api.GetString(GL_PROGRAM_ERROR_STRING_ARB));
        error = (message ? message : "unknown error");
        error += " at " + std::to_string(position);
        Api.DeleteProgramsARB(1, &name);
        return 0;
    }
    return name;
}

} // namespace platform::gl

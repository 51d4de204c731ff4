// Paths: records, their file form, reversal, limit relaxing and
// interpolation between nodes.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "world/hooks.h"
#include "world/local.h"
#include "world/paths.h"

namespace {

// Bytes of a stored node without samples and lists, and of a list entry.
constexpr int NodeFixedBytes = 4 + 12 + 28 + 4;
// A two-byte object number, the mask and one filler byte.
constexpr int KeyedEntryBytes = 4;
// A four-byte value and its eight sample bytes, the sizes ReadPath uses per value.
constexpr int LightMapValueBytes = 4 + 8;


// a + round((b - a) t) on a 16.16 component: the difference wraps as the
// 32-bit registers do; the product is rounded to the nearest integer.
int32_t Along(int32_t a, int32_t b, float t)
{
    // The wrapped difference takes the shorter way round the 32-bit range. From 65536 to 196608 at
    // t = 0.25 the product is 32768 and the result 98304.
    const double product = static_cast<double>(WrapSub(b, a)) * t;
    const double rounded = std::nearbyint(product);
    // Converting a double outside the int32 range is undefined in C++, so the step is limited
    // before the cast; a t outside 0 to 1 could otherwise get there.
    const int32_t step = rounded >= 2147483647.0 ? INT32_MAX : rounded <= -2147483648.0 ? INT32_MIN
                                                                                         : static_cast<int32_t>(rounded);
    return WrapAdd(a, step);
}

// Gives exactly a at t = 0; at t = 1 float rounding may leave it slightly off b.
float Mix(float a, float b, float t) { return a + t * (b - a); }

uint8_t ReverseBits(uint8_t v)
{
    // Bit i moves to bit 7 - i: 0x01 becomes 0x80 and 0x06 becomes 0x60. Applying it twice gives
    // the first value back.
    uint8_t r = 0;
    for (int i = 0; i < 8; i++)
        if (v & (1 << i))
            r = static_cast<uint8_t>(r | (0x80 >> i));
    return r;
}

int RefusePath(Path& path, const char* why)
{
    // Every refusal in ReadPath ends here, so a failed read leaves an empty path rather than a
    // half-filled one. The returned 0 is passed straight on as ReadPath's result.
    FreePath(path);
    char text[128];
    std::snprintf(text, sizeof text, "ReadPath : %s", why);
    LogLine(text);
    WorldPrintError(text);
    return 0;
}

int ReadNodeList(std::vector<PathNode>& nodes, int count, DataFile& reader, int version, int samples)
{
    // The count sizes the storage directly, so the caller must have checked it against the bytes
    // left. On a bad node the list stays partly filled, and RefusePath then clears it.
    nodes.assign(static_cast<size_t>(count), PathNode{});
    for (PathNode& node : nodes)
        if (!ReadPathNode(node, reader, version, samples))
            return 0;
    return 1;
}

} // namespace

void InitPath(Path& path)
{
    // Does the same as FreePath: nodes already held by the path are dropped.
    path = Path{};
}

void FreePath(Path& path)
{
    // Replacing the whole record resets the counts together with the vectors they describe. It may
    // be repeated on an empty path.
    path = Path{};
}

int ReadKeyedList(KeyedByteList& list, DataFile& reader)
{
    list.entries.clear();
    const int32_t count = ReadInt(reader);
    // Checked before the resize, so a damaged count cannot ask for a huge allocation. A count of 0
    // is valid and gives an empty list.
    if (count < 0 || count > MaxWorldObjects * 8 || !DataFileHolds(reader, count, KeyedEntryBytes))
        return 0;
    list.entries.resize(static_cast<size_t>(count));
    for (KeyedEntry& entry : list.entries) {
        entry.object = ReadShort(reader);
        entry.mask = static_cast<uint8_t>(ReadByte(reader));
        // The filler byte is read to stay in step, but its stored value is dropped; WriteKeyedList
        // writes 0 there.
        entry.zero = 0;
        ReadByte(reader);
        // An object number outside 0 to MaxWorldObjects - 1 refuses the whole list, not just the
        // entry, so no list that was read holds a key out of range.
        if (entry.object < 0 || entry.object >= MaxWorldObjects) {
            list.entries.clear();
            return 0;
        }
    }
    return reader.Overran() ? 0 : 1;
}

void WriteKeyedList(const KeyedByteList& list, DataFile& writer)
{
    WriteInt(writer, static_cast<int>(list.entries.size()));
    for (const KeyedEntry& entry : list.entries) {
        WriteShort(writer, entry.object);
        WriteByte(writer, entry.mask);
        WriteByte(writer, 0);
    }
}

int ReadPathNode(PathNode& node, DataFile& reader, int, int withSamples)
{
    // Starts from a fresh node, so the samples keep their default when the file has none. The
    // version argument is unnamed because the layout does not depend on it.
    node = PathNode{};
    // Only the least size a node can have is checked here; each keyed list checks its own length
    // as it is read.
    if (!DataFileHolds(reader, 1, NodeFixedBytes + (withSamples ? PathLightSampleBytes : 0) + 12))
        return 0;
    node.kind = static_cast<uint8_t>(ReadByte(reader));
    // Three filler bytes bring the kind up to four bytes, the first term of NodeFixedBytes.
    for (int i = 0; i < 3; i++)
        ReadByte(reader);
    ReadVector(node.centre, reader);
    node.direction.x = ReadFloat(reader);
    node.direction.y = ReadFloat(reader);
    node.direction.z = ReadFloat(reader);
    node.leftEdge = ReadFloat(reader);
    node.rightEdge = ReadFloat(reader);
    node.leftLimit = ReadFloat(reader);
    node.rightLimit = ReadFloat(reader);
    if (withSamples)
        ReadBlock(reader, node.lightSamples, PathLightSampleBytes);
    node.cameraObject = ReadInt(reader);
    for (KeyedByteList& list : node.states)
        if (!ReadKeyedList(list, reader))
            return 0;
    return reader.Overran() ? 0 : 1;
}

void WritePathNode(const PathNode& node, DataFile& writer, int withSamples)
{
    // Has to mirror ReadPathNode field by field. A node carries no mark saying whether samples
    // follow, so the reader must be given the same withSamples; both sides take it from the path's
    // flags.
    WriteByte(writer, node.kind);
    for (int i = 0; i < 3; i++)
        WriteByte(writer, 0);
    WriteVector(node.centre, writer);
    WriteFloat(writer, node.direction.x);
    WriteFloat(writer, node.direction.y);
    WriteFloat(writer, node.direction.z);
    WriteFloat(writer, node.leftEdge);
    WriteFloat(writer, node.rightEdge);
    WriteFloat(writer, node.leftLimit);
    WriteFloat(writer, node.rightLimit);
    if (withSamples)
        WriteBlock(writer, node.lightSamples, PathLightSampleBytes);
    WriteInt(writer, node.cameraObject);
    for (const KeyedByteList& list : node.states)
        WriteKeyedList(list, writer);
}

int ReadPath(Path& path, DataFile& reader, int version)
{
    FreePath(path);
    path.flags = ReadInt(reader);
    // This word is read and dropped; WritePath puts 0 in its place.
    ReadInt(reader);
    const int count = ReadShort(reader);
    const int second = ReadShort(reader);
    const int samples = (path.flags & PathLightSamples) ? 1 : 0;
    // The count is a signed short, so it can come out negative. The size test uses the smallest
    // possible node, which bounds the allocation before any node is read.
    if (count < 0 || !DataFileHolds(reader, count, NodeFixedBytes + 12 + samples * PathLightSampleBytes))
        return RefusePath(path, "node count runs past the end of the file");
    if (!ReadNodeList(path.nodes, count, reader, version, samples))
        return RefusePath(path, "bad path node");
    // Set only after every node has been read, so the count and the vector agree.
    path.nodeCount = count;
    if (second < 0 || !DataFileHolds(reader, second, NodeFixedBytes + 12))
        return RefusePath(path, "second node count runs past the end of the file");
    // The second nodes are stored without samples whatever the path's flag says; WritePath passes
    // 0 for them too.
    if (!ReadNodeList(path.secondNodes, second, reader, version, 0))
        return RefusePath(path, "bad second path node");
    path.secondCount = second;
    for (KeyedByteList& list : path.baseLists)
        if (!ReadKeyedList(list, reader))
            return RefusePath(path, "bad base list");
    const int32_t blocks = ReadInt(reader);
    // Each block takes at least eight bytes, its two dimensions.
    if (blocks < 0 || blocks > MaxLightMapBlocks || !DataFileHolds(reader, blocks, 8))
        return RefusePath(path, "bad light-map block count");
    path.lightMaps.resize(static_cast<size_t>(blocks));
    for (LightMapBlock& block : path.lightMaps) {
        block.a = ReadInt(reader);
        block.b = ReadInt(reader);
        // Multiplied in 64 bits because two large dimensions, such as 65536 by 65536, would
        // overflow an int. The signs are tested separately, since two negative sizes make a
        // positive product.
        const int64_t values = int64_t(block.a) * block.b;
        if (block.a < 0 || block.b < 0 || values > MaxLightMapValues ||
            !DataFileHolds(reader, values, LightMapValueBytes))
            return RefusePath(path, "bad light-map block size");
        block.values.resize(static_cast<size_t>(values));
        for (uint32_t& value : block.values)
            value = static_cast<uint32_t>(ReadInt(reader));
        // All values come first and then all samples, eight bytes for each value: a 2 by 3 block
        // has 24 bytes of values followed by 48 of samples.
        block.samples.resize(static_cast<size_t>(values) * 8);
        if (values > 0)
            ReadBlock(reader, block.samples.data(), static_cast<int>(values * 8));
    }
    // Catches reads past the end that no size test above covered, before the limits are touched.
    if (reader.Overran())
        return RefusePath(path, "path runs past the end of the file");
    // The stored limits are evened out on every load so that neighbouring nodes differ by about 1
    // m at most. The second nodes are left as stored, and limits that do not settle do not fail
    // the load.
    RelaxPathLimits(path.nodes.data(), path.nodeCount, 1.0f);
    return 1;
}

void WritePath(const Path& path, DataFile& writer)
{
    // Counts come from nodeCount and secondCount, not from the vectors, so they must never exceed
    // the vectors' sizes. Both are written as shorts.
    const int samples = (path.flags & PathLightSamples) ? 1 : 0;
    WriteInt(writer, path.flags);
    WriteInt(writer, 0);
    WriteShort(writer, path.nodeCount);
    WriteShort(writer, path.secondCount);
    for (int i = 0; i < path.nodeCount; i++)
        WritePathNode(path.nodes[size_t(i)], writer, samples);
    for (int i = 0; i < path.secondCount; i++)
        WritePathNode(path.secondNodes[size_t(i)], writer, 0);
    for (const KeyedByteList& list : path.baseLists)
        WriteKeyedList(list, writer);
    WriteInt(writer, static_cast<int>(path.lightMaps.size()));
    for (const LightMapBlock& block : path.lightMaps) {
        // The reader takes a times b values and eight times as many sample bytes, so the vectors
        // must match the dimensions or everything after them is read out of step.
        WriteInt(writer, block.a);
        WriteInt(writer, block.b);
        for (uint32_t value : block.values)
            WriteInt(writer, static_cast<int>(value));
        if (!block.samples.empty())
            WriteBlock(writer, block.samples.data(), static_cast<int>(block.samples.size()));
    }
}

void ReverseKeyedMasks(KeyedByteList& list)
{
    // Reverses the order of the eight bits in each mask; the keys and the order of entries stay.
    for (KeyedEntry& entry : list.entries)
        entry.mask = ReverseBits(entry.mask);
}

void ReversePath(PathNode* nodes, int count)
{
    if (!nodes || count <= 0)
        return;
    // Swaps from both ends inwards. With an odd count the middle node keeps its place but is still
    // turned round by the loop below.
    for (int k = 0; k < count / 2; k++)
        std::swap(nodes[k], nodes[count - 1 - k]);
    for (int i = 0; i < count; i++) {
        PathNode& node = nodes[i];
        node.direction = {-node.direction.x, -node.direction.y, -node.direction.z};
        const float left = node.leftEdge, leftLimit = node.leftLimit;
        // Offsets change sign and side together, so left stays the lower value: edges of -5 and 3
        // become -3 and 5. The old left values are saved first because they are overwritten here.
        node.leftEdge = -node.rightEdge;
        node.rightEdge = -left;
        node.leftLimit = -node.rightLimit;
        node.rightLimit = -leftLimit;
        // The samples change order as whole blocks; the bytes inside each one keep theirs.
        for (int s = 0; s < PathLightSampleCount / 2; s++)
            std::swap_ranges(node.lightSamples + s * PathLightSampleSize,
                             node.lightSamples + (s + 1) * PathLightSampleSize,
                             node.lightSamples + (PathLightSampleCount - 1 - s) * PathLightSampleSize);
        for (KeyedByteList& list : node.states)
            ReverseKeyedMasks(list);
    }
}

void AddKeyedEntry(KeyedByteList& list, int object)
{
    // An empty list stays empty: an entry is only added to a list that already has some.
    // Duplicates are not looked for, and the new entry's mask is the type's default.
    if (list.entries.empty())
        return;
    KeyedEntry entry;
    entry.object = static_cast<int16_t>(object);
    list.entries.push_back(entry);
}

void RemoveKeyedEntry(KeyedByteList& list, int object)
{
    for (size_t i = 0; i < list.entries.size();) {
        if (list.entries[i].object == object) {
            // The last entry fills the gap, so the order is not kept. The index stays where it is
            // because the moved entry must be tested too: removing 7 from 7, 3, 7 leaves just 3.
            list.entries[i] = list.entries.back();
            list.entries.pop_back();
        } else {
            i++;
        }
    }
    if (list.entries.empty())
        list.entries = {};
}

void SwapKeyedKeys(KeyedByteList& list, int a, int b)
{
    for (KeyedEntry& entry : list.entries) {
        // Both changes are made in one pass with an else, so an entry just changed from a to b is
        // not changed back.
        if (entry.object == a)
            entry.object = static_cast<int16_t>(b);
        else if (entry.object == b)
            entry.object = static_cast<int16_t>(a);
    }
}

int RelaxPathLimits(PathNode* nodes, int count, float step)
{
    if (!nodes || count <= 0)
        return 0;
    // The nodes are taken as a closed ring, and each one pulls in the limits of both neighbours.
    // Limits only ever narrow, and passes repeat until one changes nothing. The result is the
    // number of passes, so 1 means the limits already fitted.
    for (int pass = 1; pass <= MaxRelaxPasses; pass++) {
        bool changed = false;
        // Starting at 1 keeps k - 1 from going negative; node 0 comes last, as k = count. With 4
        // nodes its neighbours are then 3 and 1.
        for (int k = 1; k <= count; k++) {
            const PathNode& node = nodes[k % count];
            const float low = node.leftLimit - step;
            const float high = node.rightLimit + step;
            const int neighbours[2] = {(k - 1) % count, (k + 1) % count};
            for (int j : neighbours) {
                PathNode& other = nodes[j];
                if (other.leftLimit < low) {
                    // With a left limit of -4 and a step of 1, a neighbour at -8 is moved to
                    // -4.999. The extra 0.001 keeps float rounding from triggering the same test
                    // again. The step must stay well above it, or two neighbours would keep
                    // pushing each other inwards.
                    other.leftLimit = low + 0.001f;
                    changed = true;
                }
                if (other.rightLimit > high) {
                    other.rightLimit = high - 0.001f;
                    changed = true;
                }
            }
        }
        if (!changed)
            return pass;
    }
    // Reached only when the last pass still changed something; the limits are kept as far as they
    // got.
    char text[96];
    std::snprintf(text, sizeof text, "RelaxPathLimits : limits not settled after %d passes", MaxRelaxPasses);
    LogLine(text);
    WorldPrintMessage(text, 9);
    return MaxRelaxPasses;
}

namespace {

// The road of the place at t between two nodes, into a node or a road
// place alike (both name the fields the same): the centre, direction,
// edges and limits. Returns 5 x the distance in metres from a to b along
// the direction.
template <typename Road>
float InterpolateRoad(Road& out, const PathNode& a, const PathNode& b, float t)
{
    out.centre = MakeFixedVector(Along(a.centre.x.raw, b.centre.x.raw, t), Along(a.centre.y.raw, b.centre.y.raw, t),
                                 Along(a.centre.z.raw, b.centre.z.raw, t));
    // Each component is mixed on its own and the result is not brought back to unit length, so
    // between two differing directions it comes out shorter than 1.
    out.direction = {Mix(a.direction.x, b.direction.x, t), Mix(a.direction.y, b.direction.y, t),
                     Mix(a.direction.z, b.direction.z, t)};
    out.leftEdge = Mix(a.leftEdge, b.leftEdge, t);
    out.rightEdge = Mix(a.rightEdge, b.rightEdge, t);
    out.leftLimit = Mix(a.leftLimit, b.leftLimit, t);
    out.rightLimit = Mix(a.rightLimit, b.rightLimit, t);
    const double dx = static_cast<double>(WrapSub(b.centre.x.raw, a.centre.x.raw));
    const double dy = static_cast<double>(WrapSub(b.centre.y.raw, a.centre.y.raw));
    const double dz = static_cast<double>(WrapSub(b.centre.z.raw, a.centre.z.raw));
    // The distance is measured along the mixed direction: a node 10 m straight ahead gives 50. The
    // place t matters only through that direction.
    return static_cast<float>(5 * (dx * out.direction.x + dy * out.direction.y + dz * out.direction.z) / 65536);
}

} // namespace

float InterpolatePathNode(PathNode& out, const PathNode& a, const PathNode& b, float t, int withExtras)
{
    // The result is cleared before a and b are read, so it must not be either of them. Its keyed
    // lists stay empty, as they are not interpolated.
    out = PathNode{};
    const float speed = InterpolateRoad(out, a, b, t);
    if (withExtras) {
        out.cameraObject = -1;
        // Each byte is mixed as a float and rounded: 100 and 200 at t = 0.25 give 125. A t between
        // 0 and 1 keeps the result within a byte.
        for (int i = 0; i < PathLightSampleBytes; i++)
            out.lightSamples[i] = static_cast<uint8_t>(std::nearbyint(Mix(a.lightSamples[i], b.lightSamples[i], t)));
    }
    return speed;
}

float InterpolatePathRoad(RoadPlace& out, const PathNode& a, const PathNode& b, float t)
{
    // Same road as InterpolatePathNode without the cost of clearing a whole node with its samples
    // and lists.
    return InterpolateRoad(out, a, b, t);
}

float MakeInterpolatedPathNode(PathNode& out, const PathNode& a, const PathNode& b, float t, int withExtras)
{
    return InterpolatePathNode(out, a, b, t, withExtras);
}

void DestroyPathNode(PathNode& node)
{
    // Only the keyed lists are emptied; the road fields and samples keep their values.
    for (KeyedByteList& list : node.states)
        list.entries = {};
}

void GetNodeLateralPoint(const PathNode& node, FixedVector& out, float margin, float offset)
{
    // The allowed band is the limits drawn in by the margin and one more metre: limits of -6 and 6
    // with margin 1 allow -4 to 4, so an offset of 9 becomes 4. Where the margins leave no band,
    // an offset below low takes low, as that is tested first.
    const float low = node.leftLimit + margin + 1.0f;
    const float high = node.rightLimit - margin - 1.0f;
    if (offset < low)
        offset = low;
    else if (offset > high)
        offset = high;
    out = node.centre;
    // Moves along (direction.y, -direction.x), so a positive offset lies to the right: heading
    // along +y it adds to x. The height stays that of the centre.
    out.x += FixedFromMetres(static_cast<double>(offset) * node.direction.y);
    out.y -= FixedFromMetres(static_cast<double>(offset) * node.direction.x);
}

int NextPathNode(const Path& path, int i)
{
    // The last node is followed by node 0. An empty path also gives 0 instead of dividing by zero,
    // so the caller must check that there is a node.
    return path.nodeCount > 0 ? (i + 1) % path.nodeCount : 0;
}

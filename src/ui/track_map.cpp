// Small-map paths: the file of one configuration's small map, its loop
// length and the length line the track screen shows under the maps.
#include <cstdio>

#include "ui/local.h"

namespace {

constexpr const char* MiniMapMagic = "QVNPTH";
constexpr int MiniMapVersion = 0;

} // namespace

// Site code AB with configuration 2 gives data\smx\AB2.pth. A name too long for the buffer is cut
// short but still terminated.
void FormatMiniMapPathName(char* buffer, int size, const char* siteCode, int configuration)
{
    std::snprintf(buffer, static_cast<size_t>(size), "data\\smx\\%s%d.pth", siteCode, configuration);
}

// Adds the distances between neighbouring nodes and the closing leg from the last back to the
// first, so two nodes 10 apart measure 20. The early return for fewer than two nodes also keeps
// size() - 1 from wrapping round on an empty list.
float MeasureMiniMapLoop(const std::vector<MiniMapNode>& nodes)
{
    if (nodes.size() < 2)
        return 0;
    auto at = [&](size_t i) { return MakeFixedVector(nodes[i].x, nodes[i].y, nodes[i].z); };
    float length = 0;
    for (size_t i = 0; i + 1 < nodes.size(); ++i)
        length += FixedDistance(at(i), at(i + 1));
    return length + FixedDistance(at(nodes.size() - 1), at(0));
}

int ReadMiniMapPath(MiniMapPath& path, const char* fileName)
{
    DataFile reader;
    int version = 0;
    if (LoadDataFile(reader, nullptr, fileName, MiniMapMagic, version, MiniMapVersion, false) != nullptr)
        return 0;
    // Everything is read into a local path and moved out only at the end, so the caller's path
    // stays as it was whenever 0 is returned.
    MiniMapPath read;
    read.nodeCount = ReadInt(reader);
    read.startNode = ReadInt(reader);
    if (reader.Overran()) {
        LogPrintf("ReadMiniMapPath : file too short : %s", fileName);
        return 0;
    }
    // The counts come from a file: a count the file cannot hold would ask
    // for a huge array, a start outside the nodes would draw the arrow
    // from memory that is not there.
    if (read.nodeCount < 2 || read.nodeCount > MaxMiniMapNodes ||
        !DataFileHolds(reader, read.nodeCount, MiniMapNodeBytes)) {
        LogPrintf("ReadMiniMapPath : bad node count %d : %s", read.nodeCount, fileName);
        return 0;
    }
    if (read.startNode < 0 || read.startNode >= read.nodeCount) {
        LogPrintf("ReadMiniMapPath : bad start node %d of %d : %s", read.startNode, read.nodeCount, fileName);
        return 0;
    }
    read.nodes.resize(static_cast<size_t>(read.nodeCount));
    for (MiniMapNode& node : read.nodes) {
        node.x = ReadInt(reader);
        node.y = ReadInt(reader);
        node.z = ReadInt(reader);
        for (float& value : node.values)
            value = ReadFloatClamped(reader, -1.0e6f, 1.0e6f);
    }
    // The length is not stored in the file but worked out from the nodes on each load.
    read.loopLengthM = MeasureMiniMapLoop(read.nodes);
    path = std::move(read);
    return 1;
}

// Writes the fields in the order ReadMiniMapPath reads them, so the two must change together. The
// count comes from the nodes themselves, not from nodeCount, and so always agrees with what
// follows. A path of fewer than two nodes can be written, but the reader refuses it.
int WriteMiniMapPath(const MiniMapPath& path, const char* fileName)
{
    DataFile writer;
    CreateDataFile(writer, nullptr, fileName, MiniMapMagic, MiniMapVersion);
    if (!writer.IsOpen())
        return 0;
    WriteInt(writer, static_cast<int>(path.nodes.size()));
    WriteInt(writer, path.startNode);
    for (const MiniMapNode& node : path.nodes) {
        WriteInt(writer, node.x);
        WriteInt(writer, node.y);
        WriteInt(writer, node.z);
        for (float value : node.values)
            WriteFloat(writer, value);
    }
    // The caller's result is that of closing the file, not just of having opened it.
    return CloseDataFile(writer);
}

// A length of 3700 with metric set gives "3.7 km" followed by the word, or the word, a colon and
// "3.7 km" when nounFirst is set. The caller's buffer is returned, so the text lives only as long
// as that buffer.
const char* FormatTrackLengthLine(char* buffer, int size, float lengthM, int metric, int nounFirst)
{
    const double length = metric ? lengthM * 0.001 : lengthM * MilesPerMetre;
    const char* word = GetText(TX_3g_circuit_);
    if (nounFirst)
        std::snprintf(buffer, static_cast<size_t>(size), metric ? "%s : %.1f km" : "%s : %.1f mile", word, length);
    else
        std::snprintf(buffer, static_cast<size_t>(size), metric ? "%.1f km %s" : "%.1f mile %s", length, word);
    return buffer;
}

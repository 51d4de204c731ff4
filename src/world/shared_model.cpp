// The shared models of a world's model table: an object model or a revolved
// shape with the scale, material and collision kind its objects use.
#include <cmath>

#include "world/local.h"
#include "world/mesh_nodes.h"

namespace {

// A scale read from a file, held to the size a world can use: one that is
// not a number becomes 1, one too large in size keeps its sign at the
// largest size. Either is logged.
float ClampSharedModelScale(float scale)
{
    if (std::isfinite(scale) && std::fabs(scale) <= MaxSharedModelScale)
        return scale;
    const float clamped = std::isnan(scale) ? 1.0f : scale < 0 ? -MaxSharedModelScale : MaxSharedModelScale;
    LogPrintf("ReadSharedModel : scale %g out of range, %g used : shared model", double(scale), double(clamped));
    return clamped;
}

} // namespace

int ReadSharedModel(SharedModel& record, DataFile& reader, int version)
{
    FreeSharedModel(record);
    if (DataFileBytesLeft(reader) < 28) {
        LogPrintf("ReadSharedModel : record runs past the end of the file : shared model");
        return 0;
    }
    record.kind = static_cast<uint8_t>(ReadByte(reader));
    for (uint8_t& b : record.header)
        b = static_cast<uint8_t>(ReadByte(reader));
    record.scale = ClampSharedModelScale(ReadFloat(reader));
    for (float& m : record.material)
        m = ReadFloat(reader);
    record.mass = ReadFloat(reader);
    record.objectByte = static_cast<uint8_t>(ReadByte(reader));
    record.collisionKind = static_cast<uint8_t>(ReadByte(reader));
    record.layoutFlag = static_cast<uint8_t>(ReadByte(reader));
    record.garageFlag = static_cast<uint8_t>(ReadByte(reader));
    record.node = nullptr;
    if (record.kind == 0) {
        record.model = new ObjectModel;
        if (!ReadObjectModel(*record.model, reader, version, 1, 1)) {
            FreeSharedModel(record);
            return 0;
        }
    } else if (record.kind == 1) {
        record.shape = new RevolvedShape;
        if (!ReadRevolvedShape(*record.shape, reader)) {
            LogPrintf("ReadSharedModel : bad revolved shape : shared model");
            FreeSharedModel(record);
            return 0;
        }
    }
    return 1;
}

ObjectModel* GetSharedModelObject(SharedModel& record)
{
    return record.kind == 0 ? record.model : nullptr;
}

void FreeSharedModelNode(SharedModel& record)
{
    if (record.node) {
        DestroySceneNodeTree(*record.node);
        delete record.node;
    }
    record.node = nullptr;
}

void FreeSharedModel(SharedModel& record)
{
    FreeSharedModelNode(record);
    delete record.model;
    record.model = nullptr;
    delete record.shape;
    record.shape = nullptr;
}

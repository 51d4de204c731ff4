// The figure file: figure models and skeleton sets read with every count
// and index checked, written by the data builder, built into skeletons and
// colour variants, and looked up by gender.
#include <tuple>
#include <utility>

#include "world/local.h"

// The loading and freeing functions change this object; other code reads it through the const
// reference below.
HumanSystem MutableHumans;
const HumanSystem& Humans = MutableHumans;

namespace {

constexpr int BodySpecBytes = 44;
constexpr int JointSpecBytes = 48;
// Flags, use mask and the carried bytes of a pose, before its animation.
constexpr int PoseHeadBytes = 24;
// Flags, skeleton set and value of a figure model, before its model.
constexpr int FigureHeadBytes = 12;
// The smallest skeleton set: its density and body count.
constexpr int SetHeadBytes = 8;

using HumanReading = RecordReading;

void ReadVectorInts(DataFile& reader, FixedVector& v)
{
    v.x = Fixed(ReadInt(reader));
    v.y = Fixed(ReadInt(reader));
    v.z = Fixed(ReadInt(reader));
}

void WriteVectorInts(DataFile& writer, const FixedVector& v)
{
    WriteInt(writer, v.x.raw);
    WriteInt(writer, v.y.raw);
    WriteInt(writer, v.z.raw);
}

bool ReadAnimation(HumanReading& r, AnimHolder& animation, int bodyCount)
{
    if (!ReadAnimHolder(animation, r.reader, bodyCount))
        return r.Fail("animation runs past the end of the file");
    return true;
}

// Reads the fields in the order SaveHumanFile writes them. Each count is compared with its limit
// and with the bytes left before anything is resized for it, so a bad count fails here and not in
// the allocation.
bool ReadSkeletonSet(HumanReading& r, SkeletonSet& set)
{
    DataFile& reader = r.reader;
    if (!r.Fits(1, SetHeadBytes))
        return false;
    set.density = ReadFloat(reader);
    const int bodyCount = ReadInt(reader);
    if (bodyCount > MaxSkeletonBodies)
        return r.Fail("more bodies than points can name");
    if (!r.Fits(bodyCount, BodySpecBytes))
        return false;
    set.bodies.resize(size_t(bodyCount));
    for (BodySpec& spec : set.bodies) {
        spec.flags = ReadInt(reader);
        for (float& h : spec.halfSize)
            h = ReadFloat(reader);
        ReadVectorInts(reader, spec.position);
        for (float& a : spec.angle)
            a = ReadFloat(reader);
        ReadBlock(reader, spec.colour, 4);
    }
    // Tested again after the records are in, because each pair takes two slots: a record count
    // within the limit can still come to twice as many bodies.
    const int slots = CountBodySlots(set);
    if (slots > MaxSkeletonBodies)
        return r.Fail("more bodies than points can name");
    // Nothing follows the bodies of such a set in the file, so returning here leaves the reader at
    // the start of the next set. SaveHumanFile applies the same test.
    if (slots <= SkeletonSlotThreshold) {
        // A small set carries nothing more and keeps no bodies.
        set.bodies.clear();
        return true;
    }

    if (!r.Fits(1, 4))
        return false;
    const int jointCount = ReadInt(reader);
    if (jointCount > MaxSkeletonJoints)
        return r.Fail("too many joints");
    if (!r.Fits(jointCount, JointSpecBytes))
        return false;
    set.joints.resize(size_t(jointCount));
    for (JointSpec& spec : set.joints) {
        spec.kind = ReadInt(reader);
        spec.flags = ReadInt(reader);
        ReadVectorInts(reader, spec.anchor);
        for (float& a : spec.angle)
            a = ReadFloat(reader);
        spec.limit[0] = ReadFloat(reader);
        spec.limit[1] = ReadFloat(reader);
        spec.bodyA = ReadInt(reader);
        spec.bodyB = ReadInt(reader);
        // BuildJoint indexes the body records with these numbers unchecked. The bound is therefore
        // the record count and not the slot count, in which pairs count twice.
        if (spec.bodyA < 0 || spec.bodyA >= bodyCount || spec.bodyB < 0 || spec.bodyB >= bodyCount)
            return r.Fail("joint names a body outside the set");
    }

    if (!r.Fits(1, 4))
        return false;
    const int animationCount = ReadInt(reader);
    // The animations lie in a fixed array that the loop below indexes directly, so the count has
    // to be held to its size.
    if (animationCount < 0 || animationCount > AnimationSlotCount)
        return r.Fail("more animations than the set has slots");
    set.animationCount = animationCount;
    for (int i = 0; i < animationCount; i++) {
        // Sized by slots and not by records, since an animation has a state of its own for the
        // mirrored body of a pair.
        if (!ReadAnimation(r, set.animations[i], slots))
            return false;
    }

    if (!r.Fits(1, 4))
        return false;
    const int poseCount = ReadInt(reader);
    if (poseCount > MaxSkeletonPoses)
        return r.Fail("too many poses");
    // Only a lower bound, since a pose's animations vary in length. That is why the head of each
    // pose is tested again in the loop, after the earlier animations have used up bytes.
    if (!r.Fits(poseCount, PoseHeadBytes))
        return false;
    set.poses.resize(size_t(poseCount));
    for (Pose& pose : set.poses) {
        if (!r.Fits(1, PoseHeadBytes))
            return false;
        pose.flags = ReadInt(reader);
        pose.useMask = ReadInt(reader);
        ReadBlock(reader, pose.carried, 16);
        if (!ReadAnimation(r, pose.animationA, slots))
            return false;
        // The second animation and the 8 bytes of blend times are in the file only under this
        // flag. The writer tests the same flag; if the two differed, every later record would be
        // read from the wrong place.
        if (pose.flags & PoseFlagBlend) {
            if (!ReadAnimation(r, pose.animationB, slots) || !r.Fits(1, 8))
                return false;
            pose.blendStart = ReadFloat(reader);
            pose.blendEnd = ReadFloat(reader);
        }
    }
    return !reader.Overran() || r.Fail("set runs past the end of the file");
}

// Every point of a figure model (and of its sub-models) must name a body
// of its skeleton.
bool JointsFitSkeleton(const ObjectModel& model, int bodyCount)
{
    // The body count passed in is in built slots, so points may name mirrored bodies too.
    // Sub-models are held to the same skeleton, at any depth.
    for (const ModelPoint& p : model.points) {
        if (p.joint >= bodyCount)
            return false;
    }
    for (const ObjectModel& sub : model.subModels) {
        if (!JointsFitSkeleton(sub, bodyCount))
            return false;
    }
    return true;
}

bool ReadHumanRecords(HumanReading& r, HumanSystem& system)
{
    DataFile& reader = r.reader;
    if (!r.Fits(1, 4))
        return false;
    const int modelCount = ReadInt(reader);
    if (modelCount > MaxFigureModels)
        return r.Fail("too many figure models");
    // Each model takes at least its head, so a count larger than the file could hold is refused
    // before the resize.
    if (!r.Fits(modelCount, FigureHeadBytes))
        return false;
    system.models.resize(size_t(modelCount));
    for (FigureModel& figure : system.models) {
        if (!r.Fits(1, FigureHeadBytes))
            return false;
        figure.flags = ReadInt(reader);
        figure.skeletonSet = ReadInt(reader);
        figure.value = ReadFloat(reader);
        const char* error = nullptr;
        if (!ReadObjectModelRecord(figure.model, reader, r.version, 1, 1, 0, error))
            return r.Fail(error);
    }
    if (!r.Fits(1, 4))
        return false;
    const int setCount = ReadInt(reader);
    if (setCount > MaxSkeletonSets)
        return r.Fail("too many skeleton sets");
    if (!r.Fits(setCount, SetHeadBytes))
        return false;
    system.sets.resize(size_t(setCount));
    for (SkeletonSet& set : system.sets) {
        if (!ReadSkeletonSet(r, set))
            return false;
    }
    // The models come before the sets in the file, so their references can be checked only once
    // both have been read.
    for (const FigureModel& figure : system.models) {
        if (figure.skeletonSet < 0 || figure.skeletonSet >= setCount)
            return r.Fail("figure names a skeleton set outside the file");
        const int bodies = CountBodySlots(system.sets[size_t(figure.skeletonSet)]);
        if (!JointsFitSkeleton(figure.model, bodies))
            return r.Fail("figure point names a body outside its skeleton");
    }
    return true;
}

} // namespace

void InitHumanSystem(HumanSystem& system)
{
    system = HumanSystem{};
}

int ReadHumanData(HumanSystem& system, DataFile& reader, int version, const char* subject, const char** reason)
{
    // Everything is read into a local system and moved over only on success, so a bad file leaves
    // the caller's models and sets as they were.
    HumanSystem read;
    HumanReading r{reader, version};
    if (!ReadHumanRecords(r, read)) {
        const char* error = r.error ? r.error : "bad record";
        LogPrintf("LoadHumans : %s : %s", error, DisplayPath(subject).c_str());
        if (reason != nullptr)
            *reason = error;
        return 0;
    }
    // Only the models and sets are replaced. Variants point into the models, so BuildFigures has
    // to run before variants are used again, as LoadHumans does.
    system.models = std::move(read.models);
    system.sets = std::move(read.sets);
    return 1;
}

int ReadHumanFile(HumanSystem& system, const char* fileName, Screen* screen, const char** reason)
{
    DataFile reader;
    int version = 0;
    const char* error = LoadDataFile(reader, screen, fileName, HumanSystemMagic, version, HumanSystemVersion, false);
    if (!reader.IsOpen()) {
        // A file that does not open is reported through the reason alone; a bad record is also
        // logged, by ReadHumanData.
        if (reason != nullptr)
            *reason = error;
        return 0;
    }
    int ok = ReadHumanData(system, reader, version, fileName, reason);
    CloseDataFile(reader);
    return ok;
}

int LoadHumans(HumanSystem& system, Screen* screen, const char** reason)
{
    // A loaded system is refused and not replaced, so figures in use keep their models. FreeHumans
    // must come first.
    if (system.loaded) {
        if (reason != nullptr)
            *reason = "already loaded";
        return 0;
    }
    if (!ReadHumanFile(system, HumanSystemFile, screen, reason))
        return 0;
    // The flag is set only after the figures are built, because the lookups below take it as leave
    // to read the variants. After a failed read it stays 0 and the load can be tried again.
    BuildFigures(system);
    system.loaded = 1;
    return 1;
}

void FigureNodeRelease::operator()(MeshNode* node) const
{
    if (!node)
        return;
    // The tree is taken down while its root still exists; only then is the root itself deleted.
    DestroySceneNodeTree(*node);
    delete node;
}

namespace {

// What a figure model's points follow: the rest transform of every built
// body of its skeleton and each body's mirrored twin.
struct FigureJoints {
    std::vector<FixedTransform> rest;
    std::vector<int16_t> twin;
    FigureJointTable table;
};

void MakeFigureJoints(const SkeletonSet& set, const BuiltSkeleton& built, FigureJoints& out)
{
    const int count = built.BodyCount();
    const std::vector<ObjectState> snapshot = SnapshotSkeleton(built);
    out.rest.assign(size_t(count), IdentityTransform);
    // -1 means no twin. Only the first body of a pair gets an entry: with firstBody 2, twin[2] is
    // 3 and twin[3] stays -1.
    out.twin.assign(size_t(count), int16_t(-1));
    for (int b = 0; b < count && size_t(b) < snapshot.size(); b++)
        out.rest[size_t(b)] = {snapshot[size_t(b)].rotation, snapshot[size_t(b)].position};
    for (const BodySpec& spec : set.bodies)
        if ((spec.flags & 1) && spec.firstBody >= 0 && spec.firstBody + 1 < count)
            out.twin[size_t(spec.firstBody)] = static_cast<int16_t>(spec.firstBody + 1);
    // The table points into the two vectors of the same object, so it is filled after they have
    // their final size and is valid only while that object lives unchanged.
    out.table = {out.rest.data(), out.twin.data(), count};
}

// The variant's four drawable levels, built for its colour row with the
// points following their bodies at rest.
void BuildVariantNodes(HumanSystem& system, FigureModel& figure, const FigureJointTable& joints, FigureVariant& variant)
{
    for (int level = 0; level < 4; level++) {
        auto* node = new MeshNode;
        // The system's list takes the node before it is built, and the variant keeps a bare
        // pointer. A copy of the variant therefore shares the nodes and does not own them.
        system.variantNodes.emplace_back(node);
        node->ResetNode();
        BuildFigureMeshNode(figure.model, *node, level, variant.row, joints);
        variant.nodes[level] = node;
    }
}

} // namespace

void BuildFigures(HumanSystem& system)
{
    // Rebuilds all that is derived from the models and sets. The variants go first, since they
    // hold bare pointers to the nodes cleared next.
    system.variants.clear();
    system.variantNodes.clear();
    system.built.clear();
    // One built skeleton for each set under the same index, so a figure's skeletonSet finds both.
    // They are built before the models because MakeFigureJoints needs the firstBody that
    // BuildSkeleton writes.
    system.built.resize(system.sets.size());
    for (size_t i = 0; i < system.sets.size(); i++)
        BuildSkeleton(system.sets[i], system.built[i]);
    for (FigureModel& figure : system.models) {
        // Made anew for each model and kept alive through the row loop, in which the table's
        // pointers are used.
        FigureJoints joints;
        const int set = figure.skeletonSet;
        if (set >= 0 && size_t(set) < system.sets.size())
            MakeFigureJoints(system.sets[size_t(set)], system.built[size_t(set)], joints);
        // The drawing's requests mark the surfaces' flags; the record keeps
        // the file's own, so that what was read writes back the same.
        std::vector<std::pair<uint8_t, uint8_t>> fileFlags;
        for (const ModelSurface& surface : figure.model.surfaces)
            fileFlags.emplace_back(surface.flags, surface.sky);
        LoadModelTextures(figure.model, 0, 0, 0, AllModelParts);
        // One variant for each row of the colour grid: a model with 3 rows gives three
        // neighbouring variants, and one with none gives no variant.
        for (int row = 0; row < figure.model.grid.rows; row++) {
            FigureVariant variant;
            variant.flags = figure.flags;
            variant.skeletonSet = figure.skeletonSet;
            variant.value = figure.value;
            // Points at the element in the system's model vector, which must not be resized or
            // replaced while variants exist.
            variant.model = &figure.model;
            variant.row = row;
            BuildVariantNodes(system, figure, joints.table, variant);
            system.variants.push_back(variant);
        }
        // Put back after the last row, since the flags marked by LoadModelTextures have to last
        // while the nodes are built.
        for (size_t i = 0; i < fileFlags.size(); i++)
            std::tie(figure.model.surfaces[i].flags, figure.model.surfaces[i].sky) = fileFlags[i];
    }
}

void FreeHumans(HumanSystem& system)
{
    if (!system.loaded)
        return;
    // Assigning an empty system also clears the loaded flag, so a second call does nothing and
    // LoadHumans may run again.
    InitHumanSystem(system);
}

void ReloadHumans(HumanSystem& system)
{
    if (!system.loaded)
        return;
    // The models, the sets and the loaded flag stay, so no file is read. Indices of variants
    // remain good, since the order comes from models and rows, but pointers to variants or their
    // nodes do not.
    system.variants.clear();
    system.built.clear();
    BuildFigures(system);
}

int LoadHumans(Screen* screen, const char** reason) { return LoadHumans(MutableHumans, screen, reason); }
void FreeHumans() { FreeHumans(MutableHumans); }
void ReloadHumans() { ReloadHumans(MutableHumans); }

// Writes only what the file defines. Built skeletons, variants, firstBody and firstJoint are left
// out, as loading works them out again. The order must match ReadHumanRecords and ReadSkeletonSet
// field by field.
int SaveHumanFile(const HumanSystem& system, const char* fileName)
{
    DataFile writer;
    CreateDataFile(writer, nullptr, fileName, HumanSystemMagic, HumanSystemVersion);
    if (!writer.IsOpen())
        return 0;
    WriteInt(writer, static_cast<int>(system.models.size()));
    for (const FigureModel& figure : system.models) {
        WriteInt(writer, figure.flags);
        WriteInt(writer, figure.skeletonSet);
        WriteFloat(writer, figure.value);
        WriteObjectModel(figure.model, writer, 1);
    }
    WriteInt(writer, static_cast<int>(system.sets.size()));
    for (const SkeletonSet& set : system.sets) {
        WriteFloat(writer, set.density);
        WriteInt(writer, static_cast<int>(set.bodies.size()));
        for (const BodySpec& spec : set.bodies) {
            WriteInt(writer, spec.flags);
            for (float h : spec.halfSize)
                WriteFloat(writer, h);
            WriteVectorInts(writer, spec.position);
            for (float a : spec.angle)
                WriteFloat(writer, a);
            WriteBlock(writer, spec.colour, 4);
        }
        // The reader stops after the bodies under this same test, so one more int here would be
        // taken for the start of the next set.
        if (CountBodySlots(set) <= SkeletonSlotThreshold)
            continue;
        WriteInt(writer, static_cast<int>(set.joints.size()));
        for (const JointSpec& spec : set.joints) {
            WriteInt(writer, spec.kind);
            WriteInt(writer, spec.flags);
            WriteVectorInts(writer, spec.anchor);
            for (float a : spec.angle)
                WriteFloat(writer, a);
            WriteFloat(writer, spec.limit[0]);
            WriteFloat(writer, spec.limit[1]);
            WriteInt(writer, spec.bodyA);
            WriteInt(writer, spec.bodyB);
        }
        // Held to the array's size, so that the loop stays inside it and the reader accepts the
        // count.
        const int animations = set.animationCount < AnimationSlotCount ? set.animationCount
                                                                        : AnimationSlotCount;
        WriteInt(writer, animations);
        for (int i = 0; i < animations; i++)
            WriteAnimHolder(set.animations[i], writer);
        WriteInt(writer, static_cast<int>(set.poses.size()));
        for (const Pose& pose : set.poses) {
            WriteInt(writer, pose.flags);
            WriteInt(writer, pose.useMask);
            WriteBlock(writer, pose.carried, 16);
            WriteAnimHolder(pose.animationA, writer);
            if (pose.flags & PoseFlagBlend) {
                WriteAnimHolder(pose.animationB, writer);
                WriteFloat(writer, pose.blendStart);
                WriteFloat(writer, pose.blendEnd);
            }
        }
    }
    return CloseDataFile(writer);
}

// Gives the first driver variant whose skeleton set has this number. With none it returns the
// variant count, one past the last index, so the result must be tested before it is used; with
// nothing loaded it returns 0.
int FindFigureOfGender(int gender)
{
    if (!Humans.loaded)
        return 0;
    const int count = static_cast<int>(Humans.variants.size());
    for (int i = 0; i < count; i++) {
        const FigureVariant& v = Humans.variants[size_t(i)];
        if ((v.flags & FigureFlagDriver) && v.skeletonSet == gender)
            return i;
    }
    return count;
}

int FindLastFigureOfGender(int gender)
{
    if (!Humans.loaded)
        return 0;
    // Index 0 need not be looked at, because 0 is the answer in any case when no later variant
    // fits. Unlike FindFigureOfGender, a failed search thus gives an index and not the count.
    for (int i = static_cast<int>(Humans.variants.size()) - 1; i >= 1; i--) {
        const FigureVariant& v = Humans.variants[size_t(i)];
        if ((v.flags & FigureFlagDriver) && v.skeletonSet == gender)
            return i;
    }
    return 0;
}

// The gender is the number of the variant's skeleton set; 2 is the answer for an index outside the
// list or when nothing is loaded.
int GetFigureGender(int index)
{
    if (!Humans.loaded || index < 0 || index >= static_cast<int>(Humans.variants.size()))
        return 2;
    return Humans.variants[size_t(index)].skeletonSet;
}

// The result points into the variant list and is good only until BuildFigures, ReloadHumans or
// FreeHumans changes it. It is null when no variant has the flag.
const FigureVariant* FindMarshalFigure(const HumanSystem& system)
{
    for (const FigureVariant& v : system.variants) {
        if (v.flags & FigureFlagMarshal)
            return &v;
    }
    return nullptr;
}

// Figures: skeletons built from their sets, animations, the figure file
// and the look-ups by gender.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model_fixture.h"
#include "support/temp_folder.h"
#include "world/local.h"

namespace {

// A set of one root box and fifteen mirrored pairs: 31 body slots, one
// more than the smallest set that carries joints, animations and poses.
SkeletonSet MakeSet(int pairs = 15)
{
    SkeletonSet set;
    set.density = 980.0f;
    BodySpec root;
    root.halfSize[0] = 0.2f;
    root.halfSize[1] = 0.1f;
    root.halfSize[2] = 0.3f;
    // Raw 16.16 values: 60000 is about 0.92 m.
    root.position = MakeFixedVector(0, 3000, 60000);
    // Three unequal angles make the order of the turns matter, so a swapped axis shows in the rest
    // rotation check.
    root.angle[0] = 0.3f;
    root.angle[1] = -0.2f;
    root.angle[2] = 0.7f;
    set.bodies.push_back(root);
    for (int i = 1; i <= pairs; i++) {
        BodySpec spec;
        // Flag 1 gives this spec two body slots, itself and its mirror image. The root has no flag
        // and takes one, hence 1 + 2 x 15 = 31.
        spec.flags = 1;
        spec.halfSize[0] = 0.02f + 0.01f * i;
        spec.halfSize[1] = 0.03f;
        spec.halfSize[2] = 0.04f + 0.005f * i;
        spec.position = MakeFixedVector(6553 * i, 3276 * i, 65536 - 3276 * i);
        spec.angle[0] = 0.1f * i;
        spec.angle[1] = 0.05f * i;
        spec.angle[2] = -0.07f * i;
        set.bodies.push_back(spec);
        JointSpec joint;
        // Odd pairs get kind 1, which the joint test treats as a hinge, and even pairs kind 0, so
        // one set covers both ways of working out a rest rotation.
        joint.kind = i % 2;
        joint.flags = 1;
        joint.anchor = MakeFixedVector(3000 * i, 1000, 59000);
        joint.limit[0] = 60.0f;
        // In degrees, and different for each pair. The built joint holds the chord 2 sin(angle /
        // 2) instead: 21 degrees for i = 1 becomes about 0.364.
        joint.limit[1] = 20.0f + i;
        // These index the set's body specs, not the built slots. Spec 4, for example, is built
        // into slots 7 and 8.
        joint.bodyA = 0;
        joint.bodyB = i;
        joint.angle[0] = 0.2f;
        joint.angle[1] = 0.3f;
        joint.angle[2] = 0.4f;
        set.joints.push_back(joint);
    }
    return set;
}

// Independent 3x3 rotations in double.
struct M3 {
    // Row by row, for column vectors, the same layout as FloatMatrix.
    double m[9];
};
// The product applies b to a point first, then a.
M3 Mul(const M3& a, const M3& b)
{
    // Zeroed because the loops below add into it.
    M3 r{};
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            for (int k = 0; k < 3; k++)
                r.m[i * 3 + j] += a.m[i * 3 + k] * b.m[k * 3 + j];
    return r;
}
M3 Rx(double a) { return {{1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a)}}; }
M3 Ry(double a) { return {{std::cos(a), 0, std::sin(a), 0, 1, 0, -std::sin(a), 0, std::cos(a)}}; }
M3 Rz(double a) { return {{std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1}}; }
M3 FromFloat(const FloatMatrix& f)
{
    M3 r;
    for (int i = 0; i < 9; i++)
        r.m[i] = f.m[i];
    return r;
}
// EXPECT rather than ASSERT, so one failure reports every entry that is off, and the caller's loop
// goes on.
void ExpectNear(const M3& a, const M3& b, double tolerance, const std::string& what)
{
    for (int i = 0; i < 9; i++)
        EXPECT_NEAR(a.m[i], b.m[i], tolerance) << what << " entry " << i;
}

// Gives each test fresh core and world tables and a folder of its own. The files that tests save
// under relative names are read back through that folder.
class HumanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Some tests end with figures loaded or a draw hook replaced, and LoadHumans returns 0
        // when figures are already loaded, so the tables shared by the whole process are reset
        // before each test.
        ResetCoreTables();
        ResetWorldTables();
    }
    TempFolder folder;
};

// Rebuilds each body's mass, moments, corners and rest pose from its spec in double and compares
// them with what BuildSkeleton made, for the body itself and for its mirrored twin.
TEST_F(HumanTest, BodiesAreBoxesWithTheirMassInertiaAndRestPose)
{
    SkeletonSet set = MakeSet();
    BuiltSkeleton built;
    // Fills in both arguments: the bodies and joints go into built, and the first slot or joint
    // number of each spec is written back into the set, where the checks below read it.
    BuildSkeleton(set, built);
    ASSERT_EQ(CountBodySlots(set), 31);
    ASSERT_EQ(built.BodyCount(), 31);
    EXPECT_EQ(built.bodies.secondCount, 30) << "the joint count";
    for (size_t s = 0; s < set.bodies.size(); s++) {
        const BodySpec& spec = set.bodies[s];
        // The root takes slot 0 and each earlier pair two slots, so spec 3 starts at slot 5 and
        // its twin is slot 6.
        EXPECT_EQ(spec.firstBody, s == 0 ? 0 : int(2 * s - 1));
        for (int side = 0; side < ((spec.flags & 1) ? 2 : 1); side++) {
            const ObjectBody& body = built.Body(spec.firstBody + side);
            EXPECT_EQ(built.looks[size_t(spec.firstBody + side)].halfSize[2], spec.halfSize[2]);
            // A solid box of full sizes a, b, c: mass rho a b c and
            // moments m (b^2 + c^2) / 12 about its centre.
            const double a = 2.0 * spec.halfSize[0], b = 2.0 * spec.halfSize[1], c = 2.0 * spec.halfSize[2];
            // For the root: 980 x 0.4 x 0.2 x 0.6 = 47.04, which gives a moment about x of 47.04 x
            // (0.04 + 0.36) / 12 = 1.568.
            const double mass = set.density * a * b * c;
            EXPECT_NEAR(body.mass, mass, mass * 1e-5);
            EXPECT_NEAR(body.inertia.m[0], mass * (b * b + c * c) / 12, mass * 1e-5);
            EXPECT_NEAR(body.inertia.m[4], mass * (a * a + c * c) / 12, mass * 1e-5);
            EXPECT_NEAR(body.inertia.m[8], mass * (a * a + b * b) / 12, mass * 1e-5);
            // The box's own axes are its principal axes, so the tensor is diagonal and each
            // diagonal entry of the inverse is a plain reciprocal.
            EXPECT_EQ(body.inertia.m[1], 0.0f);
            EXPECT_NEAR(body.inertia.m[0] * body.inverseInertia.m[0], 1.0, 1e-5);
            EXPECT_EQ(body.BodyKind(), 2);
            ASSERT_EQ(body.pointCount, 8);
            // Stiffness and damping grow with the mass, 1000 and 50 per unit of it, so the
            // tolerances scale with the mass too. The root gets 47040 and 2352.
            EXPECT_NEAR(body.stiffness, 1000 * mass, mass * 1e-2);
            EXPECT_NEAR(body.damping, 50 * mass, mass * 1e-3);
            // Every corner lies on the bounding sphere.
            for (int k = 0; k < 8; k++) {
                const Vec3& corner = body.points[k].local;
                double r = std::sqrt(corner.x * corner.x + corner.y * corner.y + corner.z * corner.z);
                EXPECT_NEAR(r, body.radius, 1e-6);
            }
            // These four checks pin the corner order that other code may index by: corner 0 is on
            // the positive x side, and corners 1, 2 and 4 are on the negative side in x, y and z
            // respectively.
            EXPECT_EQ(body.points[0].local.x, spec.halfSize[0]);
            EXPECT_EQ(body.points[1].local.x, -spec.halfSize[0]);
            EXPECT_EQ(body.points[2].local.y, -spec.halfSize[1]);
            EXPECT_EQ(body.points[4].local.z, -spec.halfSize[2]);

            // The rest rotation is orthonormal with determinant 1, turns
            // about z, x and y in that order, and the mirrored body is its
            // reflection in x.
            const M3 r = FromFloat(body.rotation);
            M3 rt;
            for (int i = 0; i < 3; i++)
                for (int j = 0; j < 3; j++)
                    rt.m[i * 3 + j] = r.m[j * 3 + i];
            // A rotation times its transpose is the identity. A reflection passes this as well,
            // which is why the determinant is checked next.
            ExpectNear(Mul(r, rt), M3{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, 1e-6, "orthonormal");
            const double det = r.m[0] * (r.m[4] * r.m[8] - r.m[5] * r.m[7]) -
                               r.m[1] * (r.m[3] * r.m[8] - r.m[5] * r.m[6]) +
                               r.m[2] * (r.m[3] * r.m[7] - r.m[4] * r.m[6]);
            EXPECT_NEAR(det, 1.0, 1e-6);
            // With column vectors the rightmost factor, the turn about y, reaches a point first.
            M3 expected = Mul(Mul(Rz(spec.angle[0]), Rx(spec.angle[1])), Ry(spec.angle[2]));
            FixedVector position = spec.position;
            if (side == 1) {
                const M3 mirror{{-1, 0, 0, 0, 1, 0, 0, 0, 1}};
                // Mirroring on both sides keeps the determinant at +1, so the twin has a true
                // rotation. The effect is to reverse the turns about z and y and keep the one
                // about x.
                expected = Mul(Mul(mirror, expected), mirror);
                position.x = -position.x;
            }
            ExpectNear(r, expected, 1e-6, "rest rotation");
            // Compared exactly, since negating a 16.16 value loses nothing.
            EXPECT_EQ(body.position, position);
        }
    }
}

// Checks each built joint from both of its ends: the anchors held in the two bodies' own frames
// must meet at one point of the figure, and the rest rotation must lead from body A's frame to the
// expected one.
TEST_F(HumanTest, JointsAnchorBothBodiesAtTheSamePoint)
{
    SkeletonSet set = MakeSet();
    BuiltSkeleton built;
    BuildSkeleton(set, built);
    ASSERT_EQ(built.joints.size(), 30u);
    for (size_t j = 0; j < set.joints.size(); j++) {
        const JointSpec& spec = set.joints[j];
        // Every joint of this set is mirrored and takes two places, so joint 4 of the set is built
        // as joints 8 and 9.
        EXPECT_EQ(spec.firstJoint, int(2 * j));
        for (int side = 0; side < 2; side++) {
            const SkeletonJoint& joint = built.joints[size_t(spec.firstJoint + side)];
            // Body A is the root, which has no twin, so both sides hang on slot 0. Only body B
            // moves on to the twin's slot.
            EXPECT_EQ(joint.bodyA, 0);
            EXPECT_EQ(joint.bodyB, set.bodies[size_t(spec.bodyB)].firstBody + side);
            // Taking each body's anchor back to the figure's frame gives
            // the anchor (mirrored in x on the second side).
            const double anchor[3] = {(side ? -1.0 : 1.0) * spec.anchor.x.raw / 65536.0,
                                      spec.anchor.y.raw / 65536.0, spec.anchor.z.raw / 65536.0};
            for (int end = 0; end < 2; end++) {
                const ObjectBody& body = built.Body(end ? joint.bodyB : joint.bodyA);
                const Vec3& local = end ? joint.anchorB : joint.anchorA;
                const float* r = body.rotation.m;
                const double p[3] = {body.position.x.raw / 65536.0, body.position.y.raw / 65536.0,
                                     body.position.z.raw / 65536.0};
                // Rotates the local anchor by the body's rest rotation and adds its position. The
                // tolerance is less than one 16.16 step, about 1.5e-5 m.
                for (int i = 0; i < 3; i++)
                    EXPECT_NEAR(p[i] + r[i * 3] * local.x + r[i * 3 + 1] * local.y + r[i * 3 + 2] * local.z,
                                anchor[i], 1e-5)
                        << "joint " << j << " side " << side << " end " << end;
            }
            // Limits are the chords of the limit angles.
            EXPECT_NEAR(joint.limit[1], 2 * std::sin(spec.limit[1] * M_PI / 360), 1e-6);
            // A hinge's rest rotation is body B's turned about its own x.
            const M3 a = FromFloat(built.Body(joint.bodyA).rotation);
            // The rest rotation is held relative to body A, so multiplying by A's rotation brings
            // it into the figure's frame.
            const M3 world = Mul(a, FromFloat(joint.restRotation));
            // A hinge needs no sign for its second side: body B's rotation is already the mirrored
            // one, and a turn about x is the same in a mirror across x.
            if (spec.kind == 1) {
                const M3 b = FromFloat(built.Body(joint.bodyB).rotation);
                ExpectNear(world, Mul(b, Rx(spec.angle[1])), 1e-5, "hinge");
            } else {
                // Mirroring in x reverses turns about z and y but not about x, as for the bodies'
                // rest rotations.
                const double sign = side ? -1.0 : 1.0;
                ExpectNear(world, Mul(Mul(Rz(sign * spec.angle[0]), Rx(spec.angle[1])), Ry(sign * spec.angle[2])),
                           1e-5, "joint");
            }
        }
    }
}

// Writes an animation record storing stored body states per key, followed
// by a marker, and reads it for a skeleton of bodies bodies.
TEST_F(HumanTest, AnimationKeepsItsPlaceWhateverBodyCountItStores)
{
    constexpr int Bodies = 5;
    // More states than the skeleton has bodies, exactly as many, and fewer: 8, 5 and 3 against 5.
    for (int stored : {Bodies + 3, Bodies, Bodies - 2}) {
        {
            // The inner block ends the writer's life before the reader opens the same file.
            DataFile writer;
            CreateDataFile(writer, nullptr, "a.ban", AnimationMagic, AnimationVersion);
            WriteInt(writer, 7);
            WriteFloat(writer, 2.5f);
            // The two 16-bit counts are the number of keys and then the number of body states
            // stored in each key.
            WriteShort(writer, 2);
            WriteShort(writer, stored);
            for (int key = 0; key < 2; key++) {
                WriteFloat(writer, key * 0.5f);
                // A state is twelve integers, nine of rotation and then three of position. Each
                // value encodes its place: key 1, body 2, position z is 1000 + 200 + 11 = 1211, so
                // a shifted read gives a wrong number.
                for (int b = 0; b < stored; b++)
                    for (int v = 0; v < 12; v++)
                        WriteInt(writer, 1000 * key + 100 * b + v);
            }
            // Stands where the next record would begin.
            WriteInt(writer, 0x5A5A5A5A);
            ASSERT_EQ(CloseDataFile(writer), 1);
        }
        DataFile reader;
        int version = 0;
        LoadDataFile(reader, nullptr, "a.ban", AnimationMagic, version, AnimationVersion, false);
        ASSERT_TRUE(reader.IsOpen());
        AnimHolder animation;
        ASSERT_EQ(ReadAnimHolder(animation, reader, Bodies), 1) << stored;
        EXPECT_EQ(animation.mode, 7);
        EXPECT_EQ(animation.rate, 2.5f);
        ASSERT_EQ(animation.keys.size(), 2u);
        for (int key = 0; key < 2; key++) {
            EXPECT_EQ(animation.keys[size_t(key)].time, key * 0.5f);
            // The loaded key has one state per skeleton body, whatever number the file held.
            ASSERT_EQ(animation.keys[size_t(key)].states.size(), size_t(Bodies));
            for (int b = 0; b < Bodies; b++) {
                const ObjectState& s = animation.keys[size_t(key)].states[size_t(b)];
                // With 3 states stored, bodies 0 to 2 keep theirs, and bodies 3 and 4 are filled
                // with the identity and the zero position.
                if (b < stored) {
                    EXPECT_EQ(s.rotation.m[0].raw, 1000 * key + 100 * b);
                    EXPECT_EQ(s.position.z.raw, 1000 * key + 100 * b + 11);
                } else {
                    EXPECT_EQ(s.rotation, IdentityMatrix);
                    EXPECT_EQ(s.position, ZeroVector);
                }
            }
        }
        // With 8 states stored, three surplus states of twelve integers must be consumed in each
        // key. Leaving them unread would return one of their values here instead of the marker.
        EXPECT_EQ(ReadInt(reader), 0x5A5A5A5A) << "next record intact, stored " << stored;
    }
}

// A small file must not make a huge pose table: keys that store no states
// still get one per body of the skeleton.
TEST_F(HumanTest, AnimationThatWouldExpandBeyondTheBoundIsRefused)
{
    // The file holds only four bytes per key here, yet each key would expand to 200 states: 819200
    // states for 4096 keys and 13107000 for 65535, the largest count 16 bits can hold.
    for (int keys : {4096, 65535}) {
        DataFile writer;
        CreateDataFile(writer, nullptr, "wide.ban", AnimationMagic, AnimationVersion);
        WriteInt(writer, 0);
        WriteFloat(writer, 1.0f);
        WriteShort(writer, keys);
        WriteShort(writer, 0);
        for (int key = 0; key < keys; key++)
            WriteFloat(writer, float(key));
        ASSERT_EQ(CloseDataFile(writer), 1);
        AnimHolder animation;
        // The expected result follows MaxAnimationStates, with a product equal to the bound still
        // accepted.
        EXPECT_EQ(LoadAnimation(animation, nullptr, "wide.ban", 200), keys * 200 <= MaxAnimationStates ? 1 : 0)
            << keys;
    }
}

// Patches the version inside a saved file and expects only 249 to 251 to load, with a refused
// version on each side of that range.
TEST_F(HumanTest, AnimationFilesOfOldOrLaterVersionsAreRefused)
{
    AnimHolder animation;
    animation.keys.resize(1);
    animation.keys[0].states.assign(3, ObjectState{IdentityMatrix, ZeroVector});
    ASSERT_EQ(SaveAnimation(animation, "a.ban"), 1);
    std::string bytes = folder.ReadFile("a.ban");
    for (int version : {247, 248, 249, 250, 251, 252}) {
        // The version lies at bytes 6 and 7 of the file, high byte first, so 250 is stored as 0
        // and 0xFA.
        bytes[7] = static_cast<char>(version & 0xFF);
        bytes[6] = static_cast<char>(version >> 8);
        folder.WriteFile("v.ban", bytes);
        AnimHolder loaded;
        EXPECT_EQ(LoadAnimation(loaded, nullptr, "v.ban", 3), version >= 249 && version <= 251 ? 1 : 0)
            << version;
    }
    for (size_t length = 0; length < bytes.size(); length++) {
        folder.WriteFile("cut.ban", bytes.substr(0, length));
        AnimHolder loaded;
        EXPECT_EQ(LoadAnimation(loaded, nullptr, "cut.ban", 3), 0) << length;
        EXPECT_TRUE(loaded.keys.empty());
    }
}

// A figure file of two sets and one figure per set, saved and loaded.
HumanSystem MakeSystem()
{
    // The base for the file tests: valid as it stands, so that a test can spoil a single value and
    // know what caused the refusal.
    HumanSystem system;
    system.sets = {MakeSet(), MakeSet()};
    system.sets[1].density = 900.0f;
    for (SkeletonSet& set : system.sets) {
        set.animationCount = 1;
        set.animations[0].keys.resize(2);
        // One state per body slot of the 31-slot set.
        for (AnimationKey& key : set.animations[0].keys)
            key.states.assign(31, ObjectState{IdentityMatrix, MakeFixedVector(1, 2, 3)});
        Pose pose;
        pose.flags = PoseFlagBlend;
        pose.useMask = PoseUseDefault;
        pose.animationA = set.animations[0];
        pose.animationB = set.animations[0];
        pose.blendStart = 0.25f;
        pose.blendEnd = 0.75f;
        // The second pose has only its first animation, so a file made from this system also
        // covers an animation with no keys.
        set.poses = {pose, Pose{}};
        set.poses[1].animationA.keys.resize(1);
        set.poses[1].animationA.keys[0].states.assign(31, ObjectState{IdentityMatrix, ZeroVector});
    }
    for (int gender = 0; gender < 2; gender++) {
        FigureModel& figure = system.models.emplace_back();
        figure.flags = FigureFlagDriver | (gender ? FigureFlagMarshal : 0);
        figure.skeletonSet = gender;
        fixture::MakeBox(figure.model, gender ? "female" : "male");
        // A point's joint is the body slot that carries it and must be below the slot count. Steps
        // of 4 spread the box's corners over slots 0, 4, 8 and so on up to 28.
        for (size_t i = 0; i < figure.model.points.size(); i++)
            figure.model.points[i].joint = static_cast<uint8_t>(i * 4);
        // One colour row for the first figure and two for the second, which makes three variants
        // in all. The cells are resized afterwards so that they match rows x columns.
        figure.model.grid.rows = 1 + gender;
        figure.model.grid.cells.resize(size_t(figure.model.grid.rows * figure.model.grid.columns));
    }
    return system;
}

// Takes a figure file through its whole life: save, load, refusal of a second load, save again
// byte for byte, reload and free.
TEST_F(HumanTest, FigureFileLoadsBuildsAndRewritesTheSameBytes)
{
    // Writing a placeholder file creates the folder that the figure file is saved into.
    folder.WriteFile("data/hmn/.keep", "");
    HumanSystem system = MakeSystem();
    ASSERT_EQ(SaveHumanFile(system, HumanSystemFile), 1);
    ASSERT_EQ(LoadHumans(nullptr), 1);
    EXPECT_EQ(LoadHumans(nullptr), 0) << "already loaded";
    ASSERT_EQ(Humans.sets.size(), 2u);
    EXPECT_EQ(Humans.sets[1].density, 900.0f);
    EXPECT_EQ(Humans.built[1].BodyCount(), 31);
    EXPECT_EQ(Humans.built[1].joints.size(), 30u);
    ASSERT_EQ(Humans.variants.size(), 3u) << "one variant per colour row";
    // Variants follow the figures in order and then their rows, so index 2 is the second figure's
    // second row.
    EXPECT_EQ(Humans.variants[2].row, 1);
    EXPECT_EQ(Humans.sets[0].poses[0].blendEnd, 0.75f);
    EXPECT_EQ(Humans.sets[0].poses[1].animationB.keys.size(), 0u);
    ASSERT_EQ(SaveHumanFile(Humans, "again.hmn"), 1);
    // Equal bytes show that loading and building change nothing that the file stores.
    EXPECT_EQ(folder.ReadFile("again.hmn"), folder.ReadFile("data/hmn/hmn.hmn"));

    ReloadHumans();
    // Still three: a reload replaces the variants and does not add to them.
    EXPECT_EQ(Humans.variants.size(), 3u);
    FreeHumans();
    EXPECT_EQ(Humans.loaded, 0);
    EXPECT_TRUE(Humans.models.empty());
}

// Any material will do for the figure's parts: the test looks at vertices.
Material* AnyMaterial(const char*, int, int, int, uint8_t* sky)
{
    // Only the address is used, as a material that is not null. It points at an int, so nothing
    // may read a Material through it.
    static int stand;
    // The caller may pass null when it does not want the sky flag.
    if (sky)
        *sky = 0;
    return reinterpret_cast<Material*>(&stand);
}

TEST_F(HumanTest, EveryVariantHasFourLevelsWhoseVerticesRideTheirBodies)
{
    // Starts from the current hooks so that only the material look-up changes. It must be set
    // before LoadHumans, because the nodes checked below are already built when that returns.
    WorldDrawHooks hooks = GetWorldDrawHooks();
    hooks.getMaterialTexture = AnyMaterial;
    SetWorldDrawHooks(hooks);
    folder.WriteFile("data/hmn/.keep", "");
    ASSERT_EQ(SaveHumanFile(MakeSystem(), HumanSystemFile), 1);
    ASSERT_EQ(LoadHumans(nullptr), 1);
    ASSERT_EQ(Humans.variants.size(), 3u);
    for (const FigureVariant& variant : Humans.variants) {
        // Indexed by body slot, as each vertex's matrixIndex is.
        const std::vector<ObjectState> rest = SnapshotSkeleton(Humans.built[size_t(variant.skeletonSet)]);
        for (int level = 0; level < 4; level++) {
            // A level without geometry still has a node, one with no vertices.
            ASSERT_NE(variant.nodes[level], nullptr);
            const MeshNode& node = *variant.nodes[level];
            // The box has two levels; the others are empty.
            EXPECT_EQ(node.vertices.empty(), level >= variant.model->levelCount) << level;
            for (const BuiltVertex& v : node.vertices) {
                // Back through its body's rest place, a vertex is its
                // model point again (x negated on the twin side).
                ASSERT_LT(v.matrixIndex, rest.size());
                const ObjectState& body = rest[v.matrixIndex];
                FixedVector placed;
                // The vertex is stored in its body's frame. The body's rest state carries it back
                // into the figure's frame, where the model's points are.
                TransformPoint(FixedTransform{body.rotation, body.position}, v.position, placed);
                // A built vertex does not say which model point it came from, so all points are
                // searched for one with the right body and the right place.
                bool found = false;
                for (const ModelPoint& p : variant.model->points) {
                    const int32_t x = (v.flags & BuiltVertexTwin) ? -p.position.x.raw : p.position.x.raw;
                    const bool twin = (v.flags & BuiltVertexTwin) != 0;
                    // A twin vertex may ride the slot after its point's joint, since a mirrored
                    // body's twin directly follows it.
                    const bool carried = p.joint == v.matrixIndex || (twin && p.joint + 1 == v.matrixIndex);
                    // Four raw units, about 0.06 mm, allow for the rounding of two changes of
                    // frame in 16.16.
                    const bool same = carried && std::abs(placed.x.raw - x) <= 4 &&
                                      std::abs(placed.y.raw - p.position.y.raw) <= 4 &&
                                      std::abs(placed.z.raw - p.position.z.raw) <= 4;
                    found = found || same;
                }
                EXPECT_TRUE(found) << "vertex of body " << int(v.matrixIndex) << " is no point that body carries";
            }
        }
    }
    // The record keeps the file's surface flags.
    ASSERT_EQ(SaveHumanFile(Humans, "again.hmn"), 1);
    EXPECT_EQ(folder.ReadFile("again.hmn"), folder.ReadFile("data/hmn/hmn.hmn"));
}

TEST_F(HumanTest, FigureFilesWithBadCountsOrIndexesAreRefused)
{
    struct Case {
        const char* what;
        void (*spoil)(HumanSystem&);
    };
    // Each value lies just outside its range. With two sets, 31 slots and 16 body specs, the first
    // bad numbers are 2, 31 and 16, and -1 tests the lower end.
    const Case cases[] = {
        {"skeleton set of a figure", [](HumanSystem& s) { s.models[1].skeletonSet = 2; }},
        {"negative skeleton set", [](HumanSystem& s) { s.models[0].skeletonSet = -1; }},
        {"joint of a point", [](HumanSystem& s) { s.models[0].model.points[3].joint = 31; }},
        {"body of a joint", [](HumanSystem& s) { s.sets[1].joints[4].bodyB = 16; }},
        {"negative body of a joint", [](HumanSystem& s) { s.sets[0].joints[0].bodyA = -1; }},
    };
    for (const Case& c : cases) {
        // A new system for each case, so that one spoiled value never hides behind another.
        HumanSystem system = MakeSystem();
        c.spoil(system);
        // Saving does not check the indexes, so the bad file can be written. The refusal has to
        // come from reading.
        ASSERT_EQ(SaveHumanFile(system, "bad.hmn"), 1);
        HumanSystem loaded;
        EXPECT_EQ(ReadHumanFile(loaded, "bad.hmn", nullptr), 0) << c.what;
        // A refused file must leave the target empty, not half filled.
        EXPECT_TRUE(loaded.models.empty() && loaded.sets.empty()) << c.what;
    }

    // More bodies than a point's byte can name.
    {
        HumanSystem system;
        // The root plus 128 pairs make 257 slots, while a byte can name only 0 to 255.
        system.sets = {MakeSet(128)};  // 257 slots
        ASSERT_EQ(SaveHumanFile(system, "big.hmn"), 1);
        HumanSystem loaded;
        EXPECT_EQ(ReadHumanFile(loaded, "big.hmn", nullptr), 0);
    }

    // Anchors and positions at the far ends of the 16.16 range build
    // without overflow (their difference wraps as 16.16 differences do).
    {
        HumanSystem system = MakeSystem();
        // Joint 2 hangs on body 3, whose position is moved to the opposite end just below. In x
        // the difference is 4000000000, which wraps to -294967296 in 32 bits.
        system.sets[0].joints[2].anchor = MakeFixedVector(2000000000, -2000000000, 7);
        system.sets[0].bodies[3].position = MakeFixedVector(-2000000000, 2000000000, 0);
        ASSERT_EQ(SaveHumanFile(system, "far.hmn"), 1);
        HumanSystem loaded;
        ASSERT_EQ(ReadHumanFile(loaded, "far.hmn", nullptr), 1);
        // Reading alone does not build the skeletons that the next check looks at.
        BuildFigures(loaded);
        EXPECT_EQ(loaded.built[0].BodyCount(), 31);
    }

    // More animations than the 18 slots.
    {
        // Written field by field, because a SkeletonSet has only 18 slots and cannot hold the
        // extra animation for SaveHumanFile to write.
        DataFile writer;
        CreateDataFile(writer, nullptr, "many.hmn", HumanSystemMagic, HumanSystemVersion);
        WriteInt(writer, 0);
        WriteInt(writer, 1);
        WriteFloat(writer, 1000.0f);
        // With fewer slots the set would be one whose contents are not kept; 31 makes its
        // animations count.
        WriteInt(writer, 31);
        for (int i = 0; i < 31 * 11; i++)
            WriteInt(writer, 0);
        WriteInt(writer, 0);
        WriteInt(writer, AnimationSlotCount + 1);
        // Each animation is valid but has no keys, which leaves the count of 19 as the reason for
        // the refusal.
        for (int i = 0; i < AnimationSlotCount + 1; i++) {
            WriteInt(writer, 0);
            WriteFloat(writer, 1.0f);
            WriteShort(writer, 0);
            WriteShort(writer, 0);
        }
        WriteInt(writer, 0);
        ASSERT_EQ(CloseDataFile(writer), 1);
        HumanSystem loaded;
        EXPECT_EQ(ReadHumanFile(loaded, "many.hmn", nullptr), 0);
    }

    // Prefixes of a good file: every length through the figure models and
    // into the first set, then every 13th (all offsets within a field).
    ASSERT_EQ(SaveHumanFile(MakeSystem(), "good.hmn"), 1);
    std::string bytes = folder.ReadFile("good.hmn");
    for (size_t length = 8; length < bytes.size(); length += length < 2500 ? 1 : 13) {
        // The prefix is copied into a buffer of exactly its own length, so the rest of the good
        // file does not lie behind it where an overlong read could find it.
        std::vector<uint8_t> image(bytes.begin(), bytes.begin() + std::ptrdiff_t(length));
        DataFile reader;
        int version = 0;
        OpenDataBlock(reader, image.data(), image.size(), version);
        HumanSystem loaded;
        ASSERT_EQ(ReadHumanData(loaded, reader, version, "cut"), 0) << length;
    }
}

// The reader must still consume all the fields of a set it does not keep, or the next set would be
// read from the wrong place.
TEST_F(HumanTest, SmallSetKeepsNoBodiesAndTheNextSetStillReads)
{
    HumanSystem system;
    system.sets = {MakeSet(14), MakeSet()};  // 29 and 31 slots
    system.sets[0].joints.clear();
    ASSERT_EQ(SaveHumanFile(system, "small.hmn"), 1);
    HumanSystem loaded;
    ASSERT_EQ(ReadHumanFile(loaded, "small.hmn", nullptr), 1);
    EXPECT_TRUE(loaded.sets[0].bodies.empty());
    // Body specs, not slots: the root and 15 pairs.
    EXPECT_EQ(loaded.sets[1].bodies.size(), 16u);
    EXPECT_EQ(loaded.sets[1].joints.size(), 15u);
}

TEST_F(HumanTest, LookUpsByGenderOverTheVariants)
{
    struct Variant {
        int flags, set;
    };
    // Replaces the variant table by hand, without a file. The look-ups see it through Humans, and
    // clearing first keeps variants of an earlier call out.
    auto load = [](std::initializer_list<Variant> variants) {
        InitHumanSystem(MutableHumans);
        MutableHumans.loaded = 1;
        for (const Variant& v : variants) {
            FigureVariant f;
            f.flags = v.flags;
            f.skeletonSet = v.set;
            MutableHumans.variants.push_back(f);
        }
    };
    load({{0, 0}, {FigureFlagDriver, 0}, {FigureFlagDriver, 0}, {FigureFlagDriver | FigureFlagCrowd, 1},
          {FigureFlagMarshal, 1}});
    // The gender is the variant's skeleton set, and only drivers count. Index 0 is passed over for
    // its missing driver flag, and index 4 is a marshal alone.
    EXPECT_EQ(FindFigureOfGender(0), 1);
    EXPECT_EQ(FindFigureOfGender(1), 3);
    EXPECT_EQ(FindFigureOfGender(2), 5) << "the variant count when none";
    EXPECT_EQ(FindLastFigureOfGender(0), 2);
    EXPECT_EQ(FindLastFigureOfGender(1), 3);
    EXPECT_EQ(GetFigureGender(4), 1);
    // Gender 2 is the answer for an index outside the table, below it or just past its end.
    EXPECT_EQ(GetFigureGender(-1), 2);
    EXPECT_EQ(GetFigureGender(5), 2);
    EXPECT_EQ(FindMarshalFigure(Humans), &Humans.variants[4]);

    // The only driver at index 0 is never found from the end.
    load({{FigureFlagDriver, 0}, {0, 0}});
    EXPECT_EQ(FindFigureOfGender(0), 0);
    EXPECT_EQ(FindLastFigureOfGender(0), 0);
    EXPECT_EQ(FindMarshalFigure(Humans), nullptr);

    InitHumanSystem(MutableHumans);
    // With no variants the count is 0, so "none found" is 0 here as well.
    EXPECT_EQ(FindFigureOfGender(0), 0);
    EXPECT_EQ(GetFigureGender(0), 2);
}

// Follows the rest pose from skeleton to snapshot to one-key animation, then poses an instance
// from an animation and, with no pose given, at rest.
TEST_F(HumanTest, FigurePosesFromTheFirstKeyOrAtRest)
{
    SkeletonSet set = MakeSet();
    BuiltSkeleton built;
    BuildSkeleton(set, built);
    std::vector<ObjectState> rest = SnapshotSkeleton(built);
    ASSERT_EQ(rest.size(), 31u);
    EXPECT_EQ(rest[2].position, built.Body(2).position);
    // The snapshot holds rotations in 16.16, and half a raw unit is the error of rounding to the
    // nearest.
    EXPECT_NEAR(rest[2].rotation.m[4].raw, built.Body(2).rotation.m[4] * 65536.0, 0.5);

    AnimHolder held;
    MakeAnimHolder(held, built);
    ASSERT_EQ(held.keyCount, 1);
    EXPECT_EQ(held.keys[0].time, 0.0f);
    EXPECT_EQ(held.rate, 1.0f);

    Pose pose;
    pose.animationA.keys.resize(2);
    // The two keys differ in position, so the check on the instance tells which one was used.
    pose.animationA.keys[0].states.assign(31, ObjectState{IdentityMatrix, MakeFixedVector(9, 8, 7)});
    pose.animationA.keys[1].states.assign(31, ObjectState{IdentityMatrix, ZeroVector});
    FigureInstance instance;
    InitFigureInstance(instance);
    EXPECT_EQ(instance.transform, IdentityTransform);
    SetFigurePose(instance, &pose, built);
    ASSERT_EQ(instance.bodyCount, 31);
    EXPECT_EQ(instance.pose[30].position, MakeFixedVector(9, 8, 7));
    // A null pose replaces the earlier one with the skeleton's rest states.
    SetFigurePose(instance, nullptr, built);
    EXPECT_EQ(instance.pose[5].position, rest[5].position);
    FreeFigureInstance(instance);
    EXPECT_TRUE(instance.pose.empty());
}

} // namespace

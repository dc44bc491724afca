/*
 * Builds small bone trees from hand-made node records and checks look-ups by name and index, the
 * blending of samples into matrices, and the matrix palette of a skin. Data runs from NodeData
 * through Skeleton3D::create into bones. Samples set on a bone go into its local matrix, and
 * updateBoneMatrix carries local matrices down the tree, so the tests call it before they read a
 * world matrix. The trees use translations alone, so a world position is the sum of the offsets
 * from the root down.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/math/Mat4.h"
#include "engine/scene3d/bundle/Bundle3DData.h"
#include "engine/scene3d/skeleton/MeshSkin.h"
#include "engine/scene3d/skeleton/Skeleton3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace veved2d {
namespace {

::testing::AssertionResult sameMatrix(const Mat4& a, const Mat4& b, float tolerance = 1e-5f)
{
    // Compares element by element with an absolute tolerance and stops at the first mismatch, so
    // the failure text names one index and both values.
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(a.m[i] - b.m[i]) > tolerance)
            return ::testing::AssertionFailure() << "element " << i << ": " << a.m[i] << " vs " << b.m[i];
    }
    return ::testing::AssertionSuccess();
}

Mat4 translation(float x, float y, float z)
{
    Mat4 m;
    Mat4::createTranslation(x, y, z, &m);
    return m;
}

// T x R x S, as a bone composes its local matrix.
Mat4 trs(const Vec3& t, const Quaternion& r, const Vec3& s)
{
    // The translation is written first, then rotate and scale each multiply on the right, so a
    // point is scaled, then rotated, then moved. Another order of calls would give another matrix.
    Mat4 m;
    Mat4::createTranslation(t, &m);
    m.rotate(r);
    m.scale(s);
    return m;
}

// Skeleton records owned by the test: the tree A(B(D), C) and a second root E.
struct Records {
    // Holding each record by unique_ptr keeps its address fixed while the vector grows, so the raw
    // pointers in `roots` and in the child lists stay valid.
    std::vector<std::unique_ptr<NodeData>> all;
    std::vector<NodeData*> roots;

    // Children are passed as finished pointers, so a tree is built from the leaves up.
    NodeData* node(const std::string& id, const Mat4& transform, std::vector<NodeData*> children = {})
    {
        all.push_back(std::make_unique<NodeData>());
        NodeData* n = all.back().get();
        n->id = id;
        n->transform = transform;
        n->children = std::move(children);
        return n;
    }
    // This body runs before `all` is destroyed, so each record dies with an empty child list and
    // is freed once, by its own unique_ptr.
    ~Records()
    {
        // The records do not own their children here.
        for (auto& n : all)
            n->children.clear();
    }
};

class SkeletonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Offsets are chosen so that each bone on the path from A to D moves along its own axis: A
        // by x 1, B by y 2, D by z 3.
        NodeData* d = records.node("D", translation(0, 0, 3));
        NodeData* b = records.node("B", translation(0, 2, 0), {d});
        NodeData* c = records.node("C", translation(5, 0, 0));
        records.roots = {records.node("A", translation(1, 0, 0), {b, c}), records.node("E", Mat4::IDENTITY)};
        skeleton = Skeleton3D::create(records.roots);
        // The fixture takes its own reference here and gives it back in TearDown, so the skeleton
        // lasts through the test body even if a pool is drained.
        skeleton->retain();
    }
    void TearDown() override { skeleton->release(); }

    Bone3D* bone(const char* name) const { return skeleton->getBoneByName(name); }

    // Members are destroyed in reverse order, so the pool goes last, after TearDown has dropped
    // the fixture's reference and the records are gone.
    AutoreleasePool pool;
    Records records;
    Skeleton3D* skeleton = nullptr;
};

TEST_F(SkeletonTest, BonesInPostOrderWithLookUpsAndRangeChecks)
{
    std::vector<std::string> names;
    for (ssize_t i = 0; i < skeleton->getBoneCount(); ++i)
        names.push_back(skeleton->getBoneByIndex(static_cast<unsigned>(i))->getName());
    // Each bone follows its descendants: D before B, then C, then their parent A, and the second
    // root E at the end.
    EXPECT_EQ(names, (std::vector<std::string>{"D", "B", "C", "A", "E"}));
    EXPECT_EQ(skeleton->getBoneIndex(bone("A")), 3);
    EXPECT_EQ(skeleton->getBoneIndex(nullptr), -1);
    // The cast turns -1 into the largest unsigned value, which has to fail the range check like
    // the plain overrun with 5 below.
    EXPECT_EQ(skeleton->getBoneByIndex(static_cast<unsigned>(-1)), nullptr);
    EXPECT_EQ(skeleton->getBoneByIndex(5), nullptr);
    EXPECT_EQ(skeleton->getBoneByName("missing"), nullptr);
    ASSERT_EQ(skeleton->getRootCount(), 2);
    EXPECT_EQ(skeleton->getRootBone(0), bone("A"));
    EXPECT_EQ(skeleton->getRootBone(2), nullptr);
    EXPECT_EQ(skeleton->getRootBone(-1), nullptr);
    EXPECT_EQ(bone("D")->getParentBone(), bone("B"));
    EXPECT_EQ(bone("A")->getParentBone(), nullptr);

    Bone3D* a = bone("A");
    EXPECT_EQ(a->getChildBoneByIndex(2), nullptr);
    EXPECT_EQ(a->getChildBoneByIndex(-1), nullptr);
    // Adding a bone that is already a child must change neither the child count nor the reference
    // count; a second reference would never be given back.
    const unsigned before = bone("B")->getReferenceCount();
    a->addChildBone(bone("B"));
    EXPECT_EQ(a->getChildBoneCount(), 2);
    EXPECT_EQ(bone("B")->getReferenceCount(), before);
    a->removeChildBoneByIndex(7);
    a->removeChildBoneByIndex(-1);
    EXPECT_EQ(a->getChildBoneCount(), 2);
    // D is a grandchild of A, through B. Removal looks at direct children only, so A keeps its
    // two.
    a->removeChildBone(bone("D"));
    EXPECT_EQ(a->getChildBoneCount(), 2);

    // A skeleton made by its constructor is empty and answers null.
    auto* empty = new Skeleton3D();
    EXPECT_EQ(empty->getRootBone(0), nullptr);
    EXPECT_EQ(empty->getBoneByIndex(0), nullptr);
    // With no bones and no roots the update has nothing to walk and must simply return.
    empty->updateBoneMatrix();
    empty->release();
}

// A name found twice answers the first bone of the list (descendants come
// first); added bones and an emptied list answer as the list does.
TEST(SkeletonNames, DuplicateNamesAddedBonesAndAnEmptiedList)
{
    AutoreleasePool pool;
    Records records;
    // The list order is inner twin 0, leaf 1, outer twin 2 and the second root 3, so the name
    // "twin" stands at three indices.
    NodeData* inner = records.node("twin", translation(0, 1, 0));
    NodeData* outer = records.node("twin", Mat4::IDENTITY, {records.node("leaf", Mat4::IDENTITY, {inner})});
    records.roots = {outer, records.node("twin", translation(2, 0, 0))};
    Skeleton3D* skeleton = Skeleton3D::create(records.roots);
    ASSERT_EQ(skeleton->getBoneCount(), 4);
    Bone3D* first = skeleton->getBoneByName("twin");
    EXPECT_EQ(skeleton->getBoneIndex(first), 0);
    EXPECT_EQ(first->getParentBone(), skeleton->getBoneByName("leaf"));

    // A bone of a name already present keeps the first; a new name is found.
    Bone3D* root = skeleton->getRootBone(0);
    // addBone does not look for duplicates: the outer twin is now in the list twice and the count
    // goes from 4 to 5.
    skeleton->addBone(root);
    EXPECT_EQ(skeleton->getBoneCount(), 5);
    EXPECT_EQ(skeleton->getBoneByName("twin"), first);
    Bone3D* loose = Bone3D::create("loose");
    skeleton->addBone(loose);
    EXPECT_EQ(skeleton->getBoneByName("loose"), loose);

    // This reference keeps the bone alive while the skeleton lets go of its list, so that it can
    // be added again.
    first->retain();
    skeleton->removeAllBones();
    EXPECT_EQ(skeleton->getBoneByName("twin"), nullptr);
    EXPECT_EQ(skeleton->getBoneByName("loose"), nullptr);
    skeleton->addBone(first);
    EXPECT_EQ(skeleton->getBoneByName("twin"), first);
    // Adding a bone back does not bring its parent along, so "leaf" stays unknown.
    EXPECT_EQ(skeleton->getBoneByName("leaf"), nullptr);
    first->release();
}

TEST_F(SkeletonTest, WorldMatricesComposeParentsFirstFromTheRestPoses)
{
    skeleton->updateBoneMatrix();
    // D sums its path: (1,0,0) + (0,2,0) + (0,0,3) = (1,2,3). C takes A's x 1 plus its own 5.
    EXPECT_TRUE(sameMatrix(bone("D")->getWorldMat(), translation(1, 2, 3)));
    EXPECT_TRUE(sameMatrix(bone("C")->getWorldMat(), translation(6, 0, 0)));

    // A sample on the root moves the whole tree in the next update; the
    // child's own sample is blended once and then gone.
    const float rootAt[3] = {10, 0, 0};
    // The fixture's address serves as the tag of the sample. Rotation and scale are null and stay
    // neutral, so the result is still a pure translation.
    bone("A")->setBlendValue(rootAt, nullptr, nullptr, this);
    const float childAt[3] = {0, 0, 4};
    bone("D")->setBlendValue(childAt, nullptr, nullptr, this);
    skeleton->updateBoneMatrix();
    // A's x 1 is replaced by 10 and D's z 3 by 4, while B, without a sample, keeps its y 2.
    EXPECT_TRUE(sameMatrix(bone("D")->getWorldMat(), translation(10, 2, 4)));
    EXPECT_TRUE(bone("D")->getBlendStates().empty());
    // Without samples the last blend stays.
    skeleton->updateBoneMatrix();
    EXPECT_TRUE(sameMatrix(bone("D")->getWorldMat(), translation(10, 2, 4)));

    // The reset reaches the descendants as well: D was never reset itself, yet its z returns from
    // 4 to 3. The world matrices follow only with the next update.
    bone("A")->resetPose();
    skeleton->updateBoneMatrix();
    EXPECT_TRUE(sameMatrix(bone("D")->getWorldMat(), translation(1, 2, 3)));
}

TEST(Bone3DBlend, SamplesBlendIntoTheLocalMatrix)
{
    AutoreleasePool pool;
    // A quaternion holds the sine and cosine of half the angle, so pi/8 gives a turn of 45 degrees
    // and pi/4 one of 90.
    const float s45 = std::sin(static_cast<float>(M_PI) / 8), c45 = std::cos(static_cast<float>(M_PI) / 8);
    const float s90 = std::sin(static_cast<float>(M_PI) / 4), c90 = std::cos(static_cast<float>(M_PI) / 4);
    struct Sample {
        // An empty vector is handed over as a null pointer, meaning that the sample leaves that
        // component out.
        std::vector<float> t, r, s;
        float weight;
        int tag;
    };
    struct Case {
        const char* name;
        std::vector<Sample> samples;
        Mat4 expected;
    };
    // In the second case equal weights give (2+0)/2 = 1, (0+4)/2 = 2 and scale (1+3)/2 = 2. In the
    // fourth the weights 1, 3, 1 become 0.2, 0.6, 0.2. After two states w is 0.2 - 0.6 = -0.4,
    // which points against the first state, so the third goes in as z -0.2. The length is
    // sqrt(0.04 + 0.16) = sqrt(0.2), by which the expected rotation is divided.
    const Case cases[] = {
        {"one sample is used unchanged whatever its weight",
         {{{1, 2, 3}, {0, 0, s90, c90}, {2, 2, 2}, 0.4f, 1}},
         trs(Vec3(1, 2, 3), Quaternion(0, 0, s90, c90), Vec3(2, 2, 2))},
        {"two samples average translation and scale, rotations halfway",
         {{{2, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}, 1.0f, 1}, {{0, 4, 0}, {0, 0, s90, c90}, {3, 3, 3}, 1.0f, 2}},
         trs(Vec3(1, 2, 0), Quaternion(0, 0, s45, c45), Vec3(2, 2, 2))},
        {"a same-tag sample replaces the first, its null components kept",
         {{{2, 0, 0}, {0, 0, s90, c90}, {3, 3, 3}, 1.0f, 1}, {{5, 0, 0}, {}, {}, 1.0f, 1}},
         trs(Vec3(5, 0, 0), Quaternion(0, 0, s90, c90), Vec3(3, 3, 3))},
        // Sum after two states points against the first: the third adds negated.
        {"a rotation added against the first state's sign is negated",
         {{{0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}, 1.0f, 1},
          {{0, 0, 0}, {0, 0, 0, -1}, {1, 1, 1}, 3.0f, 2},
          {{0, 0, 0}, {0, 0, 1, 0}, {1, 1, 1}, 1.0f, 3}},
         trs(Vec3(0, 0, 0), Quaternion(0, 0, -0.2f / std::sqrt(0.2f), -0.4f / std::sqrt(0.2f)), Vec3(1, 1, 1))},
        {"all weights zero collapse the bone", {{{4, 4, 4}, {0, 0, 0, 1}, {2, 2, 2}, 0.0f, 1}},
         trs(Vec3(0, 0, 0), Quaternion(0, 0, 0, 0), Vec3(0, 0, 0))},
    };
    // Only the addresses count, as the identity of a sample's source; the values are never read.
    // Tags run from 1 to 3, so four elements are enough.
    int tags[4];
    for (const Case& c : cases) {
        // A new bone for each case starts without samples, so nothing carries over from the case
        // before.
        Bone3D* b = Bone3D::create("b");
        for (const Sample& s : c.samples)
            b->setBlendValue(s.t.empty() ? nullptr : s.t.data(), s.r.empty() ? nullptr : s.r.data(),
                             s.s.empty() ? nullptr : s.s.data(), &tags[s.tag], s.weight);
        b->updateLocalMat();
        EXPECT_TRUE(sameMatrix(b->getLocalMat(), c.expected, 1e-4f)) << c.name;
        EXPECT_TRUE(b->getBlendStates().empty()) << c.name;
    }
}

TEST_F(SkeletonTest, SkinPairsBonesWithTheirOwnPosesAndFillsThePalette)
{
    const Mat4 poseA = translation(-1, 0, 0), poseX = translation(0, -9, 0), poseD = translation(0, 0, -1);
    // "X" is not in the skeleton; "C" has no pose.
    MeshSkin* skin = MeshSkin::create(skeleton, {"A", "X", "D", "C"}, {poseA, poseX, poseD});
    // X is dropped together with its pose, so D still gets the third pose and not the second. C
    // comes after the last pose and gets the identity.
    ASSERT_EQ(skin->getBoneCount(), 3);
    EXPECT_EQ(skin->getBoneByIndex(1), bone("D"));
    EXPECT_EQ(skin->getBoneByIndex(3), nullptr);
    EXPECT_TRUE(sameMatrix(skin->getInvBindPose(bone("D")), poseD));
    EXPECT_TRUE(sameMatrix(skin->getInvBindPose(bone("C")), Mat4::IDENTITY));
    // B belongs to the skeleton but not to this skin, so it has no index here and its pose falls
    // back to the identity.
    EXPECT_EQ(skin->getBoneIndex(bone("B")), -1);
    EXPECT_TRUE(sameMatrix(skin->getInvBindPose(bone("B")), Mat4::IDENTITY));
    EXPECT_EQ(skin->getBoneByName("D"), bone("D"));
    EXPECT_EQ(skin->getRootBone(), bone("A"));

    // Three bones with three Vec4 rows each.
    ASSERT_EQ(skin->getMatrixPaletteSize(), 9);
    skeleton->updateBoneMatrix();
    const Vec4* palette = skin->getMatrixPalette();
    const Mat4 worldTimesPose[3] = {bone("A")->getWorldMat() * poseA, bone("D")->getWorldMat() * poseD,
                                    bone("C")->getWorldMat()};
    for (int b = 0; b < 3; ++b) {
        for (int r = 0; r < 3; ++r) {
            const Mat4& m = worldTimesPose[b];
            // Mat4 stores columns, so row r collects elements r, r+4, r+8 and r+12. The fourth row
            // of the matrix is not part of the palette.
            const Vec4& row = palette[b * 3 + r];
            EXPECT_FLOAT_EQ(row.x, m.m[r]) << b << "," << r;
            EXPECT_FLOAT_EQ(row.y, m.m[r + 4]) << b << "," << r;
            EXPECT_FLOAT_EQ(row.z, m.m[r + 8]) << b << "," << r;
            EXPECT_FLOAT_EQ(row.w, m.m[r + 12]) << b << "," << r;
        }
    }
    // Bone D at world (1, 2, 3) times its pose: the translation row entries.
    EXPECT_FLOAT_EQ(palette[3].w, 1.0f);
    EXPECT_FLOAT_EQ(palette[4].w, 2.0f);
    EXPECT_FLOAT_EQ(palette[5].w, 2.0f);

    // The root bone may lie outside the skin.
    MeshSkin* leaf = MeshSkin::create(skeleton, {"D"}, {});
    // The skin holds D alone, yet its root is found by climbing the parents through B up to A.
    EXPECT_EQ(leaf->getRootBone(), bone("A"));
    EXPECT_EQ(MeshSkin::create(skeleton, {}, {})->getRootBone(), nullptr);
    // Without a skeleton no name can be resolved, so the skin stays empty although a name and a
    // pose were given.
    EXPECT_EQ(MeshSkin::create(nullptr, {"A"}, {poseA})->getBoneCount(), 0);
}

} // namespace
} // namespace veved2d

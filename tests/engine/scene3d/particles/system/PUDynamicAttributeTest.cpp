/*
 * Checks the numbers a particle script can vary: the seeded random range, the fixed, random,
 * oscillating and curved attributes, the spline behind smooth curves, and the translator that
 * turns script text into these attributes. An attribute is filled first and read afterwards with
 * getValue(x); points added to a curve by hand need processControlPoints before the first read.
 * The translator tests go the whole way, from a snippet in a temporary file through the compiler's
 * node list to an attribute that is then evaluated. Expected values are worked out by hand from
 * small control points, so a changed formula shows up as a changed number.
 */
#include "engine/base/Random.h"
#include "engine/scene3d/particles/script/PUDynamicAttributeTranslator.h"
#include "engine/scene3d/particles/script/PUScriptCompiler.h"
#include "engine/scene3d/particles/script/PUTranslateManager.h"
#include "engine/scene3d/particles/system/PUDynamicAttribute.h"
#include "engine/scene3d/particles/system/PURandom.h"
#include "engine/scene3d/particles/system/PUSpline.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace veved2d {
namespace {

// Attributes are Refs: released, not deleted.
struct Releaser {
    void operator()(PUDynamicAttribute* attribute) const { attribute->release(); }
};
// Gives back one reference on destruction, so it takes a pointer whose reference the test holds,
// such as one from new, clone() or the translator.
template <class T>
using Owned = std::unique_ptr<T, Releaser>;

TEST(PURandom, RangeFromTheSeededEngine)
{
    // The engine is shared by the process. Seeding it twice with the same number must repeat the
    // same draw, hence the exact comparison.
    getRandomEngine().seed(42);
    const float first = randomRange(0.0f, 1.0f);
    getRandomEngine().seed(42);
    EXPECT_EQ(randomRange(0.0f, 1.0f), first);
    EXPECT_EQ(randomRange(2.0f, 2.0f), 2.0f);
    for (int i = 0; i < 1000; ++i) {
        const float a = randomRange(0.0f, 1.0f);
        EXPECT_GE(a, 0.0f);
        EXPECT_LT(a, 1.0f);
        // With the bounds reversed the first one stays included and the second excluded, as 5 + (1
        // - 5) * r gives for r in [0, 1): r = 0 yields 5, and r just below 1 stays above 1.
        const float backwards = randomRange(5.0f, 1.0f);
        EXPECT_GT(backwards, 1.0f);
        EXPECT_LE(backwards, 5.0f);
        const float symmetric = randomFloatMinus1To1();
        EXPECT_GE(symmetric, -1.0f);
        EXPECT_LE(symmetric, 1.0f);
    }
}

TEST(PUDynamicAttribute, FixedAndRandom)
{
    Owned<PUDynamicAttributeFixed> fixed(new PUDynamicAttributeFixed());
    EXPECT_EQ(fixed->getValue(5), 0.0f);
    fixed->setValue(3.5f);
    EXPECT_EQ(fixed->getValue(100), 3.5f);
    // The second argument is the x to read at, the third the answer for a null attribute.
    EXPECT_EQ(getDynamicValueOrDefault(fixed.get(), 0, 9), 3.5f);
    EXPECT_EQ(getDynamicValueOrDefault(nullptr, 0, 9), 9.0f);

    Owned<PUDynamicAttributeRandom> random(new PUDynamicAttributeRandom());
    EXPECT_EQ(random->getValue(), 0.0f);
    // Equal bounds leave one possible result, which makes a random attribute comparable.
    random->setMinMax(2, 2);
    EXPECT_EQ(random->getValue(), 2.0f);

    // Copies only between attributes of one kind.
    fixed->copyAttributesTo(random.get());
    // Still 2 and not 3.5: a copy onto another kind leaves the target as it was.
    EXPECT_EQ(random->getMin(), 2.0f);
    Owned<PUDynamicAttributeFixed> other(new PUDynamicAttributeFixed());
    fixed->copyAttributesTo(other.get());
    EXPECT_EQ(other->getValue(), 3.5f);

    Owned<PUDynamicAttributeRandom> copy(random->clone());
    // Changed after cloning, so the copy's 2 proves that it holds its own bounds.
    random->setMin(-1);
    EXPECT_EQ(copy->getMin(), 2.0f);
    EXPECT_EQ(copy->getType(), PUDynamicAttributeType::Random);
}

TEST(PUDynamicAttribute, Oscillations)
{
    Owned<PUDynamicAttributeOscillate> osc(new PUDynamicAttributeOscillate());
    // The defaults are base 0 and amplitude 1 with one full wave per unit of x: a quarter of the
    // way the sine is at its top, 1.
    EXPECT_NEAR(osc->getValue(0.25f), 1.0f, 1e-5);
    osc->setBase(10);
    osc->setAmplitude(2);
    EXPECT_NEAR(osc->getValue(0), 10.0f, 1e-5);
    // Base plus amplitude times sine: 10 + 2 * 1 = 12 at a quarter wave, and 10 + 2 * -1 = 8 at
    // three quarters.
    EXPECT_NEAR(osc->getValue(0.25f), 12.0f, 1e-5);
    EXPECT_NEAR(osc->getValue(0.75f), 8.0f, 1e-5);

    osc->setOscillationType(PUOscillationType::Square);
    // Where the sine is 0 the square type answers the low value, 10 - 2 = 8. A positive sine goes
    // through as it is: at 0.125 the angle is pi / 4, giving about 11.414.
    EXPECT_EQ(osc->getValue(0), 8.0f);
    EXPECT_NEAR(osc->getValue(0.125f), 10.0f + 2.0f * std::sin(M_PI / 4), 1e-5);
    // The phase is added to the angle in radians, so x = 0 now reads the sine at pi / 2, which is
    // 1, and the result is 12.
    osc->setPhase(static_cast<float>(M_PI / 2));
    EXPECT_NEAR(osc->getValue(0), 12.0f, 1e-5);

    Owned<PUDynamicAttributeOscillate> copy(osc->clone());
    EXPECT_EQ(copy->getOscillationType(), PUOscillationType::Square);
    EXPECT_EQ(copy->getValue(0), osc->getValue(0));
}

TEST(PUDynamicAttribute, CurvedLinear)
{
    Owned<PUDynamicAttributeCurved> curve(new PUDynamicAttributeCurved());
    EXPECT_EQ(curve->getValue(1), 0.0f);
    // Added out of order on purpose: processControlPoints must sort by x, since the lookup needs
    // neighbouring points to find a segment.
    curve->addControlPoint(2, 0);
    curve->addControlPoint(0, 0);
    curve->addControlPoint(1, 10);
    curve->processControlPoints();
    EXPECT_EQ(curve->getControlPoints().front().x, 0.0f);
    // On the points (0, 0), (1, 10), (2, 0). Beyond the last point its y is held, so 3 gives 0.
    // Before the first point the first segment is extended: slope 10 times -0.5 gives -5.
    const struct {
        float x, y;
    } cases[] = {{0.5f, 5}, {1, 10}, {1.5f, 5}, {3, 0}, {-0.5f, -5}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(curve->getValue(c.x), c.y) << c.x;

    // A segment of equal x answers its first point.
    Owned<PUDynamicAttributeCurved> step(new PUDynamicAttributeCurved());
    // Both points share x = 1, so the segment has no width to divide by.
    step->addControlPoint(1, 4);
    step->addControlPoint(1, 8);
    step->processControlPoints();
    EXPECT_EQ(step->getValue(0), 4.0f);

    // Copies append points; clones are independent.
    Owned<PUDynamicAttributeCurved> target(new PUDynamicAttributeCurved());
    // The append yields (0, 0), (1, 10), (2, 0), (5, 1) once sorted. x = 4 lies two thirds along
    // the last segment, giving 2/3. The test does not process the points itself, so the copy has
    // to leave them ready to read.
    target->addControlPoint(5, 1);
    curve->copyAttributesTo(target.get());
    EXPECT_EQ(target->getNumControlPoints(), 4u);
    EXPECT_FLOAT_EQ(target->getValue(4), 2.0f / 3.0f);
    Owned<PUDynamicAttributeCurved> clone(curve->clone());
    curve->removeAllControlPoints();
    EXPECT_EQ(curve->getValue(0.5f), 0.0f);
    EXPECT_FLOAT_EQ(clone->getValue(0.5f), 5.0f);

    // A new interpolation type discards the points; the same one keeps them.
    clone->setInterpolationType(PUInterpolationType::Linear);
    EXPECT_EQ(clone->getNumControlPoints(), 3u);
    clone->setInterpolationType(PUInterpolationType::Spline);
    EXPECT_EQ(clone->getNumControlPoints(), 0u);
    EXPECT_EQ(clone->getValue(0.5f), 0.0f);
}

TEST(PUDynamicAttribute, CurvedSpline)
{
    Owned<PUDynamicAttributeCurved> curve(new PUDynamicAttributeCurved(PUInterpolationType::Spline));
    EXPECT_EQ(curve->getValue(0.5f), 0.0f);
    // The x values span 2, so x = 1 becomes t = 0.5, halfway from y 1 to y 3. x = 5 would become
    // 2.5, which is where the cap comes in.
    curve->addControlPoint(0, 1);
    curve->addControlPoint(2, 3);
    curve->processControlPoints();
    EXPECT_FLOAT_EQ(curve->getValue(0), 1.0f);
    EXPECT_FLOAT_EQ(curve->getValue(1), 2.0f); // t = 0.5 on a straight segment
    EXPECT_FLOAT_EQ(curve->getValue(5), 3.0f); // t capped at 1

    // Range 0: every x reads the start of the curve.
    Owned<PUDynamicAttributeCurved> point(new PUDynamicAttributeCurved(PUInterpolationType::Spline));
    point->addControlPoint(1, 7);
    point->processControlPoints();
    EXPECT_EQ(point->getValue(3), 7.0f);

    // Copy construction has to bring along the processed curve too, because nothing is processed
    // again before the read.
    PUDynamicAttributeCurved copy(*curve);
    EXPECT_FLOAT_EQ(copy.getValue(1), 2.0f);
}

TEST(PUSpline, TangentsAndSamples)
{
    PUSpline spline;
    // Reads from an empty spline, or at an index it does not have, answer the zero vector.
    EXPECT_EQ(spline.interpolate(0.5f), Vec3());
    EXPECT_EQ(spline.getControlPoint(3), Vec3());
    spline.addControlPoint(Vec3(4, 5, 6));
    EXPECT_EQ(spline.interpolate(0.7f), Vec3(4, 5, 6));
    spline.clearControlPoints();

    spline.addControlPoint(Vec3(0, 0, 0));
    spline.addControlPoint(Vec3(1, 0, 0));
    spline.addControlPoint(Vec3(2, 0, 0));
    // t = 0.25 over two segments is the middle of the first. Its tangents are 0.5 at the start
    // (half of 1 - 0) and 1 at the end (half of 2 - 0), so Hermite gives 0.5 * 1 + 0.125 * 0.5 -
    // 0.125 * 1 = 0.4375.
    const Vec3 quarter = spline.interpolate(0.25f);
    EXPECT_NEAR(quarter.x, 0.4375f, 1e-6);
    EXPECT_EQ(quarter.y, 0.0f);
    EXPECT_EQ(spline.interpolate(1.0f), Vec3(2, 0, 0));
    // t is held between 0 and 1, and NaN reads as 0. In the form with an index, one past the end
    // answers the last point.
    EXPECT_EQ(spline.interpolate(7.0f), Vec3(2, 0, 0));
    EXPECT_EQ(spline.interpolate(-1.0f), Vec3(0, 0, 0));
    EXPECT_EQ(spline.interpolate(std::numeric_limits<float>::quiet_NaN()), Vec3(0, 0, 0));
    EXPECT_EQ(spline.interpolate(9, 0.5f), Vec3(2, 0, 0));
    EXPECT_EQ(spline.interpolate(1, 0.0f), Vec3(1, 0, 0));

    // Closed: both ends get the same tangent, so the curve leaves and comes
    // back along one direction.
    PUSpline loop;
    loop.addControlPoint(Vec3(0, 0, 0));
    loop.addControlPoint(Vec3(1, 1, 0));
    loop.addControlPoint(Vec3(2, 0, 0));
    loop.addControlPoint(Vec3(0, 0, 0));
    // The samples sit 0.01 after and 0.01 before the shared point at the origin. Divided by 0.01,
    // with the sign of the second turned, both approximate the tangent there.
    const Vec3 start = loop.interpolate(0, 0.01f);
    const Vec3 end = loop.interpolate(2, 0.99f);
    EXPECT_NEAR(start.x / 0.01f, -end.x / 0.01f, 0.1f);
    EXPECT_NEAR(start.y / 0.01f, -end.y / 0.01f, 0.1f);

    // Without automatic tangents nothing reads past the tangent list.
    PUSpline manual;
    manual.setAutoCalculate(false);
    manual.addControlPoint(Vec3(0, 0, 0));
    manual.addControlPoint(Vec3(2, 0, 0));
    // With no tangents in play, the middle is half of each end point: 0.5 * 0 + 0.5 * 2 = 1.
    EXPECT_NEAR(manual.interpolate(0.5f).x, 1.0f, 1e-6);
    // Index 5 does not exist among two points, so this update has to be ignored.
    manual.updateControlPoint(5, Vec3(9, 9, 9));
    manual.updateControlPoint(1, Vec3(4, 0, 0));
    EXPECT_EQ(manual.getControlPoint(1), Vec3(4, 0, 0));
}

// Takes a snippet from text to attribute. The compiler and the translate manager are process-wide,
// so they are destroyed after each test to keep compiled scripts from reaching the next one.
class PUDynamicAttributeTranslatorTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        PUScriptCompiler::destroyInstance();
        PUTranslateManager::destroyInstance();
    }

    // The attribute of the first top-level object of the snippet.
    Owned<PUDynamicAttribute> translate(const std::string& snippet)
    {
        // Filled in by compile. The file name is new for each snippet, because the compiler hands
        // back its earlier result for a path it has already compiled.
        bool first = false;
        const PUAbstractNodeList* list =
            PUScriptCompiler::Instance()->compile(dir.write("s" + std::to_string(n++) + ".pu", snippet), first);
        if (!list || list->empty())
            return nullptr;
        PUAbstractNode* node = list->front();
        PUDynamicAttributeTranslator translator;
        translator.translate(PUScriptCompiler::Instance(), node);
        // The translator leaves the attribute in the node's context. The returned owner takes over
        // that reference, so a snippet is translated once and its node is not used again.
        EXPECT_EQ(node->context, translator.getDynamicAttribute());
        return Owned<PUDynamicAttribute>(static_cast<PUDynamicAttribute*>(node->context));
    }

    testsupport::TempDir dir;
    int n = 0;
};

TEST_F(PUDynamicAttributeTranslatorTest, KindsByName)
{
    // The word after the property name picks the kind. An unknown word, or none at all, falls back
    // to a fixed attribute.
    const struct {
        const char* name;
        PUDynamicAttributeType type;
    } cases[] = {
        {"dyn_random", PUDynamicAttributeType::Random},
        {"dyn_curved_linear", PUDynamicAttributeType::Curved},
        {"dyn_curved_spline", PUDynamicAttributeType::Curved},
        {"dyn_oscillate", PUDynamicAttributeType::Oscillate},
        {"dyn_other", PUDynamicAttributeType::Fixed},
        {"", PUDynamicAttributeType::Fixed},
    };
    for (const auto& c : cases) {
        Owned<PUDynamicAttribute> attribute = translate(std::string("velocity ") + c.name + " { }");
        ASSERT_TRUE(attribute) << c.name;
        EXPECT_EQ(attribute->getType(), c.type) << c.name;
    }
}

TEST_F(PUDynamicAttributeTranslatorTest, PropertiesOfTheRightKindOnly)
{
    // Curve and oscillation properties mean nothing to a random attribute: they are skipped and
    // the block's other lines still count.
    Owned<PUDynamicAttribute> random = translate("rate dyn_random\n{\n min 2\n max 5\n control_point 0 1\n"
                                                 " oscillate_base 3\n}");
    auto* r = static_cast<PUDynamicAttributeRandom*>(random.get());
    EXPECT_EQ(r->getMin(), 2.0f);
    EXPECT_EQ(r->getMax(), 5.0f);

    // A value that is not a number and a line with one value too many are both dropped, leaving
    // the default 0.
    Owned<PUDynamicAttribute> bad = translate("rate dyn_random {\n min x\n max 1 2\n}");
    EXPECT_EQ(static_cast<PUDynamicAttributeRandom*>(bad.get())->getMin(), 0.0f);
    EXPECT_EQ(static_cast<PUDynamicAttributeRandom*>(bad.get())->getMax(), 0.0f);

    Owned<PUDynamicAttribute> fixed = translate("rate something {\n min 2\n max 5\n oscillate_base 3\n}");
    EXPECT_EQ(fixed->getValue(1), 0.0f);

    Owned<PUDynamicAttribute> osc = translate(
        "rate dyn_oscillate {\n oscillate_type square\n oscillate_frequency 2\n oscillate_phase 0\n"
        " oscillate_base 10\n oscillate_amplitude 3\n min 7\n}");
    auto* o = static_cast<PUDynamicAttributeOscillate*>(osc.get());
    EXPECT_EQ(o->getOscillationType(), PUOscillationType::Square);
    EXPECT_EQ(o->getFrequency(), 2.0f);
    EXPECT_EQ(o->getBase(), 10.0f);
    EXPECT_EQ(o->getAmplitude(), 3.0f);

    // An unknown wave name keeps the default, Sine.
    Owned<PUDynamicAttribute> unchanged =
        translate("rate dyn_oscillate { oscillate_type triangle }\n");
    EXPECT_EQ(static_cast<PUDynamicAttributeOscillate*>(unchanged.get())->getOscillationType(),
              PUOscillationType::Sine);
}

TEST_F(PUDynamicAttributeTranslatorTest, CurvesEvaluate)
{
    // The point without a y is dropped, which leaves (0, 1) and (1, 3) after sorting. x = 0.5
    // gives 2, and x = 2 holds the last y, 3. The translator has processed the points, as the test
    // does not.
    Owned<PUDynamicAttribute> linear =
        translate("v dyn_curved_linear { control_point 1 3\n control_point 0 1\n control_point 5\n }");
    EXPECT_EQ(static_cast<PUDynamicAttributeCurved*>(linear.get())->getNumControlPoints(), 2u);
    EXPECT_FLOAT_EQ(linear->getValue(0.5f), 2.0f);
    EXPECT_FLOAT_EQ(linear->getValue(2), 3.0f);

    Owned<PUDynamicAttribute> spline =
        translate("v dyn_curved_spline { control_point 0 1\n control_point 1 3\n control_point 2 1 }");
    EXPECT_FLOAT_EQ(spline->getValue(0), 1.0f);
    EXPECT_FLOAT_EQ(spline->getValue(1), 3.0f);
    // Halfway along the first segment the Catmull-Rom curve rises above the chord.
    EXPECT_GT(spline->getValue(0.5f), 2.0f);
    // x = 0.5 of a span of 2 is the middle of the first segment. The y tangents are 1 at the first
    // point (half of 3 - 1) and 0 at the second (half of 1 - 1): 0.5 * 1 + 0.5 * 3 + 0.125 * 1 =
    // 2.125.
    EXPECT_FLOAT_EQ(spline->getValue(0.5f), 2.125f);
}


// The index of a point is 16 bits: a path holds 65,535 points, a further
// one is refused with one log line (65,536 used to read as an empty path).
TEST(PUSpline, AtMostSixtyFiveThousandFiveHundredThirtyFivePoints)
{
    PUSpline spline;
    // Tangents are left out while the points go in and are built in one go by recalculateTangents
    // below.
    spline.setAutoCalculate(false);
    for (size_t i = 0; i < PUSpline::MAX_POINTS; ++i)
        spline.addControlPoint(Vec3(static_cast<float>(i), 0, 0));
    EXPECT_EQ(65535, spline.getNumControlPoints());
    // Two points are refused but one line is expected: the refusal is reported once, not per
    // point.
    const std::string out = testsupport::logOf([&] {
        spline.addControlPoint(Vec3(-1, 0, 0));
        spline.addControlPoint(Vec3(-2, 0, 0));
    });
    EXPECT_EQ(1, testsupport::lineCount(out)) << out;
    EXPECT_EQ(65535, spline.getNumControlPoints());
    spline.recalculateTangents();
    // x equals the index, so the last accepted point has x = 65534. A stored -1 or -2 would show
    // up here.
    EXPECT_EQ(Vec3(65534, 0, 0), spline.interpolate(1.0f));
}

} // namespace
} // namespace veved2d

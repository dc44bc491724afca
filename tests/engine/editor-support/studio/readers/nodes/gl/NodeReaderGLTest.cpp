/*
 * Checks how node properties travel from studio XML into a table and from the table onto a live
 * node. The tests use convert to get the table, then createNodeFromTable for a new node or
 * setPropsFromTable for a node that already has values; load goes from XML to node in one call.
 * The expected values pin the parsing rules, the defaults and the cases where the reader leaves a
 * node's value alone. The last test covers the object factory, which finds readers and components
 * by name.
 */
#include "engine/editor-support/studio/readers/gl/ReadersFixture.h"

#include "engine/editor-support/studio/components/ComExtensionData.h"
#include "engine/editor-support/studio/readers/nodes/NodeReader.h"
#include "engine/editor-support/studio/readers/nodes/SingleNodeReader.h"
#include "engine/base/ObjectFactory.h"
#include "engine/ui/layout/LayoutComponent.h"

namespace readerstest {
namespace {

using vevedstudio::ComExtensionData;
using vevedstudio::NodeReader;
using namespace vevedstudio::csb;

// Several attributes here are out of range, misspelled or only partly numeric, so the expected
// values show what the reader does with odd input.
TEST_F(ReadersTest, CommonXmlIsStoredWithItsDefaultsAndParsingRules)
{
    Converted c = convert(NodeReader::getInstance(),
                          "<AbstractNodeData Name=\"n\" ActionTag=\"-7\" Alpha=\"300\" Visible=\"False\" Tag=\"3\" "
                          "FlipX=\"true\" FlipY=\"True\" ZOrder=\"4x\" HorizontalEdge=\"Left\">"
                          "<AnchorPoint X=\"0.3\" Y=\"0.4\"/><Position X=\"10\" Y=\"abc\"/>"
                          "<CColor R=\"300\" G=\"20\"/></AbstractNodeData>");
    const auto* t = c.as<CsbNodeProps>();
    EXPECT_EQ("n", t->name()->str());
    EXPECT_EQ(-7, t->actionTag());
    // Alpha is cut to eight bits, not clamped: 300 - 256 = 44. The colour's R goes the same way
    // below, while its absent B becomes 255.
    EXPECT_EQ(44, t->alpha());
    // The XML's Visible="False" does not reach this field, which stays true.
    EXPECT_TRUE(t->visibleForFrame());
    // The spelling of booleans is case sensitive: "true" reads as false, "True" as true.
    EXPECT_FALSE(t->flipX());
    EXPECT_TRUE(t->flipY());
    // Parsing keeps the leading number, so "4x" gives 4. Text without one, such as the position's
    // "abc", gives 0.
    EXPECT_EQ(4, t->zOrder());
    // The anchor comes from ScaleX and ScaleY, so X="0.3" is ignored and the element without those
    // attributes yields 0.
    EXPECT_EQ(0, t->anchorPoint()->scaleX());
    EXPECT_EQ(10, t->position()->x());
    EXPECT_EQ(0, t->position()->y());
    EXPECT_EQ(1, t->scale()->scaleX());
    EXPECT_EQ(44, t->cColor()->r());
    EXPECT_EQ(255, t->cColor()->b());
    // Absent UserData is stored as an empty string, but an absent callback type stays null and has
    // to be checked before its text is read.
    EXPECT_EQ("", t->userData()->str());
    EXPECT_EQ(nullptr, t->callBackType());
    ASSERT_NE(nullptr, t->layoutComponent());
    EXPECT_EQ("Left", t->layoutComponent()->horizontalEdge()->str());

    veved2d::Node* node = keep(NodeReader::getInstance()->createNodeFromTable(c.table));
    auto* layout = dynamic_cast<veved2d::ui::LayoutComponent*>(node->getComponent(veved2d::ui::LayoutComponent::NAME));
    ASSERT_NE(nullptr, layout);
    // The table keeps the edge text as written; names are matched when the node is built. "Left"
    // is not a known name, while "LeftEdge" is, so the result is NONE.
    EXPECT_EQ(veved2d::ui::LayoutComponent::HorizontalEdge::NONE, layout->getHorizontalEdge());
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(44, node->getOpacity());
}

// The reader compares table values with fixed defaults, not with the node's current state. A table
// scale of 1 therefore leaves a node scale of 3 in place, which matters when a table is applied to
// a node already in use.
TEST_F(ReadersTest, TablesSetOnlyWhatDiffersFromAFreshNode)
{
    struct Case {
        const char* what;
        const char* xml;
        veved2d::Vec2 anchor, scale;
        int opacity;
        veved2d::Color3B color;
    };
    // Scale is compared per axis: (1, 2) on a node scaled by 3 gives (3, 2). The anchor is handled
    // as a pair: (0.5, 0.6) sets both halves although x alone equals the default. XML without an
    // anchor yields (0, 0), which differs from (0.5, 0.5) and so replaces the (0.3, 0.3) in the
    // later rows.
    const Case cases[] = {
        {"anchor (0.5, 0.5) kept", "<N><AnchorPoint ScaleX=\"0.5\" ScaleY=\"0.5\"/></N>", {0.3f, 0.3f}, {3, 3}, 7,
         {255, 255, 255}},
        {"anchor (0.5, 0.6) set", "<N><AnchorPoint ScaleX=\"0.5\" ScaleY=\"0.6\"/></N>", {0.5f, 0.6f}, {3, 3}, 7,
         {255, 255, 255}},
        {"scale (1, 2)", "<N><Scale ScaleX=\"1\" ScaleY=\"2\"/></N>", {0, 0}, {3, 2}, 7, {255, 255, 255}},
        {"scale (0, 1)", "<N><Scale ScaleX=\"0\" ScaleY=\"1\"/></N>", {0, 0}, {0, 3}, 7, {255, 255, 255}},
        {"alpha 255, colour", "<N><CColor A=\"40\" R=\"10\" G=\"20\" B=\"30\"/></N>", {0, 0}, {3, 3}, 7, {10, 20, 30}},
        {"alpha 100", "<N Alpha=\"100\"/>", {0, 0}, {3, 3}, 100, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        Converted t = convert(NodeReader::getInstance(), c.xml);
        veved2d::Node* node = keep(veved2d::Node::create());
        // These start values all differ from the defaults, so a property the reader skipped can be
        // told from one it set.
        node->setAnchorPoint(veved2d::Vec2(0.3f, 0.3f));
        node->setScale(3);
        node->setOpacity(7);
        node->setVisible(false);
        NodeReader::getInstance()->setPropsFromTable(node, t.table);
        EXPECT_EQ(c.anchor, node->getAnchorPoint()) << c.what;
        EXPECT_EQ(c.scale.x, node->getScaleX()) << c.what;
        EXPECT_EQ(c.scale.y, node->getScaleY()) << c.what;
        // The colour element's A="40" has no effect on opacity. Without an Alpha attribute the
        // table holds 255, which is skipped, so the 7 survives.
        EXPECT_EQ(c.opacity, node->getOpacity()) << c.what;
        EXPECT_EQ(c.color, node->getColor()) << c.what;
        EXPECT_FALSE(node->isVisible()) << c.what << ": a visible table makes no call";
        EXPECT_TRUE(node->isCascadeOpacityEnabled()) << c.what;
    }
}

TEST_F(ReadersTest, OneExtensionComponentHoldsTheLastTable)
{
    Converted first = convert(NodeReader::getInstance(), "<N ActionTag=\"1\" UserData=\"a\"/>");
    Converted second = convert(NodeReader::getInstance(), "<N ActionTag=\"2\" UserData=\"b\"/>");
    veved2d::Node* node = keep(NodeReader::getInstance()->createNodeFromTable(first.table));
    NodeReader::getInstance()->setPropsFromTable(node, second.table);
    auto* ext = dynamic_cast<ComExtensionData*>(node->getComponent("ComExtensionData"));
    ASSERT_NE(nullptr, ext);
    EXPECT_EQ(2, ext->getActionTag());
    EXPECT_EQ("b", ext->getCustomProperty());
    // A lookup by name returns a single component, so a duplicate would show up only once the
    // first one is gone.
    node->removeComponent("ComExtensionData");
    EXPECT_EQ(nullptr, node->getComponent("ComExtensionData")) << "a second one was left behind";
}

TEST_F(ReadersTest, EdgesAndLayoutComponent)
{
    using H = veved2d::ui::LayoutComponent::HorizontalEdge;
    using V = veved2d::ui::LayoutComponent::VerticalEdge;
    struct Case {
        const char* h;
        const char* v;
        H hEdge;
        V vEdge;
    };
    // "BothEdge" means CENTER on either axis. The last row swaps the axes: a vertical name in the
    // horizontal attribute, or the reverse, matches nothing and gives NONE.
    const Case cases[] = {{"LeftEdge", "TopEdge", H::LEFT, V::TOP},
                          {"RightEdge", "BottomEdge", H::RIGHT, V::BOTTOM},
                          {"BothEdge", "BothEdge", H::CENTER, V::CENTER},
                          {"TopEdge", "LeftEdge", H::NONE, V::NONE}};
    for (const Case& c : cases) {
        veved2d::Node* node = load(NodeReader::getInstance(), std::string("<N HorizontalEdge=\"") + c.h +
                                                                  "\" VerticalEdge=\"" + c.v +
                                                                  "\" LeftMargin=\"5\" PercentWidthEnabled=\"True\">"
                                                                  "<PreSize X=\"0.25\" Y=\"0.5\"/></N>");
        auto* layout = dynamic_cast<veved2d::ui::LayoutComponent*>(node->getComponent(veved2d::ui::LayoutComponent::NAME));
        ASSERT_NE(nullptr, layout) << c.h;
        EXPECT_EQ(c.hEdge, layout->getHorizontalEdge()) << c.h;
        EXPECT_EQ(c.vEdge, layout->getVerticalEdge()) << c.v;
        EXPECT_EQ(5, layout->getLeftMargin()) << c.h;
        EXPECT_EQ(0.25f, layout->getPercentWidth()) << c.h;
    }
}

// A null table is accepted by both readers and gives a node with default values. It still gets its
// extension data, but no layout component.
TEST_F(ReadersTest, AbsentTablesApplyTheDefaults)
{
    veved2d::Node* node = keep(NodeReader::getInstance()->createNodeFromTable(nullptr));
    EXPECT_EQ("", node->getName());
    EXPECT_EQ(1, node->getScaleX());
    EXPECT_EQ(255, node->getOpacity());
    EXPECT_EQ(nullptr, node->getComponent(veved2d::ui::LayoutComponent::NAME));
    EXPECT_NE(nullptr, node->getComponent("ComExtensionData"));
    veved2d::Node* single = keep(vevedstudio::SingleNodeReader::getInstance()->createNodeFromTable(nullptr));
    EXPECT_NE(nullptr, single->getComponent("ComExtensionData"));
}

TEST_F(ReadersTest, ReadersAreRegisteredAsSharedInstances)
{
    auto* factory = veved2d::ObjectFactory::getInstance();
    for (const char* name : {"NodeReader", "SingleNodeReader", "SpriteReader", "ParticleReader", "GameMapReader",
                             "ArmatureNodeReader", "BoneNodeReader", "SkeletonNodeReader"}) {
        veved2d::Ref* a = factory->createObject(name);
        ASSERT_NE(nullptr, a) << name;
        // Comparing pointers proves that the factory hands out one shared reader per name, so
        // readers must not keep state that belongs to a single node.
        EXPECT_EQ(a, factory->createObject(name)) << name;
        EXPECT_NE(nullptr, dynamic_cast<vevedstudio::NodeReaderProtocol*>(a)) << name;
    }
    EXPECT_NE(factory->createObject("BoneNodeReader"), factory->createObject("SkeletonNodeReader"));
    veved2d::Ref* ext = factory->createObject("ComExtensionData");
    EXPECT_NE(nullptr, dynamic_cast<ComExtensionData*>(ext));
    veved2d::Ref* audio = factory->createObject("ComAudio");
    EXPECT_NE(nullptr, audio);
}

} // namespace
} // namespace readerstest

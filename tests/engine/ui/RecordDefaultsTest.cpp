/*
 * Checks which values layout parameters and rich text elements hold after their constructor alone,
 * and that a custom node element counts references correctly with and without init. The first two
 * tests just read fields; the last follows the reference count of one node through the life of two
 * elements.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/ui/layout/LayoutParameter.h"
#include "engine/ui/text/RichText.h"

#include <gtest/gtest.h>

namespace recorddefaults_test {

using namespace veved2d;
using namespace veved2d::ui;

// Records made by `new` and never initialised, as scripts may keep them.
TEST(RecordDefaults, LayoutParametersOfNew)
{
    // The records live on the stack and no initialiser is called, so what is read here comes from
    // the constructors alone.
    LayoutParameter plain;
    EXPECT_EQ(LayoutParameter::Type::NONE, plain.getLayoutType());
    EXPECT_TRUE(plain.getMargin().equals(Margin(0, 0, 0, 0)));

    LinearLayoutParameter linear;
    EXPECT_EQ(LayoutParameter::Type::LINEAR, linear.getLayoutType());
    EXPECT_EQ(LinearLayoutParameter::LinearGravity::NONE, linear.getGravity());
    EXPECT_TRUE(linear.getMargin().equals(Margin::ZERO));

    RelativeLayoutParameter relative;
    EXPECT_EQ(LayoutParameter::Type::RELATIVE, relative.getLayoutType());
    EXPECT_EQ(RelativeLayoutParameter::RelativeAlign::NONE, relative.getAlign());
    EXPECT_EQ("", relative.getRelativeToWidgetName());
    EXPECT_EQ("", relative.getRelativeName());
    EXPECT_FALSE(relative.isPlaced());
}

TEST(RecordDefaults, RichElementsOfNew)
{
    RichElementText text;
    EXPECT_EQ(RichElement::Type::TEXT, text._type);
    EXPECT_EQ(0, text._tag);
    EXPECT_EQ(255, text._opacity);
    EXPECT_EQ(0.0f, text._fontSize);
    EXPECT_EQ(0u, text._flags);
    // -1 marks the outline size as not set, which keeps it apart from a real size of 0; the
    // image's width and height below do the same.
    EXPECT_EQ(-1, text._outlineSize);
    EXPECT_EQ(0, text._shadowBlurRadius);
    for (const Color3B& c : {text._color, text._outlineColor, text._shadowColor, text._glowColor})
        EXPECT_TRUE(c == Color3B(0, 0, 0));
    EXPECT_TRUE(text._shadowOffset.equals(Size(0, 0)));
    EXPECT_TRUE(text._text.empty() && text._fontName.empty() && text._url.empty());

    RichElementImage image;
    EXPECT_EQ(RichElement::Type::IMAGE, image._type);
    EXPECT_EQ(255, image._opacity);
    EXPECT_EQ(Widget::TextureResType::LOCAL, image._textureType);
    EXPECT_EQ(-1, image._width);
    EXPECT_EQ(-1, image._height);
    EXPECT_TRUE(image._textureRect.equals(Rect(0, 0, 0, 0)));
    EXPECT_TRUE(image._filePath.empty() && image._url.empty());

    EXPECT_EQ(RichElement::Type::NEWLINE, RichElementNewLine()._type);
}

TEST(RecordDefaults, UninitialisedCustomNodeReleasesNothing)
{
    Node* node = Node::create();
    node->retain();
    // Later counts are compared with this one, so it does not matter how many references the node
    // already has.
    const unsigned before = node->getReferenceCount();
    auto* element = new RichElementCustomNode();
    EXPECT_EQ(RichElement::Type::CUSTOM, element->_type);
    EXPECT_EQ(nullptr, element->_customNode.get());
    // The element has just the reference from `new`, so this deletes it. Its node pointer is null,
    // and no other count may change.
    element->release();
    EXPECT_EQ(before, node->getReferenceCount());

    // an initialised one holds its node until it goes
    element = new RichElementCustomNode();
    ASSERT_TRUE(element->init(1, Color3B(), 255, node));
    // init takes one reference to the node, and deleting the element gives it back.
    EXPECT_EQ(before + 1, node->getReferenceCount());
    element->release();
    EXPECT_EQ(before, node->getReferenceCount());
    node->release();
    // The test opens no pool of its own, so it clears the current one, if there is one, to let go
    // of what create() put there.
    AutoreleasePool* pool = AutoreleasePoolStack::getInstance()->getCurrentPool();
    if (pool)
        pool->clear();
}

} // namespace recorddefaults_test

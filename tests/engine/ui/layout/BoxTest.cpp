// The fixed-type layouts: the type and size each create form gives, and
// their clones, which are plain layouts.

#include "engine/ui/layout/Boxes.h"

#include "support/WidgetScene.h"

#include <gtest/gtest.h>

#include <functional>

namespace veved2d {
namespace ui {
namespace box_test {

// One row per box class. The make functions wrap the overloaded static create() forms and widen
// the result to Layout*, so a single loop can serve three classes; isBox keeps the concrete class,
// which the dynamic_cast needs.
struct BoxCase {
    const char* name;
    std::function<Layout*()> make;
    std::function<Layout*(const Size&)> makeSized;
    std::function<bool(Widget*)> isBox;
    Layout::Type type;
};

TEST(FixedTypeBoxes, CreateFormsSetTypeAndSizeAndClonesArePlainLayouts)
{
    // Held for its lifetime alone: nothing below names it.
    testsupport::WidgetScene run;
    const BoxCase cases[] = {
        {"HBox", [] { return HBox::create(); }, [](const Size& s) { return HBox::create(s); },
         [](Widget* w) { return dynamic_cast<HBox*>(w) != nullptr; }, Layout::Type::HORIZONTAL},
        {"VBox", [] { return VBox::create(); }, [](const Size& s) { return VBox::create(s); },
         [](Widget* w) { return dynamic_cast<VBox*>(w) != nullptr; }, Layout::Type::VERTICAL},
        {"RelativeBox", [] { return RelativeBox::create(); }, [](const Size& s) { return RelativeBox::create(s); },
         [](Widget* w) { return dynamic_cast<RelativeBox*>(w) != nullptr; }, Layout::Type::RELATIVE},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        Layout* plain = c.make();
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->getLayoutType(), c.type);
        EXPECT_EQ(plain->getContentSize(), Size(0, 0));

        Layout* sized = c.makeSized(Size(300, 100));
        ASSERT_NE(sized, nullptr);
        EXPECT_EQ(sized->getLayoutType(), c.type);
        EXPECT_EQ(sized->getContentSize(), Size(300, 100));

        // The two switches get opposite values, so a clone that mixed them up would fail the
        // checks below.
        sized->setPassFocusToChild(false);
        sized->setLoopFocus(true);
        // The cast to Layout must succeed while isBox on the same object must fail: the clone
        // carries the layout type as a value but not the box class. It is taken after the switches
        // are set, so they have to come across too.
        auto* copy = dynamic_cast<Layout*>(sized->clone());
        ASSERT_NE(copy, nullptr);
        EXPECT_FALSE(c.isBox(copy));
        EXPECT_EQ(copy->getDescription(), "Layout");
        EXPECT_EQ(copy->getLayoutType(), c.type);
        EXPECT_FALSE(copy->isPassFocusToChild());
        EXPECT_TRUE(copy->isLoopFocus());

        // The type stays changeable.
        sized->setLayoutType(Layout::Type::ABSOLUTE);
        EXPECT_EQ(sized->getLayoutType(), Layout::Type::ABSOLUTE);
    }
}

} // namespace box_test
} // namespace ui
} // namespace veved2d

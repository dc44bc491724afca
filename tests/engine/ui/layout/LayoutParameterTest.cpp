/*
 * Checks the layout parameters by themselves, with no layout or widget involved: their initial
 * values, and what clone() and copyProperties() carry from one to another. A table names a model
 * kind and a destination kind; filled() builds the model with telltale values, fresh() builds an
 * untouched destination, and own() turns the class-specific fields into text so that one
 * comparison serves all kinds. The margin is compared separately because it belongs to the base
 * class.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/ui/layout/LayoutParameter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace veved2d {
namespace ui {
namespace layout_parameter_test {

using Type = LayoutParameter::Type;
using Gravity = LinearLayoutParameter::LinearGravity;
using Align = RelativeLayoutParameter::RelativeAlign;

// Every field set away from its initial value.
LayoutParameter* filled(Type type)
{
    // Each kind gets a different margin, so an expected margin in the table also shows which model
    // it came from.
    switch (type) {
    case Type::LINEAR: {
        auto* linear = LinearLayoutParameter::create();
        linear->setGravity(Gravity::CENTER_VERTICAL);
        linear->setMargin(Margin(5, 6, 7, 8));
        return linear;
    }
    case Type::RELATIVE: {
        auto* relative = RelativeLayoutParameter::create();
        relative->setAlign(Align::BELOW_RIGHT);
        relative->setRelativeName("me");
        relative->setRelativeToWidgetName("target");
        // Set so that a copy which carried the flag over would show it: own() would then end in "
        // placed".
        relative->setPlaced(true);
        relative->setMargin(Margin(9, 10, 11, 12));
        return relative;
    }
    default: {
        auto* plain = LayoutParameter::create();
        plain->setMargin(Margin(1, 2, 3, 4));
        return plain;
    }
    }
}

LayoutParameter* fresh(Type type)
{
    switch (type) {
    case Type::LINEAR:
        return LinearLayoutParameter::create();
    case Type::RELATIVE:
        return RelativeLayoutParameter::create();
    default:
        return LayoutParameter::create();
    }
}

// The class-specific fields, as text.
std::string own(LayoutParameter* parameter)
{
    // The casts look at the real class rather than at getLayoutType(), so the text does not rest
    // on the type value that the tests check separately. A plain parameter has no fields of its
    // own and gives an empty string.
    if (auto* linear = dynamic_cast<LinearLayoutParameter*>(parameter))
        return "gravity " + std::to_string(static_cast<int>(linear->getGravity()));
    if (auto* relative = dynamic_cast<RelativeLayoutParameter*>(parameter))
        return "align " + std::to_string(static_cast<int>(relative->getAlign())) + " " + relative->getRelativeName()
            + "/" + relative->getRelativeToWidgetName() + (relative->isPlaced() ? " placed" : "");
    return "";
}

TEST(LayoutParameterTest, MarginOrderAndInitialValues)
{
    // Collects the parameters created in this test and lets go of them at the end of the scope,
    // which is why none is released by hand.
    AutoreleasePool pool;
    LayoutParameter* parameter = LayoutParameter::create();
    EXPECT_EQ(parameter->getMargin(), Margin::ZERO);
    parameter->setMargin(Margin(1, 2, 3, 4));
    const Margin& margin = parameter->getMargin();
    // Four different numbers pin the constructor's order as left, top, right, bottom; swapping any
    // two would fail.
    EXPECT_EQ(margin.left, 1);
    EXPECT_EQ(margin.top, 2);
    EXPECT_EQ(margin.right, 3);
    EXPECT_EQ(margin.bottom, 4);
    EXPECT_EQ(parameter->getLayoutType(), Type::NONE);
    EXPECT_EQ(LinearLayoutParameter::create()->getLayoutType(), Type::LINEAR);
    EXPECT_EQ(RelativeLayoutParameter::create()->getLayoutType(), Type::RELATIVE);
    EXPECT_EQ(own(LinearLayoutParameter::create()), "gravity 0");
    EXPECT_EQ(own(RelativeLayoutParameter::create()), "align 0 /");
}

// Between different kinds only the margin crosses over. A linear model copied into a relative
// parameter gives Margin(5, 6, 7, 8) but leaves "align 0 /", the destination's initial state.
// Between equal kinds the class fields follow too, as in "align 21 me/target".
TEST(LayoutParameterTest, CloneAndCopyTakeTheMarginAndOnlyTheirOwnClassFields)
{
    AutoreleasePool pool;
    struct Case {
        Type model;
        Type into; // NONE with cloneIt: a clone
        bool cloneIt;
        Type type;
        Margin margin;
        std::string own;
    };
    const std::vector<Case> cases = {
        {Type::NONE, Type::NONE, true, Type::NONE, Margin(1, 2, 3, 4), ""},
        {Type::LINEAR, Type::NONE, true, Type::LINEAR, Margin(5, 6, 7, 8), "gravity 5"},
        // The placed flag is not copied.
        {Type::RELATIVE, Type::NONE, true, Type::RELATIVE, Margin(9, 10, 11, 12), "align 21 me/target"},
        {Type::LINEAR, Type::RELATIVE, false, Type::RELATIVE, Margin(5, 6, 7, 8), "align 0 /"},
        {Type::RELATIVE, Type::LINEAR, false, Type::LINEAR, Margin(9, 10, 11, 12), "gravity 0"},
        {Type::NONE, Type::LINEAR, false, Type::LINEAR, Margin(1, 2, 3, 4), "gravity 0"},
        {Type::RELATIVE, Type::NONE, false, Type::NONE, Margin(9, 10, 11, 12), ""},
        {Type::RELATIVE, Type::RELATIVE, false, Type::RELATIVE, Margin(9, 10, 11, 12), "align 21 me/target"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.model) << " -> " << static_cast<int>(c.into)
                                        << (c.cloneIt ? " clone" : " copy"));
        LayoutParameter* model = filled(c.model);
        LayoutParameter* result = nullptr;
        if (c.cloneIt) {
            result = model->clone();
            // A clone has to be a separate object; returning the model itself would pass all the
            // value checks below.
            EXPECT_NE(result, model);
        } else {
            result = fresh(c.into);
            // The destination keeps its own kind whatever the model is, which the type check below
            // confirms.
            result->copyProperties(model);
        }
        EXPECT_EQ(result->getLayoutType(), c.type);
        EXPECT_EQ(result->getMargin(), c.margin);
        EXPECT_EQ(own(result), c.own);
    }
}

} // namespace layout_parameter_test
} // namespace ui
} // namespace veved2d

// Numbers a row cannot pass: an int argument past int's range (or NaN), an
// enumeration value that names no enumerator. The row logs one line naming
// itself and makes no engine call.

#include "engine/ui/scroll/ListView.h"
#include "engine/ui/widget/Widget.h"
#include "support/LogCapture.h"
#include "support/LuaUiRowsFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace refusedarguments_test {

using testsupport::LuaUiRowsFixture;

// Shared steps for the three tests: set a valid value, send values that must be refused, then read
// the valid value back. The log shows that the refusal was reported, and the read-back shows that
// the engine object was not touched.
class RefusedArguments : public LuaUiRowsFixture {
protected:
    // Runs code; expects one log line that names the row and the value.
    void expectRefused(const std::string& code, const std::string& row)
    {
        // The code runs inside the capture, so setup done by earlier run calls adds nothing to the
        // count. Exactly one line is wanted: silence and a doubled report both fail.
        const std::string log = testsupport::logOf([&] { run(code); });
        EXPECT_EQ(1, testsupport::lineCount(log)) << code << "\n" << log;
        // The row name is joined to the word after it, so for cc.Node:setTag the log must contain
        // "cc.Node:setTag argument". A line naming another row does not match.
        EXPECT_NE(std::string::npos, log.find(row + " argument")) << code << "\n" << log;
        EXPECT_NE(std::string::npos, log.find("is out of range, ignored")) << code << "\n" << log;
    }
};

TEST_F(RefusedArguments, IntRowsRefuseNumbersPastIntsRange)
{
    // The 5 and the 9 are what the refused calls must leave in place. The child count is taken
    // after both nodes are attached, so a node that slips in later changes it.
    run("n = cc.Node:create(); n:setLocalZOrder(5); n:setTag(9); scene:addChild(n)\n"
        "back = cc.Node:create(); scene:addChild(back, -1)\n"
        "kids = #scene:getChildren()");
    // 2^31 is 2147483648, one past the largest int, and -2^31 - 1 is one below the smallest.
    // 4294967295 fits 32 unsigned bits and would turn into -1 if it were wrapped. In Lua 0/0 gives
    // NaN and 1/0 infinity. The last row has a valid order of 1, so the refusal must come from its
    // third argument. addChild is called on the scene but reported under cc.Node.
    const struct {
        const char* code;
        const char* row;
    } refused[] = {
        {"r = n:setLocalZOrder(2^31)", "cc.Node:setLocalZOrder"},
        {"r = n:setLocalZOrder(-2^31 - 1)", "cc.Node:setLocalZOrder"},
        {"r = n:setTag(1e30)", "cc.Node:setTag"},
        {"r = n:setTag(4294967295)", "cc.Node:setTag"},
        {"r = n:setTag(0/0)", "cc.Node:setTag"},
        {"r = scene:addChild(cc.Node:create(), 0/0)", "cc.Node:addChild"},
        {"r = scene:addChild(cc.Node:create(), 1, 1/0)", "cc.Node:addChild"},
    };
    for (const auto& c : refused) {
        expectRefused(c.code, c.row);
        // a void row still returns its receiver
        EXPECT_EQ("true", eval("r ~= nil")) << c.code;
    }
    // Read after the refusals: both stored values stand and neither refused addChild attached its
    // new node. Lua applies ^ before the minus sign, so -2^31 is exactly the smallest int. A
    // fraction within range is cut toward zero, hence -3.9 gives -3 and not -4.
    check({
        {"n:getLocalZOrder()", "5"},
        {"n:getTag()", "9"},
        {"#scene:getChildren() == kids", "true"},
        // the edges themselves pass
        {"n:setLocalZOrder(-2^31):getLocalZOrder()", "-2147483648"},
        {"n:setTag(2^31 - 1):getTag()", "2147483647"},
        {"n:setTag(-3.9):getTag()", "-3"},
    });
}

TEST_F(RefusedArguments, EnumRowsRefuseValuesThatNameNoEnumerator)
{
    // Valid starting values, read back at the end of the test. A refused setter must leave these
    // numbers and not fall back to some default.
    run("label = cc.Label:create(); label:setOverflow(2)\n"
        "timer = cc.ProgressTimer:create(cc.Sprite:create(a)); timer:setType(1)\n"
        "ps = cc.ParticleSystemQuad:createWithTotalParticles(4); ps:setEmitterMode(1); ps:setPositionType(2)");
    // Both far values and near ones are tried: 3 for the position type is one past the 2 set
    // above. The RenderTexture row is a factory, so its refusal shows in the result, which must be
    // nil.
    const struct {
        const char* code;
        const char* row;
    } refused[] = {
        {"label:setOverflow(99)", "cc.Label:setOverflow"},
        {"label:setOverflow(-1)", "cc.Label:setOverflow"},
        {"timer:setType(7)", "cc.ProgressTimer:setType"},
        {"timer:setType(-1)", "cc.ProgressTimer:setType"},
        {"ps:setEmitterMode(99)", "cc.ParticleSystem:setEmitterMode"},
        {"ps:setPositionType(3)", "cc.ParticleSystem:setPositionType"},
        {"made = cc.RenderTexture:create(16, 16, 99)", "cc.RenderTexture:create"},
        {"label:setAlignment(3)", "cc.Label:setAlignment"},
    };
    for (const auto& c : refused)
        expectRefused(c.code, c.row);
    // The getters come before the setOverflow(3) row, which changes the label. That row and the
    // last one show that valid values still pass after a refusal, so the nil in made comes from
    // the 99 and not from a factory that fails for other reasons.
    check({
        {"label:getOverflow()", "2"},
        {"timer:getType()", "1"},
        {"ps:getEmitterMode()", "1"},
        {"ps:getPositionType()", "2"},
        {"made", "nil"},
        {"label:setOverflow(3) == label and label:getOverflow()", "3"},
        {"cc.RenderTexture:create(16, 16, 2) ~= nil", "true"},
    });
}

// The ui setters that store an enumeration: the value past each end and -1
// (or -2 where -1 names one) are refused, the state kept.
TEST_F(RefusedArguments, UiEnumerationSettersRefuseOutOfRange)
{
    // The global names here are the strings in the object column below; a new row needs its object
    // created in this chunk.
    run("text = ccui.Text:create('x', 'Sans', 12)\n"
        "field = ccui.TextField:create('p', 'Sans', 12)\n"
        "layout = ccui.Layout:create()\n"
        "list = ccui.ListView:create()\n"
        "tabs = ccui.TabControl:create()\n"
        "bar = ccui.LoadingBar:create()\n"
        "scroll = ccui.ScrollView:create()\n"
        "widget = ccui.Widget:create()\n"
        "linear = ccui.LinearLayoutParameter:create()\n"
        "component = ccui.LayoutComponent:create()");
    // lo and hi are the first and last accepted values, and kept must lie between them. The ends
    // belong to the setter of that class: setGravity ends at 6 on the layout parameter but at 5 on
    // the list view.
    const struct {
        const char* object;
        const char* setter;
        const char* getter; // null: read below through C++
        int kept;           // set first, read after the refusals
        int lo, hi;
    } rows[] = {
        {"text", "setTextHorizontalAlignment", "getTextHorizontalAlignment", 1, 0, 2},
        {"text", "setTextVerticalAlignment", "getTextVerticalAlignment", 2, 0, 2},
        {"field", "setTextHorizontalAlignment", "getTextHorizontalAlignment", 1, 0, 2},
        {"field", "setTextVerticalAlignment", "getTextVerticalAlignment", 1, 0, 2},
        {"layout", "setLayoutType", "getLayoutType", 2, 0, 3},
        {"layout", "setClippingType", "getClippingType", 1, 0, 1},
        {"layout", "setBackGroundColorType", "getBackGroundColorType", 2, 0, 2},
        {"linear", "setGravity", "getGravity", 6, 0, 6},
        {"list", "setGravity", nullptr, 5, 0, 5},
        {"list", "setMagneticType", "getMagneticType", 6, 0, 6},
        {"tabs", "setHeaderDockPlace", "getHeaderDockPlace", 3, 0, 3},
        {"bar", "setDirection", "getDirection", 1, 0, 1},
        {"scroll", "setDirection", "getDirection", 3, 0, 3},
        {"widget", "setBrightStyle", nullptr, 1, -1, 1},
        {"widget", "setPositionType", "getPositionType", 1, 0, 1},
        {"widget", "setSizeType", "getSizeType", 1, 0, 1},
        {"component", "setHorizontalEdge", "getHorizontalEdge", 3, 0, 3},
        {"component", "setVerticalEdge", "getVerticalEdge", 2, 0, 3},
    };
    for (const auto& r : rows) {
        const std::string call = std::string(r.object) + ":" + r.setter;
        // Sent outside the capture, so that the log counted below holds the refused call alone.
        run(call + "(" + std::to_string(r.kept) + ")");
        // For lo 0 and hi 2 this tries 3, -1 and 99. For setBrightStyle, where -1 is valid, it
        // tries 2, -2 and 99.
        for (int bad : {r.hi + 1, r.lo - 1, 99}) {
            const std::string code = call + "(" + std::to_string(bad) + ")";
            const std::string log = testsupport::logOf([&] { run(code); });
            EXPECT_EQ(1, testsupport::lineCount(log)) << code << "\n" << log;
            // The table holds the name of a Lua global and not of its class, so the search is for
            // the setter name alone and expectRefused, which needs the full row name, does not
            // fit.
            EXPECT_NE(std::string::npos, log.find(r.setter)) << code << "\n" << log;
        }
        if (r.getter) {
            EXPECT_EQ(std::to_string(r.kept), eval(std::string(r.object) + ":" + r.getter + "()")) << call;
        }
    }
    // The two rows without a getter: the 5 kept for the list and the 1 kept for the widget must
    // still be there, compared with the C++ enumerators.
    EXPECT_EQ(veved2d::ui::ListView::Gravity::CENTER_VERTICAL, peek<veved2d::ui::ListView>("list")->getGravity());
    EXPECT_EQ(veved2d::ui::Widget::BrightStyle::HIGHLIGHT, peek<veved2d::ui::Widget>("widget")->getBrightStyle());
    // the exceptions keep their results: a relative align and a rich text's
    // alignment take any int
    check({
        {"ccui.RelativeLayoutParameter:create():setAlign(99) ~= nil", "true"},
        {"ccui.RichText:create():setWrapMode(7) ~= nil", "true"},
    });
}

} // namespace refusedarguments_test

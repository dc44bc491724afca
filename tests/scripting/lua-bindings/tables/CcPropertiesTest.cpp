/*
 * Checks the Lua binding of cc.Properties by running Lua expressions against a small properties
 * text and comparing the printed result with the expected one. The fixture writes that text to a
 * file for a test and loads it into the Lua globals p, the root, and o, the namespace with id one.
 * Tests then hand tables of rows to check, which evaluates them from top to bottom in one Lua
 * state, so a row sees the changes and iterator positions left by the rows before it. Statements
 * go through run, which must return 0, and single expressions go through eval.
 */
#include "support/LuaBindingTexts.h"
#include "support/LuaTestHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ccproperties_test {

using testsupport::methodCount;
using testsupport::overloadedCount;
using testsupport::staticCount;

// Prefixes the method name with the class, so getBool becomes Properties_getBool before the shared
// helper builds the message. It is for rows where an argument has the wrong type; a wrong number
// of arguments is expected through the count helpers, which take the number passed and the number
// wanted.
std::string invalid(const std::string& method)
{
    return testsupport::invalidArgs("Properties_" + method);
}

// The tests depend on the order here as well as on the values: the ten top-level properties are
// reached by position, from name at 1 to mat at 10. A namespace header is a name followed by an
// id, so "outer one" has name outer and id one. The namespace two sits inside outer, which lets
// the tests tell a nested search from a flat one, and x takes its value from the variable v,
// giving 5. Inserting a property above another shifts the positions used by the iteration test.
const char kFile[] = "name = value\n"
                     "flag = true\n"
                     "n = 42\n"
                     "f = 2.5\n"
                     "v2 = 1,2\n"
                     "v4 = 1,2,3,4\n"
                     "color3 = #ff8000\n"
                     "color4 = #ff800040\n"
                     "axis = 0,0,1,90\n"
                     "mat = 1,0,0,0,0,1,0,0,0,0,1,0,5,6,7,1\n"
                     "outer one\n"
                     "{\n"
                     "    ${v} = 5\n"
                     "    x = ${v}\n"
                     "    inner two\n"
                     "    {\n"
                     "        y = 1\n"
                     "    }\n"
                     "}\n"
                     "other 1\n"
                     "{\n"
                     "}\n";

// One row of a test table, filled by position: expression first, then the expected text.
struct Case {
    // Must be a single Lua expression. A row that has to change something first chains the change
    // with "and", which works because a successful setter returns a true value: setString('name',
    // 'new') and then getString('name') gives new.
    std::string expression;
    // Compared as text whatever the Lua type, so a boolean is written true, a missing value nil
    // and a number 42. A Lua error is also a result here, in the form "<error: ...>", which lets
    // failing calls share a table with working ones.
    std::string expected;
};

// The Lua globals p and o are the state the rows share. GoogleTest builds a new fixture for a
// test, so a value set in one test is loaded afresh from the file in the next.
class CcProperties : public testsupport::LuaTestHost {
protected:
    // The steps build on each other: the host is set up first, then the file is written, and only
    // then can the script open it. A fatal assertion in here makes GoogleTest skip the test body,
    // so rows don't run against a missing p or o.
    void SetUp() override
    {
        LuaTestHost::SetUp();
        writeFile("p.material", kFile);
        // Storing the root in a global keeps it reachable between separate run and eval calls. The
        // lookup of o also shows that a namespace is found by its id, one, and not by its name,
        // outer.
        ASSERT_EQ(0, run("p = cc.Properties:createNonRefCounted('p.material')\n"
                         "o = p:getNamespace('one')"));
    }
    // Rows run in the order given and their side effects stay, so moving a row can change the
    // result of a later one.
    void check(const std::vector<Case>& cases)
    {
        // EXPECT_EQ lets the loop go on after a mismatch, so one bad row doesn't hide the others,
        // and the streamed expression tells which row failed.
        for (const Case& c : cases)
            EXPECT_EQ(c.expected, eval(c.expression)) << c.expression;
    }
};

// Covers a missing name with and without a default, wrong argument types and wrong argument
// counts. A count error wins over a missing property: getBool('a', true, 1) reports three
// arguments although there is no property a.
TEST_F(CcProperties, NamedLookUpsAndTheirDefaults)
{
    // The getType row joins four results into one text: 3 for v2, 2 for n, 1 for name and 0 for a
    // property that doesn't exist, hence 3210. Rows that set name come after those that read its
    // original value, because the change stays in p. In the receiver rows a dot call passes the
    // first argument as self, so an empty table or a node is refused before the name is looked at.
    check({
        {"p:exists('name') and not p:exists('none')", "true"},
        {"p:exists()", methodCount("cc.Properties:exists", 0, 1)},
        {"p:getString('name')", "value"},
        {"p:getString('none')", "nil"},
        {"p:getString('none', 'd')", "d"},
        {"p:getString('name', 'd', 1)", methodCount("cc.Properties:getString", 3, 0)},
        {"p:getString({})", invalid("getString")},
        {"p:getBool('flag')", "true"},
        {"p:getBool('none')", "false"},
        {"p:getBool('none', true)", "true"},
        {"p:getBool('flag', 1)", invalid("getBool")},
        {"p:getBool('a', true, 1)", methodCount("cc.Properties:getBool", 3, 0)},
        {"p:getInt('n') .. ' ' .. p:getLong('n') .. ' ' .. p:getFloat('f')", "42 42 2.5"},
        {"p:getInt('n', 1)", methodCount("cc.Properties:getInt", 2, 0)},
        {"p:getType('v2') .. p:getType('n') .. p:getType('name') .. p:getType('none')", "3210"},
        {"p:setString('name', 'new') and p:getString('name')", "new"},
        {"p:setString('added', 7) and p:getString('added')", "7"},
        {"p:setString('name')", methodCount("cc.Properties:setString", 1, 2)},
        // variables resolve through the namespace's parents
        {"o:getString('x')", "5"},
        {"o:getVariable('v')", "5"},
        {"o:getVariable('none')", "nil"},
        {"o:getVariable('none', 'd')", "d"},
        {"o:getVariable()", methodCount("cc.Properties:getVariable", 0, 1)},
        {"o:setVariable('w', '7') == o and o:getVariable('w')", "7"},
        {"o:setVariable('w')", methodCount("cc.Properties:setVariable", 1, 2)},
        // the receiver
        {"cc.Properties.exists({}, 'name')", "<error: invalid 'self' in function 'lua_veved2er_Properties_exists'>"},
        {"cc.Properties.getInt(cc.Node:create(), 'n')",
         "<error: invalid 'self' in function 'lua_veved2er_Properties_getInt'>"},
    });
}

// Without a name the getters read the property at the iterator.
TEST_F(CcProperties, IterationAndTheCurrentProperty)
{
    // Defines a global helper that rewinds and then steps k times, which makes a row independent
    // of where earlier rows left the iterator. at(3) stops on n and so reads 42, while at(0) stays
    // before the first property, where there is nothing to read. It returns p so that a getter can
    // be chained to it.
    ASSERT_EQ(0, run("function at(k) p:rewind() for i = 1, k do p:getNextProperty() end return p end"));
    // The second row relies on the rewind in the first. An explicit nil isn't the same as no
    // argument: at(3):getString(nil) gives nil although the current property holds 42. Stepping on
    // from at(10), the last property, also gives nil. The namespace rows form a chain of their
    // own: after the rewind they yield one, then other, then nil, so they must stay together and
    // in this order.
    check({
        {"p:rewind() == p", "true"},
        {"p:getNextProperty()", "name"},
        {"at(1):getString()", "value"},
        {"at(1):getType()", "1"},
        {"at(2):getBool()", "true"},
        {"at(3):getInt() .. ' ' .. at(3):getLong() .. ' ' .. at(4):getFloat()", "42 42 2.5"},
        {"at(3):getString(nil)", "nil"},
        {"at(10):getNextProperty()", "nil"},
        {"at(0):getString()", "nil"},
        {"p:rewind():getNextNamespace():getId()", "one"},
        {"p:getNextNamespace():getNamespace()", "other"},
        {"p:getNextNamespace()", "nil"},
        {"p:getNextProperty(1)", methodCount("cc.Properties:getNextProperty", 1, 0)},
    });
}

// The optional second argument makes the search compare names instead of ids, and the third says
// whether nested namespaces are searched, which they are by default. So 'inner' is found only with
// true as second argument, and 'two' is lost once the third is false.
TEST_F(CcProperties, NamespacesFoundByIdOrName)
{
    // Without arguments getNamespace returns the namespace's own name, which is empty for the
    // root. The number 1 is accepted as the id text "1" and finds other. Two lookups of 'two' must
    // compare equal, so the same namespace has one identity in Lua. A wrong type gives the count
    // message here, unlike getString({}), which names the invalid argument.
    check({
        {"tolua.type(o)", "cc.Properties"},
        {"o:getNamespace() .. ' ' .. o:getId()", "outer one"},
        {"p:getNamespace()", ""},
        {"p:getNamespace('two'):getString('y')", "1"},
        {"p:getNamespace('two') == p:getNamespace('two')", "true"},
        {"p:getNamespace('two', false, false)", "nil"},
        {"p:getNamespace('inner', true):getId()", "two"},
        {"p:getNamespace('inner')", "nil"},
        {"p:getNamespace(1):getNamespace()", "other"},
        {"p:getNamespace('none')", "nil"},
        {"p:getNamespace({})", methodCount("cc.Properties:getNamespace", 1, 1)},
        {"p:getNamespace('two', 'x')", methodCount("cc.Properties:getNamespace", 2, 1)},
        {"p:getNamespace('two', true, true, 1)", methodCount("cc.Properties:getNamespace", 4, 1)},
    });
}

// Only nil passes an out-object: the rows say whether the text parses.
TEST_F(CcProperties, OutObjectRowsAndParsers)
{
    // The number of components has to fit: v2 with "1,2" passes as a two-part vector but fails as
    // a three-part one, and "1,2,3" fails as a four-part one. In the static rows the count leaves
    // out the class in front of the colon, so parseVec2 called with a dot and no arguments is
    // reported as -1. The last row uses rawget to look at the class table itself, past any
    // metatable, and finds no new there.
    check({
        {"p:getVec2('v2', nil)", "true"},
        {"p:getVec2('name', nil)", "false"},
        {"p:getVec3('v2', nil)", "false"},
        {"p:getVec4('v4', nil)", "true"},
        {"p:getVec2('v2', {x = 0, y = 0})", invalid("getVec2")},
        {"p:getVec2('v2')", methodCount("cc.Properties:getVec2", 1, 2)},
        {"p:getQuaternionFromAxisAngle('axis', nil)", "true"},
        {"p:getQuaternionFromAxisAngle('v2', nil)", "false"},
        // form (a), eight digits, takes nil: six digits are not tried
        {"p:getColor('color4', nil)", "true"},
        {"p:getColor('color3', nil)", "false"},
        {"p:getColor('color3', {})", methodCount("cc.Properties:getColor", 2, 2)},
        {"p:getColor('color3')", methodCount("cc.Properties:getColor", 1, 2)},
        // no matrix to write into
        {"p:getMat4('mat', nil)", "false"},
        {"p:getMat4('mat', {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})", invalid("getMat4")},
        {"p:getMat4('mat')", methodCount("cc.Properties:getMat4", 1, 2)},
        // the path has no Lua form
        {"p:getPath('name', 'x')", invalid("getPath")},
        {"p:getPath('name', nil)", invalid("getPath")},
        {"p:getPath('name')", methodCount("cc.Properties:getPath", 1, 2)},
        {"cc.Properties:parseVec2('1,2', nil)", "true"},
        {"cc.Properties:parseVec2('1', nil)", "false"},
        {"cc.Properties:parseVec2('1,2', {})", invalid("parseVec2")},
        {"cc.Properties:parseVec2('1,2')", staticCount("cc.Properties:parseVec2", 1, 2)},
        {"cc.Properties.parseVec2()", staticCount("cc.Properties:parseVec2", -1, 2)},
        {"cc.Properties:parseVec3('1,2,3', nil)", "true"},
        {"cc.Properties:parseVec4('1,2,3', nil)", "false"},
        {"cc.Properties:parseAxisAngle('0,0,1,90', nil)", "true"},
        {"cc.Properties:parseAxisAngle('0')", staticCount("cc.Properties:parseAxisAngle", 1, 2)},
        {"cc.Properties:parseColor('#ff800040', nil)", "true"},
        {"cc.Properties:parseColor('#ff8000', nil)", "false"},
        {"cc.Properties:parseColor('#ff8000', {})", overloadedCount("cc.Properties:parseColor", 2, 2)},
        {"cc.Properties:parseColor()", overloadedCount("cc.Properties:parseColor", 0, 2)},
        {"rawget(cc.Properties, 'new')", "nil"},
    });
}

// A namespace keeps its tree's root alive; the root goes with the last of
// its namespaces.
TEST_F(CcProperties, NamespacesKeepTheirRootAlive)
{
    // The values of w are weak, so w[1] shows whether the root is still alive without keeping it
    // so. Both namespaces have to be fetched before p and o are cleared, since these globals are
    // the way to reach them. The second getNextNamespace call moves other on from outer to the
    // namespace of that name. After the collections only inner and other are left to hold the
    // root.
    ASSERT_EQ(0, run("w = setmetatable({}, {__mode = 'v'})\n"
                     "w[1] = p\n"
                     "inner = o:getNamespace('two')\n"
                     "p:rewind(); other = p:getNextNamespace(); other = p:getNextNamespace()\n"
                     "p = nil; o = nil\n"
                     "collectgarbage(); collectgarbage()"));
    // Reading from both namespaces shows that they are still usable, not merely that their Lua
    // values exist.
    check({
        {"inner:getString('y') .. ' ' .. other:getNamespace()", "1 other"},
        {"w[1] ~= nil", "true"},
    });
    // Drops one of the two holders. The root has to outlast this, because other still needs it.
    ASSERT_EQ(0, run("inner = nil; collectgarbage(); collectgarbage()"));
    check({{"other:getNamespace()", "other"}, {"w[1] ~= nil", "true"}});
    // With the last namespace gone nothing in the script refers to the root. Several full
    // collections are run because objects with finalizers can take more than one cycle to go, and
    // what they refer to may be released only after them.
    ASSERT_EQ(0, run("other = nil; collectgarbage(); collectgarbage(); collectgarbage()"));
    // The weak entry has been cleared, so the root was collected and no reference to it was left
    // behind.
    EXPECT_EQ("nil", eval("w[1]"));
}

} // namespace ccproperties_test

/*
 * Checks the old CC-prefixed Lua API and its helpers by evaluating small Lua expressions and
 * comparing the results as text. The fixture loads two Lua helpers into the state first: show()
 * makes tables comparable and err() turns an error into its first line. Most tests prepare globals
 * with runLua(), which gives an empty text on success, and then pass a table of cases to
 * expectCases(). The cases of a table share one Lua state and run in order, so many of them build
 * on what earlier ones did. The matrix and cast tests also look at the C++ side, through the
 * director's matrix stack and a layer owned by the test.
 */
#include "engine/base/legacy/DeprecatedMatrix.h"
#include "engine/scene2d/nodes/Layer.h"
#include "support/ManualBindingsHost.h"
#include "support/LuaChunks.h"

#include <gtest/gtest.h>

#include <string>

namespace deprecatedbind {

using namespace veved2d;

// One Lua expression and the text its value should give. Both members are plain pointers and the
// cases use literals, so a run-time value such as a file path has to reach the code through a Lua
// global.
struct Case {
    const char* code;
    const char* expected;
};

// show(v): tables as "k=v,..." in key order, everything else by tostring.
const char kShow[] = R"(
function show(v)
  if type(v) ~= 'table' then return tostring(v) end
  local keys = {}
  for k in pairs(v) do keys[#keys + 1] = tostring(k) end
  table.sort(keys)
  local out = {}
  for _, k in ipairs(keys) do out[#out + 1] = k .. '=' .. tostring(v[k] or v[tonumber(k)]) end
  return '{' .. table.concat(out, ',') .. '}'
end
-- The first line of the error of f(), or 'ok'.
function err(f, ...)
  local ok, e = pcall(f, ...)
  if ok then return 'ok' end
  return (tostring(e):gsub('\n.*', ''))
end
)";

// Gives each test a Lua state with show() and err() already defined.
class DeprecatedBindings : public manualtest::ManualBindingsHost {
protected:
    void SetUp() override
    {
        // Must come first, as it provides the state L that the helpers are loaded into.
        ManualBindingsHost::SetUp();
        ASSERT_EQ("", testsupport::runLua(L, kShow));
    }

    // Takes the array by reference, so N is deduced and no count has to be passed along.
    template <size_t N>
    void expectCases(const Case (&cases)[N])
    {
        // Goes on after a mismatch and prints the expression that failed. Since cases can depend
        // on each other, the first failure is the one to look at.
        for (const Case& c : cases)
            EXPECT_EQ(c.expected, eval(c.code)) << c.code;
    }
};

TEST_F(DeprecatedBindings, PointRectAndSizeBuildPlainTables)
{
    // The classes can be called directly or through new and new_local, and they give plain tables;
    // show() sorts the keys, so height comes before width and x. Without arguments the fields are
    // 0. Any other count must match exactly: one value for a point or three for a rect is refused,
    // and so is new(3, 4), where a number stands in the place of the class.
    const Case cases[] = {
        {"show(CCPoint(3, 4))", "{x=3,y=4}"},
        {"show(CCPoint:new(3, 4))", "{x=3,y=4}"},
        {"show(CCPoint:new_local())", "{x=0,y=0}"},
        {"show(CCSize:new())", "{height=0,width=0}"},
        {"show(CCSize(5, 6))", "{height=6,width=5}"},
        {"show(CCRect(1, 2, 3, 4))", "{height=4,width=3,x=1,y=2}"},
        {"show(CCRect:new())", "{height=0,width=0,x=0,y=0}"},
        {"err(CCPoint.new, CCPoint, 1)", "error in function 'new'."},
        {"err(CCRect.new, CCRect, 1, 2, 3)", "error in function 'new'."},
        {"err(CCPoint.new, 3, 4)", "error in function 'new'."},
        {"err(CCSize.new, CCSize, 1, 2, 3)", "error in function 'new'."},
    };
    expectCases(cases);
}

TEST_F(DeprecatedBindings, ArrayFunctionsOverTheDeprecatedArray)
{
    // Two entries of different kinds. The integer is also read back as a CCString below, with the
    // text "2".
    const std::string plist = writeFile("list.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                      "<plist version=\"1.0\"><array><string>one</string>"
                                                      "<integer>2</integer></array></plist>\n");
    // The path is pasted between single quotes, so it must contain neither a quote nor a
    // backslash. The array b holds only n1 and later serves as the operand for comparing, removing
    // and adding.
    ASSERT_EQ("", testsupport::runLua(L, "plist = '" + plist + "'\n" + R"(
        a = CCArray:create()
        n1 = cc.Node:create(); n2 = cc.Node:create(); n3 = cc.Node:create()
        b = CCArray:createWithObject(n1)
    )"));
    // The cases change a as they go. An object that is not found has the index 4294967295, which
    // is -1 as an unsigned 32-bit number. After the three additions a is n1, n2, n3. Exchanging 0
    // and 2 gives n3, n2, n1; exchanging n1 with n3 restores the order; reversing puts n1 at 2
    // again. Inserting n1 at 0 makes n1, n3, n2, n1, whose first match is 0, and removing index 0
    // leaves n3, n2, n1.
    const Case cases[] = {
        {"a:count()", "0"},
        {"a:indexOfObject(n1)", "4294967295"},
        {"tostring(a:lastObject())", "nil"},
        {"tostring(a:randomObject())", "nil"},
        {"tolua.type(a)", "CCArray"},
        {"(function() a:addObject(n1) a:addObject(n2) a:addObject(n3) return a:count() end)()", "3"},
        {"a:objectAtIndex(5)", "nil"},
        {"a:objectAtIndex(-1)", "nil"},
        {"a:objectAtIndex(1) == n2", "true"},
        {"tolua.type(a:objectAtIndex(0))", "cc.Node"},
        {"a:indexOfObject(n3)", "2"},
        {"a:lastObject() == n3", "true"},
        {"a:containsObject(n2)", "true"},
        {"a:isEqualToArray(b)", "false"},
        {"CCArray:createWithArray(a):isEqualToArray(a)", "true"},
        {"CCArray:createWithCapacity(20):capacity()", "20"},
        {"CCArray:createWithObject(nil):count()", "0"},
        {"(function() local f = CCArray:createWithContentsOfFile(plist) "
         "return f:count() .. ' ' .. tolua.type(f:objectAtIndex(0)) .. ' ' .. "
         "tolua.cast(f:objectAtIndex(1), 'CCString'):getCString() end)()",
         "2 cc.Ref 2"},
        {"(function() a:exchangeObjectAtIndex(0, 2) return a:indexOfObject(n1) end)()", "2"},
        {"(function() a:exchangeObject(n1, n3) return a:indexOfObject(n1) end)()", "0"},
        {"(function() a:reverseObjects() return a:indexOfObject(n1) end)()", "2"},
        {"(function() a:insertObject(n1, 0) return a:count() .. ' ' .. a:indexOfObject(n1) end)()", "4 0"},
        {"(function() a:removeObjectAtIndex(0) return a:count() end)()", "3"},
        {"(function() a:fastRemoveObjectAtIndex(0) return a:count() .. ' ' .. a:indexOfObject(n1) end)()", "2 0"},
        {"(function() a:replaceObjectAtIndex(0, n3) return a:objectAtIndex(0) == n3 end)()", "true"},
        {"(function() a:removeObjectsInArray(b) return a:count() end)()", "2"},
        {"(function() a:addObjectsFromArray(b) return a:count() end)()", "3"},
        {"(function() a:removeLastObject() return a:count() end)()", "2"},
        {"(function() a:fastRemoveObject(n2) return a:count() end)()", "1"},
        {"(function() a:removeAllObjects() a:reduceMemoryFootprint() return a:count() end)()", "0"},
    };
    // The remaining steps start from n3, n2, n1. The fast removal of index 0 moves the last object
    // into the gap, giving n1, n2, so n1 is found at 0. Replacing index 0 gives n3, n2; removing
    // the contents of b finds no n1 and leaves 2; adding them makes 3 again. Dropping the last
    // object and then n2 leaves only n3.
    expectCases(cases);
}

TEST_F(DeprecatedBindings, ArrayErrorsNameTheFunction)
{
    ASSERT_EQ("", testsupport::runLua(L, "a = CCArray:create()\nn = cc.Node:create()"));
    // Wrong counts and wrong types give the same message. Self is judged in two steps: nil passes
    // the type check and is then reported as an invalid 'self', while an object of another class,
    // such as n, already fails the type check.
    const Case cases[] = {
        {"err(a.addObject, a, 5)", "error in function 'addObject'."},
        {"err(a.count, a, 1)", "error in function 'count'."},
        {"err(a.insertObject, a, n)", "error in function 'insertObject'."},
        {"err(a.removeObject, a, n, 1)", "error in function 'removeObject'."},
        {"err(a.objectAtIndex, a, 'x')", "error in function 'objectAtIndex'."},
        {"err(CCArray.create)", "error in function 'create'."},
        {"err(a.isEqualToArray, a, n)", "error in function 'isEqualToArray'."},
        {"err(a.count, nil)", "invalid 'self' in function 'count'"},
        {"err(a.addObject, nil, n)", "invalid 'self' in function 'addObject'"},
        {"err(a.addObject, n, n)", "error in function 'addObject'."},
        // Nothing inherited: no type CCObject exists.
        {"tostring(a.getReferenceCount)", "nil"},
    };
    expectCases(cases);
}

TEST_F(DeprecatedBindings, ArrayIgnoresOutsideIndicesAndNilObjects)
{
    // Only the first call changes the array. The others pass nil, an index past the single
    // element, a negative index or a node the array does not hold, and each is ignored without an
    // error.
    ASSERT_EQ("", testsupport::runLua(L, R"(
        a = CCArray:create()
        n = cc.Node:create()
        a:addObject(n)
        a:addObject(nil)
        a:insertObject(nil, 0)
        a:insertObject(n, 5)
        a:removeObjectAtIndex(3)
        a:fastRemoveObjectAtIndex(-1)
        a:replaceObjectAtIndex(1, n)
        a:replaceObjectAtIndex(0, nil)
        a:exchangeObjectAtIndex(0, 4)
        a:fastRemoveObject(cc.Node:create())
    )"));
    // The count alone would not notice a replaced element, so the object itself is compared as
    // well.
    EXPECT_EQ("1", eval("a:count()"));
    EXPECT_EQ("true", eval("a:objectAtIndex(0) == n"));
}

TEST_F(DeprecatedBindings, RemovingReleasesUnlessAskedNotTo)
{
    // base is taken before the additions, so the checks count only the references that the array
    // adds. The same node goes in twice.
    ASSERT_EQ("", testsupport::runLua(L, "a = CCArray:create()\nn = cc.Node:create()\nbase = n:getReferenceCount()\n"
                                         "a:addObject(n)\na:addObject(n)"));
    // The array retains once per entry, not once per object.
    EXPECT_EQ("2", eval("n:getReferenceCount() - base"));
    // With false the entry goes but its reference stays: still 2 references for 1 entry.
    EXPECT_EQ("2 1", eval("(function() a:removeObject(n, false) return n:getReferenceCount() - base .. ' ' .. a:count() end)()"));
    // The default removal gives up one reference, which leaves 1 for an empty array.
    EXPECT_EQ("1 0", eval("(function() a:removeObject(n) return n:getReferenceCount() - base .. ' ' .. a:count() end)()"));
    // The reference that removeObject(n, false) left over goes here.
    ASSERT_EQ("", testsupport::runLua(L, "n:release()"));
}

TEST_F(DeprecatedBindings, StringFunctions)
{
    const std::string path = writeFile("text.txt", "file text");
    ASSERT_EQ("", testsupport::runLua(L, "s = CCString:create('12')\npath = '" + path + "'"));
    // floatValue() goes through single precision, so 1.1 comes back as about 1.10000002 and
    // differs from Lua's double, though by less than 1e-6; doubleValue() keeps it.
    // createWithData() cuts at the given length, 'hello' with 3 giving "hel", and a length beyond
    // the text stops at its end. compare() works by characters, so '12' sorts before '2'.
    // isEqual() takes nil and answers false, but refuses a CCString.
    const Case cases[] = {
        {"s:intValue()", "12"},
        {"s:uintValue()", "12"},
        {"CCString:create('1.1'):floatValue() == 1.1", "false"},
        {"math.abs(CCString:create('1.1'):floatValue() - 1.1) < 1e-6", "true"},
        {"CCString:create('1.1'):doubleValue()", "1.1"},
        {"CCString:create('true'):boolValue()", "true"},
        {"CCString:create('0'):boolValue()", "false"},
        {"s:getCString()", "12"},
        {"s:length()", "2"},
        {"s:compare('12')", "0"},
        {"s:compare('2') < 0", "true"},
        {"CCString:createWithData('hello', 3):getCString()", "hel"},
        {"CCString:createWithData('hi', 10):getCString()", "hi"},
        {"CCString:createWithContentsOfFile(path):getCString()", "file text"},
        {"tolua.type(s)", "CCString"},
        {"s:isEqual(nil)", "false"},
        {"err(s.isEqual, s, s)", "error in function 'isEqual'."},
        {"err(s.compare, s, {})", "error in function 'compare'."},
        {"err(s.intValue, nil)", "invalid 'self' in function 'intValue'"},
        {"err(CCString.create, CCString, {})", "error in function 'create'."},
        {"err(CCString.createWithData, CCString, 'x')", "error in function 'createWithData'."},
        // Its base is cc.Ref.
        {"s.retain ~= nil", "true"},
    };
    expectCases(cases);
}

TEST_F(DeprecatedBindings, MatrixGlobalsWorkOnTheModelViewStack)
{
    // Starts from the identity so that the translation can be read off unchanged.
    director->loadIdentityMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    ASSERT_EQ("", testsupport::runLua(L, R"(
        kmGLPushMatrix()
        kmGLTranslatef(1, 2, 3)
    )"));
    // This is a copy, so it has to be fetched again after every Lua call that changes the stack.
    Mat4 top = director->getMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    // The matrix is stored by columns, so elements 12, 13 and 14 hold the x, y and z of the
    // translation.
    EXPECT_FLOAT_EQ(1, top.m[12]);
    EXPECT_FLOAT_EQ(2, top.m[13]);
    EXPECT_FLOAT_EQ(3, top.m[14]);
    ASSERT_EQ("", testsupport::runLua(L, "kmGLPopMatrix()"));
    top = director->getMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    // The pop brings back the identity that was on top before the push.
    EXPECT_FLOAT_EQ(0, top.m[12]);

    // The first 16 of 20 numbers; a short table keeps the identity's rest.
    ASSERT_EQ("", testsupport::runLua(L, "local t = {} for i = 1, 20 do t[i] = i end kmGLLoadMatrix(t)"));
    top = director->getMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(static_cast<float>(i + 1), top.m[i]) << i;
    // Element 5 is then 1 and element 1 is 0. Had the earlier matrix shown through, they would be
    // 6 and 2.
    ASSERT_EQ("", testsupport::runLua(L, "kmGLLoadMatrix({5})"));
    top = director->getMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    EXPECT_FLOAT_EQ(5, top.m[0]);
    EXPECT_FLOAT_EQ(1, top.m[5]);
    EXPECT_FLOAT_EQ(0, top.m[1]);

    const Case cases[] = {
        {"err(kmGLLoadMatrix, {1, 'x'})", "error in function 'kmGLLoadMatrix'."},
        {"err(kmGLLoadMatrix, 1)", "error in function 'kmGLLoadMatrix'."},
        {"err(kmGLTranslatef, 1, 2)", "error in function 'kmGLTranslatef'."},
        {"err(kmGLPushMatrix, 1)", "error in function 'kmGLPushMatrix'."},
        {"err(kmGLPopMatrix, {})", "error in function 'kmGLPopMatrix'."},
    };
    expectCases(cases);
    // A refused matrix leaves the stack as it was.
    top = director->getMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    EXPECT_FLOAT_EQ(5, top.m[0]);
}

TEST_F(DeprecatedBindings, CastKnowsShortAndOlderNames)
{
    // A layer that Lua knows only as a node.
    Layer* layer = Layer::create();
    // The test keeps its own reference, so the layer lives until the release at the end whatever
    // Lua does with it.
    layer->retain();
    // The Lua type comes from the name given here, not from the C++ class, which leaves a real
    // Layer for the casts to discover.
    tolua_pushusertype(L, layer, "cc.Node");
    lua_setglobal(L, "asNode");
    // A cast accepts the name with or without its "cc." prefix, and the result carries the full
    // name. A cast that finds no type, or gets nil, gives nil and raises no error.
    const Case cases[] = {
        {"tolua.type(asNode)", "cc.Node"},
        {"tolua.type(tolua.cast(asNode, 'Layer'))", "cc.Layer"},
        {"tolua.type(tolua.cast(asNode, 'cc.Layer'))", "cc.Layer"},
        // "CCLayer" asks for the Lua type "Layer", which no class has.
        {"tostring(tolua.cast(asNode, 'CCLayer'))", "nil"},
        {"tostring(tolua.cast(nil, 'CCNode'))", "nil"},
        {"tolua.type(tolua.cast(CCArray:create(), 'CCArray'))", "CCArray"},
    };
    expectCases(cases);
    // Lua has to let go first: the global is cleared and a full collection drops the userdata, and
    // only then is the test's reference released.
    lua_pushnil(L);
    lua_setglobal(L, "asNode");
    lua_gc(L, LUA_GCCOLLECT, 0);
    layer->release();
}

} // namespace deprecatedbind

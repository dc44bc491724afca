/*
 * Checks how the protocal Lua module turns binary commands into Lua tables and back, and how
 * description texts are packed. The fixture registers the kernel modules and runs a Lua prelude
 * that loads the descriptions and leaves helpers in globals. The tests then evaluate Lua snippets
 * and compare their results as text. A description is JSON that maps field names to kinds, and the
 * fields lie in the payload in written order without padding. Descriptions have to be loaded
 * before a name can be found.
 */
#include "client-kernel/KernelModules.h"
#include "client-kernel/KernelLuaFixture.h"
#include "client-kernel/Protocal.h"

#include <gtest/gtest.h>

#include <string>

namespace veved2d {
namespace {

// LoadAllProtocal({0}) takes its text from the global proto0, so that global is assigned first. A
// kind such as char4 counts UTF-16 units, so rec takes 4 + 4*2 + 2 = 14 bytes. hex rewinds the
// read position before it walks the payload. Its nil check turns a refused encoding into "none",
// which keeps it apart from the empty string of a command without payload.
const char* const kProtocalPrelude = R"lua(
protocal = require("protocal")
proto0 = [[{
  "rec": {"a": "int", "b": ["char4"], "c": "ushort"},
  "arr": {"v": ["int", "int", "int"]},
  "num": {"1st": "byte", "flag": "bool", "sc": "char", "s": "short", "us": "ushort", "u": "uint",
          "ll": "llong", "ull": "ullong", "f": "float", "d": "double"},
  "nest": {"id": "int", "inner": {"x": "short", "y": "short"}, "list": [{"k": "byte"}, {"k": "byte"}]},
  "txt": {"a": "int", "b": ["char4"]},
  "bad": {"a": "int24"},
  "none": {},
  "neg": {"a": "int", "t": ["char-5"]},
  "wrap": {"a": "int", "t": ["char9223372036854775808"]},
  "huge": {"a": "int", "t": ["char18446744073709551615"]},
  "space": {"a": "int", "t": ["char 4"]},
  "plus": {"a": "int", "t": ["char+4"]},
  "suffix": {"a": "int", "t": ["char4x"]},
  "zero": {"a": "int", "t": ["char0"]},
  "over": {"t": ["char8189"]},
  "past": {"a": "int", "t": ["char8187"]},
  "full": {"a": "int", "t": ["char8186"]},
  "bare": {"a": "int", "t": ["char"]}
}]]
protocal.LoadAllProtocal({0})
p = protocal.create()
function cmd(bytes)
  local c = cc.CCmd_Data:create(#bytes)
  for i = 1, #bytes do c:pushbyte(bytes[i]) end
  return c
end
function hex(c)
  if c == nil then return "none" end
  c:resetread()
  local s = {}
  for i = 1, c:getlen() do s[#s + 1] = string.format("%02X", c:readbyte()) end
  return table.concat(s, " ")
end
)lua";

class ProtocalTest : public kernel_test::KernelLua {
protected:
    void SetUp() override
    {
        // Registration has to come before the prelude, which requires the protocal module and
        // creates its decoder at once.
        ASSERT_EQ(lua_register_kernel_modules(L), 1);
        ASSERT_EQ(run(kProtocalPrelude), "");
    }
};

// The shape of the result follows the payload length. For the 14-byte rec, 14 bytes give one
// table, 28 give a list of two tables, and 20 give one table with the remainder under @addition1.
// In that remainder four bytes precede the text. The text is read as GBK, so C4 E3 arrives as the
// UTF-8 bytes 228 189 160.
TEST_F(ProtocalTest, DecodesRecordsListsAndAdditionBlocks)
{
    struct Case {
        const char* code;
        const char* expected;
    };
    // Numbers are little-endian: 00 00 C0 3F is the float 1.5. The uint FF FF FF FF arrives as -1,
    // and the field named 1st arrives at the numeric index 1. An array with three int slots yields
    // two elements from 8 bytes. The last two cases fix the size limit: 16376 payload bytes are
    // decoded, 16377 give nil.
    const Case cases[] = {
        {"local t = p:GetDataByFormat('rec', cmd{1,0,0,0, 0x41,0,0x42,0,0,0,0,0, 7,0}) "
         "return t.a .. '|' .. t.b .. '|' .. t.c", "1|AB|7"},
        {"local t = p:GetDataByFormat('rec', cmd{1,0,0,0,0x41,0,0,0,0,0,0,0,7,0, 2,0,0,0,0x43,0,0,0,0,0,0,0,8,0}) "
         "return #t .. '|' .. t[1].b .. t[1].c .. '|' .. t[2].a .. t[2].b .. t[2].c", "2|A7|2C8"},
        {"local t = p:GetDataByFormat('rec', cmd{1,0,0,0,0x41,0,0,0,0,0,0,0,7,0, 2,0,0,0,0x41,0x42}) "
         "return t.a .. t.b .. '|' .. t['@addition1'] .. '|' .. tostring(t['@addition2'])", "1A|AB|nil"},
        {"local t = p:GetDataByFormat('rec', cmd{1,0,0,0,0x41,0,0,0,0,0,0,0,7,0, 2,0,0,0,0xC4,0xE3}) "
         "return t['@addition1'] == '\\228\\189\\160' and 'gbk' or t['@addition1']", "gbk"},
        {"local t = p:GetDataByFormat('arr', cmd{1,0,0,0, 2,0,0,0}) return #t.v .. '|' .. t.v[1] .. t.v[2]", "2|12"},
        {"local t = p:GetDataByFormat('num', cmd{9, 1, 0xFE, 0xFF,0xFF, 0xFF,0xFF, 0xFF,0xFF,0xFF,0xFF, "
         "0xFE,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF, 0,0,0,0,0,0,0,0x80, 0,0,0xC0,0x3F, 0,0,0,0,0,0,0x04,0xC0}) "
         "return table.concat({t[1], tostring(t.flag), t.sc, t.s, t.us, t.u, t.ll, "
         "string.format('%.0f', t.ull), t.f, t.d}, ' ')",
         "9 true -2 -1 65535 -1 -2 9223372036854775808 1.5 -2.5"},
        {"local t = p:GetDataByFormat('nest', cmd{5,0,0,0, 1,0, 0xFE,0xFF, 3, 4}) "
         "return t.id .. ' ' .. t.inner.x .. ' ' .. t.inner.y .. ' ' .. t.list[1].k .. t.list[2].k", "5 1 -2 34"},
        // The payload ends inside a record: what fits is read, nothing past it.
        {"local t = p:GetDataByFormat('rec', cmd{3,0,0,0, 0x41,0}) return t.a .. '|' .. t.b .. '|' .. tostring(t.c)",
         "3|A|nil"},
        {"local t = p:GetDataByFormat('none', cmd{1,2,3}) return type(t) .. tostring(next(t) == nil)", "tabletrue"},
        {"return tostring(p:GetDataByFormat('missing', cmd{1,2,3,4}))", "nil"},
        {"return tostring(p:GetDataByFormat('bad', cmd{1,2,3,4}))", "nil"},
        {"return tostring(p:GetDataByFormat('rec', cc.CCmd_Data:create(0)))", "nil"},
        {"return tostring(p:GetDataByFormat('rec', 5))", "nil"},
        {"return tostring(p:GetDataByFormat('rec', cc.CCmd_Data:create(16377)))", "nil"},
        {"return type(p:GetDataByFormat('rec', cc.CCmd_Data:create(16376)))", "table"},
    };
    // A snippet has its own locals and return, so it is wrapped in a function that is called on
    // the spot. That makes it one expression for eval.
    for (const Case& c : cases)
        EXPECT_EQ(eval("(function() " + std::string(c.code) + " end)()"), c.expected) << c.code;
}

TEST_F(ProtocalTest, EncodesTablesIntoFixedCommands)
{
    struct Case {
        const char* call;
        const char* expected;
    };
    // txt takes 4 + 4*2 = 12 bytes. With the extra true argument the text ends after its
    // terminator, so 'x' gives 4 + 2 + 2 = 8 bytes, while 'xyz' and its terminator fill all four
    // units anyway. 'abcdef' is cut to four units and gets no terminator. A missing number becomes
    // 0, but a missing text refuses the whole command. In nest, a list with one element leaves its
    // second slot at 0.
    const Case cases[] = {
        {"p:CreateDataByFormat(1, 2, {a = 5, b = 'xyz'}, 'txt')", "05 00 00 00 78 00 79 00 7A 00 00 00"},
        {"p:CreateDataByFormat(1, 2, {a = 5, b = 'xyz'}, 'txt', true)", "05 00 00 00 78 00 79 00 7A 00 00 00"},
        {"p:CreateDataByFormat(1, 2, {a = 5, b = 'x'}, 'txt', true)", "05 00 00 00 78 00 00 00"},
        {"p:CreateDataByFormat(1, 2, {a = 5, b = 'x'}, 'txt')", "05 00 00 00 78 00 00 00 00 00 00 00"},
        {"p:CreateDataByFormat(1, 2, {a = 5, b = 'abcdef'}, 'txt', true)", "05 00 00 00 61 00 62 00 63 00 64 00"},
        {"p:CreateDataByFormat(1, 2, {b = ''}, 'txt')", "00 00 00 00 00 00 00 00 00 00 00 00"},
        {"p:CreateDataByFormat(1, 2, {id = -1, inner = {x = 2}, list = {{k = 7}}}, 'nest')",
         "FF FF FF FF 02 00 00 00 07 00"},
        {"p:CreateDataByFormat(1, 2, {id = 1, list = {}}, 'nest')", "none"},
        {"p:CreateDataByFormat(1, 2, {a = 1}, 'txt')", "none"},
        {"p:CreateDataByFormat(1, 2, {a = 1}, 'bad')", "none"},
        {"p:CreateDataByFormat(1, 2, {a = 1}, 'missing')", "none"},
        {"p:CreateDataByFormat(1, 2, {}, 'none')", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval("hex(" + std::string(c.call) + ")"), c.expected) << c.call;

    // After encoding, the current length equals the full length. The main number 300 shows that it
    // is not cut to one byte.
    EXPECT_EQ(eval("(function() local c = p:CreateDataByFormat(300, 7, {a = 1, b = 'q'}, 'txt') "
                   "return c:getmain() .. ' ' .. c:getsub() .. ' ' .. c:getlen() .. ' ' .. c:getcurlen() end)()"),
              "300 7 12 12");
    // An empty name is not an unknown name: it gives a command with both numbers set and no
    // payload, where 'missing' gives no command.
    EXPECT_EQ(eval("(function() local c = p:CreateDataByFormat(3, 4, {}, '') "
                   "return c:getmain() .. ' ' .. c:getsub() .. ' ' .. c:getlen() end)()"),
              "3 4 0");
}

// One bad count makes the whole description unusable in both directions, even though the int
// before it is fine. A count has to be plain digits, above zero, and small enough for the payload.
// The count in wrap is 2^63: doubled for two-byte units in 64-bit arithmetic it becomes 0, so a
// limit checked only on the product would let it through.
TEST_F(ProtocalTest, TextCountsOutsideThePayloadRefuseTheDescription)
{
    for (const char* name : {"neg", "wrap", "huge", "space", "plus", "suffix", "zero", "over"}) {
        const std::string n = std::string("'") + name + "'";
        EXPECT_EQ(eval("p:GetDataByFormat(" + n + ", cmd{1,0,0,0, 0x41,0})"), "nil") << name;
        // select('#') counts results, which tells a call that returns nothing from one that
        // returns nil.
        EXPECT_EQ(eval("select('#', p:CreateDataByFormat(1, 2, {a = 1, t = 'x'}, " + n + "))"), "0") << name;
    }
    // The largest text that fits, after a field and alone; one unit more does not.
    EXPECT_EQ(eval("p:CreateDataByFormat(1, 2, {a = 1, t = 'xy'}, 'full'):getlen()"), "16376");
    // full takes 4 + 8186*2 = 16376 bytes, exactly the limit, and past takes 4 + 8187*2 = 16378.
    // The over description reaches 8189*2 = 16378 with a text alone.
    EXPECT_EQ(eval("select('#', p:CreateDataByFormat(1, 2, {a = 1, t = 'xy'}, 'past'))"), "0");
    EXPECT_EQ(eval("p:GetDataByFormat('full', p:CreateDataByFormat(1, 2, {a = 9, t = 'xy'}, 'full')).t"), "xy");
    // "char" alone is an empty text.
    EXPECT_EQ(eval("hex(p:CreateDataByFormat(1, 2, {a = 1, t = 'zz'}, 'bare'))"), "01 00 00 00");
    // The record is just the 4-byte int, so the two bytes after it do not reach the text.
    EXPECT_EQ(eval("(function() local t = p:GetDataByFormat('bare', cmd{2,0,0,0, 0x41,0}) "
                   "return t.a .. '[' .. t.t .. ']' end)()"),
              "2[]");
}

TEST_F(ProtocalTest, EncodingThenDecodingGivesTheValuesBack)
{
    // The source holds both [1] and '1st' to tell them apart: the encoder looks up the name as
    // written and takes 200, while the decoder stores the value at index 1. 2^63 lies just above
    // the signed 64-bit range and is printed with %.0f, because plain conversion would shorten it
    // to exponent form. 0.25 is exact in a float, so it comes back unchanged.
    EXPECT_EQ(eval("(function() "
                   "local src = {[1] = 0, ['1st'] = 200, flag = true, sc = -5, s = -300, us = 60000, u = 7, "
                   "ll = -123456789012, ull = 2^63, f = 0.25, d = 1e100} "
                   "local t = p:GetDataByFormat('num', p:CreateDataByFormat(1, 1, src, 'num')) "
                   "return table.concat({t[1], tostring(t.flag), t.sc, t.s, t.us, t.u, t.ll, "
                   "string.format('%.0f', t.ull), t.f, t.d}, ' ') end)()"),
              "200 true -5 -300 60000 7 -123456789012 9223372036854775808 0.25 1e+100");
}

TEST_F(ProtocalTest, PackedDescriptionsLoadAndGameKindsAreSearchedAfterKindZero)
{
    // The packed text is stored in proto7 as it is, while the prelude's proto0 is plain JSON.
    // Loading accepts both forms without being told which one it gets.
    ASSERT_EQ(run("proto7 = protocal.Encrypt('{\"only7\": {\"w\": \"ushort\"}, \"rec\": {\"z\": \"byte\"}}') "
                  "protocal.LoadAllProtocal({7}) "),
              "");
    EXPECT_EQ(eval("(function() for i = 1, #proto7 do if proto7:byte(i) < 128 then return 'plain' end end "
                   "return 'packed' end)()"),
              "packed");
    EXPECT_EQ(eval("p:GetDataByFormat('only7', cmd{1, 2})"), "nil"); // kind 0 is current
    ASSERT_EQ(run("protocal.SetCurGameKindID(7.7)"), ""); // truncated, not rounded
    // Little-endian again: 1 + 2*256 = 513. The same call gave nil before the switch.
    EXPECT_EQ(eval("p:GetDataByFormat('only7', cmd{1, 2}).w"), "513");
    // Both kinds describe rec, but the one in kind 7 has just the field z. A value in c therefore
    // proves which description was used.
    EXPECT_EQ(eval("p:GetDataByFormat('rec', cmd{1,0,0,0,0x41,0,0,0,0,0,0,0,7,0}).c"), "7"); // kind 0 first
}

TEST_F(ProtocalTest, PackingRoundTripsAndSetsTheHighBit)
{
    // The texts cover the empty string, lengths of one to three bytes, a long run of one
    // character, and bytes that already have the high bit set.
    const std::string texts[] = {"", "a", "{}", "abc", "hello world", std::string(300, 'x'),
                                 "{\"rec\": {\"a\": \"int\"}}", "\xE4\xBD\xA0\xE5\xA5\xBD"};
    for (const std::string& text : texts) {
        const std::string packed = protocalPackText(text);
        // The loop variable is unsigned because plain char may be signed, and bytes from 0x80 up
        // would then compare as negative numbers.
        for (unsigned char byte : packed)
            ASSERT_GE(byte, 0x80) << text;
        EXPECT_EQ(protocalUnpackText(packed), text);
    }
    // With the high bit taken, three packed bytes carry at most 21 bits, fewer than the 24 bits of
    // "abc".
    EXPECT_GT(protocalPackText("abc").size(), 3u);
}

TEST_F(ProtocalTest, TextConversionsAndObjectLifetime)
{
    // Lua escapes are decimal: 196 227 186 195 are the GBK bytes C4 E3 BA C3.
    EXPECT_EQ(eval("protocal.AnsiToUtf8('\\196\\227\\186\\195') == '\\228\\189\\160\\229\\165\\189'"), "true");
    EXPECT_EQ(eval("protocal.Utf8ToAnsi('\\228\\184\\173') == '\\214\\208'"), "true");
    // The Lua variable p outlives the object that delete ends. Later calls through it raise no
    // error: decoding gives nil and encoding gives no result.
    EXPECT_EQ(eval("select('#', p:delete())"), "0");
    EXPECT_EQ(eval("p:GetDataByFormat('rec', cmd{1,2,3,4})"), "nil");
    EXPECT_EQ(eval("select('#', p:CreateDataByFormat(1, 2, {a = 1}, 'txt'))"), "0");
    // A plain table as self is treated differently from a deleted object: the call raises a Lua
    // error, which pcall turns into false.
    EXPECT_EQ(eval("pcall(getmetatable(protocal.create()).GetDataByFormat, {}, 'rec', cmd{1})"), "false");
}

} // namespace
} // namespace veved2d

/*
 * Checks a byte buffer of the client kernel, first through its C++ interface and then through its
 * Lua methods. One cursor serves pushing and reading, so it has to be reset before pushed bytes
 * are read back. A command made with length 0 grows as bytes are pushed, while one made with a
 * length keeps that size, and a push or read that doesn't fit leaves the cursor alone. The Lua
 * tests keep the command in the global "c", run an expression on it and compare the result as
 * text, or look at the same object from C++.
 */
#include "KernelLuaFixture.h"

#include "client-kernel/CCmd_Data.h"
#include "scripting/lua-bindings/modules/cc/CcModule.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace veved2d {
namespace {

// Shows the bytes from index from up to the cursor, not up to the capacity, so after a reset it
// gives an empty string. byte has room for a space, two digits and the closing zero.
std::string commandHex(const CCmd_Data* command, size_t from = 0)
{
    std::string hex;
    char byte[4];
    for (size_t i = from; i < command->getCursor(); ++i) {
        std::snprintf(byte, sizeof byte, i == from ? "%02X" : " %02X", command->getBuffer()[i]);
        hex += byte;
    }
    return hex;
}

TEST(CCmdDataTest, GrowableCommandGrowsOnceAndKeepsItsBytes)
{
    AutoreleasePool pool;
    CCmd_Data* command = CCmd_Data::create(0);
    ASSERT_TRUE(command->isGrowable());
    EXPECT_EQ(512, command->getCapacity());
    int growths = 0;
    for (int i = 0; i < 600; ++i) {
        // 7 shares no factor with 256, so 256 bytes in a row all differ and a misplaced copy
        // shows.
        const uint8_t byte = static_cast<uint8_t>(i * 7);
        const uint16_t before = command->getCapacity();
        EXPECT_EQ(i + 1, command->PushData(&byte, 1));
        growths += command->getCapacity() != before;
    }
    EXPECT_EQ(1, growths);
    // The 513th push is the first that doesn't fit, and 1026 = 2 x (512 + 1): twice the sum of the
    // old capacity and the pushed size.
    EXPECT_EQ(1026, command->getCapacity());
    EXPECT_EQ(600, command->getLength());
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(static_cast<uint8_t>(i * 7), command->getBuffer()[i]) << "byte " << i;
    EXPECT_EQ(0, command->getBuffer()[600]); // the grown part is zero-filled
}

// Commands reuse the storage of freed ones: a new one starts zero-filled.
TEST(CCmdDataTest, ACommandMadeAfterAFreedOneStartsZeroFilled)
{
    for (const uint16_t length : {uint16_t(6), uint16_t(0), uint16_t(512), uint16_t(600)}) {
        for (int round = 0; round < 2; ++round) {
            // The pool lives for one round, so the command is freed at its end and the next
            // create() can meet storage full of 0xEE.
            AutoreleasePool pool;
            CCmd_Data* command = CCmd_Data::create(length);
            ASSERT_EQ(length == 0 ? 512 : length, command->getCapacity());
            for (uint16_t i = 0; i < command->getCapacity(); ++i)
                ASSERT_EQ(0, command->getBuffer()[i]) << "length " << length << ", byte " << i;
            std::memset(command->getBuffer(), 0xEE, command->getCapacity());
        }
    }
}

TEST(CCmdDataTest, GrowthStopsAt65535Bytes)
{
    struct Case {
        uint16_t first;
        uint16_t second;
        uint16_t cursor;
        uint16_t capacity;
    };
    // Pushes that fit 65535 always succeed, capped at 65535; the rest are dropped.
    const Case cases[] = {
        {40000, 25535, 65535, 65535},
        {40000, 25536, 40000, 65535},
        {1000, 64535, 65535, 65535},
        {0, 65535, 65535, 65535},
        {600, 100, 700, 2224},
    };
    for (const Case& c : cases) {
        AutoreleasePool pool;
        CCmd_Data* command = CCmd_Data::create(0);
        // A null source moves the cursor without copying. For {600, 100} the first push gives a
        // capacity of 2 x (512 + 600) = 2224, and the second still fits. For {40000, 25536} the
        // first growth is capped at 65535; the total of 65536 is then one too many, and the cursor
        // stays at 40000.
        command->PushData(nullptr, c.first);
        command->PushData(nullptr, c.second);
        EXPECT_EQ(c.cursor, command->getCursor()) << c.first << " + " << c.second;
        EXPECT_EQ(c.capacity, command->getCapacity()) << c.first << " + " << c.second;
    }
}

TEST(CCmdDataTest, FixedCommandRefusesPushesAndReadsThatDoNotFit)
{
    AutoreleasePool pool;
    CCmd_Data* command = CCmd_Data::create(6);
    EXPECT_FALSE(command->isGrowable());
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(4, command->PushData(bytes, 4));
    EXPECT_EQ(4, command->PushData(bytes, 3)); // dropped whole
    // The refused push leaves nothing behind, not even the two bytes for which there was room.
    EXPECT_EQ(0, command->getBuffer()[4]);
    EXPECT_EQ(6, command->PushData(nullptr, 2)); // skipped bytes stay zero
    EXPECT_EQ("01 02 03 04 00 00", commandHex(command));
    EXPECT_EQ(6, command->getLength());

    command->resetRead();
    uint8_t out[8] = {};
    EXPECT_TRUE(command->ReadData(out, 4));
    // Two bytes are left. The failed read of 3 must not move the cursor, or the read of 2 below
    // would fail as well.
    EXPECT_FALSE(command->ReadData(out, 3));
    EXPECT_EQ(4, command->getCursor());
    EXPECT_TRUE(command->ReadData(out, 2));
    EXPECT_FALSE(command->ReadData(out, 1));
    EXPECT_EQ(6, command->getCursor());
}

class CCmdDataLuaTest : public kernel_test::KernelLua {
protected:
    // The command in the global "c".
    CCmd_Data* command()
    {
        // The lookup needs the value on the stack, so the pop comes after it. The result is null
        // once the object has been removed from the Lua side, so callers that go on to use it
        // should test it.
        lua_getglobal(L, "c");
        CCmd_Data* found = luaCCmdDataAt(L, -1);
        lua_pop(L, 1);
        return found;
    }

    // A fixed command holding bytes, cursor 0, as the global "c".
    void setFixedCommand(const std::vector<uint8_t>& bytes)
    {
        // bytes must not be empty: create(0) makes a growable command, on which reads fail.
        CCmd_Data* fixed = CCmd_Data::create(static_cast<uint16_t>(bytes.size()));
        fixed->PushData(bytes.data(), static_cast<uint16_t>(bytes.size()));
        // Pushing left the cursor at the end, where no byte is left to read.
        fixed->resetRead();
        toluafixPushRefObject(L, static_cast<int>(fixed->_ID), &fixed->_luaID, fixed, "cc.CCmd_Data");
        lua_setglobal(L, "c");
    }
};

TEST_F(CCmdDataLuaTest, PushesWriteLittleEndianBytes)
{
    struct Case {
        const char* call;
        const char* bytes;
    };
    // Integers within 32 bits are cut to the width of the push: 300 = 0x12C leaves 2C, and 0x12345
    // leaves 2345, low byte first. pushdword takes larger numbers and keeps the low 32 bits, so
    // 2^32 + 5 gives 5. pushstring counts 16-bit units: 'AB' with 4 fills 8 bytes, zeros after the
    // text, while 'ABCDE' loses its E. The UTF-8 bytes 228, 184, 173 are one character, 4E2D.
    const Case cases[] = {
        {"c:pushbool(true)", "01"},
        {"c:pushbool(0)", "01"},
        {"c:pushbool(false)", "00"},
        {"c:pushbool(nil)", "00"},
        {"c:pushbyte(300)", "2C"},
        {"c:pushbyte(-1)", "FF"},
        {"c:pushword(0x12345)", "45 23"},
        {"c:pushshort(-2)", "FE FF"},
        {"c:pushint(-1)", "FF FF FF FF"},
        {"c:pushint(0x12345678)", "78 56 34 12"},
        // numbers past 32 (pushdword: 64) bits are refused, nothing is written
        {"c:pushint(2^31)", ""},
        {"c:pushint(0/0)", ""},
        {"c:pushbyte(1e30)", ""},
        {"c:pushword(-1/0)", ""},
        {"c:pushint(-2^31)", "00 00 00 80"},
        {"c:pushdword(2^63)", ""},
        {"c:pushdword(0/0)", ""},
        {"c:pushstring('AB', 1e30)", ""},
        {"c:pushdword(4294967295)", "FF FF FF FF"},
        {"c:pushdword(-1)", "FF FF FF FF"},
        {"c:pushdword(2^32 + 5)", "05 00 00 00"},
        {"c:pushfloat(1.5)", "00 00 C0 3F"},
        {"c:pushfloat(1e300)", "00 00 80 7F"},
        {"c:pushfloat(-1e300)", "00 00 80 FF"},
        {"c:pushdouble(1.5)", "00 00 00 00 00 00 F8 3F"},
        {"c:pushscore(2^40 + 3)", "03 00 00 00 00 01 00 00"},
        {"c:pushscore(cc.Integer64.new(-2))", "FE FF FF FF FF FF FF FF"},
        {"c:pushscore('x')", "00 00 00 00 00 00 00 00"},
        {"c:pushscore(2^63)", ""},
        {"c:pushscore(0/0)", ""},
        {"c:pushstring('AB', 4)", "41 00 42 00 00 00 00 00"},
        {"c:pushstring('ABCDE', 4)", "41 00 42 00 43 00 44 00"},
        {"c:pushstring(nil, 2)", "00 00 00 00"},
        {"c:pushstring('', 1)", "00 00"},
        {"c:pushstring('\\228\\184\\173A', 3)", "2D 4E 41 00 00 00"},
        {"c:pushstring('AB', 0)", ""},
        {"c:pushstring('AB', -1)", ""},
        {"c:pushstring('AB')", ""},
        {"c:pushint()", ""},
        {"c:pushint(1, 2)", ""},
        {"c.pushint(5, 1)", ""},
    };
    for (const Case& c : cases) {
        // The leading 0xAA shows that a push appends and leaves earlier bytes alone. A refused
        // push leaves the cursor at 1, which commandHex(cmd, 1) turns into an empty string.
        ASSERT_EQ("", run(std::string("c = cc.CCmd_Data:create(); c:pushbyte(0xAA); ") + c.call)) << c.call;
        CCmd_Data* cmd = command();
        ASSERT_NE(nullptr, cmd) << c.call;
        EXPECT_EQ(0xAA, cmd->getBuffer()[0]) << c.call;
        EXPECT_EQ(c.bytes, commandHex(cmd, 1)) << c.call;
    }
}

TEST_F(CCmdDataLuaTest, ReadsDecodeAtTheCursor)
{
    struct Case {
        std::vector<uint8_t> bytes;
        const char* read;
        const char* value;
        int cursor;
    };
    // "none" stands for a call that returned no value, and the cursor then stays at 0. Without a
    // count, readstring uses up the whole rest, even past the zero that ends the text: 8 bytes
    // starting with AB leave the cursor at 8, and 3 bytes leave it at 3 despite the odd one. With
    // count 1 it uses just 2 bytes.
    const Case cases[] = {
        {{0xFF, 0xFF, 0xFF, 0xFF}, "c:readdword()", "4294967295", 4},
        {{0xFF, 0xFF, 0xFF, 0xFF}, "c:readint()", "-1", 4},
        {{0xFF, 0xFF}, "c:readshort()", "-1", 2},
        {{0xFF, 0xFF}, "c:readword()", "65535", 2},
        {{0x34, 0x12}, "c:readword()", "4660", 2},
        {{0xFE}, "c:readbyte()", "254", 1},
        {{0x02}, "c:readbool()", "true", 1},
        {{0x00}, "c:readbool()", "false", 1},
        {{0x00, 0x00, 0xC0, 0x3F}, "c:readfloat()", "1.5", 4},
        {{0, 0, 0, 0, 0, 0, 0xF8, 0xBF}, "c:readdouble()", "-1.5", 8},
        {{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "c:readscore(cc.Integer64.new()):getstring()", "-2", 8},
        {{1, 2, 3}, "c:readint()", "none", 0},
        {{1, 2, 3}, "c:readscore(5)", "none", 0},
        {{0x41, 0, 0x42, 0, 0, 0, 0x43, 0}, "c:readstring()", "AB", 8},
        {{0x41, 0, 0x42, 0, 0, 0, 0x43, 0}, "c:readstring(1)", "A", 2},
        {{0x41, 0, 0x42, 0}, "c:readstring(3)", "none", 0},
        {{0x41, 0, 0x42, 0}, "c:readstring(0)", "none", 0},
        {{0x41, 0, 0x42, 0}, "c:readstring(-1)", "none", 0},
        {{0x2D, 0x4E, 0x00, 0xD8, 0x41, 0}, "c:readstring()", "\xE4\xB8\xAD", 6}, // stops at a lone surrogate
        {{0x41, 0, 0x42}, "c:readstring()", "A", 3},
    };
    for (const Case& c : cases) {
        setFixedCommand(c.bytes);
        EXPECT_EQ(c.value, eval(c.read)) << c.read;
        EXPECT_EQ(c.cursor, command()->getCursor()) << c.read;
    }
}

TEST_F(CCmdDataLuaTest, LengthsCursorAndCommandInfo)
{
    // r has holes where a read gives nothing, so each entry goes through tostring before
    // table.concat. The sub number is cut to 16 bits, 70000 - 65536 = 4464, while the time 1234567
    // is kept whole; leaving the time out sets it to 0.
    ASSERT_EQ("", run("c = cc.CCmd_Data:create()\n"
                      "r = {c:getlen(), c:getcurlen()}\n"
                      "c:pushint(7)\n"
                      "r[3], r[4] = c:getlen(), c:getcurlen()\n"
                      "r[5] = c:readint()\n" // reads on a growable command fail
                      "r[6] = c:resetread() == c\n"
                      "r[7] = c:readint()\n"
                      "r[8] = c:pushdouble(2.25)\n"
                      "c:setcmdinfo(300, 70000, 1234567)\n"
                      "r[9], r[10], r[11] = c:getmain(), c:getsub(), c:gettime()\n"
                      "c:setcmdinfo(1, 2)\n"
                      "r[12] = c:gettime()\n"
                      "r[13] = select('#', c.getlen(5))\n"
                      "r[14] = select('#', c:getlen(1))\n"
                      "result = table.concat({tostring(r[1]), tostring(r[2]), tostring(r[3]), tostring(r[4]),\n"
                      "  tostring(r[5]), tostring(r[6]), tostring(r[7]), tostring(r[8]), tostring(r[9]),\n"
                      "  tostring(r[10]), tostring(r[11]), tostring(r[12]), tostring(r[13]), tostring(r[14])}, ' ')"));
    lua_getglobal(L, "result");
    EXPECT_STREQ("0 0 4 4 nil true nil 2.25 300 4464 1234567 0 0 0", lua_tostring(L, -1));
    lua_pop(L, 1);

    // A fixed command reports its 6 bytes as length from the start, the growable one above just
    // the bytes pushed. Table fields are evaluated from left to right: reading the 1 and then the
    // two untouched bytes as 0 brings the cursor to 6, so readbyte() has nothing to return.
    ASSERT_EQ("", run("f = cc.CCmd_Data:create(6)\n"
                      "f:pushint(1)\n"
                      "result = table.concat({f:getlen(), f:getcurlen(), f:resetread():readint(),\n"
                      "  f:readshort(), select('#', f:readbyte()), f:getcurlen()}, ' ')"));
    lua_getglobal(L, "result");
    EXPECT_STREQ("6 4 1 0 0 6", lua_tostring(L, -1));
    lua_pop(L, 1);
}

TEST_F(CCmdDataLuaTest, DeadCommandsAndWrongReceiversGiveNoValue)
{
    const int top = lua_gettop(L);
    lua_register_CCmd_Data(L); // registering again is harmless
    EXPECT_EQ(top, lua_gettop(L));

    setFixedCommand({1, 0, 0, 0});
    CCmd_Data* fixed = command();
    ASSERT_NE(nullptr, fixed);
    EXPECT_EQ("cc.CCmd_Data", eval("tolua.type(c)"));
    EXPECT_EQ("4", eval("c:getlen()"));
    // The global still holds its userdata, but the link to the C++ object is cut, so the methods
    // find no command and return nothing.
    toluafixRemoveObjectByRefid(L, fixed->_luaID); // what the script engine does when it dies
    EXPECT_EQ(nullptr, command());
    for (const char* call : {"c:getlen()", "c:readint()", "c:resetread()", "c:readstring()",
                             "cc.CCmd_Data.getlen(cc.Integer64.new(1))", "cc.CCmd_Data.readint({})"})
        EXPECT_EQ("none", eval(call)) << call;
}

TEST_F(CCmdDataLuaTest, NumbersPastTheirRangeAreRefusedWithOneLogLine)
{
    struct Case {
        const char* call;
        const char* result;
        const char* logged;
    };
    // A refused call returns nothing, so "or" goes on to the getter, which shows that no part was
    // stored: with 1/0 as the time, even the valid main number 1 is left out.
    const Case cases[] = {
        {"cc.CCmd_Data:create(-1)", "none", "CCmd_Data:create: -1"},
        {"cc.CCmd_Data:create(65536)", "none", "CCmd_Data:create: 65536"},
        {"cc.CCmd_Data:create(0/0)", "none", "CCmd_Data:create"},
        {"c:pushint(1e30) or c:getcurlen()", "0", "CCmd_Data:pushint: 1e+30"},
        {"c:setcmdinfo(1, 2^40) or c:getsub()", "0", "CCmd_Data:setcmdinfo sub"},
        {"c:setcmdinfo(1, 2, 1/0) or c:getmain()", "0", "CCmd_Data:setcmdinfo time"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ("", run("c = cc.CCmd_Data:create()"));
        std::string result;
        const std::string log = testsupport::logOf([&] { result = eval(c.call); });
        EXPECT_EQ(c.result, result) << c.call;
        EXPECT_EQ(1, testsupport::lineCount(log)) << c.call << ": " << log;
        EXPECT_NE(std::string::npos, log.find(c.logged)) << c.call << ": " << log;
    }
}

TEST_F(CCmdDataLuaTest, ReadStringHoldsAtMost1023Bytes)
{
    std::vector<uint8_t> bytes;
    // 1100 characters take 2200 bytes. The text is cut at 1023, but the cursor still goes to the
    // end, so reading on doesn't give the part that was cut.
    for (int i = 0; i < 1100; ++i) {
        bytes.push_back('a');
        bytes.push_back(0);
    }
    setFixedCommand(bytes);
    EXPECT_EQ(std::string(1023, 'a'), eval("c:readstring()"));
    EXPECT_EQ(2200, command()->getCursor());
}

// With the engine's "cc" module registered first, as the client does: a
// command is a Ref, not a node, so no node binding takes it.
TEST_F(CCmdDataLuaTest, CommandIsNoNodeForTheEngineBindings)
{
    lua_register_cc_generated(L);
    lua_register_CCmd_Data(L);
    // Comes after the "cc" module because this type is a node, as the last case shows by calling
    // cc.Node.getTag on it.
    lua_register_Integer64(L);
    ASSERT_EQ("", run("c = cc.CCmd_Data:create(0) n = cc.Node:create()"));
    struct Case {
        const char* expression;
        const char* result;
    };
    // errors: a part of the error text
    const Case cases[] = {
        {"n:addChild(c)", "cc.Node:addChild has wrong number of arguments: 1"}, // no overload takes it
        {"n:removeChild(c)", "invalid arguments in function 'lua_veved2er_Node_removeChild'"},
        {"cc.Node.setTag(c, 1)", "invalid 'self' in function 'lua_veved2er_Node_setTag'"},
        {"c.addChild", "nil"},
        {"c:getReferenceCount()", "1"},
        {"c:getlen()", "0"},
        // the kernel's 64-bit integer is a node
        {"cc.Node.getTag(cc.Integer64.new(1))", "-1"},
    };
    for (const Case& c : cases) {
        const std::string result = eval(c.expression);
        // An error text is matched in part, since it holds more than the expected words; a value
        // has to match whole. 7 is the length of "error: ".
        if (std::strncmp(result.c_str(), "error: ", 7) == 0)
            EXPECT_NE(std::string::npos, result.find(c.result)) << c.expression << ": " << result;
        else
            EXPECT_EQ(c.result, result) << c.expression;
    }
}

} // namespace
} // namespace veved2d

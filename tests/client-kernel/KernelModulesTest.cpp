/*
 * Tests the md5 and oo modules in a Lua state of their own, without the other kernel classes.
 * Expressions go through eval, which returns the result or the error text and can report which of
 * the two it was. For oo, the C++ functions are checked first and then serve as the reference for
 * the calls from Lua.
 */
#include "client-kernel/Md5Module.h"
#include "client-kernel/OoModule.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace veved2d {
namespace {

// A raw Lua state with the two modules as the globals md5 and oo.
class KernelModulesTest : public ::testing::Test {
protected:
    KernelModulesTest()
        : L(luaL_newstate())
    {
        luaL_openlibs(L);
        // Each opener leaves its module table on the stack, and lua_setglobal takes it off again.
        luaopen_md5(L);
        lua_setglobal(L, "md5");
        luaopen_oo(L);
        lua_setglobal(L, "oo");
    }
    ~KernelModulesTest() override { lua_close(L); }

    // Runs "return <expression>"; the result as a Lua string, or the error.
    std::string eval(const std::string& expression, bool* failed = nullptr)
    {
        // On failure the error message lies where the result would be, so the code below reads
        // both alike.
        const bool error = luaL_dostring(L, ("return " + expression).c_str()) != 0;
        if (failed)
            *failed = error;
        size_t size = 0;
        // The explicit length keeps zero bytes inside a result, and numbers are converted to text.
        // The string is copied before the stack is cleared, because Lua owns the original.
        const char* text = lua_tolstring(L, -1, &size);
        std::string result = text ? std::string(text, size) : "(not a string)";
        lua_settop(L, 0);
        return result;
    }

    lua_State* L;
};

TEST_F(KernelModulesTest, Md5SumOfTheWholeString)
{
    struct Case {
        const char* expression;
        const char* digest;
    };
    // 'a\0b' is three bytes long, so the digest must not stop at the zero. The number 12 is hashed
    // as the text "12".
    const Case cases[] = {
        {"''", "d41d8cd98f00b204e9800998ecf8427e"},
        {"'abc'", "900150983cd24fb0d6963f7d28e17f72"},
        {"'message digest'", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"string.rep('1234567890', 8)", "57edf4a22be3c955ac49da2e2107b67a"},
        {"'a\\0b'", "70350f6027bce3713f6b76473084309b"},
        {"12", "c20ad4d76fe97759aa27a0c99bff6710"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.digest, eval(std::string("md5.sum(") + c.expression + ")")) << c.expression;

    bool failed = false;
    EXPECT_NE(std::string::npos, eval("md5.sum({})", &failed).find("bad argument #1"));
    EXPECT_TRUE(failed);
}

TEST_F(KernelModulesTest, OoScramblesReversibly)
{
    std::string text;
    // Printable characters from space to 'y', and 150 of them, so that the text runs six past the
    // 144-byte cycle.
    for (int i = 0; i < 150; ++i)
        text += static_cast<char>(' ' + i % 90);
    const std::string scrambled = ooEncryptA(text.c_str());
    ASSERT_EQ(text.size(), scrambled.size());
    EXPECT_EQ(text, ooDecryptA(scrambled.c_str()));

    // Offsets repeat every 144 bytes: a run of one byte shows the table.
    const std::string run = ooEncryptA(std::string(150, 'a').c_str());
    // Positions 144 to 149 use the same offsets as 0 to 5, while positions 6 to 11 use others.
    EXPECT_EQ(run.substr(0, 6), run.substr(144, 6));
    EXPECT_NE(run.substr(0, 6), run.substr(6, 6));
    EXPECT_NE(std::string(150, 'a'), run);

    // Mirror first: digits and capitals flip before the shift.
    const std::string mirrored = ooEncryptA("Z8z");
    const std::string plain = ooEncryptA("A1z");
    EXPECT_EQ(ooDecryptA(mirrored.c_str()), "Z8z");
    EXPECT_EQ(ooDecryptA(plain.c_str()), "A1z");
    EXPECT_EQ(mirrored[2], plain[2]);
    // 'Z' mirrors to 'A' and 'A' to 'Z' before both get the offset of position 0, so the results
    // lie 25 apart. Likewise 8 and 1 swap, leaving a distance of 7. The small z is not mirrored
    // and comes out the same.
    EXPECT_EQ(static_cast<char>(plain[0] - ('Z' - 'A')), mirrored[0]);
    EXPECT_EQ(static_cast<char>(plain[1] - ('8' - '1')), mirrored[1]);
}

TEST_F(KernelModulesTest, OoFromLua)
{
    EXPECT_EQ("Hello, 2024 WORLD", eval("oo.DecryptA(oo.EncryptA('Hello, 2024 WORLD'))"));
    EXPECT_EQ(ooEncryptA("abc"), eval("oo.EncryptA('abc')"));
    // A number is accepted and scrambled as its text, whereas nil and a missing argument raise an
    // error.
    EXPECT_EQ(ooEncryptA("42"), eval("oo.EncryptA(42)"));
    EXPECT_EQ("", eval("oo.DecryptA('')"));
    EXPECT_EQ(ooEncryptA("ab"), eval("oo.EncryptA('ab\\0cd')")); // up to the first zero byte
    bool failed = false;
    EXPECT_NE(std::string::npos, eval("oo.EncryptA(nil)", &failed).find("bad argument #1"));
    EXPECT_TRUE(failed);
    EXPECT_NE(std::string::npos, eval("oo.DecryptA()", &failed).find("bad argument #1"));
    EXPECT_TRUE(failed);
}

} // namespace
} // namespace veved2d

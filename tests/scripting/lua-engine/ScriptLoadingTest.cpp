/*
 * Checks how script files are found, decoded and run, through the engine's runScriptFile, the
 * stack's loadChunk and Lua's require. A global test environment first writes a settings file with
 * key and signature; tests that need them then ask the stack to read them. The helpers build the
 * stored forms: encrypt() puts the signature before the cipher text, and scramble() wraps either
 * plain or signed text. Small scripts return values or set a global to show which file ran and how
 * often.
 */
#include "engine/base/codecs/xxtea.h"
#include "engine/platform/files/FileUtils.h"
#include "support/LogCapture.h"
#include "support/LuaTestHost.h"
#include "support/TempDir.h"
#include "TestScrambler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

const char* const kTestKey = "0123456789abcdefXYZ";  // only 16 bytes take part
const char* const kTestSign = "VEVEDTESTSIGN";

// The script key and signature come from a settings file named before any
// setting is read.
class ScriptKeySettings : public ::testing::Environment {
public:
    // Global environments are set up before the first test runs, so the variable is in place
    // before a stack reads its settings. The directory is a member because the file has to outlive
    // this method.
    void SetUp() override
    {
        _dir = std::make_unique<testsupport::TempDir>();
        const std::string path = _dir->write(
            "settings.txt", std::string("VEVED_XXTEA_KEY=") + kTestKey + "\nVEVED_XXTEA_SIGN=" + kTestSign + "\n");
        ::setenv("VEVED_SETTINGS_FILE", path.c_str(), 1);
    }

private:
    std::unique_ptr<testsupport::TempDir> _dir;
};

::testing::Environment* const kScriptKeySettings = ::testing::AddGlobalTestEnvironment(new ScriptKeySettings);

std::string encrypt(const std::string& plain)
{
    size_t length = 0;
    // The key in the settings file is longer, 18 characters, so a signed script only decodes if
    // the reader also uses just the first 16. The returned buffer belongs to the caller and is
    // freed once copied.
    unsigned char* cipher =
        veved2d::xxteaEncrypt(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                              reinterpret_cast<const unsigned char*>(kTestKey), 16, &length);
    std::string out = std::string(kTestSign) + std::string(reinterpret_cast<char*>(cipher), length);
    std::free(cipher);
    return out;
}

// Returning 7 shows that the result gets through, and counting in ran shows that the script ran
// exactly once.
const std::string kMain = "ran = (ran or 0) + 1\nreturn 7\n";
const std::string kBom = "\xEF\xBB\xBF";

struct MainForm {
    const char* name;
    std::string bytes;
    bool needsKey;
};

class ScriptLoading : public testsupport::LuaTestHost {};

TEST_F(ScriptLoading, MainScriptRunsInEveryStoredForm)
{
    // The layers come off in a fixed order: scrambling first, then the signature and encryption,
    // and the byte order mark last, since in "signed bom" it lies inside the encrypted text.
    const MainForm forms[] = {
        {"plain", kMain, false},
        {"bom", kBom + kMain, false},
        {"signed", encrypt(kMain), true},
        {"signed bom", encrypt(kBom + kMain), true},
        {"scrambled", luatest::scramble(kMain + "-- padding to fill a few blocks of the payload\n", 17, 201), true},
        {"scrambled signed", luatest::scramble(encrypt(kMain), 250, 9), true},
    };
    ASSERT_TRUE(stack->setScriptKeyAndSignFromSettings());
    for (const MainForm& form : forms) {
        SCOPED_TRACE(form.name);
        run("ran = nil");
        writeFile("src/main.lua", form.bytes);
        EXPECT_EQ(engine->runScriptFile("src/main.lua"), 7);
        EXPECT_EQ(eval("ran"), "1");
        EXPECT_EQ(lua_gettop(L), 0);
    }
}

TEST_F(ScriptLoading, WithoutKeySignedAndScrambledFilesFailToCompile)
{
    // The key is not loaded in this test. Neither form is decoded then, the raw bytes do not
    // compile, and the result is 0 with ran left unset.
    writeFile("src/a.lua", encrypt(kMain));
    writeFile("src/b.lua", luatest::scramble(kMain, 1, 2));
    EXPECT_EQ(engine->runScriptFile("src/a.lua"), 0);
    EXPECT_EQ(engine->runScriptFile("src/b.lua"), 0);
    EXPECT_EQ(eval("ran"), "nil");
}

TEST_F(ScriptLoading, LoadChunkEdgeCases)
{
    ASSERT_TRUE(stack->setScriptKeyAndSignFromSettings());
    struct Case {
        const char* name;
        std::string bytes;
        int status;
        const char* message;  // part of the error message
    };
    // A file with nothing left after decoding is a valid empty chunk. "x=1" is shorter than a
    // block, so only the header has to be removed, while a bad signed body must end as a syntax
    // error naming the chunk.
    const Case cases[] = {
        {"bom only", kBom, 0, ""},
        {"scrambled, payload below one block", luatest::scramble("x=1", 3, 4), 0, ""},
        {"signed, no valid length", std::string(kTestSign) + std::string(8, '\x5A'), LUA_ERRSYNTAX,
         "chunk.lua: cannot decrypt"},
        {"signed, too short", std::string(kTestSign) + "abc", LUA_ERRSYNTAX, "chunk.lua"},
        {"compile error", "x = = 1", LUA_ERRSYNTAX, "chunk.lua"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // loadChunk takes a writable buffer, so it works on a copy of the case's bytes.
        std::string buffer = c.bytes;
        EXPECT_EQ(stack->loadChunk(L, &buffer[0], static_cast<int>(buffer.size()), "chunk.lua"), c.status);
        if (c.status != 0) {
            // On failure the message is on top of the stack, where a successful load leaves the
            // compiled chunk; either is cleared before the next case.
            EXPECT_NE(std::string(lua_tostring(L, -1)).find(c.message), std::string::npos) << lua_tostring(L, -1);
        }
        lua_settop(L, 0);
    }
}

TEST_F(ScriptLoading, UnscrambleRestoresPayloadOfAnyLength)
{
    // The lengths cover an empty payload, values on both sides of 16 and 32, and a longer run. The
    // byte pattern wraps at 256, for example i = 7 gives 270 and so 14.
    for (int length : {0, 14, 15, 16, 17, 31, 32, 100}) {
        std::string payload;
        for (int i = 0; i < length; ++i)
            payload += static_cast<char>(i * 37 + 11);
        std::string chunk = luatest::scramble(payload, 99, 231);
        // The size goes in as the whole chunk with its header and comes back as the payload
        // length, with the payload moved to the start of the buffer.
        int size = static_cast<int>(chunk.size());
        ASSERT_TRUE(veved2d::LuaStack::unscrambleChunk(reinterpret_cast<unsigned char*>(&chunk[0]), &size));
        EXPECT_EQ(chunk.substr(0, size), payload) << length;
    }
    // Seven bytes are never scrambled, even when they start with the magic.
    std::string shortChunk = luatest::scramble("", 1, 2).substr(0, 7);
    int shortSize = 7;
    EXPECT_FALSE(veved2d::LuaStack::unscrambleChunk(reinterpret_cast<unsigned char*>(&shortChunk[0]), &shortSize));
    EXPECT_EQ(shortSize, 7);
}

TEST_F(ScriptLoading, RunScriptFileResolvesTheName)
{
    struct Case {
        const char* argument;
        const char* files;  // comma-separated files that exist
        const char* expected;  // the file that runs
    };
    // A .luac file wins over a .lua file of the same name, the name is cut at its script suffix
    // before the search, and a file without a suffix is still found as given.
    const Case cases[] = {
        {"a/b.lua", "a/b.luac,a/b.lua", "a/b.luac"},
        {"a/b.lua", "a/b.lua", "a/b.lua"},
        {"x.luac.old", "x.lua", "x.lua"},
        {"game.luac", "game.lua", "game.lua"},
        {"bare", "bare", "bare"},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        // Each case gets a directory of its own, so files written for an earlier one cannot be
        // picked up.
        const std::string dir = "r" + std::to_string(++round) + "/";
        std::string files = c.files;
        // For "a/b.luac,a/b.lua", 16 characters long, begin goes 0, 9, 17 and the loop ends after
        // two files.
        for (size_t begin = 0; begin <= files.size();) {
            size_t end = files.find(',', begin);
            if (end == std::string::npos)
                end = files.size();
            const std::string file = files.substr(begin, end - begin);
            // Each file compares its own name with the expected one, so only the right file
            // returns true, which comes back as 1.
            writeFile(dir + file, "return '" + file + "' == '" + c.expected + "'");
            begin = end + 1;
        }
        EXPECT_EQ(engine->runScriptFile((dir + c.argument).c_str()), 1);
    }
    // A missing file is one line naming it as given and where it was looked for.
    const std::string log = testsupport::logOf([&] { EXPECT_EQ(engine->runScriptFile("src/missing.lua"), 0); });
    EXPECT_EQ(testsupport::lineCount(log), 1) << log;
    EXPECT_NE(log.find("src/missing.lua (searched: "), std::string::npos) << log;
    EXPECT_NE(log.find(veved2d::FileUtils::getInstance()->getSearchPaths().front()), std::string::npos) << log;
}

TEST_F(ScriptLoading, RequireFindsModulesThroughTheLoader)
{
    writeFile("src/app/views/main.luac", "return 'luac'");
    writeFile("src/app/views/main.lua", "return 'lua'");
    writeFile("src/m.lua", "return 'm'");
    writeFile("src/fixed", "return 'fixed'");
    writeFile("src/empty.lua", "");
    writeFile("src/broken.lua", "return = 1");
    run("package.path = './?.lua;src/?.lua'");

    EXPECT_EQ(eval("require 'app.views.main'"), "luac");
    EXPECT_EQ(eval("require 'm.lua'"), "m");
    // Called directly, the loader returns no values for an empty file, so require goes on to the
    // other loaders and finally reports the module as not found.
    EXPECT_EQ(eval("select('#', package.loaders[2]('empty'))"), "0");
    EXPECT_NE(eval("require 'empty'").find("module 'empty' not found"), std::string::npos);
    // A chosen file that does not compile raises, plainly and under pcall.
    const std::string raised = "error loading module 'broken' from file 'src/broken.lua':\n\t";
    const std::string plain = eval("require 'broken'");
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(plain.rfind("<error: " + raised, 0), 0u) << plain;
    EXPECT_NE(plain.find("src/broken.lua\"]:1:"), std::string::npos) << plain;
    // eval wraps an error as "<error: " plus the message plus ">", so 8 characters are cut in
    // front and 1 at the end, 9 in all.
    EXPECT_EQ(eval("select(2, pcall(require, 'broken'))"), plain.substr(8, plain.size() - 9));
    EXPECT_EQ(eval("package.loaded.broken"), "nil");
    EXPECT_NE(eval("require 'absent'").find("module 'absent' not found"), std::string::npos);
    // A path without '?' has no place for the module name, so any name leads to this one file.
    run("package.path = 'src/fixed'");
    EXPECT_EQ(eval("require 'anything'"), "fixed");
    // Lua 5.1 has four loaders of its own; the engine's, called above at position 2, makes five.
    EXPECT_EQ(eval("#package.loaders"), "5");
}

} // namespace

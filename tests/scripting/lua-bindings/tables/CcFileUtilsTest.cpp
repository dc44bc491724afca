/*
 * Exercises cc.FileUtils from Lua on real files in a temporary directory and compares results and
 * errors as text. Blocking forms return their value at once; forms given a handler return the
 * FileUtils object and finish during later frames, so tests that need their effect drive frames
 * until the files appear. The fixture's setup defines the Lua globals fu, dir, never and called
 * that the chunks share. The last test covers cc.Properties objects that belong to Lua.
 */
#include "support/ManualBindingsHost.h"

#include "engine/base/process/AsyncTaskPool.h"
#include "engine/platform/files/FileUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace ccfileutils_test {

// Holds one entry for each field the Lua function below reads. Its keys and values are spelled out
// again in the expected strings, so a change here has to be made there too.
const char kPlist[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>i</key><integer>7</integer>
    <key>r</key><real>2.5</real>
    <key>t</key><true/>
    <key>s</key><string>text</string>
    <key>a</key><array><integer>1</integer><string>two</string></array>
    <key>d</key><dict><key>x</key><integer>3</integer></dict>
</dict>
</plist>
)";

// The types of the plist above, as Lua sees them after a read.
const char kTypesOf[] = "function(m) return type(m.i) .. type(m.r) .. type(m.t) .. type(m.s) .. type(m.a) .. "
                        "type(m.d) .. ' ' .. m.i .. m.r .. tostring(m.t) .. m.s .. #m.a .. m.a[2] .. m.d.x end";

class CcFileUtils : public manualtest::ManualBindingsHost {
protected:
    // The base setup comes first because run needs its Lua state and root its temporary directory.
    // The path is pasted between single quotes into Lua source, so a quote or backslash in it
    // would change the chunk.
    void SetUp() override
    {
        ManualBindingsHost::SetUp();
        dir = root->tmp.path();
        ASSERT_EQ(0, run("fu = cc.FileUtils:getInstance() called = false "
                         "never = function() called = true end "
                         "dir = '" + dir + "'"));
    }
    void TearDown() override
    {
        // The pool goes before the host is torn down. Tests may end with tasks outstanding: the
        // paired forms test, for one, starts listings that it doesn't wait for.
        veved2d::AsyncTaskPool::destroyInstance();
        ManualBindingsHost::TearDown();
    }
    // True means that the path can be opened for reading. The frame loop also applies this to
    // "async", which is a directory.
    bool exists(const std::string& name) const { return std::ifstream(dir + name).good(); }
    // Reads in binary mode so that bytes come back unchanged. A file that can't be opened gives an
    // empty string, so check with exists when that difference matters.
    std::string contents(const std::string& name) const
    {
        std::ifstream in(dir + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Frames until the condition holds (async completions are posted to the
    // main thread); the Lua function handed over is never called.
    bool framesUntil(const std::function<bool()>& done)
    {
        // Gives up after 3000 frames. With at least a millisecond of sleep after each unsuccessful
        // one, that is three seconds or more.
        for (int i = 0; i < 3000; ++i) {
            frame(1.0f / 60);
            // The condition is tested after the frame, when completions have had a chance to run.
            // A false result can therefore mean two things: the time ran out, or the Lua handler
            // was called.
            if (done())
                return eval("called") == "false";
            // Leaves the worker threads time to finish; without the pause the loop could use up
            // its frames before the files are written.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Names are appended without a separator, so the path has to end in a slash.
    std::string dir;
};

TEST_F(CcFileUtils, InstanceAndPlainForwards)
{
    writeFile("a.txt", "abc");
    // Rows run in order on one instance, so the setters affect the rows after them. File
    // extensions come back in lower case, and a relative file replaces only the last part of the
    // path it is relative to: 'b.png' against 'dir/sub/f.plist' gives "dir/sub/b.png". The
    // dictionary loader is reachable only by its short name, though its errors carry the long one.
    const struct {
        std::string expression;
        std::string expected;
    } cases[] = {
        {"tolua.type(fu)", "cc.FileUtils"},
        {"fu == cc.FileUtils:getInstance()", "true"},
        {"fu:fullPathForFilename('a.txt')", dir + "a.txt"},
        {"fu:fullPathForFilename('missing.txt')", ""},
        {"fu:getFileExtension('x/Y.PNG')", ".png"},
        {"fu:isAbsolutePath('/x')", "true"},
        {"fu:isAbsolutePath('x')", "false"},
        {"fu:fullPathFromRelativeFile('b.png', 'dir/sub/f.plist')", "dir/sub/b.png"},
        {"fu:getDefaultResourceRootPath()", dir},
        {"fu:setWritablePath('" + std::string("/tmp/w/") + "') == fu and fu:getWritablePath()", "/tmp/w/"},
        {"fu:setPopupNotify(false) == fu and fu:isPopupNotify()", "false"},
        {"fu:purgeCachedEntries() == fu", "true"},
        {"fu:getFileSize(dir .. 'a.txt')", "3"},
        {"fu:isDirectoryExist(dir)", "true"},
        {"fu:getSuitableFOpen('a.txt')", "a.txt"},
        {"fu:getNewFilename('a.txt')", "a.txt"},
        {"table.concat(fu:listFiles(dir), ' ')", dir + "./ " + dir + "../ " + dir + "a.txt"},
        {"fu.loadFilenameLookupDictionaryFromFile", "nil"},
        {"type(fu.loadFilenameLookup)", "function"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, eval(c.expression)) << c.expression;
}

TEST_F(CcFileUtils, PairedFormsByCount)
{
    writeFile("a.txt", "abc");
    // The order matters: 'made' is created before it is queried and removed, and 'sync.txt' is
    // written before it is deleted. The number and type of arguments pick the form, and a trailing
    // nil handler still selects the async one, as the write of 'nil.txt' shows by returning fu. A
    // sole nil to isFileExist stands for the file name and gives false.
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"fu:isFileExist('a.txt')", "true"},
        {"fu:isFileExist('missing')", "false"},
        {"fu:isFileExist(nil)", "false"},
        {"fu:isFileExist('a.txt', never) == fu", "true"},
        {"fu:getFileSize('a.txt', never) == fu", "true"},
        {"fu:createDirectory(dir .. 'made')", "true"},
        {"fu:createDirectory(dir .. 'async', never) == fu", "true"},
        {"fu:isDirectoryExist(dir .. 'made', never) == fu", "true"},
        {"fu:removeDirectory(dir .. 'made')", "true"},
        {"fu:writeStringToFile('s', dir .. 'sync.txt')", "true"},
        {"fu:writeStringToFile('x', dir .. 'nil.txt', nil) == fu", "true"},
        {"fu:removeFile(dir .. 'sync.txt')", "true"},
        {"fu:writeValueMapToFile({k = 1}, dir .. 'm.plist')", "true"},
        {"fu:writeValueVectorToFile({1, 'v'}, dir .. 'v.plist')", "true"},
        {"fu:writeValueVectorToFile({2}, dir .. 'va.plist', never) == fu", "true"},
        {"fu:listFilesAsync(dir, never) == fu", "true"},
        {"fu:listFilesRecursivelyAsync(dir, never) == fu", "true"},
        {"fu:listFilesRecursively(dir, nil) == fu", "true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, eval(c.expression)) << c.expression;
    // No frame has run yet, so this holds only because both the write and the removal were
    // blocking.
    EXPECT_FALSE(exists("sync.txt"));
    // Lua index 1 becomes vector index 0, and the blocking write can be read back at once.
    EXPECT_EQ(1, veved2d::FileUtils::getInstance()->getValueVectorFromFile(dir + "v.plist")[0].asInt());
    // the async forms complete during later frames; their results are dropped
    EXPECT_TRUE(framesUntil([&] { return exists("nil.txt") && exists("async") && exists("va.plist"); }));
    EXPECT_EQ("x", contents("nil.txt"));
}

TEST_F(CcFileUtils, RenameFileShapes)
{
    writeFile("one", "1");
    writeFile("three", "3");
    writeFile("four", "4");
    // Three strings mean directory, old name and new name; two strings, as used further down, are
    // full paths.
    EXPECT_EQ("true", eval("fu:renameFile(dir, 'one', 'two')"));
    EXPECT_TRUE(exists("two"));
    // Since 5 converts to "5", this remains the form with a directory. A function in the same
    // place selects the async form with two paths.
    EXPECT_EQ("true", eval("fu:renameFile(dir, 'two', 5)")) << "a number converts as its text";
    EXPECT_TRUE(exists("5"));
    EXPECT_EQ("true", eval("fu:renameFile(dir .. '5', dir .. 'six')"));
    EXPECT_EQ("false", eval("fu:renameFile(dir .. 'missing', dir .. 'seven')"));
    // a third argument that is no string: the two-path async form
    EXPECT_EQ("true", eval("fu:renameFile(dir .. 'three', dir .. 'eight', never) == fu"));
    // Four arguments add a handler after the directory and the two names, and the call returns fu
    // before the file is renamed.
    EXPECT_EQ("true", eval("fu:renameFile(dir, 'four', 'nine', never) == fu"));
    EXPECT_TRUE(framesUntil([&] { return exists("eight") && exists("nine"); }));
    EXPECT_TRUE(exists("six"));
}

TEST_F(CcFileUtils, SearchPathsAndOrders)
{
    // These directories are never created: the test is about the order and spelling of the list,
    // not about finding files in it.
    const std::string a = dir + "a/", b = dir + "b/", c = dir + "c/";
    // The extra true puts c at the front, while a and b go to the end behind the resource root.
    // That gives c, root, a, b.
    ASSERT_EQ(0, run("fu:addSearchPath('" + a + "') fu:addSearchPath('" + b + "') fu:addSearchPath('" + c +
                     "', true)"));
    // the resource root stays in the list
    EXPECT_EQ(c + " " + dir + " " + a + " " + b, eval("table.concat(fu:getSearchPaths(), ' ')"));
    // The number 3 converts to "3" and the table is dropped without an error.
    EXPECT_EQ("true", eval("fu:setSearchPaths({'" + a + "', 3, {}, '" + b + "'}) == fu"));
    // The relative "3" is resolved against the root and gets a slash, becoming dir + "3/". The
    // root itself is added at the end, since the new list didn't contain it.
    EXPECT_EQ(a + " " + dir + "3/ " + b + " " + dir, eval("table.concat(fu:getSearchPaths(), ' ')"));
    // The original list keeps the entries as they were given: "3" stays bare and no root is added.
    EXPECT_EQ(a + " 3 " + b, eval("table.concat(fu:getOriginalSearchPaths(), ' ')"));
    EXPECT_EQ("true", eval("fu:setSearchResolutionsOrder({'hd'}) == fu"));
    ASSERT_EQ(0, run("fu:addSearchResolutionsOrder('sd') fu:addSearchResolutionsOrder('xd', true)"));
    // The two spaces enclose an empty entry, which follows 'hd' once the order has been set.
    // Adding 'sd' then puts it behind that entry, while true puts 'xd' in front; names gain a
    // slash.
    EXPECT_EQ("xd/ hd/  sd/", eval("table.concat(fu:getSearchResolutionsOrder(), ' ')"));
    // the lookup dictionary renames before the search
    writeFile("real.txt", "r");
    EXPECT_EQ("true", eval("fu:setFilenameLookupDictionary({['alias.txt'] = 'real.txt'}) == fu"));
    EXPECT_EQ(dir + "real.txt", eval("fu:fullPathForFilename('alias.txt')"));
}

TEST_F(CcFileUtils, ValueMapsKeepTheirTypes)
{
    writeFile("in.plist", kPlist);
    // The parentheses let Lua call the function expression directly on the map that is appended to
    // it.
    const std::string types = std::string("(") + kTypesOf + ")";
    // The second half reads as 7, 2.5, true, text, then 2 for the array length, its second element
    // "two" and the nested 3.
    EXPECT_EQ("numbernumberbooleanstringtabletable 72.5truetext2two3", eval(types + "(fu:getValueMapFromFile('in.plist'))"));
    // written back and read again
    EXPECT_EQ("true", eval("fu:writeToFile(fu:getValueMapFromFile('in.plist'), dir .. 'out.plist')"));
    EXPECT_EQ("numbernumberbooleanstringtabletable 72.5truetext2two3",
              eval(types + "(fu:getValueMapFromFile(dir .. 'out.plist'))"));
    ASSERT_EQ(0, run("text = fu:getStringFromFile('in.plist')"));
    EXPECT_EQ("numbernumberbooleanstringtabletable 72.5truetext2two3",
              eval(types + "(fu:getValueMapFromData(text, #text))"));
    // the length is clamped to the text
    EXPECT_EQ("7", eval("fu:getValueMapFromData(text, #text + 1000).i"));
    // A negative length reads nothing. The result is still a table, as next would raise an error
    // on nil; it returns nil because the table is empty.
    EXPECT_EQ("nil", eval("next(fu:getValueMapFromData(text, -5))"));
    // Ten bytes end inside the XML declaration, at "<?xml vers", and such broken input gives an
    // empty table instead of an error.
    EXPECT_EQ("nil", eval("next(fu:getValueMapFromData(text, 10))"));
    // arrays: unsupported values are left out
    writeFile("arr.plist", "<plist><array><integer>1</integer><string>s</string><false/></array></plist>");
    // A false element is kept as a value, so the length is 3 and not 2.
    EXPECT_EQ("3 1 s false", eval("(function(v) return #v .. ' ' .. v[1] .. ' ' .. v[2] .. ' ' .. tostring(v[3]) end)"
                                  "(fu:getValueVectorFromFile('arr.plist'))"));
    // the lookup file (a plist with a "filenames" dictionary)
    writeFile("real.txt", "r");
    // Only the "filenames" dictionary supplies aliases; the lookup below then finds real.txt under
    // the name alias.txt.
    writeFile("lookup.plist", "<plist><dict><key>filenames</key><dict><key>alias.txt</key><string>real.txt</string>"
                              "</dict><key>metadata</key><dict><key>version</key><integer>1</integer></dict></dict>"
                              "</plist>");
    EXPECT_EQ("true", eval("fu:loadFilenameLookup('lookup.plist') == fu"));
    EXPECT_EQ(dir + "real.txt", eval("fu:fullPathForFilename('alias.txt')"));
}

TEST_F(CcFileUtils, WholeFileReads)
{
    // The explicit length keeps the zero byte and what follows it. Built from the literal alone,
    // the string would end after "A".
    writeFile("zero.bin", std::string("A\0B", 3));
    writeFile("empty.bin", "");
    writeFile("t.txt", "line\n");
    // The data read gives nil both for a missing and for an empty file, so a script can't tell
    // them apart by it. The string read gives an empty string for a missing file. The doubled
    // backslash leaves the escape for Lua to interpret.
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"#fu:getDataFromFile('zero.bin')", "3"},
        {"fu:getDataFromFile('zero.bin') == 'A\\0B'", "true"},
        {"fu:getDataFromFile('missing')", "nil"},
        {"fu:getDataFromFile('empty.bin')", "nil"},
        {"fu:getStringFromFile('t.txt')", "line\n"},
        {"fu:getStringFromFile('zero.bin') == 'A\\0B'", "true"},
        {"fu:getStringFromFile('missing')", ""},
        {"type(fu:getStringFromFile('missing'))", "string"},
        {"fu:getStringFromFile(dir .. 't.txt')", "line\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, eval(c.expression)) << c.expression;
}

TEST_F(CcFileUtils, KeptUserdataReachesTheCurrentInstance)
{
    writeFile("a.txt", "abc");
    // Called on the class table, which it also returns. The global fu was made in the setup and
    // now outlives the instance it was made for.
    EXPECT_EQ("true", eval("cc.FileUtils:destroyInstance() == cc.FileUtils"));
    // a fresh instance, with the default root: the old userdata reaches it
    veved2d::FileUtils::getInstance()->setDefaultResourceRootPath(dir);
    // The relative name resolves only because the new instance was given the test directory as its
    // root just before.
    EXPECT_EQ("true", eval("fu:isFileExist('a.txt') and fu:getDefaultResourceRootPath() == dir"));
    EXPECT_EQ("true", eval("fu:getStringFromFile('a.txt') == 'abc'"));
}

TEST_F(CcFileUtils, Errors)
{
    // Methods with several forms report the argument count even when only a type is wrong, so
    // isFileExist({}) says "1, was expecting 1". Methods with one form report invalid arguments.
    // The endings differ as well: a space before the newline for generated methods, one after it
    // for static functions, and none for the hand-written reads. The comparison is exact, so these
    // have to be kept.
    const struct {
        const char* code;
        const char* expected;
    } cases[] = {
        {"fu:isFileExist({})", "cc.FileUtils:isFileExist has wrong number of arguments: 1, was expecting 1 \n"},
        {"fu:isFileExist()", "cc.FileUtils:isFileExist has wrong number of arguments: 0, was expecting 1 \n"},
        {"fu:isFileExist('a', 1, 2)", "cc.FileUtils:isFileExist has wrong number of arguments: 3, was expecting 1 \n"},
        {"fu:writeStringToFile('d')",
         "cc.FileUtils:writeStringToFile has wrong number of arguments: 1, was expecting 2 \n"},
        {"fu:writeValueMapToFile(1, 'p')",
         "cc.FileUtils:writeValueMapToFile has wrong number of arguments: 2, was expecting 2 \n"},
        {"fu:renameFile('a')", "cc.FileUtils:renameFile has wrong number of arguments: 1, was expecting 3 \n"},
        {"fu:renameFile('a', {})", "cc.FileUtils:renameFile has wrong number of arguments: 2, was expecting 3 \n"},
        {"fu:renameFile({}, 'b', 'c')", "cc.FileUtils:renameFile has wrong number of arguments: 3, was expecting 3 \n"},
        {"fu:renameFile('a', 'b', 'c', 'd', 'e')",
         "cc.FileUtils:renameFile has wrong number of arguments: 5, was expecting 3 \n"},
        {"fu:listFilesAsync(dir)", "cc.FileUtils:listFilesAsync has wrong number of arguments: 1, was expecting 2 \n"},
        {"fu:listFilesAsync({}, never)", "invalid arguments in function 'lua_veved2er_FileUtils_listFilesAsync'"},
        {"fu:listFilesRecursively(dir, {})",
         "invalid arguments in function 'lua_veved2er_FileUtils_listFilesRecursively'"},
        {"fu:getValueMapFromFile({})", "invalid arguments in function 'lua_veved2er_FileUtils_getValueMapFromFile'"},
        {"fu:getValueMapFromData('x', 'y')",
         "invalid arguments in function 'lua_veved2er_FileUtils_getValueMapFromData'"},
        {"fu:loadFilenameLookup({})",
         "invalid arguments in function 'lua_veved2er_FileUtils_loadFilenameLookupDictionaryFromFile'"},
        {"fu:loadFilenameLookup()",
         "cc.FileUtils:loadFilenameLookupDictionaryFromFile has wrong number of arguments: 0, was expecting 1 \n"},
        {"fu:addSearchPath()", "cc.FileUtils:addSearchPath has wrong number of arguments: 0, was expecting 1 \n"},
        {"fu:setSearchPaths('x')", "invalid arguments in function 'lua_veved2er_FileUtils_setSearchPaths'"},
        {"cc.FileUtils:getInstance(1)", "cc.FileUtils:getInstance has wrong number of arguments: 1, was expecting 0\n "},
        {"cc.FileUtils:destroyInstance(1)",
         "cc.FileUtils:destroyInstance has wrong number of arguments: 1, was expecting 0\n "},
        {"cc.FileUtils:isFileExist('a')", "invalid 'self' in function 'lua_veved2er_FileUtils_isFileExist'"},
        {"fu:getStringFromFile()", "cc.FileUtils:getStringFromFile has wrong number of arguments: 0, was expecting 1\n"},
        {"fu:getStringFromFile({})",
         "cc.FileUtils:getStringFromFile has wrong number of arguments: 1, was expecting 1\n"},
        // the hand-written read replaces the generated pair
        {"fu:getStringFromFile('a', never)",
         "cc.FileUtils:getStringFromFile has wrong number of arguments: 2, was expecting 1\n"},
        {"fu:getDataFromFile('a', 'b')",
         "cc.FileUtils:getDataFromFile has wrong number of arguments: 2, was expecting 1\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, errorOf(c.code)) << c.code;
    // Several rows pass the handler, and none of the refused calls may have invoked it.
    EXPECT_EQ("false", eval("called"));
}

// Owned by Lua: collected with the userdata.
TEST_F(CcFileUtils, PropertiesOwnedByLua)
{
    writeFile("p.material", "material m\n{\n    technique t\n    {\n    }\n}\n");
    EXPECT_EQ("cc.Properties", eval("tolua.type(cc.Properties:createNonRefCounted('p.material'))"));
    EXPECT_EQ("nil", eval("cc.Properties:createNonRefCounted('')"));
    // Drops twenty objects without keeping a reference. The first collection runs their finalizers
    // and the second can free the userdata itself; a Lua error on the way would make run return
    // something other than 0.
    ASSERT_EQ(0, run("for i = 1, 20 do local p = cc.Properties:createNonRefCounted('p.material') end "
                     "collectgarbage() collectgarbage()"));
    // A static function, so the message ends with a newline followed by a space.
    EXPECT_EQ("cc.Properties:createNonRefCounted has wrong number of arguments: 0, was expecting 1\n ",
              errorOf("cc.Properties:createNonRefCounted()"));
    EXPECT_EQ("invalid arguments in function 'lua_veved2er_Properties_createNonRefCounted'",
              errorOf("cc.Properties:createNonRefCounted({})"));
}

} // namespace ccfileutils_test

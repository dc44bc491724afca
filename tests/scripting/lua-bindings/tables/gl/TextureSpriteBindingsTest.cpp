/*
 * Runs Lua snippets against the bindings for textures, sprites, sprite frames, render textures,
 * batch nodes and polygon records, and compares the text of each result with what the C++ side
 * holds. Most tests set Lua globals with run, then feed pairs of expression and expected text to
 * check or eval; those that draw also step the window with frame and read back pixels or saved
 * files. The fixture provides the globals textures, frames, tex and rect. Rows of a table run in
 * order on shared globals, so an earlier setter can decide what a later row expects.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureAtlas.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/renderer/TexturePNGFiles.h"
#include "engine/scene2d/drawing/RenderTexture.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteBatchNode.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "support/LogCapture.h"
#include "support/LuaSceneFixture.h"

#include <gtest/gtest.h>
#include <tolua++.h>

#include <malloc.h>
#include "engine/base/Sanitizers.h"
#if defined(VEVED_ASAN)
// The symbol belongs to the sanitizer's runtime, so this declaration and its one use in heapInUse
// sit behind the same macro.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace ccbindtest {

using namespace veved2d;
using testsupport::LuaCase;

// A window, the Lua engine and a resource root in a temporary directory
// holding a 4x4 quadrant PNG ("quad.png": red, green / blue, yellow from
// the top) and a sprite sheet of its four 2x2 quadrants ("sheet.plist").
class TextureSpriteBindings : public testsupport::LuaEngineFixture<testsupport::ResourceRootGLFixture> {
protected:
    // The base class goes first because root, director and the Lua state are used straight after
    // it. The files have to be on disk before the Lua lines run, as addImage loads quad.png by its
    // bare name.
    void SetUp() override
    {
        LuaEngineFixture::SetUp();
        // saveToFile resolves names against the writable path, so the render texture tests write
        // into the temporary directory and can find their files under root->tmp.
        FileUtils::getInstance()->setWritablePath(root->tmp.path());
        // Colours are written as 0xRRGGBBAA in reading order: red and green form the top row, blue
        // and yellow the bottom one. Later pixel checks rely on this order.
        ASSERT_TRUE(texturetest::writeQuadrantPNG(root->tmp / "quad.png", 4, 4,
                                                  {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0xFFFF00FFu}));
        // The sheet names quad.png as its texture, so frames loaded from it without another
        // texture share the cached tex.
        root->tmp.write("sheet.plist", sheet("quad.png"));
        global("textures", director->getTextureCache());
        run("frames = cc.SpriteFrameCache:getInstance()\n"
            "tex = textures:addImage('quad.png')\n"
            "rect = {x = 0, y = 0, width = 2, height = 2}");
    }

    // The frame cache is a singleton and outlives the test, so its frames are removed while the
    // Lua state still exists. The global frames must name a live cache here; a test that destroys
    // the cache has to assign it again before it ends.
    void TearDown() override
    {
        run("frames:removeSpriteFrames()");
        LuaEngineFixture::TearDown();
    }

    // Builds the property list as text, with the four quadrants in the order the PNG is written.
    // All frames are 2x2, untrimmed and unrotated, so a sprite's texture rectangle equals the
    // rectangle given here.
    static std::string sheet(const std::string& texture)
    {
        std::string frames;
        const char* names[] = {"red", "green", "blue", "yellow"};
        for (int i = 0; i < 4; ++i) {
            // The column is i % 2 and the row i / 2, each times the quadrant size of 2: i = 1
            // gives {2,0} for green, i = 2 gives {0,2} for blue.
            const std::string at = "{" + std::to_string(i % 2 * 2) + "," + std::to_string(i / 2 * 2) + "}";
            frames += std::string("<key>") + names[i] + ".png</key><dict><key>frame</key><string>{" + at
                + ",{2,2}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
                  "<key>sourceSize</key><string>{2,2}</string></dict>";
        }
        // The size in the metadata has to agree with the 4x4 image. The texture name is a
        // parameter, and the fixture passes quad.png.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict>"
            + frames + "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                       "<key>textureFileName</key><string>"
            + texture + "</string><key>size</key><string>{4,4}</string></dict></dict></plist>";
    }
};

// Each wrong call raises its family's text, with the context (engine
// names for renamed rows) or the C name.
TEST_F(TextureSpriteBindings, WrongCallsRaiseTheirFamilysText)
{
    // The receivers for the instance rows below; tex, rect and frames already come from SetUp.
    run("sprite = cc.Sprite:createWithTexture(tex)\n"
        "rt = cc.RenderTexture:create(8, 8)\n"
        "poly = cc.PolygonInfo:new()\n"
        "batch = cc.SpriteBatchNode:create('quad.png')");
    // pcall catches the error and select(2, ...) leaves only its text. The receiver is passed by
    // hand and is not counted, so tex with one extra value reports 1. The ends of the texts differ
    // by family and are part of the check: instance rows end in a space and a newline, static rows
    // with one form in a newline and a space, static rows with several forms in the bare number. A
    // text such as "1, was expecting 1" means the count fitted but no form accepted the types.
    const std::vector<LuaCase> cases = {
        // constructors and member counts
        {"select(2, pcall(cc.Texture2D.new, cc.Texture2D, 1))",
         "cc.Texture2D:Texture2D has wrong number of arguments: 1, was expecting 0 \n"},
        {"select(2, pcall(cc.PolygonInfo.new, cc.PolygonInfo, 1))",
         "cc.PolygonInfo:PolygonInfo has wrong number of arguments: 1, was expecting 0 \n"},
        {"select(2, pcall(tex.getBitsPerPixelForFormat, tex, 'x'))",
         "cc.Texture2D:getBitsPerPixelForFormat has wrong number of arguments: 1, was expecting 0 \n"},
        {"select(2, pcall(tex.initWithString, tex, 'a', 'Arial', 12, {}, 1, 0, true, 0, 9))",
         "cc.Texture2D:initWithString has wrong number of arguments: 9, was expecting 3 \n"},
        {"select(2, pcall(rt.endToLua, rt, 1))", "cc.RenderTexture:end has wrong number of arguments: 1, was expecting 0 \n"},
        {"select(2, pcall(rt.saveToFile, rt))",
         "cc.RenderTexture:saveToFile has wrong number of arguments: 0, was expecting 1 \n"},
        {"select(2, pcall(rt.beginWithClear, rt, 1, 1, 1))",
         "cc.RenderTexture:beginWithClear has wrong number of arguments: 3, was expecting 6 \n"},
        {"select(2, pcall(poly.setQuad, poly))", "cc.PolygonInfo:setQuad has wrong number of arguments: 0, was expecting 1 \n"},
        {"select(2, pcall(sprite.setSpriteFrame, sprite, true))",
         "cc.Sprite:setSpriteFrame has wrong number of arguments: 1, was expecting 1 \n"},
        {"select(2, pcall(sprite.initWithTexture, sprite, tex, rect, true, 1))",
         "cc.Sprite:initWithTexture has wrong number of arguments: 4, was expecting 3 \n"},
        {"select(2, pcall(frames.addSpriteFrames, frames, 'a', 'b', 'c'))",
         "cc.SpriteFrameCache:addSpriteFramesWithFile has wrong number of arguments: 3, was expecting 2 \n"},
        // static rows: one form, several forms
        {"select(2, pcall(cc.Texture2D.getDefaultAlphaPixelFormat, cc.Texture2D, 1))",
         "cc.Texture2D:getDefaultAlphaPixelFormat has wrong number of arguments: 1, was expecting 0\n "},
        {"select(2, pcall(cc.SpriteFrameCache.getInstance, cc.SpriteFrameCache, 1))",
         "cc.SpriteFrameCache:getInstance has wrong number of arguments: 1, was expecting 0\n "},
        {"select(2, pcall(cc.RenderTexture.create, cc.RenderTexture, 8))",
         "cc.RenderTexture:create has wrong number of arguments: 1, was expecting 2"},
        {"select(2, pcall(cc.Sprite.createWithTexture, cc.Sprite, rect))",
         "cc.Sprite:createWithTexture has wrong number of arguments: 1, was expecting 1"},
        {"select(2, pcall(cc.SpriteFrame.create, cc.SpriteFrame, 'quad.png'))",
         "cc.SpriteFrame:create has wrong number of arguments: 1, was expecting 2"},
        // invalid arguments, with the C name
        {"select(2, pcall(tex.setMaxS, tex, 'x'))", "invalid arguments in function 'lua_veved2er_Texture2D_setMaxS'"},
        {"select(2, pcall(rt.setClearColor, rt, 5))",
         "invalid arguments in function 'lua_veved2er_RenderTexture_setClearColor'"},
        {"select(2, pcall(rt.newImage, rt, 1))", "invalid arguments in function 'lua_veved2er_RenderTexture_newImage'"},
        {"select(2, pcall(poly.setQuad, poly, 1))", "invalid arguments in function 'lua_veved2er_PolygonInfo_setQuad'"},
        {"select(2, pcall(poly.setQuads, poly, {}, 2))",
         "invalid arguments in function 'lua_veved2er_PolygonInfo_setQuads'"},
        {"select(2, pcall(poly.setTriangles, poly, {}))",
         "invalid arguments in function 'lua_veved2er_PolygonInfo_setTriangles'"},
        {"select(2, pcall(cc.SpriteBatchNode.create, cc.SpriteBatchNode, 'quad.png', 'many'))",
         "invalid arguments in function 'lua_veved2er_SpriteBatchNode_create'"},
        {"select(2, pcall(frames.getSpriteFrame, frames, {}))",
         "invalid arguments in function 'lua_veved2er_SpriteFrameCache_getSpriteFrameByName'"},
        {"select(2, pcall(batch.appendChild, batch, tex))",
         "invalid arguments in function 'lua_veved2er_SpriteBatchNode_appendChild'"},
        // a receiver of another class
        {"select(2, pcall(sprite.isDirty, tex))", "invalid 'self' in function 'lua_veved2er_Sprite_isDirty'"},
    };
    check(cases);
}

TEST_F(TextureSpriteBindings, TextureRowsPickTheirFormAndPassDefaults)
{
    // blank has no pixels or format yet, which is why its format string is nil below. It is
    // initialised twice further down, and the later state is the one that is drawn.
    ASSERT_NO_FATAL_FAILURE(run("blank = cc.Texture2D:new()"));
    // A row such as "setter == receiver and getter" checks two things at once: a setter that
    // failed to return its receiver would show false instead of the value. The static setters
    // return the class table in the same way. Without an argument, getBitsPerPixelForFormat
    // answers for the texture's own format, hence 32 for RGBA8888.
    const std::vector<LuaCase> cases = {
        {"tolua.type(tex)", "cc.Texture2D"},
        {"tex:getStringForFormat()", "RGBA8888"},
        {"blank:getStringForFormat()", "nil"},
        {"tex:getBitsPerPixelForFormat(4)", "16"},
        {"tex:getBitsPerPixelForFormat()", "32"},
        {"tex:getPixelsWide() .. 'x' .. tex:getPixelsHigh()", "4x4"},
        {"tex:getPath():match('/quad.png$')", "/quad.png"},
        {"tex:setMaxS(0.5) == tex and tex:getMaxS()", "0.5"},
        {"tex:getContentSize().width", "4"},
        {"tex:getAlphaTexture()", "nil"},
        {"textures:addImage('missing.png')", "nil"},
        {"textures:getTextureForKey(textures:getTextureFilePath(tex)) == tex", "true"},
        {"textures:getTextureFilePath(nil)", ""},
        {"cc.TextureCache:setETC1AlphaFileSuffix('@a') == cc.TextureCache and cc.TextureCache:getETC1AlphaFileSuffix()",
         "@a"},
        {"cc.Texture2D:setDefaultAlphaPixelFormat(2) == cc.Texture2D and cc.Texture2D:getDefaultAlphaPixelFormat()", "2"},
    };
    check(cases);
    // The suffix is static state that a row above set to '@a'. It is put back here, or later tests
    // in the same process would still see the changed value.
    TextureCache::setETC1AlphaFileSuffix("@alpha");

    // initWithString: a font definition table, or a font name whose
    // missing arguments are the engine's defaults.
    auto* expected = new Texture2D();
    // A texture made directly in C++ with the engine's defaults serves as the reference, so no
    // font measurements are fixed in the test.
    ASSERT_TRUE(expected->initWithString("Hi", "Arial", 12));
    // The reference size is spliced into the Lua source as numbers. The three words stand for the
    // font table form, the font name form and the equality of both dimensions.
    EXPECT_EQ("true true true", eval("tostring(cc.Texture2D:new():initWithString('Hi', {fontName = 'Arial', fontSize = 12})) "
                                     ".. ' ' .. tostring(blank:initWithString('Hi', 'Arial', 12)) "
                                     ".. ' ' .. tostring(blank:getPixelsWide() == " + std::to_string(expected->getPixelsWide())
                                     + " and blank:getPixelsHigh() == " + std::to_string(expected->getPixelsHigh()) + ")"));
    // Drops the reference from new; only the two sizes were needed, and they are already part of
    // the evaluated text.
    expected->release();
    // blank is initialised again, now in a 64x32 box. The width then comes from the box instead of
    // the text, and the pixel comparison below works on this state.
    EXPECT_EQ("64", eval("blank:initWithString('Hi', 'Arial', 12, {width = 64, height = 32}) and blank:getPixelsWide()"));
    // in a box, the defaults place the text as centred at the top does
    const auto textPixels = [this](Texture2D* texture) {
        // The target has exactly the texture's size, so the bytes of two textures can be compared
        // one to one. keep holds both objects across the frame that follows.
        auto* rt = keep(RenderTexture::create(texture->getPixelsWide(), texture->getPixelsHigh()));
        Sprite* shown = keep(Sprite::createWithTexture(texture));
        // With its anchor at the corner the sprite covers the target exactly; centred on the
        // origin, three quarters of it would fall outside.
        shown->setAnchorPoint(Vec2(0, 0));
        rt->begin();
        shown->visit(renderer(), Mat4::IDENTITY, 0);
        rt->end();
        // begin, visit and end only queue drawing commands. The frame carries them out, so reading
        // the image any earlier would not show the text.
        frame();
        Image* image = rt->newImage();
        // The length is passed explicitly because pixel data contains zero bytes, at which a plain
        // C string would stop.
        std::string bytes(reinterpret_cast<const char*>(image->getData()), static_cast<size_t>(image->getDataLen()));
        image->release();
        return bytes;
    };
    // Makes the C++ counterpart of the Lua call, with the box, the enabled wrap flag and the zero
    // overflow value spelled out, so that only the alignments vary.
    const auto boxed = [this](TextHAlignment h, TextVAlignment v) {
        auto* texture = new Texture2D();
        texture->initWithString("Hi", "Arial", 12, Size(64, 32), h, v, true, 0);
        // keep adds its own reference before release drops the one from new, so the texture stays
        // alive until the fixture lets go of it. The other order would destroy it at once.
        keep(texture)->release();
        return texture;
    };
    // take holds on to blank before textPixels steps a frame; an object made by new in Lua would
    // otherwise be gone after it.
    const std::string fromLua = textPixels(take<Texture2D>("blank"));
    // Without this check two fully empty images would compare as equal and the next line would
    // pass without proving anything.
    EXPECT_NE(std::string::npos, fromLua.find_first_not_of('\0')) << "some text is drawn";
    // The comparison sits inside EXPECT_TRUE, so a mismatch does not print the bytes of 64 * 32
    // pixels. The two lines that follow change one alignment each, which shows that the comparison
    // notices a different horizontal or vertical default.
    EXPECT_TRUE(textPixels(boxed(TextHAlignment::CENTER, TextVAlignment::TOP)) == fromLua);
    EXPECT_FALSE(textPixels(boxed(TextHAlignment::LEFT, TextVAlignment::TOP)) == fromLua);
    EXPECT_FALSE(textPixels(boxed(TextHAlignment::CENTER, TextVAlignment::CENTER)) == fromLua);

    // addImage by image and key (form a) or by path (form b)
    auto* image = new Image();
    // Loads the same picture as tex, so the difference expected below can only come from the key
    // and not from the pixels.
    ASSERT_TRUE(image->initWithImageFile(root->tmp / "quad.png"));
    luaconv_push_object(L, "cc.Image", image);
    lua_setglobal(L, "image");
    // The texture is filed under the given key, not under a path.
    EXPECT_EQ("true", eval("textures:addImage(image, 'by-key') == textures:getTextureForKey('by-key')"));
    // The keyed texture is a separate object although its pixels match tex, while the path form
    // finds the texture SetUp already loaded and returns that same object.
    EXPECT_EQ("true", eval("textures:addImage(image, 'by-key') ~= tex and textures:addImage('quad.png') == tex"));
    EXPECT_EQ("true", eval("textures:removeTextureForKey('by-key') == textures and textures:getTextureForKey('by-key') == nil"));
    // A nil image is accepted as an argument but yields no texture, and nothing is filed under its
    // key.
    EXPECT_EQ("true", eval("textures:addImage(nil, 'none') == nil and textures:getTextureForKey('none') == nil"));
    // The test owns the reference from new and gives it up only after the last snippet that uses
    // the global image.
    image->release();
}

// saveToFile: the count picks the group, an image format is tried before
// a flag; the function is called once, after the frame, with the texture
// and the full path. Names that leave the writable path are refused with
// one log line and write nothing.
TEST_F(TextureSpriteBindings, RenderTextureSavesByCountGroupInsideTheWritablePath)
{
    // note appends one entry per call: whether it received the same render texture, then the path.
    // The green clear gives every saved file a known first pixel.
    run("rt = cc.RenderTexture:create(4, 4)\n"
        "rt:beginWithClear(0, 1, 0, 1)\nrt:endToLua()\ncalled = {}\n"
        "function note(t, path) called[#called + 1] = tostring(t == rt) .. ' ' .. path end");
    // rt is used over many frames, so it has to be held from here on.
    take<RenderTexture>("rt");
    // With two arguments the pixel format reads back as 2; the next line passes 4 and reads 4, so
    // the third argument reaches the texture.
    EXPECT_EQ("2", eval("rt:getSprite():getTexture():getPixelFormat()"));
    EXPECT_EQ("4", eval("cc.RenderTexture:create(4, 4, 4):getSprite():getTexture():getPixelFormat()"));
    // A zero width cannot make a render texture, and the factory answers with nil rather than an
    // error.
    EXPECT_EQ("nil", eval("cc.RenderTexture:create(0, 4)"));
    // Only sub is made in advance. The directories in new/deeper/x.png are left out on purpose, as
    // saving has to create them itself.
    mkdir((root->tmp / "sub").c_str(), 0755);

    // One save call, the file it should leave under the temporary directory, and the expected
    // channels: 4 with alpha, 3 without.
    struct Save {
        const char* call;
        const char* file;
        int channels; // 0: nothing written
    };
    // The type of the second argument decides its meaning: 1 is taken as an image format, false as
    // the alpha flag. A false flag drops the alpha channel; true or no flag keeps it.
    const Save saves[] = {
        {"rt:saveToFile('one.png')", "one.png", 4},
        {"rt:saveToFile('fmt.png', 1)", "fmt.png", 4},
        {"rt:saveToFile('flag.png', false)", "flag.png", 3},
        {"rt:saveToFile('fmtflag.png', 1, false)", "fmtflag.png", 3},
        {"rt:saveToFile('cb.png', false, note)", "cb.png", 3},
        {"rt:saveToFile('all.png', 1, true, note)", "all.png", 4},
        {"rt:saveToFile('sub/deep.png')", "sub/deep.png", 4},
        {"rt:saveToFile('new/deeper/x.png')", "new/deeper/x.png", 4},
    };
    for (const Save& s : saves) {
        // true means only that the request was accepted. The file is checked separately, after the
        // frame.
        EXPECT_EQ("true", eval(s.call)) << s.call;
        // The save is queued with the drawing commands, so the file can be read only once a frame
        // has run.
        frame();
        auto* written = new Image();
        ASSERT_TRUE(written->initWithImageFile(root->tmp / s.file)) << s.call;
        EXPECT_EQ(s.channels == 4, written->hasAlpha()) << s.call;
        // Bytes 0 and 1 are the red and green of the first pixel. The clear colour 0, 1, 0 should
        // arrive as 0 and 255, whether or not an alpha byte follows.
        EXPECT_EQ(0, written->getData()[0]) << s.call;
        EXPECT_EQ(255, written->getData()[1]) << s.call << ": the cleared green";
        written->release();
    }
    // One more frame gives a callback that fires twice the chance to add a second entry, which the
    // next line would notice.
    frame();
    // The / operator binds tighter than +, so each full path is built before the text is joined.
    // Exactly two entries in the order of the rows show that each function ran once.
    EXPECT_EQ("true " + root->tmp / "cb.png" + ", true " + root->tmp / "all.png", eval("table.concat(called, ', ')"));
    // Another value than a function or nil converts to no form.
    EXPECT_EQ(0u, eval("rt:saveToFile('x.png', true, 5)")
                      .find("<error: cc.RenderTexture:saveToFile has wrong number of arguments: 3"));

    // An absolute path, a direct step up, and a step up hidden behind the existing directory sub.
    // The last one shows that looking at the start of the name is not enough.
    for (const char* refused : {"'/tmp/veved-abs.png'", "'../up.png'", "'sub/../../up.png'"}) {
        std::string result;
        // logOf runs the call and collects what is logged meanwhile, so the result has to leave
        // the lambda through the captured variable.
        const std::string log = testsupport::logOf([&] { result = eval(std::string("rt:saveToFile(") + refused + ")"); });
        EXPECT_EQ("false", result) << refused;
        EXPECT_EQ(1, testsupport::lineCount(log)) << refused << ": " << log;
        // A save that was queued despite the false result would be carried out here, before the
        // files are looked for.
        frame();
    }
    // The word struct is needed because a function of the same name hides the type.
    struct stat st;
    // stat returns 0 only when it finds the path, so any other value means nothing was written
    // there.
    EXPECT_NE(0, stat("/tmp/veved-abs.png", &st));
    EXPECT_NE(0, stat((root->tmp.path() + "../up.png").c_str(), &st));
}

// newImage passes true (rows top down) unless given false; the image is
// the caller's, with its initial reference.
TEST_F(TextureSpriteBindings, NewImageFlipsByDefault)
{
    // The target has the size of quad.png, so each quadrant of the picture lands on its own 2x2
    // pixels.
    auto* rt = keep(RenderTexture::create(4, 4));
    Sprite* quad = Sprite::create("quad.png");
    quad->setAnchorPoint(Vec2(0, 0));
    rt->begin();
    quad->visit(renderer(), Mat4::IDENTITY, 0);
    rt->end();
    // The sprite has to be drawn before newImage reads the pixels.
    frame();
    global("rt", rt);
    // No frame runs between the two calls, so both images read the same pixels and differ only in
    // row order.
    run("flipped = rt:newImage()\nunflipped = rt:newImage(false)");
    Image* flipped = peek<Image>("flipped");
    Image* unflipped = peek<Image>("unflipped");
    ASSERT_TRUE(flipped && unflipped);
    // A count of 1 shows that neither pushing the image to Lua nor peek added a reference. The two
    // release calls at the end therefore free the images.
    EXPECT_EQ(1u, flipped->getReferenceCount());
    const unsigned char* top = flipped->getData();
    const unsigned char* bottom = unflipped->getData();
    EXPECT_EQ(255, top[0]) << "row 0 of the flipped image is the red top";
    // Byte 2 is the blue channel, the one that tells the top left quadrant, red 255,0,0, from the
    // bottom left one, blue 0,0,255.
    EXPECT_EQ(0, top[2]);
    EXPECT_EQ(255, bottom[2]) << "row 0 of GL's order is the blue bottom";
    // The Lua globals are cleared first, so none of them still names an image once it has been
    // released.
    run("flipped = nil unflipped = nil");
    flipped->release();
    unflipped->release();
}

TEST_F(TextureSpriteBindings, SpriteRowsPickTheirFormByArgument)
{
    // The frames have to be in the cache before the next snippet looks up green.png.
    run("frames:addSpriteFrames('sheet.plist')");
    // The green frame gets a second name, the text '5'. A number passed to setSpriteFrame is
    // converted to that name, so setSpriteFrame(5) shows the rectangle 2,0,2,2. The function r
    // turns a sprite's rectangle into one comparable text.
    run("sprite = cc.Sprite:createWithTexture(tex)\n"
        "frames:addSpriteFrame(frames:getSpriteFrame('green.png'), '5')\n"
        "function r(s) local t = s:getTextureRect() return t.x .. ',' .. t.y .. ',' .. t.width .. ',' .. t.height end");
    // The global sprite carries its state from row to row. After setSpriteFrame(5) the nil row
    // leaves frame '5' in place, and the row that writes 99 into a returned table expects 0
    // because the row before it set the rectangle back to rect.
    const std::vector<LuaCase> cases = {
        {"tolua.type(sprite)", "cc.Sprite"},
        {"r(sprite)", "0,0,4,4"},
        {"r(cc.Sprite:createWithTexture(tex, rect))", "0,0,2,2"},
        {"cc.Sprite:createWithTexture(tex, rect):isTextureRectRotated()", "false"},
        {"cc.Sprite:createWithTexture(tex, rect, true):isTextureRectRotated()", "true"},
        {"cc.Sprite:new():initWithTexture(tex, rect, true)", "true"},
        {"(function() local s = cc.Sprite:new() s:initWithTexture(tex) return r(s) end)()", "0,0,4,4"},
        {"(function() local s = cc.Sprite:new() s:initWithTexture(tex, rect) return r(s) .. tostring(s:isTextureRectRotated()) end)()",
         "0,0,2,2false"},
        {"(function() local s = cc.Sprite:new() s:initWithTexture(tex, rect, true) return s:isTextureRectRotated() end)()",
         "true"},
        {"cc.Sprite:new():initWithFile('quad.png', rect)", "true"},
        {"cc.Sprite:new():initWithFile('missing.png')", "false"},
        {"cc.Sprite:createWithSpriteFrameName('missing.png')", "nil"},
        {"cc.Sprite:createWithSpriteFrame(nil)", "nil"},
        // setTexture: an object (form a), a file name (b), nil (a: the white texture)
        {"cc.Sprite:createWithTexture(nil):setTexture(tex):getTexture() == tex", "true"},
        {"cc.Sprite:createWithTexture(nil):setTexture('quad.png'):getTexture() == tex", "true"},
        {"(function() local t = sprite:setTexture(nil):getTexture() return t ~= nil and t ~= tex end)()", "true"},
        // setSpriteFrame: an object (a), a name (b), a number as a name
        {"sprite:setSpriteFrame(frames:getSpriteFrame('blue.png')):getSpriteFrame() == frames:getSpriteFrame('blue.png')",
         "true"},
        {"sprite:setSpriteFrame('yellow.png'):getSpriteFrame() == frames:getSpriteFrame('yellow.png')", "true"},
        {"r(sprite:setSpriteFrame(5))", "2,0,2,2"},
        {"sprite:setSpriteFrame(nil):getSpriteFrame() == frames:getSpriteFrame('5')", "true"},
        {"sprite:isFrameDisplayed(frames:getSpriteFrame('5'))", "true"},
        {"sprite:isFrameDisplayed(nil)", "false"},
        // setTextureRect: one Rect, or Rect, rotated and untrimmed size
        {"r(sprite:setTextureRect({x = 1, y = 1, width = 2, height = 2}))", "1,1,2,2"},
        {"sprite:setTextureRect(rect, true, {width = 2, height = 2}):isTextureRectRotated()", "true"},
        // fresh value tables, chaining, identity
        {"(function() local t = sprite:getTextureRect() t.x = 99 return sprite:getTextureRect().x end)()", "0"},
        {"sprite:setFlippedX(true):setFlippedY(true) == sprite and sprite:isFlippedX() and sprite:isFlippedY()", "true"},
        {"sprite:getTexture() == sprite:getTexture() and sprite:getSpriteFrame() == sprite:getSpriteFrame()", "true"},
        {"sprite:setAtlasIndex('7'):getAtlasIndex()", "7"},
        {"sprite:getTextureAtlas()", "nil"},
        {"sprite:setTextureAtlas(nil) == sprite", "true"},
        {"(function() local b = sprite:setBlendFunc({src = 1, dst = 771}):getBlendFunc() return b.src .. ',' .. b.dst end)()",
         "1,771"},
    };
    check(cases);
}

TEST_F(TextureSpriteBindings, BatchNodesTakeCapacity29UnlessGiven)
{
    // One way to make a batch node, and the atlas capacity it should end up with.
    struct Made {
        const char* code;
        ssize_t capacity;
    };
    // Four creators and two initialisers are tried. A capacity given as the text '7' counts as the
    // number 7.
    const Made made[] = {
        {"cc.SpriteBatchNode:create('quad.png')", 29},
        {"cc.SpriteBatchNode:create('quad.png', 100)", 100},
        {"cc.SpriteBatchNode:createWithTexture(tex)", 29},
        {"cc.SpriteBatchNode:createWithTexture(tex, '7')", 7},
        {"(function() local b = cc.SpriteBatchNode:new() b:initWithFile('quad.png') return b end)()", 29},
        {"(function() local b = cc.SpriteBatchNode:new() b:initWithTexture(tex, 40) return b end)()", 40},
    };
    for (const Made& m : made) {
        // runLua returns the error text, so an empty string means the snippet ran. Going on after
        // a failure would inspect the batch of the previous row.
        ASSERT_EQ("", testsupport::runLua(L, std::string("batch = ") + m.code)) << m.code;
        // The object is read before any frame runs, while the autoreleased batch is still alive.
        auto* batch = peek<SpriteBatchNode>("batch");
        ASSERT_NE(nullptr, batch) << m.code;
        EXPECT_EQ(m.capacity, batch->getTextureAtlas()->getCapacity()) << m.code;
    }
    EXPECT_EQ("nil", eval("cc.SpriteBatchNode:create('missing.png')"));
    // A missing texture is reported by a false result, whereas the factory above answers a missing
    // file with nil.
    EXPECT_EQ("false", eval("cc.SpriteBatchNode:new():initWithTexture(nil)"));

    // nil where a sprite is needed, an index outside the children: nothing
    // changes, the receiver comes back
    ASSERT_NO_FATAL_FAILURE(run("batch = cc.SpriteBatchNode:createWithTexture(tex)\n"
        "child = cc.Sprite:createWithTexture(tex)\n"
        "batch:appendChild(child)"));
    // The child is the only sprite in the batch, so its highest atlas index is 0. Index 5 lies
    // outside the single child, and the call changes nothing.
    const std::vector<LuaCase> cases = {
        {"batch:getTexture() == tex", "true"},
        {"batch:appendChild(nil) == batch", "true"},
        {"batch:insertQuadFromSprite(nil, 0) == batch", "true"},
        {"batch:removeSpriteFromAtlas(nil) == batch", "true"},
        {"batch:addSpriteWithoutQuad(nil, 0, 0) == batch", "true"},
        {"batch:highestAtlasIndexInChild(nil)", "nil"},
        {"batch:highestAtlasIndexInChild(child)", "0"},
        {"child:getBatchNode() == batch", "true"},
        {"batch:removeChildAtIndex(5, true) == batch", "true"},
        {"cc.SpriteBatchNode:new():appendChild(child):increaseAtlasCapacity():reserveCapacity(10):setTexture(tex) ~= nil",
         "true"},
    };
    check(cases);
    // One descendant, the child itself, shows that none of the nil calls above added or removed
    // anything.
    EXPECT_EQ(1u, peek<SpriteBatchNode>("batch")->getDescendants().size());
}

TEST_F(TextureSpriteBindings, SpriteFrameRowsAndTheCacheForms)
{
    // The clone row joins three answers: the class name, true for being another object, and the
    // width 2 of the copied rectangle.
    const std::vector<LuaCase> frameCases = {
        {"tolua.type(cc.SpriteFrame:create('quad.png', rect))", "cc.SpriteFrame"},
        {"cc.SpriteFrame:create('quad.png', rect, true, {x = 1, y = 0}, {width = 3, height = 3}):getOriginalSize().width",
         "3"},
        {"cc.SpriteFrame:createWithTexture(tex, rect):getTexture() == tex", "true"},
        {"cc.SpriteFrame:createWithTexture(tex, rect, true, {x = 0, y = 0}, {width = 2, height = 2}):isRotated()", "true"},
        {"cc.SpriteFrame:new():initWithTexture(tex, rect)", "true"},
        {"cc.SpriteFrame:new():initWithTextureFilename('quad.png', rect, false, {x = 0, y = 0}, {width = 2, height = 2})",
         "true"},
        {"(function() local f = cc.SpriteFrame:createWithTexture(tex, rect) local c = f:clone() "
         "return tolua.type(c) .. tostring(c ~= f) .. c:getRect().width end)()",
         "cc.SpriteFrametrue2"},
        {"cc.SpriteFrame:createWithTexture(tex, rect):setRotated(true):setOffset({x = 1, y = 2}):getOffset().y", "2"},
        {"cc.SpriteFrame:createWithTexture(tex, rect):hasAnchorPoint()", "false"},
        {"cc.SpriteFrame:createWithTexture(tex, rect):setAnchorPoint({x = 0.5, y = 0.5}):hasAnchorPoint()", "true"},
    };
    check(frameCases);

    // addSpriteFrames: the sheet's own texture (a), a texture file (b; nil
    // is an empty name, which loads nothing), a texture object (c)
    ASSERT_TRUE(texturetest::writeQuadrantPNG(root->tmp / "other.png", 4, 4, {0x000000FFu}));
    // The texture is pushed under the class name Lua knows it by, so the binding can tell it from
    // a file name and pick the object form.
    luaconv_push_object(L, "cc.Texture2D", director->getTextureCache()->addImage("other.png"));
    lua_setglobal(L, "other");
    struct Form {
        const char* call;
        const char* texture;
    };
    // An explicit nil still counts as an argument and so picks the file name form. The plain form
    // comes last, so the sheet is loaded with its own texture when the cache rows below start.
    const Form forms[] = {
        {"frames:addSpriteFrames('sheet.plist', nil)", "no frame"},
        {"frames:addSpriteFrames('sheet.plist', 'other.png')", "other"},
        {"frames:addSpriteFrames('sheet.plist', other)", "other"},
        {"frames:addSpriteFrames('sheet.plist')", "tex"},
    };
    // Answers with a short name for the texture behind a frame, so one text comparison covers a
    // missing frame, tex and other.
    run("function textureOf(name) local f = frames:getSpriteFrame(name) if not f then return 'no frame' end "
        "local t = f:getTexture() return t == tex and 'tex' or t == other and 'other' or tostring(t) end");
    for (const Form& f : forms) {
        // Without this, blue.png from the previous form would still be in the cache and could
        // answer for the next one.
        run("frames:removeSpriteFrames()");
        EXPECT_EQ("true", eval(std::string(f.call) + " == frames")) << f.call;
        EXPECT_EQ(f.texture, eval("textureOf('blue.png')")) << f.call;
    }
    // The rows begin with the sheet loaded by the last form. The removal affects red.png only,
    // which leaves the rest of the sheet in the cache.
    const std::vector<LuaCase> cacheCases = {
        {"frames:getSpriteFrame('none.png')", "nil"},
        {"frames:isSpriteFramesWithFileLoaded('sheet.plist')", "true"},
        {"frames:removeSpriteFrameByName('red.png'):getSpriteFrame('red.png')", "nil"},
        {"frames:addSpriteFrame(nil, 'ghost'):getSpriteFrame('ghost')", "nil"},
        {"frames:addSpriteFramesWithFileContent('<plist/>', nil) == frames", "true"},
        {"frames:removeSpriteFramesFromTexture(nil) == frames", "true"},
        {"cc.SpriteFrameCache:getInstance() == frames", "true"},
    };
    check(cacheCases);

    // a userdata kept across destroyInstance no longer reaches the cache
    EXPECT_EQ("true", eval("cc.SpriteFrameCache:destroyInstance() == cc.SpriteFrameCache"));
    // The message carries the engine's method name, getSpriteFrameByName, although Lua calls it
    // getSpriteFrame.
    EXPECT_EQ("invalid 'self' in function 'lua_veved2er_SpriteFrameCache_getSpriteFrameByName'",
              eval("select(2, pcall(frames.getSpriteFrame, frames, 'blue.png'))"));
    EXPECT_EQ("true", eval("cc.SpriteFrameCache:getInstance() ~= frames"));
    // TearDown calls a method on the global frames, which would raise an error on the dead
    // userdata.
    run("frames = cc.SpriteFrameCache:getInstance()");
}

// A sprite from a sheet frame, and a render texture saved to a file.
TEST_F(TextureSpriteBindings, SheetSpriteAndSavedRenderTextureShowUp)
{
    auto* scene = Scene::create();
    director->runWithScene(scene);
    // The render texture is cleared to yellow but never added to the scene, so the window shows
    // only the sprite while the saved file shows only the yellow.
    run("frames:addSpriteFrames('sheet.plist')\n"
        "shown = cc.Sprite:createWithSpriteFrameName('blue.png')\n"
        "rt = cc.RenderTexture:create(8, 8)\n"
        "rt:beginWithClear(1, 1, 0, 1)\nrt:endToLua()");
    // Held because the save is finished by the frame below.
    take<RenderTexture>("rt");
    Sprite* shown = peek<Sprite>("shown");
    ASSERT_NE(nullptr, shown);
    shown->setPosition(Vec2(kWidth / 2.0f, kHeight / 2.0f));
    // Scaling the 2x2 frame by 20 gives a 40x40 square, wide enough that the centre pixel lies
    // well inside it.
    shown->setScale(20.0f);
    scene->addChild(shown);
    EXPECT_EQ("true", eval("rt:saveToFile('shot.png')"));
    frame();
    EXPECT_TRUE(near(pixel(kWidth / 2, kHeight / 2), 0, 0, 255, 2));
    // Near the corner, outside the square, the window keeps its black background.
    EXPECT_TRUE(near(pixel(5, 5), 0, 0, 0, 2));

    auto* shot = new Image();
    ASSERT_TRUE(shot->initWithImageFile(root->tmp / "shot.png"));
    // The file has the 8 pixels of the render texture, independent of the size of the window.
    EXPECT_EQ(8, shot->getWidth());
    const unsigned char* p = shot->getData();
    // The clear colour 1, 1, 0 should come back as 255, 255, 0.
    EXPECT_EQ(255, p[0]);
    EXPECT_EQ(255, p[1]);
    EXPECT_EQ(0, p[2]);
    shot->release();
}

// Objects made by new are autoreleased: gone after the frame unless kept.
TEST_F(TextureSpriteBindings, NewObjectsLastTheFrameUnlessKept)
{
    // uninitialised objects of every class with new go without harm
    run("gone = cc.Sprite:new()\nkept = cc.SpriteFrame:new()\n"
        "others = {cc.Texture2D:new(), cc.TextureCache:new(), cc.RenderTexture:new(), cc.SpriteBatchNode:new()}");
    // kept alone is held; the other objects are left to the autorelease pool.
    take<SpriteFrame>("kept");
    // Before the frame ends the object is still there and answers normally. The same call fails
    // after the frame.
    EXPECT_EQ("false", eval("gone:isDirty()"));
    frame();
    // The global still holds the userdata, but the object behind it is gone. The binding reports
    // this as an invalid receiver.
    EXPECT_EQ("invalid 'self' in function 'lua_veved2er_Sprite_isDirty'", eval("select(2, pcall(gone.isDirty, gone))"));
    EXPECT_EQ("false", eval("kept:isRotated()"));
    // Being stored in a Lua table does not keep an object alive either: others[3], the render
    // texture, fails in the same way.
    EXPECT_EQ("false", eval("pcall(others[3].isAutoDraw, others[3])"));
}

// Bytes the C++ heap holds (the sanitizer's allocator keeps its own count).
size_t heapInUse()
{
#if defined(VEVED_ASAN)
    return __sanitizer_get_current_allocated_bytes();
#else
    // The fields of mallinfo2 are size_t, so large heaps do not wrap as they would in the int
    // fields of mallinfo.
    return mallinfo2().uordblks;
#endif
}

// PolygonInfo: a plain object that Lua owns; fields through the rows, the
// three array setters refuse every call.
TEST_F(TextureSpriteBindings, PolygonInfoIsLuasAndCollected)
{
    // A number given as a file name is stored as its text. getRect returns a fresh table each
    // time, so writing 5 into it leaves the record's x at 0.
    const std::vector<LuaCase> cases = {
        {"tolua.type(cc.PolygonInfo:new())", "cc.PolygonInfo"},
        {"cc.PolygonInfo:new():setFilename(12):getFilename()", "12"},
        {"cc.PolygonInfo:new():setRect({x = 1, y = 2, width = 3, height = 4}):getRect().height", "4"},
        {"cc.PolygonInfo:new():getVertCount() + cc.PolygonInfo:new():getTrianglesCount()", "0"},
        {"cc.PolygonInfo:new():getArea()", "0"},
        {"(function() local p = cc.PolygonInfo:new() p:getRect().x = 5 return p:getRect().x end)()", "0"},
    };
    check(cases);

    // each one's name lives in the C++ heap until its userdata is collected
    run("collectgarbage('collect')\nbig = string.rep('x', 1048576)\nkept = {}\n"
        "for i = 1, 40 do kept[i] = cc.PolygonInfo:new():setFilename(big) end");
    // Measured while the table kept still refers to all 40 records, each with a name of 1 MiB.
    const size_t held = heapInUse();
    // Clearing the table drops the last references, and the full collection then runs the
    // finalizers that destroy the records. The Lua string big stays alive, so it counts in both
    // measurements.
    run("kept = nil\ncollectgarbage('collect')");
    const size_t after = heapInUse();
    // About 40 MiB should be freed; asking for 30 leaves room for other changes in the heap. The
    // margin is added to after instead of subtracting the two sizes, as an unsigned difference
    // would wrap to a huge number if the heap had grown.
    EXPECT_GT(held, after + 30u * 1048576u) << "the 40 records were destroyed";
}

} // namespace ccbindtest

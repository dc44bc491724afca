/*
 * Checks the Lua bindings of images and materials against real files in a temporary resource root.
 * The fixture writes a PNG, two shaders and a material file before each test; scripts load them by
 * bare name and save new images under the path in "dir". Results are checked from Lua through
 * expression tables, and also from C++, by reading saved files back or looking at pixel data. Two
 * image switches are static and outlive a test, so the teardown puts them back.
 */
#include "engine/base/formats/Properties.h"
#include "engine/platform/image/Image.h"
#include "engine/platform/ImageTestSupport.h"
#include "support/LuaSceneFixture.h"

#include <gtest/gtest.h>
#include <tolua++.h>

#include <memory>
#include <string>
#include <vector>

namespace imagematerialtest {

using namespace veved2d;

// A window, the Lua engine and a resource root with a 2x2 PNG with alpha
// ("alpha.png"), two shader files and a material of two techniques
// ("duo.material": "normal", then "lite"); "dir" is the root's path.
class ImageMaterialBindings : public testsupport::LuaEngineFixture<testsupport::ResourceRootGLFixture> {
protected:
    void SetUp() override
    {
        LuaEngineFixture::SetUp();
        const imagetest::Bytes png = imagetest::encodeRGBAPNG(
            2, 2, {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 64, 255, 255, 255, 0});
        root->tmp.write("alpha.png", std::string(png.begin(), png.end()));
        // The shader files are written first because the paths returned here go into the text of
        // the material file.
        const std::string vsh = root->tmp.write("m.vsh", "attribute vec4 a_position;\n"
                                                         "void main() { gl_Position = CC_MVPMatrix * a_position; }\n");
        const std::string fsh = root->tmp.write("m.fsh", "void main() { gl_FragColor = vec4(1.0); }\n");
        // Both techniques get this same pass, so the tests can tell them apart by name and
        // identity but not by content.
        const std::string pass = "pass\n{\nshader\n{\nvertexShader = " + vsh + "\nfragmentShader = " + fsh + "\n}\n}\n";
        root->tmp.write("duo.material",
                        "material duo\n{\ntechnique normal\n{\n" + pass + "}\ntechnique lite\n{\n" + pass + "}\n}\n");
        // The global is set through the plain Lua API; lua_setglobal pops the string, which leaves
        // the stack as it was.
        lua_pushstring(L, root->tmp.path().c_str());
        lua_setglobal(L, "dir");
    }

    void TearDown() override
    {
        // Drops the scripts' references to the material and the image while the engine is still
        // up. Setting a global that a test never used is harmless.
        run("m, img = nil, nil");
        // These switches belong to the class and not to an image, so a changed value would leak
        // into later tests in the same process.
        Image::setPNGPremultipliedAlphaEnabled(true);
        Image::setPVRImagesHavePremultipliedAlpha(false);
        LuaEngineFixture::TearDown();
    }

    int pngColorType(const std::string& name)
    {
        int width = 0;
        int height = 0;
        int colorType = -1;
        // Returns -1 for a file that cannot be read or is not 2 x 2. No PNG colour type is
        // negative, so the comparisons in the tests then fail.
        if (!imagetest::pngFileInfo((root->tmp / name), width, height, colorType) || width != 2 || height != 2)
            return -1;
        return colorType;
    }
};

TEST_F(ImageMaterialBindings, ImagesReadReportAndSave)
{
    run("img = cc.Image:new()");
    // an image that was never read
    check({
        {"img:getWidth() .. 'x' .. img:getHeight()", "0x0"},
        {"img:getFileType()", "10"},
        {"img:getBitPerPixel()", "0"},
        {"img:hasAlpha()", "false"},
        {"img:isCompressed()", "false"},
        {"img:saveToFile(dir .. '/never.png')", "false"},
        {"img:getFilePath()", ""},
        {"img:getNumberOfMipmaps()", "0"},
        {"img:initWithImageFile('missing.png')", "false"},
    });
    // Starts from a new image, and the assert stops the script if loading fails, instead of
    // letting row after row of the table fail.
    run("img = cc.Image:new()\nassert(img:initWithImageFile('alpha.png'))");
    // The last nine characters of the path are compared because the directory in front of them is
    // temporary. Leaving out the second argument of saveToFile acts like true and drops the alpha
    // channel; the colour types read back below confirm it. The bmp extension is refused.
    check({
        {"img:getWidth() .. 'x' .. img:getHeight()", "2x2"},
        {"img:getFileType()", "1"},
        {"img:getRenderFormat()", "2"},
        {"img:getBitPerPixel()", "32"},
        {"img:hasAlpha()", "true"},
        {"img:isCompressed()", "false"},
        {"img:hasPremultipliedAlpha()", "true"},
        {"img:getFilePath():sub(-9)", "alpha.png"},
        {"img:saveToFile(dir .. '/with-alpha.png', false)", "true"},
        {"img:saveToFile(dir .. '/rgb-default.png')", "true"},
        {"img:saveToFile(dir .. '/rgb.png', true)", "true"},
        {"img:saveToFile(dir .. '/photo.jpg')", "true"},
        {"img:saveToFile(dir .. '/picture.bmp')", "false"},
        {"cc.Image:setPVRImagesHavePremultipliedAlpha(true) == cc.Image", "true"},
    });
    // the switch decides whether the half-transparent green is premultiplied
    auto green = [this](bool premultiply) {
        // The switch takes effect while a file is decoded, so it has to be set before the image is
        // loaded.
        run(std::string("cc.Image:setPNGPremultipliedAlphaEnabled(") + (premultiply ? "true" : "false") + ")");
        Image image;
        // With four bytes per pixel, index 5 is the green of the second pixel. It is stored as 255
        // with alpha 128, so premultiplying gives 255 * 128 / 255 = 128, and without it the value
        // stays 255. A failed load gives -1, which matches neither.
        return image.initWithImageFile("alpha.png") ? int(image.getData()[5]) : -1;
    };
    EXPECT_EQ(255, green(false));
    EXPECT_EQ(128, green(true));
    EXPECT_EQ(PNG_COLOR_TYPE_RGB_ALPHA, pngColorType("with-alpha.png"));
    EXPECT_EQ(PNG_COLOR_TYPE_RGB, pngColorType("rgb-default.png"));
    EXPECT_EQ(PNG_COLOR_TYPE_RGB, pngColorType("rgb.png"));
    EXPECT_FALSE(testsupport::exists(root->tmp / "picture.bmp"));

    // A missing argument gives the count error, while an argument of the wrong type gives the
    // invalid arguments error. For saveToFile the count error names 1, although a second argument
    // is accepted.
    check({
        {"select(2, pcall(img.saveToFile, img))", "cc.Image:saveToFile has wrong number of arguments: 0, was expecting 1 \n"},
        {"select(2, pcall(img.saveToFile, img, 'a.png', 'yes'))",
         "invalid arguments in function 'lua_veved2er_Image_saveToFile'"},
        {"select(2, pcall(img.initWithImageFile, img, {}))",
         "invalid arguments in function 'lua_veved2er_Image_initWithImageFile'"},
        {"select(2, pcall(cc.Image.setPNGPremultipliedAlphaEnabled, cc.Image))",
         "cc.Image:setPNGPremultipliedAlphaEnabled has wrong number of arguments: 0, was expecting 1\n "},
        {"select(2, pcall(img.getWidth, img, 1))", "cc.Image:getWidth has wrong number of arguments: 1, was expecting 0 \n"},
    });
}

// A material file's techniques are selected by name and by index.
TEST_F(ImageMaterialBindings, MaterialTechniquesByNameAndIndex)
{
    run("m = cc.Material:createWithFilename('duo.material')");
    // The rows act on one material in sequence. The first technique is current until setTechnique
    // picks "lite", and an unknown name leaves that choice in place. getTechniqueByIndex counts
    // from 0 but the table from getTechniques counts from 1, so "lite" is index 1 in one and entry
    // 2 in the other. The clone is counted before addTechnique raises the total from 2 to 3;
    // adding nil changes nothing.
    check({
        {"tolua.type(m)", "cc.Material"},
        {"m:getName()", "duo"},
        {"m:getTechniqueCount()", "2"},
        {"tolua.type(m:getTechnique())", "cc.Technique"},
        {"m:getTechnique() == m:getTechniqueByName('normal')", "true"},
        {"m:getTechniqueByIndex(0) == m:getTechniqueByName('normal')", "true"},
        {"m:getTechniqueByIndex(1) == m:getTechniqueByName('lite')", "true"},
        {"m:getTechniqueByIndex(0) ~= m:getTechniqueByIndex(1)", "true"},
        {"m:getTechniqueByIndex(2)", "nil"},
        {"m:getTechniqueByIndex(-1)", "nil"},
        {"m:getTechniqueByName('none')", "nil"},
        {"m:setTechnique('lite') == m and m:getTechnique() == m:getTechniqueByIndex(1)", "true"},
        {"m:setTechnique('none') == m and m:getTechnique() == m:getTechniqueByIndex(1)", "true"},
        {"#m:getTechniques() .. ' ' .. tolua.type(m:getTechniques()[2])", "2 cc.Technique"},
        {"m:getTechniques()[2] == m:getTechniqueByName('lite')", "true"},
        {"m:setName('renamed') == m and m:getName()", "renamed"},
        {"m:clone():getTechniqueCount()", "2"},
        {"tolua.type(m:clone())", "cc.Material"},
        {"m:addTechnique(m:clone():getTechnique()) == m and m:getTechniqueCount()", "3"},
        {"m:addTechnique(nil) == m and m:getTechniqueCount()", "3"},
        {"cc.Material:createWithFilename('missing.material')", "nil"},
        {"cc.Material:createWithGLStateProgram("
         "cc.GLProgramState:getOrCreateWithGLProgramName('ShaderPositionTextureColor')):getTechniqueCount()",
         "1"},
        {"cc.Material.new", "nil"},
        {"select(2, pcall(m.getTechniqueByIndex, m))",
         "cc.Material:getTechniqueByIndex has wrong number of arguments: 0, was expecting 1 \n"},
        {"select(2, pcall(m.addTechnique, m, {}))", "invalid arguments in function 'lua_veved2er_Material_addTechnique'"},
        {"select(2, pcall(cc.Material.createWithFilename, cc.Material))",
         "cc.Material:createWithFilename has wrong number of arguments: 0, was expecting 1\n "},
    });

    // from a parsed property tree
    std::unique_ptr<Properties> properties(Properties::createNonRefCounted(root->tmp / "duo.material"));
    ASSERT_NE(nullptr, properties);
    // Lua gets a borrowed pointer here, and the unique_ptr remains the owner of the tree.
    tolua_pushusertype(L, properties.get(), "cc.Properties");
    lua_setglobal(L, "props");
    // Two materials are built from the same tree, so the second call shows that the first left it
    // readable.
    EXPECT_EQ("duo 2", eval("cc.Material:createWithProperties(props):getName() .. ' ' .. "
                            "cc.Material:createWithProperties(props):getTechniqueCount()"));
    // Clears the global before the unique_ptr frees the tree at the end of the scope, so no script
    // variable is left pointing at it.
    run("props = nil");
}

} // namespace imagematerialtest

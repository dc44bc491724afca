/*
 * Checks how sprite materials are made: from the built-in kinds, from a given program state and
 * from material files. Built-in and file materials are handed out as clones, so the tests change
 * one copy and look at another to show that they share no state. Programs, in contrast, are shared
 * through the program cache and can be identified by address. The file test relies on the material
 * cache holding its entry until it is released explicitly.
 */
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/materials/Pass.h"
#include "engine/renderer/materials/Technique.h"

#include "ModelFixture.h"
#include "engine/renderer/gl/MaterialFiles.h"

namespace modeltest {
namespace {

using veved2d::Sprite3DMaterial;
using Kind = Sprite3DMaterial::MaterialType;

// Looks at the first pass of the current technique and finds its program among the cached ones by
// address. The technique, pass and program state must all exist, so callers check the material for
// null first.
std::string programKeyOf(veved2d::Material* material)
{
    veved2d::GLProgram* program =
        material->getTechnique()->getPassByIndex(0)->getGLProgramState()->getGLProgram();
    for (const char* key : {"Shader3DSkinPositionTexture", "Shader3DSkinPositionNormalTexture",
                            "Shader3DPositionNormalTexture", "Shader3DPositionTexture", "Shader3DPosition",
                            "Shader3DPositionNormal", "Shader3DPositionBumpedNormalTexture",
                            "Shader3DSkinPositionBumpedNormalTexture", "Shader3DSkinPosition",
                            "Shader3DSkinPositionNormal"}) {
        if (veved2d::GLProgramCache::getInstance()->getGLProgram(key) == program)
            return key;
    }
    return "other";
}

class Sprite3DMaterialGL : public ModelGL {};

TEST_F(Sprite3DMaterialGL, BuiltInsByKindAndSkinningAsIndependentClones)
{
    const struct {
        Kind kind;
        bool skinned;
        const char* program; // null: no built-in
    } cases[] = {
        {Kind::UNLIT, false, "Shader3DPositionTexture"},
        {Kind::UNLIT, true, "Shader3DSkinPositionTexture"},
        {Kind::UNLIT_NOTEX, false, "Shader3DPosition"},
        {Kind::UNLIT_NOTEX, true, "Shader3DSkinPosition"},
        {Kind::DIFFUSE, false, "Shader3DPositionNormalTexture"},
        {Kind::DIFFUSE, true, "Shader3DSkinPositionNormalTexture"},
        {Kind::DIFFUSE_NOTEX, false, "Shader3DPositionNormal"},
        {Kind::DIFFUSE_NOTEX, true, "Shader3DSkinPositionNormal"},
        {Kind::BUMPED_DIFFUSE, false, "Shader3DPositionBumpedNormalTexture"},
        {Kind::BUMPED_DIFFUSE, true, "Shader3DSkinPositionBumpedNormalTexture"},
        {Kind::VERTEX_LIT, false, nullptr},
        {Kind::CUSTOM, false, nullptr},
        {static_cast<Kind>(42), false, nullptr},
    };
    // A null program in the table means that creation must fail: vertex lighting, the custom kind
    // and the value 42, which is outside the enumeration, have no built-in.
    for (const auto& c : cases) {
        Sprite3DMaterial* material = Sprite3DMaterial::createBuiltInMaterial(c.kind, c.skinned);
        if (!c.program) {
            EXPECT_EQ(material, nullptr) << int(c.kind);
            continue;
        }
        ASSERT_NE(material, nullptr) << c.program;
        EXPECT_EQ(programKeyOf(material), c.program);
        EXPECT_EQ(material->getMaterialType(), c.kind) << c.program;
    }

    Sprite3DMaterial* a = Sprite3DMaterial::createBuiltInMaterial(Kind::UNLIT, false);
    Sprite3DMaterial* b = Sprite3DMaterial::createBuiltInMaterial(Kind::UNLIT, false);
    ASSERT_NE(a, b);
    // Changes one of two materials of the same kind. If they shared a state block or a program
    // state, the other would lose its back-face culling or have the same state address.
    a->getStateBlock()->setCullFaceSide(GL_FRONT);
    a->getTechnique()->getPassByIndex(0)->getGLProgramState()->setUniformVec4("u_color", veved2d::Vec4(1, 0, 0, 1));
    EXPECT_EQ(b->getStateBlock()->getCullFaceSide(), unsigned(GL_BACK));
    EXPECT_NE(a->getTechnique()->getPassByIndex(0)->getGLProgramState(),
              b->getTechnique()->getPassByIndex(0)->getGLProgramState());
    // The parent links of a clone must lead to the clone itself and not to the material it was
    // copied from.
    EXPECT_EQ(a->getTechnique()->getParent(), a);
    EXPECT_EQ(a->getTechnique()->getPassByIndex(0)->getParent(), a->getTechnique());

    // Wrapping an existing program state gives the custom kind, even though the state comes from a
    // built-in; a null state gives no material.
    Sprite3DMaterial* custom =
        Sprite3DMaterial::createWithGLStateProgram(a->getTechnique()->getPassByIndex(0)->getGLProgramState());
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->getMaterialType(), Kind::CUSTOM);
    EXPECT_EQ(Sprite3DMaterial::createWithGLStateProgram(nullptr), nullptr);
}

TEST_F(Sprite3DMaterialGL, FilesAreReadOnceAndClonesKeepTheCurrentTechniqueByName)
{
    materialtest::Files files;
    files.vertexShader = root.tmp.write("m.vsh", materialtest::vertexShaderSource());
    files.fragmentShader = root.tmp.write("m.fsh", materialtest::fragmentShaderSource());
    files.image = root.tmp.write("m.png", rgbaPNG(2, 2, 9, 9, 9));
    const std::string path = write("box.material", files.full());

    Sprite3DMaterial* first = Sprite3DMaterial::createWithFilename(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getMaterialType(), Kind::CUSTOM);
    EXPECT_EQ(first->getTechnique()->getName(), "normal");
    // The file goes: the second material is a clone of the cached one.
    root.tmp.write(path, "");
    // The file is empty by now, so two techniques can only come from the cache. The result must
    // still be another object than the first.
    Sprite3DMaterial* second = Sprite3DMaterial::createWithFilename(path);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->getTechniqueCount(), 2);

    // Leaves the default technique, so the clone has to carry over a choice. Comparing with the
    // clone's own lookup by name shows that it points to its own technique and not to the
    // source's.
    second->setTechnique("lite");
    Sprite3DMaterial* copy = second->clone();
    EXPECT_EQ(copy->getTechnique()->getName(), "lite");
    EXPECT_EQ(copy->getTechnique(), copy->getTechniqueByName("lite"));
    EXPECT_EQ(copy->getTechnique()->getPassCount(), 2);

    EXPECT_EQ(Sprite3DMaterial::createWithFilename("no-such.material"), nullptr);
    // With the cache emptied, the next call has to go to the file, which has no content, and
    // therefore fails.
    Sprite3DMaterial::releaseCachedMaterial();
    EXPECT_EQ(Sprite3DMaterial::createWithFilename(path), nullptr) << "read again once the cache is emptied";
}

} // namespace
} // namespace modeltest

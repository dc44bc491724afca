#pragma once

#include "engine/base/Retained.h"
#include "engine/base/Ref.h"

#include <string>
#include <unordered_map>

namespace veved2d {

namespace binder {
template <class T>
struct Construct;
}

class EventListenerCustom;
class GLProgram;

// The process-wide registry of GL programs by name, holding the built-in
// programs under their fixed keys.
class GLProgramCache : public Ref {
public:
    // The built-in program kinds, in key-table order.
    enum {
        kShaderType_PositionTextureColor,
        kShaderType_PositionTextureColor_noMVP,
        kShaderType_PositionTextureColorAlphaTest,
        kShaderType_PositionTextureColorAlphaTestNoMV,
        kShaderType_PositionColor,
        kShaderType_PositionColorTextureAsPointsize,
        kShaderType_PositionColor_noMVP,
        kShaderType_PositionTexture,
        kShaderType_PositionTexture_uColor,
        kShaderType_PositionTextureA8Color,
        kShaderType_Position_uColor,
        kShaderType_PositionLengthTexureColor,
        kShaderType_LabelDistanceFieldNormal,
        kShaderType_LabelDistanceFieldGlow,
        kShaderType_UIGrayScale,
        kShaderType_LabelNormal,
        kShaderType_LabelOutline,
        kShaderType_3DPosition,
        kShaderType_3DPositionTex,
        kShaderType_3DSkinPositionTex,
        kShaderType_3DPositionNormal,
        kShaderType_3DPositionNormalTex,
        kShaderType_3DSkinPositionNormalTex,
        kShaderType_3DPositionBumpedNormalTex,
        kShaderType_3DSkinPositionBumpedNormalTex,
        kShaderType_3DParticleTex,
        kShaderType_3DParticleColor,
        kShaderType_3DSkyBox,
        kShaderType_3DTerrain,
        kShaderType_CameraClear,
        kShaderType_ETC1AsPositionTextureColor,
        kShaderType_ETC1AsPositionTextureColor_noMVP,
        kShaderType_ETC1AsPositionTextureGray,
        kShaderType_ETC1AsPositionTextureGray_noMVP,
        kShaderType_LayerRadialGradient,
        // The skinned forms of 3DPosition and 3DPositionNormal.
        kShaderType_3DSkinPosition,
        kShaderType_3DSkinPositionNormal,
        kShaderType_MAX,
    };

    // The key of a built-in kind; null outside 0 to 36.
    static const char* keyForKind(int kind);

    // Created (with every built-in program) on first use.
    static GLProgramCache* getInstance();
    // Releases the cache; nothing when there is none.
    static void destroyInstance();

    ~GLProgramCache() override;

    void loadDefaultGLPrograms();
    // Rebuilds every built-in program in place, keeping the objects.
    void reloadDefaultGLPrograms();
    // Rebuilds the lit 3D programs with the configured light counts.
    void reloadDefaultGLProgramsRelativeToLights();
    void addGLProgram(GLProgram* program, const std::string& key);
    GLProgram* getGLProgram(const std::string& key) const;
    // Builds one built-in program into a fresh or reset program object.
    void loadDefaultGLProgram(GLProgram* program, int kind);

    // The define lines for the light counts that prefix the lit sources.
    static std::string lightCountDefines(int directional, int point, int spot);

protected:
    template <class>
    friend struct binder::Construct;
    GLProgramCache();
    bool init();

private:
    void reloadKinds(int first, int last);

    // Plain: addGLProgram retains each program; replacing it and the
    // destructor release it.
    std::unordered_map<std::string, GLProgram*> _programs;
    Retained<EventListenerCustom> _lightsListener;
};

} // namespace veved2d

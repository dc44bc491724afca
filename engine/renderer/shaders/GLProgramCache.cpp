/*
 * Builds the engine's built-in GL programs from a table of keys and shader sources, and keeps them
 * in a map by name beside programs that callers add. The first getInstance call creates the shared
 * cache, whose init fills the map and then listens for the "config_file_loaded" event. That event
 * rebuilds the programs whose sources depend on the light counts. Loading and reloading both go
 * through loadDefaultGLProgram, but a reload resets and refills the existing objects, so pointers
 * handed out earlier stay valid. The map holds one reference to each program, given back on
 * replacement or destruction.
 */
#include "engine/renderer/shaders/GLProgramCache.h"

#include "engine/base/settings/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerCustom.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/ccShaders.h"

#include <cstdio>

namespace veved2d {

namespace glprogramcache_detail {

// Set only once init has succeeded, so a half-built cache is never handed out.
GLProgramCache* s_sharedGLProgramCache = nullptr;

// vertex and fragment point to the source pointers, not to the text. They are followed in
// loadDefaultGLProgram, at run time, when the other translation unit has set them.
struct BuiltInProgram {
    const char* key;
    const char* const* vertex;
    const char* const* fragment;
};

// Sources are referenced by address: their texts are initialised in
// another translation unit.
const BuiltInProgram kBuiltIns[GLProgramCache::kShaderType_MAX] = {
    {"ShaderPositionTextureColor", &ccPositionTextureColor_vert, &ccPositionTextureColor_frag},
    {"ShaderPositionTextureColor_noMVP", &ccPositionTextureColor_noMVP_vert, &ccPositionTextureColor_frag},
    {"ShaderPositionTextureColorAlphaTest", &ccPositionTextureColor_vert, &ccPositionTextureColorAlphaTest_frag},
    {"ShaderPositionTextureColorAlphaTest_NoMV", &ccPositionTextureColor_noMVP_vert,
     &ccPositionTextureColorAlphaTest_frag},
    {"ShaderPositionColor", &ccPositionColor_vert, &ccPositionColor_frag},
    {"ShaderPositionColorTexAsPointsize", &ccPositionColorTextureAsPointsize_vert, &ccPositionColor_frag},
    {"ShaderPositionColor_noMVP", &ccPositionTextureColor_noMVP_vert, &ccPositionColor_frag},
    {"ShaderPositionTexture", &ccPositionTexture_vert, &ccPositionTexture_frag},
    {"ShaderPositionTexture_uColor", &ccPositionTexture_vert, &ccPositionTexture_uColor_frag},
    {"ShaderPositionTextureA8Color", &ccPositionTextureA8Color_vert, &ccPositionTextureA8Color_frag},
    {"ShaderPosition_uColor", &ccPosition_uColor_vert, &ccPositionColor_frag},
    {"ShaderPositionLengthTextureColor", &ccPositionColorLengthTexture_vert, &ccPositionColorLengthTexture_frag},
    {"ShaderLabelDFNormal", &ccPositionTextureA8Color_vert, &ccLabelDistanceFieldNormal_frag},
    {"ShaderLabelDFGlow", &ccPositionTextureA8Color_vert, &ccLabelDistanceFieldGlow_frag},
    {"ShaderUIGrayScale", &ccPositionTextureColor_noMVP_vert, &ccPositionTexture_GrayScale_frag},
    {"ShaderLabelNormal", &ccPositionTextureA8Color_vert, &ccLabelNormal_frag},
    {"ShaderLabelOutline", &ccPositionTextureA8Color_vert, &ccLabelOutline_frag},
    {"Shader3DPosition", &cc3D_PositionTex_vert, &cc3D_Color_frag},
    {"Shader3DPositionTexture", &cc3D_PositionTex_vert, &cc3D_ColorTex_frag},
    {"Shader3DSkinPositionTexture", &cc3D_SkinPositionTex_vert, &cc3D_ColorTex_frag},
    {"Shader3DPositionNormal", &cc3D_PositionNormalTex_vert, &cc3D_ColorNormal_frag},
    {"Shader3DPositionNormalTexture", &cc3D_PositionNormalTex_vert, &cc3D_ColorNormalTex_frag},
    {"Shader3DSkinPositionNormalTexture", &cc3D_SkinPositionNormalTex_vert, &cc3D_ColorNormalTex_frag},
    {"Shader3DPositionBumpedNormalTexture", &cc3D_PositionNormalTex_vert, &cc3D_ColorNormalTex_frag},
    {"Shader3DSkinPositionBumpedNormalTexture", &cc3D_SkinPositionNormalTex_vert, &cc3D_ColorNormalTex_frag},
    {"Shader3DParticleTexture", &cc3D_Particle_vert, &cc3D_Particle_tex_frag},
    {"Shader3DParticleColor", &cc3D_Particle_vert, &cc3D_Particle_color_frag},
    {"Shader3DSkybox", &cc3D_Skybox_vert, &cc3D_Skybox_frag},
    {"Shader3DTerrain", &cc3D_Terrain_vert, &cc3D_Terrain_frag},
    {"ShaderCameraClear", &ccCameraClear_vert, &ccCameraClear_frag},
    {"#ShaderETC1ASPositionTextureColor", &ccPositionTextureColor_vert, &ccETC1ASPositionTextureColor_frag},
    {"#ShaderETC1ASPositionTextureColor_noMVP", &ccPositionTextureColor_noMVP_vert,
     &ccETC1ASPositionTextureColor_frag},
    {"#ShaderETC1ASPositionTextureGray", &ccPositionTextureColor_vert, &ccETC1ASPositionTextureGray_frag},
    {"#ShaderETC1ASPositionTextureGray_noMVP", &ccPositionTextureColor_noMVP_vert,
     &ccETC1ASPositionTextureGray_frag},
    {"ShaderLayerRadialGradient", &ccLayer_radialGradient_vert, &ccLayer_radialGradient_frag},
    {"Shader3DSkinPosition", &cc3D_SkinPositionTex_vert, &cc3D_Color_frag},
    {"Shader3DSkinPositionNormal", &cc3D_SkinPositionNormalTex_vert, &cc3D_ColorNormal_frag},
};

} // namespace glprogramcache_detail

// The range check matters because kind directly indexes the table. With 37 kinds, 36 gives
// "Shader3DSkinPositionNormal" while -1 and 37 give null.
const char* GLProgramCache::keyForKind(int kind)
{
    if (kind < 0 || kind >= kShaderType_MAX)
        return nullptr;
    return glprogramcache_detail::kBuiltIns[kind].key;
}

GLProgramCache::GLProgramCache() = default;

GLProgramCache::~GLProgramCache()
{
    // The listener's callback holds a plain pointer to this cache, so it must be unregistered
    // before the object goes; otherwise a later event would call into freed memory. The dispatcher
    // may already be gone, hence the check.
    if (_lightsListener) {
        if (EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher())
            dispatcher->removeEventListener(_lightsListener.get());
        _lightsListener = nullptr;
    }
    for (auto& entry : _programs) {
        // A null entry is possible, since addGLProgram accepts a null program.
        if (entry.second)
            entry.second->release();
    }
}

// Creates the cache lazily and without a lock. After destroyInstance, the next call builds a new
// cache with fresh program objects, so program pointers should not be kept across that point
// without a reference of one's own.
GLProgramCache* GLProgramCache::getInstance()
{
    if (!glprogramcache_detail::s_sharedGLProgramCache) {
        auto* cache = new GLProgramCache();
        if (!cache->init()) {
            delete cache;
            return nullptr;
        }
        glprogramcache_detail::s_sharedGLProgramCache = cache;
    }
    return glprogramcache_detail::s_sharedGLProgramCache;
}

void GLProgramCache::destroyInstance()
{
    if (glprogramcache_detail::s_sharedGLProgramCache) {
        // Gives up the cache's own reference. If someone else has retained the cache, the object
        // lives on, but getInstance no longer returns it.
        glprogramcache_detail::s_sharedGLProgramCache->release();
        glprogramcache_detail::s_sharedGLProgramCache = nullptr;
    }
}

bool GLProgramCache::init()
{
    // The programs are built at once with the light counts known now. A configuration file loaded
    // later can change those counts, and the listener below then rebuilds the programs affected.
    loadDefaultGLPrograms();
    if (EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher()) {
        _lightsListener = EventListenerCustom::create(
            "config_file_loaded", [this](EventCustom*) { reloadDefaultGLProgramsRelativeToLights(); });
        dispatcher->addEventListenerWithFixedPriority(_lightsListener.get(), -1);
    }
    return true;
}

void GLProgramCache::loadDefaultGLPrograms()
{
    for (int kind = 0; kind < kShaderType_MAX; ++kind) {
        // The reference that comes with new becomes the map's reference, so there is no retain
        // here, unlike in addGLProgram.
        auto* program = new GLProgram();
        loadDefaultGLProgram(program, kind);
        // emplace leaves an existing entry alone, so if the key is taken the new program is
        // released instead of leaking. Calling this method twice therefore keeps the first set of
        // programs.
        if (!_programs.emplace(glprogramcache_detail::kBuiltIns[kind].key, program).second)
            program->release();
    }
}

// For counts 1, 2 and 3 the text defines MAX_DIRECTIONAL_LIGHT_NUM as 1, MAX_POINT_LIGHT_NUM as 2
// and MAX_SPOT_LIGHT_NUM as 3. Each define needs its own line for the GLSL preprocessor, and the
// closing newline keeps the shader source off the last one.
std::string GLProgramCache::lightCountDefines(int directional, int point, int spot)
{
    // The fixed text takes 98 characters and three ints at most 11 each, 131 in all, so 256 leaves
    // room.
    char text[256];
    std::snprintf(text, sizeof(text),
                  "\n#define MAX_DIRECTIONAL_LIGHT_NUM %d \n\n#define MAX_POINT_LIGHT_NUM %d \n\n#define "
                  "MAX_SPOT_LIGHT_NUM %d \n",
                  directional, point, spot);
    return text;
}

// Expects a program that is new or has just been reset. A null program or a kind outside the table
// is ignored.
void GLProgramCache::loadDefaultGLProgram(GLProgram* program, int kind)
{
    if (!program || kind < 0 || kind >= kShaderType_MAX)
        return;
    const auto& builtIn = glprogramcache_detail::kBuiltIns[kind];

    // Picks the lit kinds, 20 to 24 and 36. The last one sits at the end of the enum, outside the
    // run, so it needs its own test. A new lit kind must be added both here and in
    // reloadDefaultGLProgramsRelativeToLights.
    if ((kind >= kShaderType_3DPositionNormal && kind <= kShaderType_3DSkinPositionBumpedNormalTex)
        || kind == kShaderType_3DSkinPositionNormal) {
        Configuration* config = Configuration::getInstance();
        std::string prefix = lightCountDefines(config->getMaxDirLightInShader(), config->getMaxPointLightInShader(),
                                               config->getMaxSpotLightInShader());
        // Kinds 23 and 24 use the same sources as 21 and 22. This define is the only thing that
        // makes them different programs.
        if (kind >= kShaderType_3DPositionBumpedNormalTex && kind <= kShaderType_3DSkinPositionBumpedNormalTex)
            prefix += "\n#define USE_NORMAL_MAPPING 1 \n";
        // The defines must come before the source, because a GLSL macro works only on the text
        // after it. The two strings are named so that the c_str pointers stay valid during the
        // init call.
        const std::string vertex = prefix + *builtIn.vertex;
        const std::string fragment = prefix + *builtIn.fragment;
        program->initWithByteArrays(vertex.c_str(), fragment.c_str());
    } else {
        program->initWithByteArrays(*builtIn.vertex, *builtIn.fragment);
    }

    // Bindings take effect at the next link, so these extra names have to be bound between init
    // and link.
    if (kind == kShaderType_Position_uColor)
        program->bindAttribLocation("aVertex", GLProgram::VERTEX_ATTRIB_POSITION);
    // The draw node feeds the lower-case texture coordinate through attribute 2.
    if (kind == kShaderType_PositionLengthTexureColor)
        program->bindAttribLocation("a_texcoord", GLProgram::VERTEX_ATTRIB_TEX_COORD);
    program->link();
    // Runs after link because uniform locations exist only in a linked program.
    program->updateUniforms();
}

// Both ends are included, so a single kind is passed as first and last alike. The bounds aren't
// checked and must lie within 0 to 36.
void GLProgramCache::reloadKinds(int first, int last)
{
    for (int kind = first; kind <= last; ++kind) {
        // Looks up by key, so the object rebuilt is the one now stored there, even if addGLProgram
        // has replaced the first one. Missing or null entries are skipped, not created.
        GLProgram* program = getGLProgram(glprogramcache_detail::kBuiltIns[kind].key);
        if (!program)
            continue;
        // Resetting first clears the old build out of the object; the object itself stays, so its
        // holders see the new program without fetching it again.
        program->reset();
        loadDefaultGLProgram(program, kind);
    }
}

void GLProgramCache::reloadDefaultGLPrograms()
{
    reloadKinds(0, kShaderType_MAX - 1);
}

void GLProgramCache::reloadDefaultGLProgramsRelativeToLights()
{
    // Two calls are needed because the lit kinds aren't contiguous: this covers 20 to 24, the next
    // only 36. One range from 20 to 36 would also rebuild unlit programs such as the particle and
    // skybox ones.
    reloadKinds(kShaderType_3DPositionNormal, kShaderType_3DSkinPositionBumpedNormalTex);
    reloadKinds(kShaderType_3DSkinPositionNormal, kShaderType_3DSkinPositionNormal);
}

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& key)
{
    auto it = _programs.find(key);
    if (it != _programs.end()) {
        // Adding the same program under its key again changes nothing. Without this return, the
        // release below could free the very program that is about to be stored.
        if (it->second == program)
            return;
        GLProgram* previous = it->second;
        _programs.erase(it);
        if (previous)
            previous->release();
    }
    // The caller keeps its own reference; the map takes another. A null program is stored as a
    // null entry, which getGLProgram reports just like a missing key.
    if (program)
        program->retain();
    _programs[key] = program;
}

// Returns a borrowed pointer without adding a reference. A caller that needs the program beyond
// its replacement or the cache's end must retain it.
GLProgram* GLProgramCache::getGLProgram(const std::string& key) const
{
    auto it = _programs.find(key);
    return it == _programs.end() ? nullptr : it->second;
}

} // namespace veved2d

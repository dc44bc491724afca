#pragma once

#include "engine/base/math/Vec3.h"

#include <string>

namespace veved2d {

// The words the translators compare node words with (byte-exact), each a
// global built at start: kw_<word>, the second copy of a repeated word
// kw_<word>_2.
#define PU_KEYWORD(id, text) extern const std::string id;
#include "engine/scene3d/particles/script/PUScriptKeywords.inc"
#undef PU_KEYWORD

// The table in its order.
const std::string* const* puKeywordTable();
int puKeywordCount();

// The words of material scripts.
extern const std::string PUMaterialKeywordTable[27];
enum PUMaterialKeyword {
    PUMK_TECHNIQUE,
    PUMK_PASS,
    PUMK_LIGHTING,
    PUMK_AMBIENT,
    PUMK_DIFFUSE,
    PUMK_SPECULAR,
    PUMK_EMISSIVE,
    PUMK_SCENE_BLEND,
    PUMK_DEPTH_CHECK,
    PUMK_DEPTH_WRITE,
    PUMK_TEXTURE_UNIT,
    PUMK_TEXTURE,
    PUMK_TEX_ADDRESS_MODE,
    PUMK_ON,
    PUMK_OFF,
    PUMK_ADD,
    PUMK_ALPHA_BLEND,
    PUMK_COLOUR_BLEND,
    PUMK_MODULATE,
    PUMK_REPLACE,
    PUMK_SRC_COLOUR,
    PUMK_ONE,
    PUMK_ZERO,
    PUMK_DEST_COLOUR,
    PUMK_REPEAT,
    PUMK_CLAMP,
    PUMK_MIRROR,
};

// Defaults the emitter and affector constructors copy.
extern const Vec3 PUDefaultCircleEmitterNormal;
extern const Vec3 PUDefaultLineEmitterEnd;
extern const Vec3 PUDefaultGeometryRotatorAxis;
extern const Vec3 PUDefaultLineAffectorEnd;
extern const Vec3 PUDefaultPlaneColliderNormal;
extern const Vec3 PUDefaultRandomiserMaxDeviation;
extern const Vec3 PUDefaultVortexAffectorRotationVector;
extern const Vec3 PUDefaultMeshSurfaceEmitterScale;
extern const Vec3 PUDefaultForceFieldAffectorMovement;
extern const Vec3 PUDefaultForceFieldAffectorWorldSize;

} // namespace veved2d

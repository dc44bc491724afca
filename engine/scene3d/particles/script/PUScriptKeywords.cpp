/*
 * Defines the words and default vectors that the script translators and component constructors
 * share. The keyword list is included twice with different meanings of PU_KEYWORD, first to define
 * the strings and then to collect their addresses, so the table follows the list's order by
 * itself.
 */
#include "engine/scene3d/particles/script/PUScriptKeywords.h"

namespace veved2d {

#define PU_KEYWORD(id, text) const std::string id(text);
#include "engine/scene3d/particles/script/PUScriptKeywords.inc"
#undef PU_KEYWORD

namespace {

#define PU_KEYWORD(id, text) &id,
const std::string* const s_keywordTable[] = {
#include "engine/scene3d/particles/script/PUScriptKeywords.inc"
};
#undef PU_KEYWORD

} // namespace

const std::string* const* puKeywordTable()
{
    return s_keywordTable;
}

int puKeywordCount()
{
    // The size can be computed only here, where the array type is known; callers of puKeywordTable
    // get a bare pointer.
    return static_cast<int>(sizeof(s_keywordTable) / sizeof(s_keywordTable[0]));
}

// PUMaterialKeyword indexes this table, so both must keep the same order: PUMK_PASS is 1 and finds
// "pass".
const std::string PUMaterialKeywordTable[27] = {
    "technique", "pass", "lighting", "ambient", "diffuse", "specular", "emissive",
    "scene_blend", "depth_check", "depth_write", "texture_unit", "texture", "tex_address_mode",
    "on", "off", "add", "alpha_blend", "colour_blend", "modulate", "replace",
    "src_colour", "one", "zero", "dest_colour", "repeat", "clamp", "mirror",
};

const Vec3 PUDefaultCircleEmitterNormal(0.0f, 0.0f, 0.0f);
const Vec3 PUDefaultLineEmitterEnd(0.0f, 0.0f, 0.0f);
const Vec3 PUDefaultGeometryRotatorAxis(0.0f, 0.0f, 0.0f);
const Vec3 PUDefaultLineAffectorEnd(0.0f, 0.0f, 0.0f);
const Vec3 PUDefaultPlaneColliderNormal(0.0f, 0.0f, 0.0f);
const Vec3 PUDefaultRandomiserMaxDeviation(0.0f, 0.0f, 0.0f);
const Vec3 PUDefaultVortexAffectorRotationVector(0.0f, 0.0f, 0.0f);
const Vec3 PUDefaultMeshSurfaceEmitterScale(1.0f, 1.0f, 1.0f);
const Vec3 PUDefaultForceFieldAffectorMovement(500.0f, 0.0f, 0.0f);
const Vec3 PUDefaultForceFieldAffectorWorldSize(500.0f, 500.0f, 500.0f);

} // namespace veved2d

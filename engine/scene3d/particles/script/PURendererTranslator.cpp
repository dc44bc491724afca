/*
 * Builds the render named by a renderer node and gives it to the particle system of the enclosing
 * technique. The system's material supplies the texture path before creation and the depth and
 * blend state afterwards. In between, the node's children are walked with a property callback
 * chosen by render type. The render is handed to the system last, because an Entity render comes
 * into being only during that walk.
 */
#include "engine/scene3d/particles/script/PURendererTranslator.h"

#include "engine/scene3d/particles/renders/PUBeamRender.h"
#include "engine/scene3d/particles/renders/PURender.h"
#include "engine/scene3d/particles/renders/PURibbonTrailRender.h"
#include "engine/scene3d/particles/script/PUTechniqueTranslator.h"
#include "engine/scene3d/particles/system/PUMaterialCache.h"
#include "engine/scene3d/particles/system/PUParticleSystem3D.h"

namespace veved2d {

namespace {

// The value of a word property in the table; -1 for an unlisted word.
int wordValue(const std::string& word, std::initializer_list<const char*> words)
{
    // The result is the position in the list, and callers cast it to an enum or pass it on as a
    // number, so the order of the words must match those values. With {"texcoord", "vertex"},
    // "vertex" gives 1.
    int value = 0;
    for (const char* listed : words) {
        if (word == listed)
            return value;
        ++value;
    }
    return -1;
}

} // namespace

std::string PURendererTranslator::textureFolder(const std::string& scriptFile)
{
    // Two cuts are made: the file name goes first, then the last folder. "pu/scripts/fire.pu"
    // becomes "pu/scripts", then "pu/", and gives "pu/textures/". "scripts/fire.pu" has no second
    // slash and gives plain "textures/".
    const std::string fallback = "textures/";
    const size_t slash = scriptFile.rfind('/');
    if (slash == std::string::npos)
        return fallback;
    const std::string folder = scriptFile.substr(0, slash);
    const size_t up = folder.rfind('/');
    if (up == std::string::npos)
        return fallback;
    return folder.substr(0, up + 1) + fallback;
}

std::string PURendererTranslator::modelFile(const std::string& meshName)
{
    // Only the part after the last dot is replaced, so "oak.big.mesh" gives "oak.big.c3b".
    const size_t dot = meshName.rfind('.');
    return (dot == std::string::npos ? std::string() : meshName.substr(0, dot + 1)) + "c3b";
}

void PURendererTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    // Cleared first, so that every early return below leaves getRender with null instead of the
    // render of an earlier node.
    _render = nullptr;
    if (!node || node->type != PUAbstractNodeType::Object)
        return;
    auto* obj = static_cast<PUObjectAbstractNode*>(node);
    const std::string& type = obj->name;
    PUParticleSystem3D* system = parentParticleSystem(obj, "technique");
    if (!system)
        return;
    // The material is looked up by the name the system holds at this moment, so that name has to
    // be set before the renderer node is translated. For script "pu/scripts/fire.pu" and texture
    // "flame.png" the path is "pu/textures/flame.png"; with no material it stays empty.
    PUMaterial* material = PUMaterialCache::Instance()->getMaterial(system->getMaterialName());
    const std::string texFile = material ? textureFolder(obj->file) + material->textureFile : std::string();

    // The helpers below validate a property against its kind before they touch its values, which
    // is what lets them take the first value directly. Callers use the output only when the helper
    // returns true.
    auto valid = [&](const PUPropertyAbstractNode& prop, PUValueKind kind) {
        return validateProperty(compiler, &prop, prop.name, kind);
    };
    auto readBoolProp = [&](const PUPropertyAbstractNode& prop, bool* out) {
        return valid(prop, PUValueKind::Bool) && readBool(*prop.values.front(), out);
    };
    auto readRealProp = [&](const PUPropertyAbstractNode& prop, float* out) {
        return valid(prop, PUValueKind::Real) && readFloat(*prop.values.front(), out);
    };
    auto readUIntProp = [&](const PUPropertyAbstractNode& prop, unsigned int* out) {
        return valid(prop, PUValueKind::UInt) && readUInt(*prop.values.front(), out);
    };
    auto readWordProp = [&](const PUPropertyAbstractNode& prop, std::string* out) {
        return valid(prop, PUValueKind::String) && readString(*prop.values.front(), out);
    };
    // The count is checked as well as the kind, so a vector with two or four values is ignored.
    auto readVec3Prop = [&](const PUPropertyAbstractNode& prop, Vec3* out) {
        return valid(prop, PUValueKind::Vec3) && prop.values.size() == 3
            && readVec3(prop.values.begin(), prop.values.end(), out);
    };
    auto readColourProp = [&](const PUPropertyAbstractNode& prop, Vec4* out) {
        return valid(prop, PUValueKind::Colour) && prop.values.size() == 4
            && readVec4(prop.values.begin(), prop.values.end(), out);
    };

    PURender* render = nullptr;
    // The default callback accepts nothing. It stays in place for Box and Sphere, which have no
    // properties of their own, and for an unknown type.
    std::function<bool(const PUPropertyAbstractNode&)> property = [](const PUPropertyAbstractNode&) {
        return false;
    };
    // Scratch space shared by the callbacks below, which capture it by reference. It must outlive
    // translateChildren, and each value is read only right after a helper has filled it.
    bool flag = false;
    float real = 0.0f;
    unsigned int count = 0;
    std::string word;
    Vec3 vector;
    Vec4 colour;

    if (type == "Billboard") {
        auto* quad = PUParticle3DQuadRender::create(texFile);
        render = quad;
        // The pointer is captured by value because the local variable is gone by the time
        // translateChildren calls this; the scratch variables and helpers live in the outer scope
        // and can be captured by reference.
        property = [&, quad](const PUPropertyAbstractNode& prop) {
            const std::string& name = prop.name;
            if (name == "billboard_type") {
                // An unreadable property and an unlisted word both end as -1, and the billboard
                // keeps its type. "oriented_self" is third in the list and gives 2. The property
                // still counts as handled, since only an unknown name returns false.
                const int value = readWordProp(prop, &word)
                    ? wordValue(word, {"point", "oriented_common", "oriented_self", "oriented_shape",
                                       "perpendicular_common", "perpendicular_self"})
                    : -1;
                if (value >= 0)
                    quad->setType(static_cast<PUParticle3DQuadRender::Type>(value));
            } else if (name == "billboard_origin") {
                const int value = readWordProp(prop, &word)
                    ? wordValue(word, {"top_left", "top_center", "top_right", "center_left", "center",
                                       "center_right", "bottom_left", "bottom_center", "bottom_right"})
                    : -1;
                if (value >= 0)
                    quad->setOrigin(static_cast<PUParticle3DQuadRender::Origin>(value));
            } else if (name == "billboard_rotation_type") {
                const int value = readWordProp(prop, &word) ? wordValue(word, {"texcoord", "vertex"}) : -1;
                if (value >= 0)
                    quad->setRotateType(static_cast<PUParticle3DQuadRender::RotateType>(value));
            } else if (name == "common_direction") {
                if (readVec3Prop(prop, &vector))
                    quad->setCommonDirection(vector);
            } else if (name == "common_up_vector") {
                if (readVec3Prop(prop, &vector))
                    quad->setCommonUp(vector);
            } else if (name == "texture_coords_rows") {
                if (readUIntProp(prop, &count))
                    quad->setTextureCoordsRows(static_cast<unsigned short>(count));
            } else if (name == "texture_coords_columns") {
                if (readUIntProp(prop, &count))
                    quad->setTextureCoordsColumns(static_cast<unsigned short>(count));
            } else {
                return false;
            }
            return true;
        };
    } else if (type == "Entity") {
        // The model render needs its file at creation, so it is made here, when mesh_name is read,
        // and not up front like the others. This callback writes to the outer render variable,
        // which stays null if no readable mesh_name turns up.
        property = [&](const PUPropertyAbstractNode& prop) {
            if (prop.name != "mesh_name")
                return false;
            if (readWordProp(prop, &word))
                render = PUParticle3DModelRender::create(modelFile(word), texFile);
            return true;
        };
    } else if (type == "Box") {
        render = PUParticle3DBoxRender::create(texFile);
    } else if (type == "Sphere") {
        render = PUSphereRender::create(texFile);
    } else if (type == "Beam") {
        auto* beam = PUBeamRender::create(texFile);
        render = beam;
        property = [&, beam](const PUPropertyAbstractNode& prop) {
            const std::string& name = prop.name;
            // Several settings have a short and a prefixed name that lead to the same setter, so
            // if a script gives both, the one handled later takes effect.
            if (name == "update_interval" || name == "beam_update_interval") {
                if (readRealProp(prop, &real))
                    beam->setUpdateInterval(real);
            } else if (name == "beam_deviation") {
                if (readRealProp(prop, &real))
                    beam->setDeviation(real);
            } else if (name == "number_of_segments" || name == "beam_number_segments") {
                if (readUIntProp(prop, &count))
                    beam->setNumberOfSegments(count);
            } else if (name == "beam_jump_segments") {
                if (readBoolProp(prop, &flag))
                    beam->setJump(flag);
            } else if (name == "beam_texcoord_direction") {
                // The direction goes to the beam as a plain number: 0 for "tcd_u", 1 for "tcd_v".
                const int value = readWordProp(prop, &word) ? wordValue(word, {"tcd_u", "tcd_v"}) : -1;
                if (value >= 0)
                    beam->setTexCoordDirection(value);
            } else if (name == "use_vertex_colours" || name == "beam_vertex_colours") {
                if (readBoolProp(prop, &flag))
                    beam->setUseVertexColours(flag);
            } else if (name == "max_elements" || name == "beam_max_elements") {
                if (readUIntProp(prop, &count))
                    beam->setMaxChainElements(count);
            } else {
                return false;
            }
            return true;
        };
    } else if (type == "RibbonTrail") {
        auto* trail = PURibbonTrailRender::create(texFile);
        render = trail;
        property = [&, trail](const PUPropertyAbstractNode& prop) {
            const std::string& name = prop.name;
            if (name == "use_vertex_colours" || name == "ribbontrail_vertex_colours") {
                if (readBoolProp(prop, &flag))
                    trail->setUseVertexColours(flag);
            } else if (name == "max_elements" || name == "ribbontrail_max_elements") {
                if (readUIntProp(prop, &count))
                    trail->setMaxChainElements(count);
            } else if (name == "ribbontrail_length") {
                if (readRealProp(prop, &real))
                    trail->setTrailLength(real);
            } else if (name == "ribbontrail_width") {
                if (readRealProp(prop, &real))
                    trail->setTrailWidth(real);
            } else if (name == "random_initial_colour" || name == "ribbontrail_random_initial_colour") {
                if (readBoolProp(prop, &flag))
                    trail->setRandomInitialColour(flag);
            } else if (name == "initial_colour" || name == "ribbontrail_initial_colour") {
                // Colours need all four components; "initial_colour 1 0 0" leaves the trail's
                // colour as it was.
                if (readColourProp(prop, &colour))
                    trail->setInitialColour(colour);
            } else if (name == "colour_change" || name == "ribbontrail_colour_change") {
                if (readColourProp(prop, &colour))
                    trail->setColourChange(colour);
            } else {
                return false;
            }
            return true;
        };
    }

    // Makes the render available to nested nodes during the walk. For an Entity it is still null
    // here, which is why the context is set again at the end.
    obj->context = render;
    translateChildren(compiler, obj, property);
    // Reached with null for an unknown type or an Entity without a usable mesh_name. The system's
    // current render is then left alone.
    if (!render)
        return;
    // Without a material the render keeps the depth and blend settings it was created with.
    if (material) {
        render->setDepthTest(material->depthTest);
        render->setDepthWrite(material->depthWrite);
        render->setBlendFunc(material->blendFunc);
        render->setRenderType(type);
    }
    system->setRender(render);
    obj->context = render;
    _render = render;
}

PURender* PURendererTranslator::getRender() const
{
    return _render;
}

} // namespace veved2d

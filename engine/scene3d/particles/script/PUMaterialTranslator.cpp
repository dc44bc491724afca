/*
 * Turns a material script object into a material in the cache. One material is made per script
 * object, and the nested technique, pass and texture unit translators write into it instead of
 * building objects of their own. The pointer travels down the tree in the nodes' contexts, so a
 * level must set its context before it translates its children. When several passes set the same
 * field, a later one overwrites an earlier one. Unrecognised children are passed over without a
 * report.
 */
#include "engine/scene3d/particles/script/PUMaterialTranslator.h"

#include "engine/platform/view/GL.h"
#include "engine/scene3d/particles/script/PUScriptKeywords.h"
#include "engine/scene3d/particles/system/PUMaterialCache.h"

namespace veved2d {

namespace {

const std::string& materialWord(PUMaterialKeyword keyword)
{
    return PUMaterialKeywordTable[keyword];
}

// The type test comes first, as only an object may be cast to read its class.
bool isObjectOf(const PUAbstractNode* node, PUMaterialKeyword keyword)
{
    return node->type == PUAbstractNodeType::Object &&
           static_cast<const PUObjectAbstractNode*>(node)->cls == materialWord(keyword);
}

// The material a technique, pass or texture unit writes to: its parent's.
PUMaterial* parentMaterial(const PUAbstractNode* node)
{
    // The context is untyped, so the cast holds only under a parent whose context was set by the
    // material translators here.
    return node->parent ? static_cast<PUMaterial*>(node->parent->context) : nullptr;
}

// The first value as a word, or "" when there is none.
std::string firstWord(const PUPropertyAbstractNode& prop)
{
    std::string word;
    if (!prop.values.empty())
        PUScriptTranslator::readString(*prop.values.front(), &word);
    return word;
}

// "on" or "off" into the flag; other words leave it.
void readSwitch(const PUPropertyAbstractNode& prop, bool* flag)
{
    const std::string word = firstWord(prop);
    if (word == materialWord(PUMK_ON))
        *flag = true;
    else if (word == materialWord(PUMK_OFF))
        *flag = false;
}

// Exactly four reals into the colour.
void readColour(const PUPropertyAbstractNode& prop, Vec4* colour)
{
    // Parsed into a local first, so a wrong count or an unreadable value leaves the old colour
    // whole.
    Vec4 value;
    if (prop.values.size() == 4 && PUScriptTranslator::readVec4(prop.values.begin(), prop.values.end(), &value))
        *colour = value;
}

// Maps one or two words to blend factors. A preset such as PUMK_ADD sets both factors, while
// PUMK_SRC_COLOUR or PUMK_DEST_COLOUR in first place sets only the source. A word that matches
// nothing leaves the factors alone.
void readSceneBlend(const PUPropertyAbstractNode& prop, BlendFunc* blend)
{
    if (prop.values.empty())
        return;
    const std::string first = firstWord(prop);
    if (first == materialWord(PUMK_ADD))
        *blend = {GL_ONE, GL_ONE};
    else if (first == materialWord(PUMK_ALPHA_BLEND))
        *blend = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    else if (first == materialWord(PUMK_COLOUR_BLEND))
        *blend = {GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR};
    else if (first == materialWord(PUMK_MODULATE))
        *blend = {GL_DST_COLOR, GL_ZERO};
    else if (first == materialWord(PUMK_REPLACE))
        *blend = {GL_ONE, GL_ZERO};
    else if (first == materialWord(PUMK_SRC_COLOUR))
        blend->src = GL_SRC_COLOR;
    else if (first == materialWord(PUMK_DEST_COLOUR))
        blend->src = GL_DST_COLOR;

    // A second word sets the destination factor even after a preset: PUMK_ADD gives {GL_ONE,
    // GL_ONE}, and PUMK_ZERO after it makes that {GL_ONE, GL_ZERO}.
    if (prop.values.size() != 2)
        return;
    std::string second;
    PUScriptTranslator::readString(*prop.values.back(), &second);
    if (second == materialWord(PUMK_ONE))
        blend->dst = GL_ONE;
    else if (second == materialWord(PUMK_ZERO))
        blend->dst = GL_ZERO;
    else if (second == materialWord(PUMK_SRC_COLOUR))
        blend->dst = GL_SRC_COLOR;
    else if (second == materialWord(PUMK_DEST_COLOUR))
        blend->dst = GL_DST_COLOR;
}

} // namespace

void CCPUMaterialTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    // Returns before anything is created, so a wrong node adds nothing to the cache.
    if (!node || node->type != PUAbstractNodeType::Object)
        return;
    auto* obj = static_cast<PUObjectAbstractNode*>(node);
    // A cache set on the translator takes precedence over the shared one.
    PUMaterialCache* cache = _ms ? _ms : PUMaterialCache::Instance();

    auto* material = new PUMaterial();
    material->fileName = obj->file;
    material->name = obj->name;
    material->autorelease();
    _material = material;
    cache->addMaterial(material);
    // Must be set before the loop: the technique copies this pointer, and the levels below take it
    // from there.
    obj->context = material;

    for (PUAbstractNode* child : obj->children) {
        if (isObjectOf(child, PUMK_TECHNIQUE)) {
            PUMaterialTechniqueTranslator technique;
            technique.translate(compiler, child);
        }
    }
}

// Reads no settings of its own and only passes the material down to its passes. The node is cast
// unchecked, so a caller must test it first, as the material translator does with isObjectOf.
void PUMaterialTechniqueTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    auto* obj = static_cast<PUObjectAbstractNode*>(node);
    obj->context = obj->parent ? obj->parent->context : nullptr;
    for (PUAbstractNode* child : obj->children) {
        if (isObjectOf(child, PUMK_PASS)) {
            PUMaterialPassTranslator pass;
            pass.translate(compiler, child);
        }
    }
}

void PUMaterialPassTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    auto* obj = static_cast<PUObjectAbstractNode*>(node);
    PUMaterial* material = parentMaterial(obj);
    // Texture units below read the material from here.
    obj->context = material;
    if (!material)
        return;

    for (PUAbstractNode* child : obj->children) {
        if (isObjectOf(child, PUMK_TEXTURE_UNIT)) {
            PUMaterialTextureUnitTranslator unit;
            unit.translate(compiler, child);
            continue;
        }
        if (child->type != PUAbstractNodeType::Property)
            continue;
        const auto& prop = *static_cast<PUPropertyAbstractNode*>(child);
        if (prop.name == materialWord(PUMK_LIGHTING)) {
            readSwitch(prop, &material->isEnabledLight);
        } else if (prop.name == materialWord(PUMK_AMBIENT)) {
            readColour(prop, &material->ambientColor);
        } else if (prop.name == materialWord(PUMK_DIFFUSE)) {
            readColour(prop, &material->diffuseColor);
        } else if (prop.name == materialWord(PUMK_EMISSIVE)) {
            readColour(prop, &material->emissiveColor);
        } else if (prop.name == materialWord(PUMK_SPECULAR)) {
            // Red, green, blue, alpha, shininess; what does not parse stays 0.
            float parts[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
            // Values past the fifth are ignored. Unlike the other colours, a short list still
            // overwrites the old one: three values of 0.5 give alpha 0 and shininess 0.
            for (size_t i = 0; i < prop.values.size() && i < 5; ++i)
                readFloat(*prop.values[i], &parts[i]);
            material->specularColor = Vec4(parts[0], parts[1], parts[2], parts[3]);
            material->shininess = parts[4];
        } else if (prop.name == materialWord(PUMK_SCENE_BLEND)) {
            readSceneBlend(prop, &material->blendFunc);
        } else if (prop.name == materialWord(PUMK_DEPTH_CHECK)) {
            readSwitch(prop, &material->depthTest);
        } else if (prop.name == materialWord(PUMK_DEPTH_WRITE)) {
            readSwitch(prop, &material->depthWrite);
        }
    }
}

// Writes the texture file and wrap mode straight into the pass's material, so with several units
// in a pass the last value read stays. The node must be an object, which the pass translator has
// checked.
void PUMaterialTextureUnitTranslator::translate(PUScriptCompiler* /*compiler*/, PUAbstractNode* node)
{
    auto* obj = static_cast<PUObjectAbstractNode*>(node);
    PUMaterial* material = parentMaterial(obj);
    if (!material)
        return;
    for (PUAbstractNode* child : obj->children) {
        if (child->type != PUAbstractNodeType::Property)
            continue;
        const auto& prop = *static_cast<PUPropertyAbstractNode*>(child);
        if (prop.name == materialWord(PUMK_TEXTURE)) {
            if (!prop.values.empty())
                readString(*prop.values.front(), &material->textureFile);
        } else if (prop.name == materialWord(PUMK_TEX_ADDRESS_MODE)) {
            // A word other than the three below leaves the wrap mode as it was.
            const std::string word = firstWord(prop);
            if (word == materialWord(PUMK_CLAMP))
                material->wrapMode = GL_CLAMP_TO_EDGE;
            else if (word == materialWord(PUMK_REPEAT))
                material->wrapMode = GL_REPEAT;
            else if (word == materialWord(PUMK_MIRROR))
                material->wrapMode = GL_MIRRORED_REPEAT;
        }
    }
}

PUMaterial* CCPUMaterialTranslator::getMaterial() const
{
    return _material;
}

} // namespace veved2d

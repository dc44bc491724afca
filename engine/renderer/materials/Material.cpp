/*
 * Builds materials from a program state or from a tree of properties, and selects among their
 * techniques. The parse goes down by namespace: parseProperties hands each technique to
 * parseTechnique, which hands passes to parsePass, which hands shaders to parseShader for uniforms
 * and samplers; a renderState is accepted on the first three of these levels. A new technique or
 * pass joins its parent before its content is read, and the results of nested parses are not
 * checked, so an error further down leaves a partly filled material instead of none. Properties
 * are walked with a cursor, which is why each walk starts with a rewind.
 */
#include "engine/renderer/materials/Material.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/formats/Properties.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Vec2.h"
#include "engine/base/math/Vec3.h"
#include "engine/base/math/Vec4.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/materials/Pass.h"
#include "engine/renderer/materials/Technique.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

namespace veved2d {

namespace material_impl {

// A null text gives an empty string. The lambda takes unsigned char because toupper is undefined
// for negative values, which a plain char above 127 can have.
std::string upper(const char* text)
{
    std::string out = text ? text : "";
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
    return out;
}

// Pairs a word of the material file with its GL constant. The words are in upper case because
// samplerWord compares them with the result of upper.
struct GLWord {
    const char* word;
    uint32_t value;
};

const GLWord kWrapWords[] = {
    {"REPEAT", GL_REPEAT},
    {"CLAMP_TO_EDGE", GL_CLAMP_TO_EDGE},
};

const GLWord kMinFilterWords[] = {
    {"NEAREST", GL_NEAREST},
    {"LINEAR", GL_LINEAR},
    {"NEAREST_MIPMAP_NEAREST", GL_NEAREST_MIPMAP_NEAREST},
    {"LINEAR_MIPMAP_NEAREST", GL_LINEAR_MIPMAP_NEAREST},
    {"NEAREST_MIPMAP_LINEAR", GL_NEAREST_MIPMAP_LINEAR},
    {"LINEAR_MIPMAP_LINEAR", GL_LINEAR_MIPMAP_LINEAR},
};

const GLWord kMagFilterWords[] = {
    {"NEAREST", GL_NEAREST},
    {"LINEAR", GL_LINEAR},
};

// The GL value of the sampler word under key (case-insensitive); the
// default, with a log line, for a word that is not in the table.
template <size_t N>
uint32_t samplerWord(Properties* properties, const char* key, const char* defaultWord, const GLWord (&words)[N])
{
    const char* given = properties->getString(key, defaultWord);
    const std::string word = upper(given);
    uint32_t fallback = 0;
    for (const GLWord& entry : words) {
        if (word == entry.word)
            return entry.value;
        // Picks up the default's value while searching, so no second walk is needed. defaultWord
        // has to be in the table, spelled in upper case, or the fallback stays 0. For example,
        // \"mirror\" under wrapS matches neither wrap word, and the value of CLAMP_TO_EDGE is
        // returned.
        if (std::strcmp(entry.word, defaultWord) == 0)
            fallback = entry.value;
    }
    log("Material: unknown %s '%s', using %s", key, given, defaultWord);
    return fallback;
}

} // namespace material_impl

Material* Material::createWithFilename(const std::string& filepath)
{
    FileUtils* fileUtils = FileUtils::getInstance();
    const std::string validfilename = fileUtils ? fileUtils->fullPathForFilename(filepath) : std::string();
    // A null fileUtils has left validfilename empty, so the first test also guards the call in the
    // second.
    if (validfilename.empty() || !fileUtils->isFileExist(validfilename)) {
        log("Material: cannot read '%s'", filepath.c_str());
        return nullptr;
    }
    auto* material = new (std::nothrow) Material();
    if (material && material->initWithFile(validfilename)) {
        material->autorelease();
        return material;
    }
    // A material whose init failed was not autoreleased, so it is deleted here; after a failed
    // allocation the pointer is null and the delete does nothing.
    delete material;
    return nullptr;
}

Material* Material::createWithProperties(Properties* materialProperties)
{
    auto* material = new (std::nothrow) Material();
    if (material && material->initWithProperties(materialProperties)) {
        material->autorelease();
        return material;
    }
    delete material;
    return nullptr;
}

Material* Material::createWithGLStateProgram(GLProgramState* programState)
{
    auto* material = new (std::nothrow) Material();
    if (material && material->initWithGLProgramState(programState)) {
        material->autorelease();
        return material;
    }
    delete material;
    return nullptr;
}

Material::~Material() = default;

void Material::setTarget(Node* target) { _target = target; }

Node* Material::getTarget() const { return _target; }

bool Material::initWithGLProgramState(GLProgramState* state)
{
    Technique* technique = Technique::createWithGLProgramState(this, state);
    if (!technique)
        return false;
    // The list retains the technique, and the plain _currentTechnique pointer relies on that
    // reference.
    _techniques.pushBack(technique);
    _currentTechnique = technique;
    return true;
}

bool Material::initWithFile(const std::string& validfilename)
{
    // The unique_ptr frees the tree whether the parse succeeds or not; a null tree, from a file
    // that could not be read, makes the init fail.
    std::unique_ptr<Properties> properties(Properties::createNonRefCounted(validfilename));
    return properties && initWithProperties(properties.get());
}

bool Material::initWithProperties(Properties* materialProperties)
{
    // The namespace itself when it is named, else its first nested one (the
    // top object of a file).
    Properties* top = materialProperties;
    // A null and an empty namespace both count as unnamed. The rewind makes the search begin at
    // the first nested namespace even when the caller has already walked the tree.
    if (top && (!top->getNamespace() || !*top->getNamespace())) {
        top->rewind();
        top = top->getNextNamespace();
    }
    if (!top) {
        log("Material: no material namespace to parse");
        return false;
    }
    return parseProperties(top);
}

bool Material::parseProperties(Properties* materialProperties)
{
    const char* id = materialProperties->getId();
    setName(id ? id : "");
    materialProperties->rewind();
    // Namespaces of other kinds are passed over without a log line. A material with no technique
    // at all still counts as parsed, so users of getTechnique have to expect null.
    while (Properties* space = materialProperties->getNextNamespace()) {
        const char* kind = space->getNamespace();
        if (std::strcmp(kind, "technique") == 0)
            parseTechnique(space);
        else if (std::strcmp(kind, "renderState") == 0)
            parseRenderState(this, space);
    }
    return true;
}

bool Material::parseTechnique(Properties* techniqueProperties)
{
    Technique* technique = Technique::create(this);
    _techniques.pushBack(technique);
    // The first technique in file order becomes current; later ones are only added and wait for
    // setTechnique.
    if (!_currentTechnique)
        _currentTechnique = technique;
    const char* id = techniqueProperties->getId();
    technique->setName(id ? id : "");

    techniqueProperties->rewind();
    while (Properties* space = techniqueProperties->getNextNamespace()) {
        const char* kind = space->getNamespace();
        if (std::strcmp(kind, "pass") == 0)
            parsePass(technique, space);
        else if (std::strcmp(kind, "renderState") == 0)
            parseRenderState(technique, space);
    }
    return true;
}

bool Material::parsePass(Technique* technique, Properties* passProperties)
{
    Pass* pass = Pass::create(technique);
    technique->addPass(pass);

    passProperties->rewind();
    while (Properties* space = passProperties->getNextNamespace()) {
        const char* kind = space->getNamespace();
        if (std::strcmp(kind, "shader") == 0) {
            // Each shader namespace sets the program state of the same pass, so with several of
            // them the last one that builds is used.
            parseShader(pass, space);
        } else if (std::strcmp(kind, "renderState") == 0) {
            parseRenderState(pass, space);
        } else {
            // Stricter than the outer levels: an unknown namespace stops the reading. What was
            // read before it stays in the pass, which the technique already holds, and what
            // follows it in this pass is ignored.
            log("Material: unexpected namespace '%s' ends the pass", kind);
            return false;
        }
    }
    return true;
}

bool Material::parseShader(Pass* pass, Properties* shaderProperties)
{
    const char* vertShader = shaderProperties->getString("vertexShader", nullptr);
    const char* fragShader = shaderProperties->getString("fragmentShader", nullptr);
    const char* defines = shaderProperties->getString("defines", "");
    // Both names are required, while defines may be absent and are then empty. Returning here
    // leaves the pass without a program state from this shader, and Pass::bind falls back to the
    // target node's if the pass has no other.
    if (!vertShader || !fragShader) {
        log("Material: a shader needs both vertexShader and fragmentShader");
        return false;
    }
    GLProgramState* programState = GLProgramState::getOrCreateWithShaders(vertShader, fragShader, defines);
    if (!programState) {
        log("Material: cannot build the program of '%s' and '%s'", vertShader, fragShader);
        return false;
    }
    // Set before uniforms and samplers are read, so that a sampler without a texture does not cost
    // the pass its program.
    pass->setGLProgramState(programState);

    shaderProperties->rewind();
    while (const char* property = shaderProperties->getNextProperty()) {
        // These three properties chose the program above; they share the namespace with the
        // uniforms and would otherwise be passed on as uniforms of those names.
        if (std::strcmp(property, "defines") != 0 && std::strcmp(property, "vertexShader") != 0
            && std::strcmp(property, "fragmentShader") != 0)
            parseUniform(programState, shaderProperties, property);
    }

    shaderProperties->rewind();
    while (Properties* space = shaderProperties->getNextNamespace()) {
        if (std::strcmp(space->getNamespace(), "sampler") == 0)
            parseSampler(programState, space);
    }
    return true;
}

bool Material::parseSampler(GLProgramState* glProgramState, Properties* samplerProperties)
{
    using namespace material_impl;
    const char* path = samplerProperties->getString("path", nullptr);
    Director* director = Director::getInstance();
    TextureCache* cache = director ? director->getTextureCache() : nullptr;
    // A missing path, director or cache and a failed load all end in a null texture, so the one
    // test below covers them.
    Texture2D* texture = path && cache ? cache->addImage(path) : nullptr;
    if (!texture) {
        log("Material: sampler '%s' has no texture", samplerProperties->getId());
        return false;
    }

    // Case does not matter, and words other than true count as false. The levels are generated
    // before the filter is set because the default minFilter then becomes a mipmap one, and GL
    // treats a texture that lacks the levels its filter needs as incomplete. A minFilter given in
    // the file replaces that default.
    const bool mipmap = upper(samplerProperties->getString("mipmap", "false")) == "TRUE";
    if (mipmap)
        texture->generateMipmap();

    Texture2D::TexParameters params;
    params.wrapS = samplerWord(samplerProperties, "wrapS", "CLAMP_TO_EDGE", kWrapWords);
    params.wrapT = samplerWord(samplerProperties, "wrapT", "CLAMP_TO_EDGE", kWrapWords);
    params.minFilter =
        samplerWord(samplerProperties, "minFilter", mipmap ? "LINEAR_MIPMAP_NEAREST" : "LINEAR", kMinFilterWords);
    params.magFilter = samplerWord(samplerProperties, "magFilter", "LINEAR", kMagFilterWords);
    texture->setTexParameters(params);

    // The id of the sampler namespace is the name of the uniform: a sampler with id u_detail sets
    // the uniform u_detail.
    glProgramState->setUniformTexture(samplerProperties->getId(), texture);
    return true;
}

bool Material::parseUniform(GLProgramState* programState, Properties* properties, const char* uniformName)
{
    // The type, the float and the string are read without a name, from the property that the
    // caller's getNextProperty has just reached, so this has to be called from inside that walk.
    // Vectors and matrices are looked up by name.
    switch (properties->getType()) {
    case Properties::NUMBER:
        programState->setUniformFloat(uniformName, properties->getFloat());
        break;
    case Properties::VECTOR2: {
        Vec2 value;
        properties->getVec2(uniformName, &value);
        programState->setUniformVec2(uniformName, value);
        break;
    }
    case Properties::VECTOR3: {
        Vec3 value;
        properties->getVec3(uniformName, &value);
        programState->setUniformVec3(uniformName, value);
        break;
    }
    case Properties::VECTOR4: {
        Vec4 value;
        properties->getVec4(uniformName, &value);
        programState->setUniformVec4(uniformName, value);
        break;
    }
    case Properties::MATRIX: {
        Mat4 value;
        properties->getMat4(uniformName, &value);
        programState->setUniformMat4(uniformName, value);
        break;
    }
    default:
        // A value that is neither a number, a vector nor a matrix is taken as the word for an
        // automatic binding, so the uniform gets its value from the binding instead of from the
        // file.
        programState->setParameterAutoBinding(uniformName, properties->getString());
        break;
    }
    return true;
}

bool Material::parseRenderState(RenderState* renderState, Properties* properties)
{
    // Material, technique and pass each bring their own block, so the same property may be set on
    // several levels. Names and values go to the block as text, and the block alone interprets
    // them.
    StateBlock* block = renderState->getStateBlock();
    if (!block)
        return false;
    properties->rewind();
    while (const char* property = properties->getNextProperty())
        block->setState(property, properties->getString());
    return true;
}

Material* Material::clone() const
{
    auto* material = new (std::nothrow) Material();
    if (!material)
        return nullptr;
    RenderState::cloneInto(material);
    for (Technique* technique : _techniques) {
        Technique* copy = technique->clone();
        // The copy has to point at the new material: Pass::getTarget climbs through this parent,
        // and would otherwise not reach the new material's target.
        copy->setParent(material);
        material->_techniques.pushBack(copy);
    }
    // The current technique is looked up by name among the copies, as the pointer itself belongs
    // to the original. With techniques \"near\" and \"far\" and \"far\" current, the clone's own
    // \"far\" becomes current.
    if (_currentTechnique)
        material->_currentTechnique = material->getTechniqueByName(_currentTechnique->getName());
    // Neither the name nor the target is copied.
    material->_name.clear();
    material->_target = nullptr;
    material->autorelease();
    return material;
}

Technique* Material::getTechniqueByName(const std::string& name) const
{
    for (Technique* technique : _techniques) {
        if (technique->getName() == name)
            return technique;
    }
    return nullptr;
}

Technique* Material::getTechniqueByIndex(ssize_t index) const
{
    // Valid indices run from 0 to the count less one: with two techniques, 1 is accepted while 2
    // and -1 are refused before at() is reached.
    if (index < 0 || index >= _techniques.size()) {
        log("Material: no technique at index %zd of %zd", index, _techniques.size());
        return nullptr;
    }
    return _techniques.at(index);
}

// Does not make the technique current, even when it is the first: getTechnique stays null until
// setTechnique is called with its name.
void Material::addTechnique(Technique* technique)
{
    _techniques.pushBack(technique);
}

void Material::setTechnique(const std::string& techniqueName)
{
    // An unknown name is ignored without a log line, and the technique that was current stays so.
    if (Technique* technique = getTechniqueByName(techniqueName))
        _currentTechnique = technique;
}

} // namespace veved2d

#pragma once

#include "engine/base/WeakRef.h"
#include "engine/base/Vector.h"
#include "engine/renderer/materials/RenderState.h"

#include <sys/types.h>

#include <string>

namespace veved2d {

class GLProgramState;
class Node;
class Properties;
class Technique;

// How a 3D mesh is drawn: a named list of techniques, one of them current.
// Built in code from a program state or read from a material file.
class Material : public RenderState {
public:
    // The material in the file; null when the path resolves to nothing,
    // the file cannot be read or it holds no namespace.
    static Material* createWithFilename(const std::string& path);
    // Parsed from an already loaded namespace (of an unnamed one, such as
    // the top object of a file, its first nested namespace); null when there
    // is none.
    static Material* createWithProperties(Properties* materialProperties);
    // One technique with one pass using the program state.
    static Material* createWithGLStateProgram(GLProgramState* programState);

    // Render state and a clone of every technique; neither name nor target.
    virtual Material* clone() const;

    std::string getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }

    // The current technique; null when there is none.
    Technique* getTechnique() const { return _currentTechnique; }
    const Vector<Technique*>& getTechniques() const { return _techniques; }
    // The first with an equal name, else null.
    Technique* getTechniqueByName(const std::string& name) const;
    // Null with a log line when out of range.
    Technique* getTechniqueByIndex(ssize_t index) const;
    ssize_t getTechniqueCount() const { return _techniques.size(); }

    // Appends and retains.
    void addTechnique(Technique* technique);
    // Becomes current only when a technique has the name.
    void setTechnique(const std::string& techniqueName);

    // The node whose program state passes without their own use; not
    // retained.
    void setTarget(Node* target);
    Node* getTarget() const;

protected:
    Material() = default;
    ~Material() override;

    bool initWithGLProgramState(GLProgramState* state);
    bool initWithFile(const std::string& validfilename);
    bool initWithProperties(Properties* materialProperties);

    bool parseProperties(Properties* materialProperties);
    bool parseTechnique(Properties* techniqueProperties);
    bool parsePass(Technique* technique, Properties* passProperties);
    bool parseShader(class Pass* pass, Properties* shaderProperties);
    bool parseSampler(GLProgramState* glProgramState, Properties* samplerProperties);
    bool parseUniform(GLProgramState* programState, Properties* properties, const char* uniformName);
    bool parseRenderState(RenderState* renderState, Properties* properties);

    std::string _name;
    Vector<Technique*> _techniques;
    // Plain: one of the techniques the material holds.
    Technique* _currentTechnique = nullptr;
    // The node drawn with the material, which may go first.
    WeakRef<Node> _target;
};

} // namespace veved2d

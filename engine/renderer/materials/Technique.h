#pragma once

#include "engine/base/Vector.h"
#include "engine/renderer/materials/RenderState.h"

#include <sys/types.h>

#include <string>

namespace veved2d {

class GLProgramState;
class Material;
class Pass;

// A named list of passes of a material; its parent is the material.
class Technique : public RenderState {
public:
    // Empty, with the material as parent.
    static Technique* create(Material* parent);
    // With one pass that uses the program state.
    static Technique* createWithGLProgramState(Material* parent, GLProgramState* state);

    // Appends and retains.
    void addPass(Pass* pass);

    std::string getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }

    // Null with a log line when out of range.
    Pass* getPassByIndex(ssize_t index) const;
    ssize_t getPassCount() const { return _passes.size(); }
    const Vector<Pass*>& getPasses() const { return _passes; }

    // Same name and render state, a clone of each pass.
    Technique* clone() const;

protected:
    friend class Material;

    Technique() = default;
    ~Technique() override;

    bool init(Material* parent);

    std::string _name;
    Vector<Pass*> _passes;
};

} // namespace veved2d

/*
 * Builds and copies techniques, which own a list of passes and point back to their material
 * without retaining it. The factories hand out autoreleased objects, or null on failure.
 */
#include "engine/renderer/materials/Technique.h"

#include "engine/base/Log.h"
#include "engine/renderer/materials/Material.h"
#include "engine/renderer/materials/Pass.h"

#include <new>

namespace veved2d {

Technique* Technique::create(Material* parent)
{
    auto* technique = new (std::nothrow) Technique();
    if (technique && technique->init(parent)) {
        technique->autorelease();
        return technique;
    }
    // Deleting null is harmless, so this covers a failed allocation as well as a failed init.
    delete technique;
    return nullptr;
}

Technique* Technique::createWithGLProgramState(Material* parent, GLProgramState* state)
{
    auto* technique = new (std::nothrow) Technique();
    if (technique && technique->init(parent)) {
        Pass* pass = Pass::createWithGLProgramState(technique, state);
        if (pass) {
            technique->addPass(pass);
            // Autorelease waits until the pass exists; before that, the failure path can still
            // delete the technique directly.
            technique->autorelease();
            return technique;
        }
    }
    delete technique;
    return nullptr;
}

Technique::~Technique() = default;

bool Technique::init(Material* parent)
{
    _parent = parent;
    return true;
}

void Technique::addPass(Pass* pass)
{
    _passes.pushBack(pass);
}

Pass* Technique::getPassByIndex(ssize_t index) const
{
    if (index < 0 || index >= _passes.size()) {
        log("Technique: no pass at index %zd of %zd", index, _passes.size());
        return nullptr;
    }
    return _passes.at(index);
}

Technique* Technique::clone() const
{
    auto* technique = new (std::nothrow) Technique();
    if (!technique)
        return nullptr;
    // This class's _name hides the one in RenderState, which cloneInto copies separately.
    technique->_name = _name;
    RenderState::cloneInto(technique);
    for (Pass* pass : _passes) {
        Pass* copy = pass->clone();
        // Without this the copy would not be tied to the new technique's state chain.
        copy->setParent(technique);
        technique->_passes.pushBack(copy);
    }
    technique->autorelease();
    return technique;
}

} // namespace veved2d

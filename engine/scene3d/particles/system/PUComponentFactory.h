#pragma once

#include "engine/scene3d/particles/script/PUScriptTranslator.h"
#include "engine/scene3d/particles/system/PUParticle3D.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace veved2d {

// A type-word table shared by the component factories: each row names a
// word, how to create its component (none for a word with no component)
// and how to make its translator (none for a word without one). Words are
// compared exactly, in row order.
template <class Component>
class PUComponentTable {
public:
    struct Row {
        const char* word;
        Component* (*create)();
        PUScriptTranslator* (*makeTranslator)();
    };

    PUComponentTable(const Row* rows, size_t count) : _rows(rows, rows + count)
    {
        for (const Row& row : _rows)
            _translators.emplace_back(row.makeTranslator ? row.makeTranslator() : nullptr);
    }

    // A new autoreleased component, or null.
    Component* create(const std::string& word) const
    {
        const size_t index = find(word);
        return index < _rows.size() && _rows[index].create ? _rows[index].create() : nullptr;
    }

    // The word's one translator, or null.
    PUScriptTranslator* getTranslator(const std::string& word) const
    {
        const size_t index = find(word);
        return index < _rows.size() ? _translators[index].get() : nullptr;
    }

    bool knows(const std::string& word) const { return find(word) < _rows.size(); }

private:
    size_t find(const std::string& word) const
    {
        for (size_t i = 0; i < _rows.size(); ++i)
            if (word == _rows[i].word)
                return i;
        return _rows.size();
    }

    std::vector<Row> _rows;
    std::vector<std::unique_ptr<PUScriptTranslator>> _translators;
};

// The translator maker of a row.
template <class Translator>
PUScriptTranslator* makePUTranslator()
{
    return new Translator();
}

// The component a type translator fills: the context of the object that
// holds the property, set by the family's translator before its walk.
template <class Component>
Component* componentOfProperty(PUAbstractNode* node)
{
    if (!node || node->type != PUAbstractNodeType::Property || !node->parent)
        return nullptr;
    return static_cast<Component*>(node->parent->context);
}

// A new component handed to the autorelease pool.
template <class Component>
Component* autoreleasedComponent(Component* component)
{
    component->autorelease();
    return component;
}

// A property node handed to a type translator.
inline const PUPropertyAbstractNode& asProperty(PUAbstractNode* node)
{
    return *static_cast<PUPropertyAbstractNode*>(node);
}

// The property's only value when it passes the check for the kind, or null.
inline const PUAbstractNode* singleValueOf(PUScriptCompiler* compiler, const PUPropertyAbstractNode& prop,
                                           PUValueKind kind)
{
    return PUScriptTranslator::validateProperty(compiler, &prop, prop.name, kind) ? prop.values.front() : nullptr;
}

// The frame of the component translators. create makes the type's
// component (null: nothing), types and attaches it and answers it as the
// node's context; the walk then offers each property to common, then to
// the type translator; each object to commonObject (when given), then to
// the type translator, then to the manager.
struct PUComponentFrame {
    std::function<PUScriptTranslator*(const std::string& type)> translator;
    std::function<void*(const std::string& type, PUObjectAbstractNode* obj)> create;
    std::function<bool(const PUPropertyAbstractNode& prop)> common;
    std::function<bool(PUObjectAbstractNode* child)> commonObject;
};

// The created context, or null when nothing was made.
void* translatePUComponent(PUScriptTranslator& self, PUScriptCompiler* compiler, PUAbstractNode* node,
                           const PUComponentFrame& frame);

// The particle type of an "emits" or "observe_particle_type" word; false
// for another word.
bool particleTypeOfWord(const std::string& word, PUParticleType* type);

} // namespace veved2d

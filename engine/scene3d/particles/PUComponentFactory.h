#pragma once

#include "engine/scene3d/particles/PUScriptTranslator.h"

#include <cstddef>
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

} // namespace veved2d

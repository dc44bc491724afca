#pragma once

// The widget readers' four forms in the GL window: .csd elements through
// the converter's table, JSON dictionaries and older binary options nodes
// made by the binary writer from the same JSON.

#include "engine/editor-support/studio/readers/gl/ReadersFixture.h"

#include "engine/editor-support/studio/format/BinaryFileLoader.h"
#include "support/BinaryTreeWriter.h"

#include <rapidjson/document.h>

namespace readerstest {

// A JSON dictionary, parsed.
struct Json {
    explicit Json(const std::string& text) { doc.Parse(text.c_str()); }
    rapidjson::Document doc;
    operator const rapidjson::Value&() const { return doc; }
};

// The older binary form of a JSON options object; the root is the options
// node.
struct Binary {
    explicit Binary(const std::string& json)
    {
        bytes = binarytree::writeJson(json);
        loaded = tree.loadBuffer(bytes.data(), bytes.size());
    }
    const vevedstudio::BinaryNode* root() const { return tree.rootNode(); }
    std::string bytes;
    vevedstudio::BinaryFileLoader tree;
    bool loaded = false;
};

} // namespace readerstest

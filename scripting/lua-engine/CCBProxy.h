#pragma once

// The layer that scripts read builder documents through: it makes readers
// over the shared loader library, reads documents with itself as owner,
// names the Lua class of a read node and stores Lua handler ids on the
// menu items and controls of a document.

#include "engine/scene2d/nodes/Layer.h"

namespace veved2d {
class Node;
} // namespace veved2d

namespace vevedbuilder {
class CCBReader;
} // namespace vevedbuilder

class CCBProxy : public veved2d::Layer {
public:
    // Autoreleased; null when the layer's initialiser fails.
    static CCBProxy* create();
    ~CCBProxy() override = default;

    // An autoreleased reader over the shared library with the default loaders.
    vevedbuilder::CCBReader* createCCBReader();
    // The document's root; null for a null reader or a null or empty name.
    // With setOwner the proxy is the document's owner, else it has none.
    veved2d::Node* readCCBFromFile(const char* fileName, vevedbuilder::CCBReader* reader, bool setOwner = true);
    // The Lua class name of the node's most derived class among those
    // scripts get from documents ("No Support" for others); null for null.
    const char* getNodeTypeName(veved2d::Node* node);
    // A menu item keeps the handler as its tap handler; a control under the
    // control-event kinds of the bits 0 to 8 set in controlEvents. Others
    // keep nothing.
    void setCallback(veved2d::Node* node, int handler, int controlEvents = 1);
    // Whether setCallback would store a handler for the node and mask.
    static bool takesCallback(veved2d::Node* node, int controlEvents);
};

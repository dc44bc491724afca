#pragma once

// Builder documents read in the GL window: documents written into a
// temporary resource root, read by name through the default loaders, and
// the director's frames driven by the test clock.

#include "engine/editor-support/builder/CCBAnimationManager.h"
#include "engine/editor-support/builder/CCBReader.h"
#include "engine/editor-support/builder/NodeLoaderLibrary.h"
#include "engine/scene2d/nodes/Scene.h"

#include "support/CcbiWriter.h"
#include "support/GLTestFixture.h"
#include "support/LogCapture.h"
#include "support/TempResourceRoot.h"

#include <fstream>
#include <sstream>
#include <string>

namespace buildergl {

namespace ccbi = testsupport::ccbi;
using testsupport::CcbiDocument;
using testsupport::CcbiNode;
using testsupport::CcbiSequence;
using veved2d::Node;
using veved2d::Size;
using veved2d::Vec2;
using vevedbuilder::CCBAnimationManager;
using vevedbuilder::CCBReader;
using vevedbuilder::NodeLoaderLibrary;

inline int occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class BuilderGL : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        world = veved2d::Scene::create();
        director->runWithScene(world);
        frame();
    }
    void TearDown() override
    {
        for (CCBReader* r : readers)
            r->release();
        readers.clear();
        GLTestFixture::TearDown();
    }

    // Writes the document as `name` in the resource root.
    void save(const std::string& name, const CcbiDocument& doc) { root.tmp.write(name, doc.encode()); }
    // Copies a fixture file into the resource root.
    void copyFixture(const std::string& from, const std::string& to)
    {
        std::ifstream in(std::string(VEVED_TEST_FIXTURES) + "/" + from, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        root.tmp.write(to, bytes.str());
    }

    CCBReader* newReader(vevedbuilder::CCBMemberVariableAssigner* assigner = nullptr,
                         vevedbuilder::CCBSelectorResolver* resolver = nullptr,
                         vevedbuilder::NodeLoaderListener* listener = nullptr,
                         NodeLoaderLibrary* library = nullptr)
    {
        auto* r = new CCBReader(library ? library : NodeLoaderLibrary::createWithDefaultLoaders(), assigner, resolver,
                                listener);
        readers.push_back(r);
        return r;
    }

    // Reads the document by name and puts its root into the running scene.
    Node* load(CCBReader* r, const std::string& name, veved2d::Ref* owner = nullptr)
    {
        Node* node = r->readNodeGraphFromFile(name.c_str(), owner, Size(480, 320));
        if (node)
            world->addChild(node);
        return node;
    }
    Node* load(const CcbiDocument& doc, veved2d::Ref* owner = nullptr)
    {
        save("doc.ccbi", doc);
        return load(newReader(), "doc", owner);
    }

    static CCBAnimationManager* managerOf(Node* node)
    {
        return node ? dynamic_cast<CCBAnimationManager*>(node->getUserObject()) : nullptr;
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            frame();
    }

    testsupport::TempResourceRoot root;
    veved2d::Scene* world = nullptr;
    std::vector<CCBReader*> readers;
};

} // namespace buildergl

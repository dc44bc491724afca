#pragma once

// Class names of a builder document to their loaders.

#include "engine/base/Ref.h"

#include <map>
#include <string>

namespace vevedbuilder {

class NodeLoader;

class NodeLoaderLibrary : public veved2d::Ref {
public:
    static NodeLoaderLibrary* create();
    static NodeLoaderLibrary* createWithDefaultLoaders();
    // The shared library with the default loaders, made on first use.
    static NodeLoaderLibrary* getInstance();
    static void destroyInstance();

    ~NodeLoaderLibrary() override;

    void registerDefaultLoaders();
    // A name already present keeps its first loader.
    void registerLoader(const char* className, NodeLoader* nodeLoader);
    void unregisterLoader(const char* className);
    // Null when the name is not registered.
    NodeLoader* getLoader(const std::string& className) const;
    void removeAllLoaders(bool release = true);

protected:
    NodeLoaderLibrary() = default;

private:
    // Plain: registerLoader retains each loader; unregisterLoader and
    // removeAllLoaders(true), which the destructor calls, release it.
    std::map<std::string, NodeLoader*> _nodeLoaders;
};

} // namespace vevedbuilder

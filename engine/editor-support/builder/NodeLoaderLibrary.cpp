/*
 * Keeps a reference-counted table from class names to loader objects and fills it with a default
 * set on request. The table holds one reference to each loader: registering takes it, and
 * unregistering or destroying the library gives it back. A library comes either autoreleased from
 * the create functions or as one shared instance that lives until destroyInstance().
 */
#include "engine/editor-support/builder/NodeLoaderLibrary.h"

#include "engine/editor-support/builder/ClassLoaders.h"

namespace vevedbuilder {

namespace {

NodeLoaderLibrary* sharedLibrary = nullptr;

} // namespace

NodeLoaderLibrary* NodeLoaderLibrary::create()
{
    auto* library = new NodeLoaderLibrary();
    library->autorelease();
    return library;
}

NodeLoaderLibrary* NodeLoaderLibrary::createWithDefaultLoaders()
{
    NodeLoaderLibrary* library = create();
    library->registerDefaultLoaders();
    return library;
}

NodeLoaderLibrary* NodeLoaderLibrary::getInstance()
{
    // Not autoreleased, unlike create(): sharedLibrary keeps the initial reference, so callers
    // need no retain of their own until destroyInstance().
    if (!sharedLibrary) {
        sharedLibrary = new NodeLoaderLibrary();
        sharedLibrary->registerDefaultLoaders();
    }
    return sharedLibrary;
}

void NodeLoaderLibrary::destroyInstance()
{
    veved2d::releaseAndClear(sharedLibrary);
}

NodeLoaderLibrary::~NodeLoaderLibrary()
{
    removeAllLoaders(true);
}

void NodeLoaderLibrary::registerDefaultLoaders()
{
    registerLoader("CCNode", NodeLoader::create());
    registerLoader("CCLayer", LayerLoader::create());
    registerLoader("CCLayerColor", LayerColorLoader::create());
    registerLoader("CCLayerGradient", LayerGradientLoader::create());
    registerLoader("CCSprite", SpriteLoader::create());
    registerLoader("CCLabelBMFont", LabelBMFontLoader::create());
    registerLoader("CCLabelTTF", LabelTTFLoader::create());
    registerLoader("CCScale9Sprite", Scale9SpriteLoader::create());
    registerLoader("CCScrollView", ScrollViewLoader::create());
    registerLoader("CCBFile", CCBFileLoader::create());
    registerLoader("CCMenu", MenuLoader::create());
    registerLoader("CCMenuItemImage", MenuItemImageLoader::create());
    registerLoader("CCControlButton", ControlButtonLoader::create());
    registerLoader("CCParticleSystemQuad", ParticleSystemQuadLoader::create());
}

void NodeLoaderLibrary::registerLoader(const char* className, NodeLoader* nodeLoader)
{
    if (!className || !nodeLoader)
        return;
    // Checked before the retain, so a refused duplicate leaves the reference count alone. To
    // replace a default loader, unregister its name first.
    if (_nodeLoaders.count(className))
        return;
    nodeLoader->retain();
    _nodeLoaders.emplace(className, nodeLoader);
}

void NodeLoaderLibrary::unregisterLoader(const char* className)
{
    if (!className)
        return;
    auto it = _nodeLoaders.find(className);
    if (it == _nodeLoaders.end())
        return;
    it->second->release();
    _nodeLoaders.erase(it);
}

NodeLoader* NodeLoaderLibrary::getLoader(const std::string& className) const
{
    // The loader comes back without an extra reference, so a caller that keeps it past its removal
    // must retain it.
    auto it = _nodeLoaders.find(className);
    return it == _nodeLoaders.end() ? nullptr : it->second;
}

void NodeLoaderLibrary::removeAllLoaders(bool release)
{
    // With false the pointers are dropped while their references stay outstanding.
    if (release)
        for (auto& entry : _nodeLoaders)
            entry.second->release();
    _nodeLoaders.clear();
}

} // namespace vevedbuilder

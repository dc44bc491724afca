/*
 * Builds a spine node that is handed out only once its skeleton data has loaded.
 */
#include "scripting/lua-engine/LuaSkeletonAnimation.h"

#include "scripting/lua-engine/ScriptHandlerMgr.h"

LuaSkeletonAnimation* LuaSkeletonAnimation::createWithFile(const std::string& skeletonDataFile,
                                                           const std::string& atlasFile, float scale)
{
    auto* node = new LuaSkeletonAnimation();
    node->initWithJsonFile(skeletonDataFile, atlasFile, scale);
    // A failed load shows as missing skeleton data; the node is not yet autoreleased, so delete
    // frees it.
    if (!node->getSkeletonData()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

LuaSkeletonAnimation::~LuaSkeletonAnimation()
{
    veved2d::ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(this);
}

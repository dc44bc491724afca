/*
 * Supplies the default handlers of a runtime and the runtime that shows studio scenes. The
 * defaults just log that the request is unsupported, so a runtime overrides what it can handle.
 * The studio runtime loads a .csd or .csb file into a node, fits it to the visible area and shows
 * it in a new scene. A name of neither kind, or a file that gives no node, leaves the current
 * scene in place.
 */
#include "app/simulator/RuntimeProtocol.h"

#include "app/SimulatorSettingsReader.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/editor-support/studio/loader/CSLoader.h"
#include "engine/editor-support/studio/timeline/ActionTimelineCache.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/ui/widget/Helper.h"

#include <tinyxml2.h>

#include <string>

void RuntimeProtocol::startScript(const std::string& /*args*/)
{
    veved2d::log("%s: NOT SUPPRT", "RuntimeProtocol::startScript");
}

void RuntimeProtocol::onStartDebuger(const rapidjson::Document&, rapidjson::Document&)
{
    // The second document is left as the caller passed it, here and in the three handlers below.
    veved2d::log("%s: NOT SUPPRT", "RuntimeProtocol::onStartDebuger");
}

void RuntimeProtocol::onClearCompile(const rapidjson::Document&, rapidjson::Document&)
{
    veved2d::log("%s: NOT SUPPRT", "RuntimeProtocol::onClearCompile");
}

void RuntimeProtocol::onPrecompile(const rapidjson::Document&, rapidjson::Document&)
{
    veved2d::log("%s: NOT SUPPRT", "RuntimeProtocol::onPrecompile");
}

void RuntimeProtocol::onReload(const rapidjson::Document&, rapidjson::Document&)
{
    veved2d::log("%s: NOT SUPPRT", "RuntimeProtocol::onReload");
}

RuntimeCCSImpl* RuntimeCCSImpl::create()
{
    return new RuntimeCCSImpl();
}

void RuntimeCCSImpl::startScript(const std::string& path)
{
    // RuntimeEngine::start() passes an empty path, which selects the entry held by the settings
    // reader.
    const std::string file = path.empty() ? SimulatorSettingsReader::getInstance()->getEntry() : path;
    veved2d::Node* node = nullptr;
    auto* director = veved2d::Director::getInstance();
    if (file.find(".csd") != std::string::npos) {
        veved2d::log("------------------------------------------------");
        veved2d::log("LOAD Veduz Uzorad FILE (.csd): %s", file.c_str());
        veved2d::log("------------------------------------------------");
        node = veved2d::CSLoader::getInstance()->createNodeWithFlatBuffersForSimulator(file);
        vevedstudio::timeline::ActionTimeline* action =
            vevedstudio::timeline::ActionTimelineCache::getInstance()->createActionWithFlatBuffersForSimulator(file);
        // The timeline is optional: a node without one is still shown, without animation.
        if (action && node) {
            node->runAction(action);
            action->gotoFrameAndPlay(0);
        }
        if (!node)
            return;
        // The size is set before the layout runs, since the layout works from it.
        node->setContentSize(director->getVisibleSize());
        veved2d::ui::Helper::doLayout(node);
        // The file is read again as plain XML to learn its type; if parsing fails, the node keeps
        // its position and is still shown.
        tinyxml2::XMLDocument document;
        const std::string text = veved2d::FileUtils::getInstance()->getStringFromFile(file);
        if (document.Parse(text.c_str(), text.size()) == tinyxml2::XML_SUCCESS && document.RootElement()) {
            const tinyxml2::XMLElement* group = document.RootElement()->FirstChildElement();
            // The type stays null unless the root's first child is a PropertyGroup with a Type
            // attribute.
            const char* type = group && std::string(group->Name()) == "PropertyGroup" ? group->Attribute("Type") : nullptr;
            if (type && (std::string(type) == "Skeleton" || std::string(type) == "Node")) {
                const veved2d::Size size = director->getVisibleSize();
                // Moves the node's position to the middle of the visible area, so 960 by 640 gives
                // (480, 320); other types keep the position they were loaded with.
                node->setPosition(veved2d::Vec2(size.width / 2, size.height / 2));
            }
        }
    } else if (file.find(".csb") != std::string::npos) {
        veved2d::log("\n------------------------------------------------\n");
        veved2d::log("[WARNING]: using **SUITABLE** Veduz Uzorad generate csb file!!");
        veved2d::log("LOAD Veduz Uzorad FILE (.csb): %s", file.c_str());
        veved2d::log("\n------------------------------------------------\n");
        node = veved2d::CSLoader::createNode(file);
        if (!node)
            return;
        node->setContentSize(director->getVisibleSize());
        veved2d::ui::Helper::doLayout(node);
    } else {
        return;
    }
    auto* scene = veved2d::Scene::create();
    scene->addChild(node);
    // runWithScene is for starting the first scene; once one is running, the new scene has to
    // replace it.
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
}

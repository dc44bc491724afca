/*
 * Test fixture that sends touch events through the dispatcher of a live director. SetUp fetches
 * the director and enables its dispatcher; a test then builds a tree with runScene and addNode,
 * sends touches with sendTouches and can note what its listeners did in calls.
 */
#pragma once

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventTouch.h"
#include "engine/base/events/Touch.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dispatchtest {

// A fresh director per test, its dispatcher enabled; the director and
// everything autoreleased go at the end.
class DirectorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        director = veved2d::Director::getInstance();
        dispatcher = director->getEventDispatcher();
        dispatcher->setEnabled(true);
    }

    void TearDown() override
    {
        // Pooled objects are released first, while the director still exists.
        pool.clear();
        director->release();
    }

    veved2d::Scene* runScene()
    {
        veved2d::Scene* scene = veved2d::Scene::create();
        director->pushScene(scene);
        director->setNextScene();
        return scene;
    }

    veved2d::Node* addNode(veved2d::Node* parent, int localZOrder = 0)
    {
        veved2d::Node* node = veved2d::Node::create();
        parent->addChild(node, localZOrder);
        return node;
    }

    void sendTouches(veved2d::EventTouch::EventCode code, const std::vector<veved2d::Touch*>& touches)
    {
        // The event lives only for this call, so a listener must not keep its address.
        veved2d::EventTouch event;
        event.setEventCode(code);
        event.getTouches() = touches;
        dispatcher->dispatchEvent(&event);
    }

    // Constructed before SetUp runs, so it is the current pool for what the test autoreleases.
    veved2d::AutoreleasePool pool;
    veved2d::Director* director = nullptr;
    veved2d::EventDispatcher* dispatcher = nullptr;
    std::vector<std::string> calls;
};

} // namespace dispatchtest

/*
 * Gives navigation tests a loaded mesh in an entered scene, with helpers that put agents and
 * obstacles on it. SetUp writes the files, loads the mesh and enters the scene; the helpers then
 * hang a component on a new node, and frames drives the scene's step. TearDown goes the other way:
 * the scene exits and is released first, then the pool drops what is left, and the director ends
 * last.
 */
#pragma once

// The writer's tile-cache and off-mesh files in a temporary directory, a
// scene entered by hand under a director with no GL, and frames stepped
// with explicit deltas.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/physics/navmesh/NavMesh.h"
#include "engine/physics/navmesh/NavMeshAgent.h"
#include "engine/physics/navmesh/NavMeshObstacle.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Scene.h"
#include "support/HeadlessGLView.h"
#include "support/NavMeshFiles.h"
#include "support/TempDir.h"

#include <DetourCrowd.h>
#include <gtest/gtest.h>

#include <string>

namespace veved2d {
namespace navmesh_test {

// Built once: Recast takes a moment.
inline const testsupport::navmesh::TileCacheFile& writerFile()
{
    // The static of an inline function is shared by all source files that include this header, so
    // one test program builds the mesh once.
    static const testsupport::navmesh::TileCacheFile file = testsupport::navmesh::buildTileCacheFile();
    return file;
}

class NavMeshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        director = Director::getInstance();
        testsupport::installHeadlessView(director, 480, 320, &record);
        navPath = dir.write("scene.bin", writerFile().bytes);
        geomPath = dir.write("scene.gset", testsupport::navmesh::offMeshText());
        scene = Scene::create();
        // The fixture's own reference keeps the scene alive until TearDown, even when a test
        // clears the pool.
        scene->retain();
        mesh = NavMesh::create(navPath, geomPath);
        ASSERT_NE(mesh, nullptr);
        scene->setNavMesh(mesh);
        scene->onEnter();
    }

    void TearDown() override
    {
        if (scene) {
            scene->onExit();
            scene->release();
        }
        pool.clear();
        director->end();
        director->mainLoop();
    }

    // A node of the scene (or of the parent) at the position.
    Node* nodeAt(const Vec3& position, Node* parent = nullptr)
    {
        Node* node = Node::create();
        node->setPosition3D(position);
        (parent ? parent : static_cast<Node*>(scene))->addChild(node);
        return node;
    }

    NavMeshAgent* agentAt(const Vec3& position, Node* parent = nullptr)
    {
        Node* node = nodeAt(position, parent);
        NavMeshAgent* agent = NavMeshAgent::create(NavMeshAgentParameters());
        node->addComponent(agent);
        // The node was already in the running scene when the component was added, so the component
        // is entered by hand.
        agent->onEnter();
        return agent;
    }

    NavMeshObstacle* obstacleAt(const Vec3& position, float radius, float height = 2.0f)
    {
        Node* node = nodeAt(position);
        NavMeshObstacle* obstacle = NavMeshObstacle::create(radius, height);
        node->addComponent(obstacle);
        obstacle->onEnter();
        return obstacle;
    }

    const dtCrowdAgent* crowdAgent(NavMeshAgent* agent) const
    {
        // Detour returns null for an id outside its array, such as the -1 of an agent not in the
        // crowd.
        return mesh->getCrowd()->getAgent(agent->getAgentID());
    }

    void frames(int count, float delta = 0.1f)
    {
        for (int i = 0; i < count; ++i)
            scene->stepPhysicsAndNavigation(delta);
    }

    Director* director = nullptr;
    testsupport::ViewRecord record;
    AutoreleasePool pool;
    testsupport::TempDir dir;
    std::string navPath;
    std::string geomPath;
    Scene* scene = nullptr;
    // Not retained here: the scene and the pool own it, so the pointer is good only as long as one
    // of them does.
    NavMesh* mesh = nullptr;
};

} // namespace navmesh_test
} // namespace veved2d

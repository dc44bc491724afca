// Visit of a node tree of 10,000 nodes, four levels below the root with ten
// children per node and mixed local z orders: once with every transform
// clean, once with every node moved before the visit.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/math/Mat4.h"
#include "engine/scene2d/nodes/Node.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kNodes = 10000;
constexpr int kFanOut = 10;
constexpr int kDepth = 4;

void grow(veved2d::Node* parent, int depth, int& remaining, std::vector<veved2d::Node*>& all)
{
    if (depth == kDepth)
        return;
    for (int i = 0; i < kFanOut && remaining > 0; ++i) {
        veved2d::Node* child = veved2d::Node::create();
        child->setPosition(static_cast<float>(i), static_cast<float>(depth));
        parent->addChild(child, (i * 7) % 5 - 2); // z from -2 to 2
        all.push_back(child);
        --remaining;
    }
    for (veved2d::Node* child : parent->getChildren())
        grow(child, depth + 1, remaining, all);
}

struct Tree {
    Tree()
    {
        root = veved2d::Node::create();
        root->retain();
        int remaining = kNodes - 1;
        grow(root, 0, remaining, nodes);
        root->visit(nullptr, veved2d::Mat4::IDENTITY, 0);
    }
    ~Tree() { root->release(); }

    veved2d::AutoreleasePool pool;
    veved2d::Node* root = nullptr;
    std::vector<veved2d::Node*> nodes;
};

void BM_VisitCleanTree(benchmark::State& state)
{
    Tree tree;
    for (auto _ : state)
        tree.root->visit(nullptr, veved2d::Mat4::IDENTITY, 0);
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_VisitCleanTree);

void BM_VisitDirtyTree(benchmark::State& state)
{
    Tree tree;
    float offset = 0.0f;
    for (auto _ : state) {
        offset += 1.0f;
        for (veved2d::Node* node : tree.nodes)
            node->setPositionX(offset);
        tree.root->visit(nullptr, veved2d::Mat4::IDENTITY, 0);
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_VisitDirtyTree);

} // namespace

BENCHMARK_MAIN();

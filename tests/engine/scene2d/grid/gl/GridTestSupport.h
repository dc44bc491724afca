#pragma once

// Grid tests: a GL window, a node grid over a 40 x 30 point rectangle that
// grid actions are started on directly, and the log lines written meanwhile.

#include "engine/base/Log.h"
#include "engine/scene2d/grid/NodeGrid.h"
#include "engine/scene2d/grid/GridActions.h"
#include "engine/scene2d/grid/GridBase.h"

#include "support/GLTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace gridtest {

// Collects every log line while it lives.
class LogLines {
public:
    LogLines()
    {
        lines().clear();
        veved2d::setLogSink(&collect);
    }
    ~LogLines() { veved2d::setLogSink(nullptr); }

    // Lines containing the text.
    int count(const std::string& text) const
    {
        int n = 0;
        for (const std::string& line : lines())
            n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    // Lines of the grid code (other lines, such as a GL error left by an
    // earlier window of the same process, are not counted).
    size_t gridLines() const
    {
        size_t n = 0;
        for (const std::string& line : lines())
            n += line.find("Grid") != std::string::npos || line.find("Grabber") != std::string::npos ? 1 : 0;
        return n;
    }

private:
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> all;
        return all;
    }
    static void collect(const char* line, size_t length) { lines().emplace_back(line, length); }
};

class GridFixture : public testsupport::GLTestFixture {
protected:
    // Cells of 10 x 10 points for a 4 x 3 grid.
    static constexpr float kRectWidth = 40;
    static constexpr float kRectHeight = 30;

    void SetUp() override
    {
        GLTestFixture::SetUp();
        nodeGrid = veved2d::NodeGrid::create(veved2d::Rect(0, 0, kRectWidth, kRectHeight));
        nodeGrid->retain();
    }
    void TearDown() override
    {
        nodeGrid->release();
        GLTestFixture::TearDown();
    }

    template <class A>
    A* started(A* action)
    {
        action->startWithTarget(nodeGrid);
        return action;
    }
    veved2d::Grid3D* grid3D() const { return dynamic_cast<veved2d::Grid3D*>(nodeGrid->getGrid()); }
    veved2d::TiledGrid3D* tiledGrid() const { return dynamic_cast<veved2d::TiledGrid3D*>(nodeGrid->getGrid()); }

    veved2d::NodeGrid* nodeGrid = nullptr;
};

inline ::testing::AssertionResult vec3Near(const veved2d::Vec3& actual, const veved2d::Vec3& expected,
                                           float tolerance = 1e-4f)
{
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance
        && std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

inline ::testing::AssertionResult quadNear(const veved2d::Quad3& actual, const veved2d::Quad3& expected,
                                           float tolerance = 1e-4f)
{
    const veved2d::Vec3* a[4] = {&actual.bl, &actual.br, &actual.tl, &actual.tr};
    const veved2d::Vec3* e[4] = {&expected.bl, &expected.br, &expected.tl, &expected.tr};
    for (int i = 0; i < 4; ++i) {
        ::testing::AssertionResult corner = vec3Near(*a[i], *e[i], tolerance);
        if (!corner)
            return corner << " at corner " << i;
    }
    return ::testing::AssertionSuccess();
}

// The flat tile (x, y) of 10 x 10 point cells.
inline veved2d::Quad3 flatTile(float x, float y)
{
    return veved2d::Quad3{veved2d::Vec3(10 * x, 10 * y, 0), veved2d::Vec3(10 * x + 10, 10 * y, 0),
                          veved2d::Vec3(10 * x, 10 * y + 10, 0), veved2d::Vec3(10 * x + 10, 10 * y + 10, 0)};
}

inline bool isZeroQuad(const veved2d::Quad3& q)
{
    return q.bl.isZero() && q.br.isZero() && q.tl.isZero() && q.tr.isZero();
}

} // namespace gridtest

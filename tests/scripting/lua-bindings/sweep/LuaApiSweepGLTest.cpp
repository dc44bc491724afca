// Every row of every class of the cc and ccui modules, on objects made every
// way the class offers, called with a fixed table of hostile arguments (see
// sweep.lua). A call may raise a Lua error or return; the process must not
// end. When it does, the sanitizer's report is followed by the call that
// was running.

#include "engine/platform/Image.h"
#include "support/LuaApiSweep.h"
#include "support/LuaSceneFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

using namespace veved2d;

namespace {

// Before main, while the process has its only thread.
const bool kIsolated = (testsupport::sweep::offline() = testsupport::sweep::isolateNetwork());

struct Part {
    const char* module;
    int part;
    int count;
};

void PrintTo(const Part& p, std::ostream* os)
{
    *os << p.module << " part " << p.part << "/" << p.count;
}

std::string nameOf(const ::testing::TestParamInfo<Part>& info)
{
    return std::string(info.param.module) + "_" + std::to_string(info.param.part);
}

class LuaApiSweep : public testsupport::LuaSceneFixture<testsupport::ResourceRootGLFixture>,
                    public ::testing::WithParamInterface<Part> {
protected:
    void SetUp() override
    {
        LuaSceneFixture::SetUp();
        std::vector<unsigned char> pixels(16 * 16 * 4, 180);
        Image image;
        image.initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 16, 16, 8, false);
        image.saveToFile(root->tmp / "sweep.png", false);
        root->fs->setWritablePath(root->tmp.path());
        draw = [this](int n) {
            for (int i = 0; i < n; ++i) {
                if (director->getRunningScene() != scene)
                    director->replaceScene(scene);
                if (director->isPaused())
                    director->resume();
                frame();
            }
        };
        ASSERT_EQ("", testsupport::sweep::install(L, &draw, [this] { luaconv_push_object(L, "cc.Scene", scene); }));
    }

    void TearDown() override
    {
        // GL errors the hostile values caused are not this test's matter.
        testsupport::pendingGLErrors();
        LuaSceneFixture::TearDown();
    }

    std::function<void(int)> draw;
};

TEST_P(LuaApiSweep, NoCallEndsTheProcess)
{
    const Part& p = GetParam();
    const std::string code = "local s = sweep.sweep('" + std::string(p.module) + "', " + std::to_string(p.part) +
                             ", " + std::to_string(p.count) +
                             ")\n"
                             "return string.format('%d classes, %d rows, %d calls (%d raised), %d objects made, %d "
                             "skipped', s.classes, s.rows, s.calls, s.errors, s.made, #s.skipped)";
    const std::string summary = eval("(function() " + code + " end)()");
    std::printf("%s part %d/%d%s: %s\n", p.module, p.part, p.count, kIsolated ? "" : " (network rows left out)",
                summary.c_str());
    EXPECT_EQ(std::string::npos, summary.find("<error")) << summary;
    EXPECT_TRUE(scene->isRunning());
}

std::vector<Part> parts()
{
    std::vector<Part> all;
    for (const testsupport::sweep::Module& m : testsupport::sweep::kModules)
        for (int i = 0; i < m.parts; ++i)
            all.push_back(Part{m.name, i, m.parts});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Modules, LuaApiSweep, ::testing::ValuesIn(parts()), nameOf);

} // namespace

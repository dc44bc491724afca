/*
 * Drives the texture cache through failed loads and an early shutdown, with a main thread loop
 * running the frames that deliver asynchronous results. A failure must leave nothing cached and
 * answer its request once with null, either at once or in a later frame. Shutdown must free
 * requests that were never delivered, along with their callbacks.
 */
#include "engine/base/codecs/xxtea.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/textures/TextureCache.h"

#include "engine/renderer/TexturePNGFiles.h"
#include "support/MainThreadLoop.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using veved2d::Texture2D;
using veved2d::TextureCache;

// An image file that the main thread could decrypt and the loader thread
// cannot.
std::string encryptedPNG(const testsupport::TempDir& dir)
{
    const std::string plain = dir / "plain.png";
    texturetest::writeQuadrantPNG(plain, 4, 4, {0xFF0000FFu});
    const std::string bytes = testsupport::readAll(plain);
    const std::string key = "0123456789abcdef";
    size_t length = 0;
    unsigned char* sealed = veved2d::xxteaEncrypt(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                                  reinterpret_cast<const unsigned char*>(key.data()), key.size(),
                                                  &length);
    // The sign goes in front unencrypted, followed by the encrypted bytes. Building the string
    // copies them, so the buffer can be freed next.
    const std::string file = dir.write("sealed.png", "SEALED" + std::string(reinterpret_cast<char*>(sealed), length));
    std::free(sealed);
    // Static state of the image class: it outlasts this function, and the calling test replaces it
    // at its end.
    veved2d::Image::setXXTEAKeyAndSign(key, "SEALED");
    return file;
}

TEST(TextureCacheFailures, FailedLoadsCacheNothingAndAsyncOnesDeliverNull)
{
    testsupport::TempDir dir;
    testsupport::MainThreadLoop loop;
    auto* cache = new TextureCache();

    struct Case {
        const char* name;
        std::string path;
        // True when the callback runs inside addImageAsync, which leaves no request outstanding.
        bool reportedAtOnce;
        // False for the encrypted file, whose synchronous load is left out because the main thread
        // could decrypt it.
        bool failsOnMainThread;
    };
    const Case cases[] = {
        {"missing file", dir / "none.png", true, true},
        {"empty name", "", true, true},
        {"undecodable file", dir.write("junk.png", "not an image at all"), false, true},
        {"encrypted file", encryptedPNG(dir), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.failsOnMainThread) {
            EXPECT_EQ(cache->addImage(c.path), nullptr);
        }

        int calls = 0;
        Texture2D* delivered = nullptr;
        cache->addImageAsync(c.path, [&](Texture2D* texture) {
            ++calls;
            delivered = texture;
        });
        EXPECT_EQ(calls, c.reportedAtOnce ? 1 : 0) << "a missing file is reported before the call returns";
        EXPECT_EQ(cache->getOutstandingRequestCount(), c.reportedAtOnce ? 0 : 1);
        EXPECT_TRUE(loop.runUntil([&] { return calls > 0; }));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(delivered, nullptr);
        EXPECT_EQ(cache->getOutstandingRequestCount(), 0);
    }
    veved2d::Image::setXXTEAKeyAndSign("", "");
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 0>");
    // Has to come before the release that gives up the test's reference to the cache.
    cache->waitForQuit();
    cache->release();
}

TEST(TextureCacheShutdown, RequestsNotDeliveredAreFreedAndNeverCalledBack)
{
    testsupport::TempDir dir;
    testsupport::MainThreadLoop loop;
    auto* cache = new TextureCache();

    constexpr int kFiles = 8;
    auto token = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = token;
    int calls = 0;
    for (int i = 0; i < kFiles; ++i) {
        const std::string path = dir / ("big" + std::to_string(i) + ".png");
        ASSERT_TRUE(texturetest::writeQuadrantPNG(path, 512, 512, {0x102030FFu, 0x405060FFu, 0x708090FFu}));
        cache->addImageAsync(path, [token, &calls](Texture2D*) { ++calls; });
    }
    // Drops the test's own reference. From here only the copies inside the callbacks keep the
    // token alive, so the weak pointer expires when the last of them is destroyed.
    token.reset();
    EXPECT_FALSE(watch.expired()) << "each request holds its callback";
    EXPECT_EQ(cache->getOutstandingRequestCount(), kFiles);

    // Some requests are still queued, others decoded and waiting for the
    // next frame: none of them is delivered.
    cache->waitForQuit();
    cache->release();
    EXPECT_TRUE(watch.expired()) << "every request was freed with the cache";
    // Frames run after the release would show a delivery that was still queued for the main
    // thread.
    loop.frame();
    loop.frame();
    EXPECT_EQ(calls, 0);
}

} // namespace

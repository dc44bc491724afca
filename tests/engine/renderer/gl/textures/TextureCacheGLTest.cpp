/*
 * Checks the texture cache with real GL textures, loading small generated files both synchronously
 * and through the loader thread. The fixture adds a temporary directory to the search paths and
 * borrows the director's cache, and each test writes its own pictures there. Uncached asynchronous
 * loads are delivered while director frames run, so tests pump frames until a callback or the
 * request count shows the end. The last test follows one loaded picture to the screen through an
 * atlas and a batch command.
 */
#include "engine/base/settings/Configuration.h"
#include "engine/platform/image/ETC1.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/commands/BatchCommand.h"
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureAtlas.h"
#include "engine/renderer/textures/TextureCache.h"

#include "engine/base/codecs/ZipTestSupport.h"
#include "engine/renderer/TexturePNGFiles.h"
#include "support/LogCapture.h"
#include "support/MaxTextureSide.h"
#include "support/GLTestFixture.h"
#include "support/TempDir.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using veved2d::Texture2D;
using veved2d::TextureCache;

// Packed as 0xRRGGBBAA: opaque red, green, blue and yellow. They fill the picture in the order top
// left, top right, bottom left, bottom right.
const std::vector<uint32_t> kQuadrants = {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0xFFFF00FFu};

class TextureCacheGL : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        veved2d::FileUtils::getInstance()->addSearchPath(dir.path());
        cache = director->getTextureCache();
    }

    std::string png(const std::string& name, int width, int height)
    {
        const std::string path = dir / name;
        EXPECT_TRUE(texturetest::writeQuadrantPNG(path, width, height, kQuadrants));
        return path;
    }

    // Director frames until done() holds; false after about five seconds.
    bool framesUntil(const std::function<bool()>& done)
    {
        // Checks before each frame, so a condition that already holds costs no frame. The one
        // millisecond pause leaves the loader thread time to work, and 5000 of them make up the
        // five seconds.
        for (int i = 0; i < 5000 && !done(); ++i) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    // Loads the path synchronously and then asynchronously: neither gives
    // a texture, nothing is cached. What the synchronous load logged.
    std::string expectRefused(const std::string& path)
    {
        // Capturing only around this call keeps messages of the asynchronous load out of the
        // returned text.
        const std::string log = testsupport::logOf([&] { EXPECT_EQ(cache->addImage(path), nullptr); });
        EXPECT_EQ(cache->getTextureForKey(path), nullptr);
        int calls = 0;
        Texture2D* delivered = nullptr;
        cache->addImageAsync(path, [&](Texture2D* texture) {
            ++calls;
            delivered = texture;
        });
        // Waits on calls and not on delivered, since a refusal delivers null, the very value
        // delivered starts with.
        EXPECT_TRUE(framesUntil([&] { return calls == 1; })) << "no delivery of " << path;
        EXPECT_EQ(delivered, nullptr);
        EXPECT_EQ(cache->getTextureForKey(path), nullptr);
        // Counts the whole cache, so callers must not have left another texture in it.
        EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 0>");
        return log;
    }

    testsupport::TempDir dir;
    TextureCache* cache = nullptr;
};

TEST_F(TextureCacheGL, SynchronousLoadsAreKeyedByFullPathAndPurged)
{
    const std::string aPath = png("a.png", 8, 4);
    png("b.png", 4, 4);

    Texture2D* a = cache->addImage("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getPixelsWide(), 8);
    EXPECT_EQ(a->getPixelsHigh(), 4);
    EXPECT_EQ(cache->addImage(aPath), a);
    EXPECT_EQ(cache->getTextureForKey("a.png"), a) << "a relative name finds the full-path entry";
    EXPECT_EQ(cache->getTextureFilePath(a), aPath);
    EXPECT_EQ(a->getReferenceCount(), 1u) << "the cache holds the only reference";

    Texture2D* b = cache->addImage("b.png");
    ASSERT_NE(b, nullptr);
    // Raises b to two references while a stays at one, so the purge drops a and keeps b.
    b->retain();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("a.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("b.png"), b) << "still held by someone else";
    b->release();

    // Images under caller-chosen keys: the first one wins.
    auto* first = new veved2d::Image();
    auto* second = new veved2d::Image();
    ASSERT_TRUE(first->initWithImageFile("b.png"));
    ASSERT_TRUE(second->initWithImageFile(aPath));
    Texture2D* keyed = cache->addImage(first, "picture");
    ASSERT_NE(keyed, nullptr);
    // The first image is 4 pixels wide and the second 8, so a width of 4 after both calls shows
    // that the second was ignored.
    EXPECT_EQ(cache->addImage(second, "picture"), keyed);
    EXPECT_EQ(keyed->getPixelsWide(), 4);
    first->release();
    second->release();

    // Two entries are left here, picture and b.png; they go by the two different routes, by
    // texture and by key.
    cache->removeTexture(keyed);
    cache->removeTextureForKey("b.png");
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 0>");
}

TEST_F(TextureCacheGL, CachedTextureInfoReportsSizeInKilobytes)
{
    // The format is a static setting shared by all textures, so the old value is saved and put
    // back once the upload is done.
    const auto previous = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    auto* image = new veved2d::Image();
    ASSERT_TRUE(image->initWithImageFile(png("hundred.png", 100, 100)));
    Texture2D* texture = cache->addImage(image, "hundred");
    image->release();
    Texture2D::setDefaultAlphaPixelFormat(previous);
    ASSERT_NE(texture, nullptr);

    const std::string info = cache->getCachedTextureInfo();
    // At 16 bits a pixel, 100 x 100 takes 20000 bytes, and 20000 / 1024 = 19.5 is cut to 19 KB.
    // The total of 19 KB is about 0.019 MB, printed as 0.02.
    const std::string line =
        "\"hundred\" rc=1 id=" + std::to_string(texture->getName()) + " 100 x 100 @ 16 bpp => 19 KB\n";
    EXPECT_NE(info.find(line), std::string::npos) << info;
    EXPECT_NE(info.find("TextureCache dumpDebugInfo: 1 textures, for 19 KB (0.02 MB)\n"), std::string::npos) << info;
}

TEST_F(TextureCacheGL, AsynchronousLoadsDeliverOnTheMainThread)
{
    const std::string aPath = png("a.png", 4, 4);
    png("c.png", 4, 4);
    const auto mainThread = std::this_thread::get_id();

    std::vector<Texture2D*> got;
    bool onMainThread = true;
    const auto collect = [&](Texture2D* texture) {
        onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
        got.push_back(texture);
    };
    cache->addImageAsync("a.png", collect);
    cache->addImageAsync(aPath, collect);
    bool silencedCalled = false;
    cache->addImageAsync("c.png", [&](Texture2D*) { silencedCalled = true; });
    // Runs before any frame, so the callback is gone before it could be called, while the request
    // itself goes on.
    cache->unbindImageAsync("c.png");
    EXPECT_TRUE(got.empty());

    // Waits on the request count because the silenced load has no callback to watch.
    ASSERT_TRUE(framesUntil([&] { return cache->getOutstandingRequestCount() == 0; }));
    ASSERT_EQ(got.size(), 2u);
    ASSERT_NE(got[0], nullptr);
    EXPECT_EQ(got[1], got[0]) << "the second request for the file gets the first one's texture";
    EXPECT_TRUE(onMainThread);
    EXPECT_FALSE(silencedCalled);
    EXPECT_NE(cache->getTextureForKey("c.png"), nullptr) << "an unbound request still caches its texture";
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 2>");
    EXPECT_EQ(cache->addImage("a.png"), got[0]);

    // Cached: answered before the call returns.
    got.clear();
    cache->addImageAsync("a.png", collect);
    EXPECT_EQ(got, std::vector<Texture2D*>{cache->getTextureForKey("a.png")});
}

TEST_F(TextureCacheGL, FailedUploadIsNotCached)
{
    // Decodes fine, but is wider than any texture may be.
    const int tooWide = veved2d::Configuration::getInstance()->getMaxTextureSize() + 1;
    const std::string path = png("wide.png", tooWide, 2);

    expectRefused(path);
}

TEST_F(TextureCacheGL, GzipFilePastTheLargestTextureIsRefused)
{
    testsupport::MaxTextureSide side(64);
    // A picture that decodes, padded with zeros past what the largest
    // texture unpacks to, gzip-compressed and named .png.
    std::ifstream in(png("plain.png", 2, 2), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // One byte past the limit is enough. Long runs of zeros compress very well, so the file on
    // disk stays small.
    bytes.resize(veved2d::Image::largestUnpackedSize() + 1, '\0');
    const ziptest::Bytes gz = ziptest::gzipCompress(bytes);
    const std::string path = dir.write("bomb.png", std::string(gz.begin(), gz.end()));

    // The decoder's reason, then the cache's line naming the file.
    const std::string log = expectRefused(path);
    EXPECT_EQ(testsupport::lineCount(log), 2) << log;
    EXPECT_NE(log.find("Image: " + path + " refused"), std::string::npos) << log;
    EXPECT_NE(log.find("TextureCache::addImage() - can not load " + path + ": not an image it can decode"),
              std::string::npos)
        << log;
}

TEST_F(TextureCacheGL, NinePatchFilesGiveTheirTextureCapInsets)
{
    // Opaque markers in the top row and the left column.
    const std::vector<std::string> mask = {"..##....", "........", "#.......", "#.......", "#.......", "........"};
    std::vector<unsigned char> pixels;
    // Black throughout, so alpha alone tells a marker from the background; 8 x 6 pixels of four
    // bytes make 192 bytes.
    for (const std::string& row : mask)
        for (char c : row)
            pixels.insert(pixels.end(), {0, 0, 0, static_cast<unsigned char>(c == '#' ? 255 : 0)});
    auto* image = new veved2d::Image();
    ASSERT_TRUE(image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 8, 6, 8));
    ASSERT_TRUE(image->saveToFile(dir / "sync.9.png", false));
    // A second copy under its own name, because loading sync.9.png again would be answered from
    // the cache and skip the loader thread.
    ASSERT_TRUE(image->saveToFile(dir / "async.9.png", false));
    image->release();

    Texture2D* loaded = cache->addImage("sync.9.png");
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->hasCapInsetInfo());
    EXPECT_EQ(loaded->getCapInsetsForFrame(nullptr), veved2d::Rect(2, 2, 2, 3));

    loaded = nullptr;
    cache->addImageAsync("async.9.png", [&](Texture2D* texture) { loaded = texture; });
    ASSERT_TRUE(framesUntil([&] { return loaded != nullptr; }));
    ASSERT_TRUE(loaded->hasCapInsetInfo());
    EXPECT_EQ(loaded->getCapInsetsForFrame(nullptr), veved2d::Rect(2, 2, 2, 3));
}

TEST_F(TextureCacheGL, EtcFilesTakeTheirAlphaCompanion)
{
    // A 4 x 4 PKM file: the header and one block.
    std::string pkm(16, '\0');
    veved2d::formatPKMHeader(reinterpret_cast<unsigned char*>(&pkm[0]), 4, 4);
    pkm += std::string(8, '\0');
    // The companion's name is the full file name with @alpha appended. alone.pkm gets none, which
    // must leave its alpha texture null without failing the load.
    for (const char* name : {"sync.pkm", "sync.pkm@alpha", "async.pkm", "async.pkm@alpha", "alone.pkm"})
        dir.write(name, pkm);

    Texture2D* sync = cache->addImage("sync.pkm");
    ASSERT_NE(sync, nullptr);
    ASSERT_NE(sync->getAlphaTexture(), nullptr);
    EXPECT_TRUE(sync->hasPremultipliedAlpha());

    Texture2D* async = nullptr;
    cache->addImageAsync("async.pkm", [&](Texture2D* texture) { async = texture; });
    ASSERT_TRUE(framesUntil([&] { return async != nullptr; }));
    EXPECT_NE(async->getAlphaTexture(), nullptr);

    Texture2D* alone = cache->addImage("alone.pkm");
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->getAlphaTexture(), nullptr);
}

TEST_F(TextureCacheGL, AsyncLoadedPNGIsDrawnFromAnAtlasByABatchCommand)
{
    png("quads.png", 4, 4);
    Texture2D* texture = nullptr;
    cache->addImageAsync("quads.png", [&](Texture2D* loaded) { texture = loaded; });
    ASSERT_TRUE(framesUntil([&] { return texture != nullptr; }));

    veved2d::TextureAtlas* atlas = veved2d::TextureAtlas::createWithTexture(texture, 2);
    ASSERT_NE(atlas, nullptr);
    atlas->retain();
    // Screen rectangle (40, 30) to (120, 90); image row 0 at the top.
    veved2d::PosColorTexQuad quad;
    const veved2d::Color4B white(255, 255, 255, 255);
    // Texture v runs from 0 at the upper edge, y 90, to 1 at the lower edge, y 30, because screen
    // y grows upwards while image rows count from the top.
    quad.tl = {veved2d::Vec3(40, 90, 0), white, {0, 0}};
    quad.bl = {veved2d::Vec3(40, 30, 0), white, {0, 1}};
    quad.tr = {veved2d::Vec3(120, 90, 0), white, {1, 0}};
    quad.br = {veved2d::Vec3(120, 30, 0), white, {1, 1}};
    atlas->updateQuad(&quad, 0);

    // The renderer is handed a pointer to this local, so it must stay alive until frame() has
    // drawn it.
    veved2d::BatchCommand command;
    // Blending with GL_ONE and GL_ZERO replaces what is on the screen, so the colours read back
    // are those of the texture.
    command.init(0.0f, veved2d::GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor"),
                 veved2d::BlendFunc{GL_ONE, GL_ZERO}, atlas, veved2d::Mat4::IDENTITY);
    EXPECT_EQ(command.getTextureID(), texture->getName());
    renderer()->addCommand(&command);
    frame();

    // The samples sit in the middle of each quadrant, away from its edges. The quad is 80 x 60, so
    // (60, 75) lies a quarter in from the left and a quarter down from the top, in the red part.
    EXPECT_TRUE(near(pixel(60, 75), 255, 0, 0));
    EXPECT_TRUE(near(pixel(100, 75), 0, 255, 0));
    EXPECT_TRUE(near(pixel(60, 45), 0, 0, 255));
    EXPECT_TRUE(near(pixel(100, 45), 255, 255, 0));
    EXPECT_TRUE(near(pixel(10, 10), 0, 0, 0)) << "outside the quad";
    atlas->release();
}

} // namespace

/*
 * Tests the configuration dictionary and the GPU capabilities kept beside it. Most tests use a
 * private instance and pass driver strings in directly, so no graphics context is needed.
 * Capabilities come from searching the extension list and are published as dictionary keys, while
 * some accessors are fixed for the platform and can differ from their key. Loading a file merges
 * its keys under those already present and announces success by a custom event, which the fixture
 * counts.
 */
#include "engine/base/settings/Configuration.h"

#include "engine/base/events/EventCustom.h"
#include "engine/base/Version.h"
#include "engine/base/DispatcherTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using veved2d::Configuration;
using veved2d::Value;

namespace configtest {

// A private instance (not the singleton) whose driver answers are given
// by the test.
class TestConfiguration : public Configuration {
public:
    using Configuration::applyGPUInfo;
};

// The directory is a string macro given by the build; the name is taken relative to its
// configuration folder.
std::string configFixture(const char* name)
{
    return std::string(VEVED_TEST_FIXTURES) + "/configuration/" + name;
}

class ConfigurationTest : public dispatchtest::DirectorFixture {
protected:
    // The base set-up comes first because it provides the dispatcher. init is called by hand
    // because this instance does not come from getInstance. The listener captures `this` and
    // counts load events for the fixture's lifetime.
    void SetUp() override
    {
        DirectorFixture::SetUp();
        config = new TestConfiguration();
        config->init();
        dispatcher->addCustomEventListener(Configuration::CONFIG_FILE_LOADED,
                                           [this](veved2d::EventCustom*) { ++loadedEvents; });
    }

    void TearDown() override
    {
        config->release();
        DirectorFixture::TearDown();
    }

    TestConfiguration* config = nullptr;
    int loadedEvents = 0;
};

} // namespace configtest

using configtest::ConfigurationTest;
using configtest::configFixture;

TEST(ConfigurationSingleton, CreatedOnceWithTheBuildKeys)
{
    Configuration* first = Configuration::getInstance();
    EXPECT_EQ(Configuration::getInstance(), first);
    EXPECT_EQ(first->getValue("veved2d.x.version").asString(), veved2d::veved2dVersion());
    EXPECT_EQ(first->getValue("veved2d.x.compiled_with_profiler"), Value(false));
    EXPECT_EQ(first->getValue("veved2d.x.compiled_with_gl_state_cache"), Value(true));
    EXPECT_EQ(first->getValue("veved2d.x.build_type").asString(), "RELEASE");

    // A marker key: if it is gone later, the instance was really rebuilt and not reused.
    first->setValue("test.key", Value(1));
    Configuration::destroyInstance();
    Configuration::destroyInstance(); // none left: nothing happens
    EXPECT_TRUE(Configuration::getInstance()->getValue("test.key").isNull());
    // The getInstance above built another instance, which is removed here so that it does not
    // reach later tests.
    Configuration::destroyInstance();
}

TEST_F(ConfigurationTest, InitialValuesBeforeTheGPUQuery)
{
    EXPECT_FALSE(config->checkForGLExtension("GL_EXT_texture_compression_s3tc"));
    // An empty text is found in any string, so a bare substring search would answer true; the
    // empty name has to be turned down on its own.
    EXPECT_FALSE(config->checkForGLExtension(""));
    EXPECT_FALSE(config->supportsNPOT());
    EXPECT_FALSE(config->supportsS3TC());
    EXPECT_FALSE(config->supportsETC1());
    EXPECT_TRUE(config->supportsMapBuffer());
    // Limits stay 0 until the driver's answers are applied.
    EXPECT_EQ(config->getMaxTextureSize(), 0);
    EXPECT_EQ(config->getMaxTextureUnits(), 0);
    EXPECT_EQ(config->getMaxDirLightInShader(), 1);
    EXPECT_EQ(config->getMaxPointLightInShader(), 1);
    EXPECT_EQ(config->getMaxSpotLightInShader(), 1);
    EXPECT_EQ(config->getAnimate3DQuality(), 1);
    // Driver keys are absent, not empty, before the query. Compare the null driver strings further
    // down, which publish an empty text.
    EXPECT_TRUE(config->getValue("gl.vendor").isNull());
}

TEST_F(ConfigurationTest, GPUInfoSetsFlagsAndPublishesThem)
{
    // The adjacent literals join into one space-separated list, as a driver returns it. The last
    // two arguments are the maximum texture size and the number of texture units.
    config->applyGPUInfo("Vendor", "Renderer", "4.5", "GL_EXT_texture_compression_s3tc "
                         "GL_OES_compressed_ETC1_RGB8_texture GL_ARB_vertex_array_object "
                         "GL_OES_depth24", 8192, 32);

    EXPECT_EQ(config->getValue("gl.vendor").asString(), "Vendor");
    EXPECT_EQ(config->getValue("gl.renderer").asString(), "Renderer");
    EXPECT_EQ(config->getValue("gl.version").asString(), "4.5");
    EXPECT_EQ(config->getMaxTextureSize(), 8192);
    EXPECT_EQ(config->getValue("gl.max_texture_size"), Value(8192));
    EXPECT_EQ(config->getMaxTextureUnits(), 32);
    EXPECT_EQ(config->getValue("gl.max_texture_units"), Value(32));

    // The keys follow the extension list, except NPOT, which is true although no name in the list
    // mentions it. The ETC1 key is true and the map buffer key false, the reverse of what their
    // accessors return below.
    const std::pair<const char*, bool> published[] = {
        {"gl.supports_S3TC", true},
        {"gl.supports_ETC1", true},
        {"gl.supports_ATITC", false},
        {"gl.supports_PVRTC", false},
        {"gl.supports_NPOT", true},
        {"gl.supports_BGRA8888", false},
        {"gl.supports_discard_framebuffer", false},
        // Any name containing the text counts.
        {"gl.supports_vertex_array_object", true},
        {"gl.supports_OES_map_buffer", false},
        {"gl.supports_OES_depth24", true},
        {"gl.supports_OES_packed_depth_stencil", false},
    };
    for (const auto& entry : published) {
        SCOPED_TRACE(entry.first);
        EXPECT_EQ(config->getValue(entry.first), Value(entry.second));
    }

    EXPECT_TRUE(config->supportsS3TC());
    EXPECT_FALSE(config->supportsATITC());
    EXPECT_FALSE(config->supportsPVRTC());
    EXPECT_TRUE(config->supportsNPOT());
    EXPECT_TRUE(config->supportsVertexArrayObject());
    EXPECT_TRUE(config->supportsOESDepth24());
    EXPECT_FALSE(config->supportsOESPackedDepthStencil());
    // Fixed on this platform whatever the driver says.
    EXPECT_FALSE(config->supportsETC1());
    EXPECT_TRUE(config->supportsMapBuffer());
    // Lookup matches part of a name, so "compression_s3" is found inside
    // GL_EXT_texture_compression_s3tc. A short query can therefore match an extension the caller
    // did not mean.
    EXPECT_TRUE(config->checkForGLExtension("compression_s3"));
}

TEST_F(ConfigurationTest, TheExtensionListOutlivesTheDriversString)
{
    // The driver frees its string with its context.
    auto* driver = new std::string("GL_OES_depth24 GL_EXT_texture_compression_s3tc");
    // The list has to be copied here. With just the pointer kept, the lookups after the delete
    // would read freed memory.
    config->applyGPUInfo("Vendor", "Renderer", "4.5", driver->c_str(), 0, 0);
    delete driver;
    EXPECT_TRUE(config->checkForGLExtension("GL_OES_depth24"));
    EXPECT_FALSE(config->checkForGLExtension("GL_QCOM"));
}

TEST_F(ConfigurationTest, NullDriverStringsCountAsEmpty)
{
    // Building a std::string from null is undefined, so nulls must be replaced before they are
    // stored or searched.
    config->applyGPUInfo(nullptr, nullptr, nullptr, nullptr, 0, 0);
    EXPECT_EQ(config->getValue("gl.vendor").asString(), "");
    EXPECT_EQ(config->getValue("gl.version").asString(), "");
    EXPECT_FALSE(config->checkForGLExtension("GL_OES_depth24"));
    EXPECT_EQ(config->getValue("gl.supports_OES_depth24"), Value(false));
    EXPECT_TRUE(config->supportsNPOT());
}

TEST_F(ConfigurationTest, ValueDictionary)
{
    const Value fallback(7);
    // Compares addresses: a missing key returns the caller's own fallback by reference, not a
    // copy. A reference kept from a temporary fallback would dangle.
    EXPECT_EQ(&config->getValue("missing", fallback), &fallback);
    EXPECT_TRUE(config->getValue("missing").isNull());

    config->setValue("veved2d.x.fps", Value(30));
    // setValue overwrites, so 45 replaces 30; a file load, by contrast, leaves present keys alone.
    config->setValue("veved2d.x.fps", Value(45));
    EXPECT_EQ(config->getValue("veved2d.x.fps", fallback), Value(45));

    const std::string info = config->getInfo();
    EXPECT_NE(info.find("veved2d.x.fps"), std::string::npos);
    EXPECT_NE(info.find("veved2d.x.build_type"), std::string::npos);
}

TEST_F(ConfigurationTest, ConfigFileMergesAndAnnounces)
{
    // Set before the load so that the key is already present when the file is merged.
    config->setValue("veved2d.x.display_fps", Value(false));
    config->loadConfigFile(configFixture("config.plist"));

    EXPECT_EQ(loadedEvents, 1);
    EXPECT_EQ(config->getValue("veved2d.x.fps").asInt(), 30);
    EXPECT_EQ(config->getValue("veved2d.x.gl.projection").asString(), "2d");
    // Keys already present keep their values.
    EXPECT_EQ(config->getValue("veved2d.x.display_fps"), Value(false));
    EXPECT_EQ(config->getValue("veved2d.x.version").asString(), veved2d::veved2dVersion());

    // Counts given by the file set the fields (read as integers) ...
    EXPECT_EQ(config->getAnimate3DQuality(), 2);
    EXPECT_EQ(config->getMaxPointLightInShader(), 4);
    // ... the others are published with their current value.
    EXPECT_EQ(config->getMaxDirLightInShader(), 1);
    // Not given by the file, so the field's initial 1 is written into the dictionary; after a load
    // the key can be read either way.
    EXPECT_EQ(config->getValue("veved2d.x.3d.max_dir_light_in_shader"), Value(1));
    EXPECT_EQ(config->getValue("veved2d.x.3d.max_spot_light_in_shader"), Value(1));
}

TEST_F(ConfigurationTest, MalformedOrMissingFilesChangeNothing)
{
    // The names cover two unsuitable documents and a path that does not exist. Each must leave the
    // dictionary as it was and send no event, so a listener can take the event to mean that values
    // were merged.
    for (const char* name : {"format2.plist", "data_not_dict.plist", "no_such_file.plist"}) {
        SCOPED_TRACE(name);
        config->loadConfigFile(configFixture(name));
        EXPECT_TRUE(config->getValue("veved2d.x.fps").isNull());
        EXPECT_TRUE(config->getValue("veved2d.x.3d.animate_quality").isNull());
    }
    EXPECT_EQ(loadedEvents, 0);
}

/*
 * Holds the engine's settings in one dictionary keyed by text and mirrors some of them in typed
 * fields. The first getInstance call fills in the build values, applyGPUInfo adds the graphics
 * limits and extension flags, and loadConfigFile merges in the keys of a file that are not there
 * yet. A load that succeeds ends with an event to the listeners.
 */
#include "engine/base/settings/Configuration.h"

#include "engine/base/Director.h"
#include "engine/base/events/EventCustom.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/Version.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/view/GL.h"

#include <cstring>

namespace veved2d {

namespace configuration_detail {

Configuration* s_sharedConfiguration = nullptr;

// glGetString returns null on an error; applyGPUInfo turns that into empty text.
const char* glText(GLenum name)
{
    return reinterpret_cast<const char*>(glGetString(name));
}

// Sets the field from the dictionary, or publishes the field when the key
// is missing.
void syncCount(ValueMap& dict, const char* key, int& field)
{
    // With the field at 1 and no key, the dictionary gains 1; with the key at 4, the field becomes
    // 4.
    auto it = dict.find(key);
    if (it == dict.end())
        dict[key] = Value(field);
    else
        field = it->second.asInt();
}

} // namespace configuration_detail

Configuration::Configuration()
{
    _loadedEvent.adopt(new EventCustom(CONFIG_FILE_LOADED));
}

Configuration::~Configuration() = default;

Configuration* Configuration::getInstance()
{
    if (!configuration_detail::s_sharedConfiguration) {
        configuration_detail::s_sharedConfiguration = new Configuration();
        // The pointer is stored before init runs, so a getInstance call from within init would
        // find this object and not make a second one.
        configuration_detail::s_sharedConfiguration->init();
    }
    return configuration_detail::s_sharedConfiguration;
}

void Configuration::destroyInstance()
{
    if (configuration_detail::s_sharedConfiguration) {
        Configuration* config = configuration_detail::s_sharedConfiguration;
        // Cleared before the release, so that getInstance cannot hand out an object that is being
        // destroyed.
        configuration_detail::s_sharedConfiguration = nullptr;
        config->release();
    }
}

const Value& Configuration::nullValue()
{
    // Static, so that the returned reference outlives the call.
    static const Value null;
    return null;
}

bool Configuration::init()
{
    _valueDict["veved2d.x.version"] = Value(veved2dVersion());
    _valueDict["veved2d.x.compiled_with_profiler"] = Value(false);
    _valueDict["veved2d.x.compiled_with_gl_state_cache"] = Value(true);
    _valueDict["veved2d.x.build_type"] = Value("RELEASE");
    return true;
}

void Configuration::gatherGPUInfo()
{
    // Start at 0 because a failed query leaves its output untouched. The queries need a GL context
    // current on this thread.
    GLint maxTextureSize = 0;
    GLint maxTextureUnits = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &maxTextureUnits);
    applyGPUInfo(configuration_detail::glText(GL_VENDOR), configuration_detail::glText(GL_RENDERER),
                 configuration_detail::glText(GL_VERSION), configuration_detail::glText(GL_EXTENSIONS),
                 maxTextureSize, maxTextureUnits);
}

void Configuration::applyGPUInfo(const char* vendor, const char* renderer, const char* version,
                                 const char* extensions, int maxTextureSize, int maxTextureUnits)
{
    _valueDict["gl.vendor"] = Value(vendor ? vendor : "");
    _valueDict["gl.renderer"] = Value(renderer ? renderer : "");
    _valueDict["gl.version"] = Value(version ? version : "");

    // The text and the flag must be set before the loop below, since checkForGLExtension reads
    // both.
    _glExtensions = extensions ? extensions : "";
    _gpuInformed = true;

    _maxTextureSize = maxTextureSize;
    _valueDict["gl.max_texture_size"] = Value(_maxTextureSize);
    _maxTextureUnits = maxTextureUnits;
    _valueDict["gl.max_texture_units"] = Value(_maxTextureUnits);

    struct Flag {
        const char* key;
        const char* extension;
        bool* field;
    };
    // One row per capability: the dictionary key, the extension text to look for and the field to
    // fill. A null text means no lookup is made.
    const Flag flags[] = {
        {"gl.supports_ETC1", "GL_OES_compressed_ETC1_RGB8_texture", &_supportsETC1},
        {"gl.supports_S3TC", "GL_EXT_texture_compression_s3tc", &_supportsS3TC},
        {"gl.supports_ATITC", "GL_AMD_compressed_ATC_texture", &_supportsATITC},
        {"gl.supports_PVRTC", "GL_IMG_texture_compression_pvrtc", &_supportsPVRTC},
        {"gl.supports_NPOT", nullptr, &_supportsNPOT},
        {"gl.supports_BGRA8888", "GL_IMG_texture_format_BGRA8888", &_supportsBGRA8888},
        {"gl.supports_discard_framebuffer", "GL_EXT_discard_framebuffer", &_supportsDiscardFramebuffer},
        {"gl.supports_vertex_array_object", "vertex_array_object", &_supportsShareableVAO},
        {"gl.supports_OES_map_buffer", "GL_OES_mapbuffer", &_supportsOESMapBuffer},
        {"gl.supports_OES_depth24", "GL_OES_depth24", &_supportsOESDepth24},
        {"gl.supports_OES_packed_depth_stencil", "GL_OES_packed_depth_stencil",
         &_supportsOESPackedDepthStencil},
    };
    for (const Flag& flag : flags) {
        // NPOT textures are always supported.
        *flag.field = flag.extension ? checkForGLExtension(flag.extension) : true;
        _valueDict[flag.key] = Value(*flag.field);
    }
}

bool Configuration::checkForGLExtension(const std::string& searchName) const
{
    // A substring search, so part of a name is enough: "vertex_array_object" is found in
    // "GL_OES_vertex_array_object".
    return _gpuInformed && _glExtensions.find(searchName) != std::string::npos;
}

const Value& Configuration::getValue(const std::string& key, const Value& defaultValue) const
{
    auto it = _valueDict.find(key);
    // The result refers to the stored entry or to defaultValue itself, so a temporary passed as
    // the default must not be kept by reference beyond the calling expression.
    return it == _valueDict.end() ? defaultValue : it->second;
}

void Configuration::setValue(const std::string& key, const Value& value)
{
    // Replaces an existing entry but leaves the mirrored fields alone. The light counts and the
    // animation quality take the new value at the next successful loadConfigFile.
    _valueDict[key] = value;
}

std::string Configuration::getInfo() const
{
    return Value(_valueDict).getDescription();
}

void Configuration::loadConfigFile(const std::string& filename)
{
    ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(filename);

    // A file counts only with a metadata map whose format is 1 and with a data map. Otherwise the
    // method returns with the settings unchanged and sends no event.
    auto metadata = dict.find("metadata");
    if (metadata == dict.end() || metadata->second.getType() != Value::Type::MAP)
        return;
    const ValueMap& meta = metadata->second.asValueMap();
    auto format = meta.find("format");
    if (format == meta.end() || format->second.asInt() != 1)
        return;
    auto data = dict.find("data");
    if (data == dict.end() || data->second.getType() != Value::Type::MAP)
        return;

    // emplace keeps a key that is already present: with "gl.max_texture_size" stored as 4096, a
    // file's 2048 is ignored. Between two files, the first to name a key wins.
    for (const auto& entry : data->second.asValueMap())
        _valueDict.emplace(entry.first, entry.second);

    // Done after the merge, so that counts from the file reach the fields. A key still missing is
    // published with the field's current value, and from then on counts as present for later
    // files.
    configuration_detail::syncCount(_valueDict, "veved2d.x.3d.max_dir_light_in_shader", _maxDirLightInShader);
    configuration_detail::syncCount(_valueDict, "veved2d.x.3d.max_point_light_in_shader", _maxPointLightInShader);
    configuration_detail::syncCount(_valueDict, "veved2d.x.3d.max_spot_light_in_shader", _maxSpotLightInShader);
    configuration_detail::syncCount(_valueDict, "veved2d.x.3d.animate_quality", _animate3DQuality);

    // Sent last, so that listeners see the merged dictionary and the updated fields. The same
    // event object serves every load.
    Director::getInstance()->getEventDispatcher()->dispatchEvent(_loadedEvent.get());
}

} // namespace veved2d

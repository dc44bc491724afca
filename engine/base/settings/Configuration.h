#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/base/Value.h"

#include <string>

namespace veved2d {

class EventCustom;

// The process-wide record of what the GL driver can do, plus a dictionary
// of engine settings that a configuration file can extend.
class Configuration : public Ref {
public:
    // The event dispatched after a configuration file was merged.
    static constexpr const char* CONFIG_FILE_LOADED = "config_file_loaded";

    static Configuration* getInstance();
    static void destroyInstance();

    // Older names of getInstance and destroyInstance.
    static Configuration* sharedConfiguration() { return getInstance(); }
    static void purgeConfiguration() { destroyInstance(); }

    ~Configuration() override;

    // Writes the build keys of the dictionary. Always true.
    bool init();

    // Reads the driver's strings and limits; needs a current GL context.
    void gatherGPUInfo();

    // True when the driver's extension string contains the name; false
    // before gatherGPUInfo.
    bool checkForGLExtension(const std::string& searchName) const;

    int getMaxTextureSize() const { return _maxTextureSize; }
    int getMaxTextureUnits() const { return _maxTextureUnits; }
    bool supportsPVRTC() const { return _supportsPVRTC; }
    // Always false here; the detected value is in "gl.supports_ETC1".
    bool supportsETC1() const { return false; }
    bool supportsS3TC() const { return _supportsS3TC; }
    bool supportsATITC() const { return _supportsATITC; }
    bool supportsNPOT() const { return _supportsNPOT; }
    bool supportsBGRA8888() const { return _supportsBGRA8888; }
    bool supportsDiscardFramebuffer() const { return _supportsDiscardFramebuffer; }
    bool supportsVertexArrayObject() const { return _supportsShareableVAO; }
    // Always true here; the detected value is in "gl.supports_OES_map_buffer".
    bool supportsMapBuffer() const { return true; }
    bool supportsOESDepth24() const { return _supportsOESDepth24; }
    bool supportsOESPackedDepthStencil() const { return _supportsOESPackedDepthStencil; }

    int getMaxDirLightInShader() const { return _maxDirLightInShader; }
    int getMaxPointLightInShader() const { return _maxPointLightInShader; }
    int getMaxSpotLightInShader() const { return _maxSpotLightInShader; }
    int getAnimate3DQuality() const { return _animate3DQuality; }

    // The stored value, or the default argument itself when the key is
    // missing.
    const Value& getValue(const std::string& key, const Value& defaultValue = nullValue()) const;
    void setValue(const std::string& key, const Value& value);

    // The description of the whole dictionary.
    std::string getInfo() const;

    // Merges a plist dictionary with "metadata" (its "format" must be 1)
    // and "data"; keys already set keep their values. Dispatches
    // "config_file_loaded" through the director's event dispatcher.
    // Unreadable or malformed files are ignored.
    void loadConfigFile(const std::string& filename);

    // A shared null value (the default of getValue).
    static const Value& nullValue();

protected:
    Configuration();

    // Stores what gatherGPUInfo read from the driver. A null string counts
    // as empty; the extension string is kept as a pointer, not copied.
    void applyGPUInfo(const char* vendor, const char* renderer, const char* version,
                      const char* extensions, int maxTextureSize, int maxTextureUnits);

    int _maxTextureSize = 0;
    bool _supportsPVRTC = false;
    bool _supportsETC1 = false;
    bool _supportsS3TC = false;
    bool _supportsATITC = false;
    bool _supportsNPOT = false;
    bool _supportsBGRA8888 = false;
    bool _supportsDiscardFramebuffer = false;
    bool _supportsShareableVAO = false;
    bool _supportsOESMapBuffer = false;
    bool _supportsOESDepth24 = false;
    bool _supportsOESPackedDepthStencil = false;
    int _maxTextureUnits = 0;
    // A copy: the driver's string lasts only as long as its GL context.
    std::string _glExtensions;
    bool _gpuInformed = false;
    int _maxDirLightInShader = 1;
    int _maxPointLightInShader = 1;
    int _maxSpotLightInShader = 1;
    int _animate3DQuality = 1;
    ValueMap _valueDict;
    Retained<EventCustom> _loadedEvent;
};

} // namespace veved2d

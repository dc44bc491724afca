#pragma once

#include "engine/scene2d/sprites/AtlasNode.h"
#include "engine/scene2d/nodes/Protocols.h"

#include <string>

namespace veved2d {

// A string of single-byte characters drawn from a character-map image, one
// quad per byte, in the atlas node's texture atlas.
class LabelAtlas : public AtlasNode, public LabelProtocol {
public:
    // Uninitialised: initWithString must run before setString.
    static LabelAtlas* create();
    static LabelAtlas* create(const std::string& string, const std::string& charMapFile, int itemWidth,
                              int itemHeight, int startCharMap);
    // From a property list with "textureFilename", "itemWidth", "itemHeight"
    // and "firstChar".
    static LabelAtlas* create(const std::string& string, const std::string& fntFile);

    ~LabelAtlas() override;

    bool initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight,
                        int startCharMap);
    bool initWithString(const std::string& string, const std::string& charMapFile, int itemWidth, int itemHeight,
                        int startCharMap);
    bool initWithString(const std::string& string, const std::string& fntFile);

    // Logs and does nothing before initialisation.
    void setString(const std::string& label) override;
    const std::string& getString() const override { return _string; }

    void updateAtlasValues() override;
    void updateColor() override;
    // A fading parent changes the displayed opacity: the premultiplied
    // colour follows it, as it follows the label's own opacity.
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
    std::string getDescription() const override;

protected:
    template <class>
    friend struct binder::Construct;
    LabelAtlas() = default;

    std::string _string;
    int _mapStartChar = 0;
};

} // namespace veved2d

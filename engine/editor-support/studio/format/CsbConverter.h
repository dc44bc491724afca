#pragma once

// Turns the studio editor's XML scenes (.csd) into the binary scene format,
// in memory or into a .csb file, and language XML into a language .csb.
// Class readers ask it how to classify resource types and hand it the sprite
// sheets their resources name.

#include <flatbuffers/flatbuffers.h>

#include <string>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

namespace veved2d {
class Ref;
}

namespace vevedstudio {

namespace csb {
struct CsbNodeTree;
struct CsbNodeAction;
}

class CsbConverter {
public:
    static CsbConverter* getInstance();
    static void destroyInstance();
    static void purge() { destroyInstance(); }

    // A finished scene buffer in a builder the converter owns, or null when
    // the file holds no scene; the caller reads it, then calls releaseBuilder.
    flatbuffers::FlatBufferBuilder* buildFromCsdForSimulator(const std::string& csdFile);
    // Deletes the most recent builder; an earlier one stays valid.
    void releaseBuilder();
    // The builder of the conversion under way (or the last one), or null.
    flatbuffers::FlatBufferBuilder* getBuilder() const { return _builders.empty() ? nullptr : _builders.back(); }

    // "" on success, otherwise the reason.
    std::string convertCsdToCsbFile(const std::string& csdFile, const std::string& csbFile);
    std::string convertLanguageXmlToCsb(const std::string& xmlFile, const std::string& csbFile,
                                        const std::string& language);

    // 0 for "Normal" and "Default", 0 for "MarkedSubImage" in simulator
    // mode, 1 for any other text.
    int getResourceType(const std::string& type) const;
    static std::string aliasClassName(const std::string& name);
    // The reader name of an existing widget; "" for no object.
    static std::string readerNameOfWidget(const veved2d::Ref* widget);

    flatbuffers::Offset<csb::CsbNodeTree> createNodeTree(const tinyxml2::XMLElement* objectData,
                                                         const std::string& classType);
    flatbuffers::Offset<csb::CsbNodeTree> createNodeTreeForSimulator(const tinyxml2::XMLElement* objectData,
                                                                     const std::string& classType);

    // A sprite sheet that a resource of type 1 refers to; becomes one of the
    // file's textures.
    void addTexture(flatbuffers::FlatBufferBuilder* builder, const std::string& plist);

    bool isSimulator = false;
    std::vector<flatbuffers::Offset<flatbuffers::String>> textureList;
    std::vector<flatbuffers::Offset<flatbuffers::String>> texturePngList;
    std::string csdVersion;

private:
    CsbConverter();
    ~CsbConverter();

    // Parses the .csd and builds the whole buffer; null without a scene.
    flatbuffers::FlatBufferBuilder* build(const std::string& text, bool forSimulator, bool fileVersion);
    flatbuffers::Offset<csb::CsbNodeTree> nodeTree(const tinyxml2::XMLElement* objectData, const std::string& classType,
                                                   bool forSimulator, int depth);
    flatbuffers::Offset<flatbuffers::Table> simulatorProjectNode(const tinyxml2::XMLElement* objectData);
    flatbuffers::Offset<csb::CsbNodeAction> nodeAction(const tinyxml2::XMLElement* animation);

    std::vector<flatbuffers::FlatBufferBuilder*> _builders;
    bool _tooDeep = false;
};

} // namespace vevedstudio

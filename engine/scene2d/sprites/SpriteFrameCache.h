#pragma once

#include "engine/base/Map.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/base/math/Geometry.h"

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace veved2d {

class PolygonInfo;
class SpriteFrame;
class Texture2D;

// The process-wide store of named sprite frames. Sprite sheets are
// property lists (frame formats 0 to 3) that name a texture and describe
// each frame's rectangle, trim offset, untrimmed size, rotation, aliases,
// anchor and polygon mesh; the cache remembers which frames came from which
// sheet so that a sheet can be unloaded, reloaded or recognised as loaded.
class SpriteFrameCache : public Ref {
public:
    // Created and initialised on first use.
    static SpriteFrameCache* getInstance();
    // Releases the cache and forgets it; nothing when there is none.
    static void destroyInstance();

    ~SpriteFrameCache() override;

    bool init();

    // Loads the sheet unless it is already completely loaded; the texture
    // is the metadata's "textureFileName" (relative to the sheet) or the
    // sheet's name with the extension ".png".
    void addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName);
    void addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    void addSpriteFramesWithFileContent(const std::string& plistContent, Texture2D* texture);
    // Replaces (and releases) a frame of the same name.
    void addSpriteFrame(SpriteFrame* frame, const std::string& frameName);

    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    void removeSpriteFrames();
    // Drops every frame that only the cache still references.
    void removeUnusedSpriteFrames();
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromFileContent(const std::string& plistContent);
    void removeSpriteFramesFromTexture(Texture2D* texture);

    // The frame of that name or of the alias; null otherwise.
    SpriteFrame* getSpriteFrameByName(const std::string& name);

    // Reloads the sheet's texture and recreates its frames; false when the
    // sheet was never loaded.
    bool reloadTexture(const std::string& plist);

    // Fixed sheet names of frames that came from no file.
    static const char* const PLIST_OF_ADD_SPRITE_FRAME;
    static const char* const PLIST_OF_FILE_CONTENT;

protected:
    // Frames by name and the names of every sheet.
    class PlistFrameIndex {
    public:
        void addFrame(const std::string& plist, const std::string& frameName, SpriteFrame* frame);
        bool removeFrame(const std::string& frameName);
        bool removeFrames(const std::vector<std::string>& frameNames);
        // Forgets the sheet's names; the frames stay stored.
        bool removePlistIndex(const std::string& plist);
        SpriteFrame* findFrame(const std::string& frameName) const;
        bool isPlistUsed(const std::string& plist) const;
        bool isPlistComplete(const std::string& plist) const;
        void setPlistComplete(const std::string& plist, bool complete);
        void clear();
        void reserveFrames(ssize_t capacity) { _frames.reserve(capacity); }
        const Map<std::string, SpriteFrame*>& getFrames() const { return _frames; }

    private:
        Map<std::string, SpriteFrame*> _frames;
        std::unordered_map<std::string, std::set<std::string>> _plistFrames;
        std::unordered_map<std::string, std::string> _framePlist;
        std::unordered_map<std::string, bool> _plistComplete;
    };

    SpriteFrameCache();

    void addFramesFromDictionary(ValueMap& dictionary, const std::string& texturePath, const std::string& plist);
    void addFramesFromDictionary(ValueMap& dictionary, Texture2D* texture, const std::string& plist);
    void removeFramesInDictionary(ValueMap& dictionary);
    void reloadFramesFromDictionary(ValueMap& dictionary, Texture2D* texture, const std::string& plist);

    // The mesh of a polygon frame; false (with one log line, the polygon
    // untouched) when the lists do not describe a valid mesh.
    static bool buildPolygonInfo(const Size& textureSize, const Size& spriteSize, const std::vector<int>& vertices,
                                 const std::vector<int>& verticesUV, const std::vector<int>& triangles,
                                 PolygonInfo& polygon, const std::string& frameName);

    ValueMap _spriteFramesAliases;
    PlistFrameIndex _spriteFramesCache;
};

} // namespace veved2d

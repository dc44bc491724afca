/*
 * Turns sprite-sheet dictionaries into named frames, keeps them in one shared store and drops or
 * rebuilds them on request. The loading calls parse a sheet into a dictionary, settle on a texture
 * and meet in addFramesFromDictionary, which builds each frame, adds format 3 extras and files it
 * in the index under its sheet. The index ties frames to sheets in both directions and holds a
 * complete flag per sheet, which lets a repeated load by sheet name alone stop early. Aliases live
 * in a separate map that is consulted only after a direct name lookup fails.
 */
#include "engine/scene2d/sprites/SpriteFrameCache.h"

#include "engine/base/Director.h"
#include "engine/base/formats/GeometryParsers.h"
#include "engine/base/Log.h"
#include "engine/base/formats/NinePatchImageParser.h"
#include "engine/base/Utils.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/sprites/PolygonInfo.h"
#include "engine/scene2d/sprites/SpriteFrame.h"

#include <cstdlib>
#include <limits>

namespace veved2d {

namespace spriteframecache_detail {

// Holds the reference that comes with new; destroyInstance gives it back.
SpriteFrameCache* s_sharedSpriteFrameCache = nullptr;

// The value is a function static, so references to it stay valid after the call. That lets the
// lookup helpers return a reference whether or not the key exists.
const Value& noValue()
{
    static const Value none;
    return none;
}

// Unlike operator[], find works on a const map and adds no entry for a missing key. The result
// points into dict and must not outlive it.
const Value& valueAt(const ValueMap& dict, const char* key)
{
    auto it = dict.find(key);
    return it == dict.end() ? noValue() : it->second;
}

bool hasKey(const ValueMap& dict, const char* key)
{
    return dict.find(key) != dict.end();
}

// A missing key is not reported: the empty value goes through the same conversion as a stored one.
float floatAt(const ValueMap& dict, const char* key)
{
    return valueAt(dict, key).asFloat();
}

std::string stringAt(const ValueMap& dict, const char* key)
{
    return valueAt(dict, key).asString();
}

// "metadata"/<key>, or the empty value.
const Value& metadataValue(const ValueMap& dict, const char* key)
{
    const Value& metadata = valueAt(dict, "metadata");
    // A sheet may lack metadata or hold something else under that key, so the type is checked
    // before the value is read as a map.
    if (metadata.getType() != Value::Type::MAP)
        return noValue();
    return valueAt(metadata.asValueMap(), key);
}

// Texture path of a sheet loaded without one.
std::string texturePathForPlist(const ValueMap& dict, const std::string& plist)
{
    // A non-empty name in the metadata wins and is resolved relative to the sheet. Otherwise the
    // sheet's own path is reused: "ui/hero.plist" gives "ui/hero.png", and "hero" without an
    // extension gives "hero.png".
    const Value& textureFileName = metadataValue(dict, "textureFileName");
    if (textureFileName.getType() == Value::Type::STRING && !textureFileName.asString().empty())
        return FileUtils::getInstance()->fullPathFromRelativeFile(textureFileName.asString(), plist);
    const auto dot = plist.find_last_of('.');
    if (dot == std::string::npos)
        return plist + ".png";
    return plist.substr(0, dot) + ".png";
}

// Leaves *format untouched and returns false for an unknown name, which tells the caller to load
// with the current default format. Some formats have two spellings: RGB5A1 and RGBA5551 give the
// same one, as do A8 and ALPHA.
bool pixelFormatForName(const std::string& name, Texture2D::PixelFormat* format)
{
    static const std::unordered_map<std::string, Texture2D::PixelFormat> names = {
        {"RGBA8888", Texture2D::PixelFormat::RGBA8888},
        {"RGBA4444", Texture2D::PixelFormat::RGBA4444},
        {"RGB5A1", Texture2D::PixelFormat::RGB5A1},
        {"RGBA5551", Texture2D::PixelFormat::RGB5A1},
        {"RGB565", Texture2D::PixelFormat::RGB565},
        {"A8", Texture2D::PixelFormat::A8},
        {"ALPHA", Texture2D::PixelFormat::A8},
        {"I8", Texture2D::PixelFormat::I8},
        {"AI88", Texture2D::PixelFormat::AI88},
        {"ALPHA_INTENSITY", Texture2D::PixelFormat::AI88},
        {"RGB888", Texture2D::PixelFormat::RGB888},
    };
    auto it = names.find(name);
    if (it == names.end())
        return false;
    *format = it->second;
    return true;
}

// The frame a dictionary of the given format describes (formats 0 to 3).
SpriteFrame* frameForFormat(int format, const ValueMap& frameDict, Texture2D* texture)
{
    // Callers pass a format already checked by supportedFormat, so the null from the default
    // branch is only a fallback; they skip a null frame.
    switch (format) {
    case 0: {
        const Rect rect(floatAt(frameDict, "x"), floatAt(frameDict, "y"), floatAt(frameDict, "width"),
                        floatAt(frameDict, "height"));
        const Vec2 offset(floatAt(frameDict, "offsetX"), floatAt(frameDict, "offsetY"));
        // The untrimmed size is read as whole numbers and its sign is dropped, so an originalWidth
        // of -64 counts as 64.
        const int ow = std::abs(valueAt(frameDict, "originalWidth").asInt());
        const int oh = std::abs(valueAt(frameDict, "originalHeight").asInt());
        return SpriteFrame::createWithTexture(texture, rect, false, offset,
                                              Size(static_cast<float>(ow), static_cast<float>(oh)));
    }
    // Formats 1 and 2 share their keys. Only format 2 honours "rotated"; in format 1 the key is
    // ignored and the frame counts as unrotated.
    case 1:
    case 2: {
        const Rect rect = rectFromString(stringAt(frameDict, "frame"));
        const bool rotated = format == 2 && valueAt(frameDict, "rotated").asBool();
        const Vec2 offset = pointFromString(stringAt(frameDict, "offset"));
        const Size sourceSize = sizeFromString(stringAt(frameDict, "sourceSize"));
        return SpriteFrame::createWithTexture(texture, rect, rotated, offset, sourceSize);
    }
    case 3: {
        const Size spriteSize = sizeFromString(stringAt(frameDict, "spriteSize"));
        const Vec2 spriteOffset = pointFromString(stringAt(frameDict, "spriteOffset"));
        const Size spriteSourceSize = sizeFromString(stringAt(frameDict, "spriteSourceSize"));
        const Rect textureRect = rectFromString(stringAt(frameDict, "textureRect"));
        const bool textureRotated = valueAt(frameDict, "textureRotated").asBool();
        // Only the origin of textureRect is used; the size comes from spriteSize. With textureRect
        // {{10,20},{30,40}} and spriteSize {28,36} the frame's rectangle is 10, 20, 28, 36.
        return SpriteFrame::createWithTexture(texture, Rect(textureRect.origin, spriteSize), textureRotated,
                                              spriteOffset, spriteSourceSize);
    }
    default:
        return nullptr;
    }
}

// The sheet's "metadata"/"format"; false, with a log line, outside 0 to 3.
bool supportedFormat(const ValueMap& dict, const std::string& plist, const char* caller, int* format)
{
    *format = metadataValue(dict, "format").asInt();
    // The format is written to *format before this check, so the log line can show the rejected
    // number.
    if (*format >= 0 && *format <= 3)
        return true;
    log("SpriteFrameCache::%s: %s has the unsupported format %d; its frames are skipped", caller, plist.c_str(),
        *format);
    return false;
}

// Maps each alias to the frame's real name, not to the frame itself, so an alias keeps working
// when the frame is later replaced under the same name. An alias listed twice points to the frame
// handled last.
void addAliases(ValueMap& aliases, const ValueMap& frameDict, const std::string& frameName)
{
    const Value& list = valueAt(frameDict, "aliases");
    if (list.getType() != Value::Type::VECTOR)
        return;
    for (const auto& alias : list.asValueVector())
        aliases[alias.asString()] = Value(frameName);
}

} // namespace spriteframecache_detail

// These two stand in for a sheet path in the index, so frames without a file are tracked like the
// others. All sheets loaded from content share the second name, so the index cannot tell them
// apart.
const char* const SpriteFrameCache::PLIST_OF_ADD_SPRITE_FRAME = "by#addSpriteFrame()";
const char* const SpriteFrameCache::PLIST_OF_FILE_CONTENT = "by#addSpriteFramesWithFileContent()";

// ---- PlistFrameIndex ----

void SpriteFrameCache::PlistFrameIndex::addFrame(const std::string& plist, const std::string& frameName,
                                                 SpriteFrame* frame)
{
    // The three maps are updated together: the frame by name, the names of the sheet, and the
    // sheet of the name. Removal relies on the last one to find the set it must shrink.
    _frames.insert(frameName, frame);
    _plistFrames[plist].insert(frameName);
    _framePlist[frameName] = plist;
}

// The result tells whether the name was tied to a sheet, not whether a frame was stored. A frame
// whose sheet was forgotten by removePlistIndex is still erased here, yet the call returns false.
bool SpriteFrameCache::PlistFrameIndex::removeFrame(const std::string& frameName)
{
    _frames.erase(frameName);
    auto it = _framePlist.find(frameName);
    if (it == _framePlist.end())
        return false;
    const std::string plist = it->second;
    // With one frame gone the sheet no longer counts as complete, so the next
    // addSpriteFramesWithFile with its name reads it again and restores the missing frame.
    _plistComplete[plist] = false;
    auto names = _plistFrames.find(plist);
    // The set may end up empty and stays in the map; isPlistUsed therefore tests for emptiness as
    // well as presence.
    if (names != _plistFrames.end())
        names->second.erase(frameName);
    _framePlist.erase(it);
    return true;
}

bool SpriteFrameCache::PlistFrameIndex::removeFrames(const std::vector<std::string>& frameNames)
{
    bool any = false;
    // removeFrame stands on the left of the || on purpose: the other way round, the first success
    // would short-circuit the rest and leave their frames stored.
    for (const auto& name : frameNames)
        any = removeFrame(name) || any;
    return any;
}

bool SpriteFrameCache::PlistFrameIndex::removePlistIndex(const std::string& plist)
{
    auto it = _plistFrames.find(plist);
    if (it == _plistFrames.end())
        return false;
    // The name-to-sheet entries go first, because the set being walked is destroyed by the erase
    // that follows.
    for (const auto& name : it->second)
        _framePlist.erase(name);
    _plistFrames.erase(it);
    _plistComplete.erase(plist);
    return true;
}

// Callers take a null result to mean that no frame has this name.
SpriteFrame* SpriteFrameCache::PlistFrameIndex::findFrame(const std::string& frameName) const
{
    return _frames.at(frameName);
}

bool SpriteFrameCache::PlistFrameIndex::isPlistUsed(const std::string& plist) const
{
    auto it = _plistFrames.find(plist);
    return it != _plistFrames.end() && !it->second.empty();
}

// A sheet with no entry counts as incomplete. The lookup uses find, so asking about an unknown
// sheet does not create an entry.
bool SpriteFrameCache::PlistFrameIndex::isPlistComplete(const std::string& plist) const
{
    auto it = _plistComplete.find(plist);
    return it != _plistComplete.end() && it->second;
}

void SpriteFrameCache::PlistFrameIndex::setPlistComplete(const std::string& plist, bool complete)
{
    _plistComplete[plist] = complete;
}

// All four maps have to be emptied together. A complete flag left behind would make
// addSpriteFramesWithFile return early for a sheet whose frames are gone.
void SpriteFrameCache::PlistFrameIndex::clear()
{
    _frames.clear();
    _plistFrames.clear();
    _framePlist.clear();
    _plistComplete.clear();
}

// ---- SpriteFrameCache ----

SpriteFrameCache::SpriteFrameCache() = default;

SpriteFrameCache::~SpriteFrameCache() = default;

SpriteFrameCache* SpriteFrameCache::getInstance()
{
    if (!spriteframecache_detail::s_sharedSpriteFrameCache) {
        spriteframecache_detail::s_sharedSpriteFrameCache = new SpriteFrameCache();
        spriteframecache_detail::s_sharedSpriteFrameCache->init();
    }
    return spriteframecache_detail::s_sharedSpriteFrameCache;
}

void SpriteFrameCache::destroyInstance()
{
    if (spriteframecache_detail::s_sharedSpriteFrameCache) {
        spriteframecache_detail::s_sharedSpriteFrameCache->release();
        // Clearing the pointer lets a later getInstance build a fresh, empty cache instead of
        // returning the released one.
        spriteframecache_detail::s_sharedSpriteFrameCache = nullptr;
    }
}

bool SpriteFrameCache::init()
{
    // Twenty is only a starting capacity for both containers, not a limit.
    _spriteFramesAliases.reserve(20);
    _spriteFramesCache.reserveFrames(20);
    _spriteFramesCache.clear();
    return true;
}

namespace spriteframecache_detail {

// The full path of the plist, or "" after a line naming it.
std::string foundPlist(const std::string& plist)
{
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    if (fullPath.empty())
        log("SpriteFrameCache::addSpriteFramesWithFile - can not load %s: no such file in the search paths",
            plist.c_str());
    return fullPath;
}

} // namespace spriteframecache_detail

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist)
{
    // Sheets are keyed by the string the caller passes, not by the full path, so the same file
    // reached through two spellings is tracked as two sheets.
    if (_spriteFramesCache.isPlistComplete(plist))
        return;
    const std::string fullPath = spriteframecache_detail::foundPlist(plist);
    if (fullPath.empty())
        return;
    ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(fullPath);
    addFramesFromDictionary(dict, spriteframecache_detail::texturePathForPlist(dict, plist), plist);
}

// The complete flag is not consulted here, so the sheet is parsed on each call. Frames whose names
// are already stored are still kept as they are, even if the texture given now is a different one.
void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName)
{
    const std::string fullPath = spriteframecache_detail::foundPlist(plist);
    ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(fullPath);
    addFramesFromDictionary(dict, textureFileName, plist);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture)
{
    if (!texture) {
        log("SpriteFrameCache::addSpriteFramesWithFile: no texture for \"%s\"", plist.c_str());
        return;
    }
    const std::string fullPath = spriteframecache_detail::foundPlist(plist);
    ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(fullPath);
    addFramesFromDictionary(dict, texture, plist);
}

void SpriteFrameCache::addSpriteFramesWithFileContent(const std::string& plistContent, Texture2D* texture)
{
    if (!texture) {
        log("SpriteFrameCache::addSpriteFramesWithFileContent: no texture");
        return;
    }
    // The content is parsed from memory on each call. The shared sheet name may already be marked
    // complete by earlier content, which does not stop this load.
    ValueMap dict = FileUtils::getInstance()->getValueMapFromData(plistContent.c_str(),
                                                                  static_cast<int>(plistContent.size()));
    addFramesFromDictionary(dict, texture, PLIST_OF_FILE_CONTENT);
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& frameName)
{
    if (!frame)
        return;
    _spriteFramesCache.addFrame(PLIST_OF_ADD_SPRITE_FRAME, frameName, frame);
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const
{
    // Both tests are needed. A sheet without frames, or one whose names were all supplied by other
    // sheets, is marked complete but owns no names, so it reports false.
    return _spriteFramesCache.isPlistUsed(plist) && _spriteFramesCache.isPlistComplete(plist);
}

// Resolves the texture and passes on to the overload that builds the frames. If no texture comes
// back, nothing is added and the sheet is not marked complete, so a later call tries again.
void SpriteFrameCache::addFramesFromDictionary(ValueMap& dictionary, const std::string& texturePath,
                                               const std::string& plist)
{
    const std::string formatName = spriteframecache_detail::metadataValue(dictionary, "pixelFormat").asString();
    TextureCache* textureCache = Director::getInstance()->getTextureCache();
    Texture2D* texture = nullptr;
    Texture2D::PixelFormat format = Texture2D::PixelFormat::AUTO;
    if (spriteframecache_detail::pixelFormatForName(formatName, &format)) {
        // The default pixel format is shared by the whole program. It is changed only around this
        // one addImage call and then put back, so other images do not pick up this sheet's format.
        const Texture2D::PixelFormat remembered = Texture2D::getDefaultAlphaPixelFormat();
        Texture2D::setDefaultAlphaPixelFormat(format);
        texture = textureCache->addImage(texturePath);
        Texture2D::setDefaultAlphaPixelFormat(remembered);
    } else {
        texture = textureCache->addImage(texturePath);
    }
    if (texture)
        addFramesFromDictionary(dictionary, texture, plist);
}

// Builds and stores the frames of one sheet. The early return for a missing frame map or an
// unsupported format comes before the complete flag is set, so such a sheet is not taken as
// loaded.
void SpriteFrameCache::addFramesFromDictionary(ValueMap& dictionary, Texture2D* texture, const std::string& plist)
{
    using namespace spriteframecache_detail;
    const Value& framesValue = valueAt(dictionary, "frames");
    int format = 0;
    if (framesValue.getType() != Value::Type::MAP
        || !supportedFormat(dictionary, plist, "addFramesFromDictionary", &format))
        return;
    // Used only to turn polygon texture coordinates into fractions. If the metadata has no size it
    // keeps its default, and buildPolygonInfo decides whether that will do.
    Size textureSize;
    const Value& sizeValue = metadataValue(dictionary, "size");
    if (!sizeValue.isNull())
        textureSize = sizeFromString(sizeValue.asString());

    const std::string textureFile = Director::getInstance()->getTextureCache()->getTextureFilePath(texture);
    Image* ninePatchImage = nullptr;

    for (const auto& entry : framesValue.asValueMap()) {
        const std::string& frameName = entry.first;
        // The first frame stored under a name wins, and the whole entry is skipped, including its
        // aliases. Replacing stored frames is the job of reloadFramesFromDictionary.
        if (_spriteFramesCache.findFrame(frameName))
            continue;
        const ValueMap& frameDict = entry.second.asValueMap();
        SpriteFrame* frame = frameForFormat(format, frameDict, texture);
        if (!frame)
            continue;

        // Aliases, polygon mesh and anchor are read only from format 3 sheets; in the older
        // formats these keys are ignored.
        if (format == 3) {
            addAliases(_spriteFramesAliases, frameDict, frameName);
            if (hasKey(frameDict, "vertices")) {
                PolygonInfo polygon;
                // The untrimmed size goes in as the sprite size, because the vertices are flipped
                // within its height. If the lists are rejected, the frame is still stored, only
                // without a mesh.
                if (buildPolygonInfo(textureSize, sizeFromString(stringAt(frameDict, "spriteSourceSize")),
                                     utils::parseIntegerList(stringAt(frameDict, "vertices")),
                                     utils::parseIntegerList(stringAt(frameDict, "verticesUV")),
                                     utils::parseIntegerList(stringAt(frameDict, "triangles")), polygon,
                                     frameName))
                    frame->setPolygonInfo(polygon);
            }
            if (hasKey(frameDict, "anchor"))
                frame->setAnchorPoint(pointFromString(stringAt(frameDict, "anchor")));
        }

        if (texture && NinePatchImageParser::isNinePatchImage(frameName)) {
            // The sheet's image is opened when the first nine-patch frame turns up and reused for
            // the rest, so a sheet without such frames never pays for decoding it a second time.
            if (!ninePatchImage) {
                ninePatchImage = new Image();
                ninePatchImage->initWithImageFile(textureFile);
            }
            NinePatchImageParser parser;
            parser.setSpriteFrameInfo(ninePatchImage, frame->getRectInPixels(), frame->isRotated());
            // The insets are kept on the texture under the frame's pointer, which is why
            // removeUnusedSpriteFrames takes them off again before it lets a frame go.
            texture->setCapInsetsForFrame(frame, parser.parseCapInset());
        }

        _spriteFramesCache.addFrame(plist, frameName, frame);
    }
    // Set after the loop, so the flag stands only once all entries have been gone through.
    _spriteFramesCache.setPlistComplete(plist, true);
    if (ninePatchImage)
        ninePatchImage->release();
}

// Checks all the input before it allocates or changes anything, which is how a false return leaves
// the polygon as it was. Vertices and texture coordinates are flat lists of x, y pairs.
bool SpriteFrameCache::buildPolygonInfo(const Size& textureSize, const Size& spriteSize,
                                        const std::vector<int>& vertices, const std::vector<int>& verticesUV,
                                        const std::vector<int>& triangles, PolygonInfo& polygon,
                                        const std::string& frameName)
{
    const size_t count = vertices.size() / 2;
    const char* fault = nullptr;
    // Indices are stored as unsigned short, so the vertex count is bounded before the narrowing
    // cast further down. Together with the range check on the triangles, no index can wrap.
    if (count > std::numeric_limits<unsigned short>::max())
        fault = "has more than 65535 vertices";
    else if (verticesUV.size() < count * 2)
        fault = "has fewer texture coordinates than vertices";
    else if (textureSize.width == 0.0f || textureSize.height == 0.0f)
        fault = "needs a non-zero texture \"size\" in the metadata";
    else {
        for (int index : triangles) {
            if (index < 0 || static_cast<size_t>(index) >= count) {
                fault = "has a triangle index outside its vertices";
                break;
            }
        }
    }
    if (fault) {
        log("SpriteFrameCache::buildPolygonInfo: the polygon of frame %s %s; it is drawn as a quad",
            frameName.c_str(), fault);
        return false;
    }

    const float scale = Director::getInstance()->getContentScaleFactor();
    auto* verts = new PosColorTexVertex[count];
    for (size_t i = 0; i < count; ++i) {
        PosColorTexVertex& v = verts[i];
        // The sheet measures y from the top and the mesh from the bottom, so y is flipped before
        // scaling to points. With height 100 and scale 2, the vertex 40, 30 becomes 20, 35.
        v.vertices = Vec3(static_cast<float>(vertices[2 * i]) / scale,
                          (spriteSize.height - static_cast<float>(vertices[2 * i + 1])) / scale, 0.0f);
        v.colors = Color4B(255, 255, 255, 255);
        // Texture coordinates are pixels divided by the sheet's size, neither flipped nor scaled:
        // 256 in a sheet 1024 wide gives 0.25.
        v.texCoords.u = static_cast<float>(verticesUV[2 * i]) / textureSize.width;
        v.texCoords.v = static_cast<float>(verticesUV[2 * i + 1]) / textureSize.height;
    }
    auto* indices = new unsigned short[triangles.size()];
    for (size_t i = 0; i < triangles.size(); ++i)
        indices[i] = static_cast<unsigned short>(triangles[i]);

    // The polygon's previous arrays are released before the pointers are overwritten; afterwards
    // it holds the two arrays allocated here.
    polygon.releaseVertsAndIndices();
    polygon.triangles.verts = verts;
    polygon.triangles.indices = indices;
    polygon.triangles.vertCount = static_cast<int>(count);
    polygon.triangles.indexCount = static_cast<int>(triangles.size());
    polygon.setRect(Rect(0.0f, 0.0f, spriteSize.width, spriteSize.height));
    return true;
}

// A real frame name takes precedence over an alias with the same text. Aliases are followed for
// one step only, and an alias whose frame has been removed gives null.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name)
{
    SpriteFrame* frame = _spriteFramesCache.findFrame(name);
    if (frame)
        return frame;
    auto alias = _spriteFramesAliases.find(name);
    if (alias != _spriteFramesAliases.end()) {
        const std::string frameName = alias->second.asString();
        if (!frameName.empty())
            return _spriteFramesCache.findFrame(frameName);
    }
    return nullptr;
}

void SpriteFrameCache::removeSpriteFrames()
{
    _spriteFramesAliases.clear();
    _spriteFramesCache.clear();
}

void SpriteFrameCache::removeUnusedSpriteFrames()
{
    // Names are collected first and removed afterwards, since erasing entries from the map while
    // walking it would invalidate the iteration.
    std::vector<std::string> unused;
    for (const auto& entry : _spriteFramesCache.getFrames()) {
        SpriteFrame* frame = entry.second;
        // A count of one is the cache's own reference. Frames that a sprite or other code has
        // retained have a higher count and stay.
        if (frame->getReferenceCount() == 1) {
            unused.push_back(entry.first);
            // The insets must go while the frame still exists: removeFrames drops what may be the
            // last reference, and the pointer that serves as the key would then dangle.
            if (Texture2D* texture = frame->getTexture())
                texture->removeCapInsetsForFrame(frame);
        }
    }
    _spriteFramesCache.removeFrames(unused);
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name)
{
    if (name.empty())
        return;
    auto alias = _spriteFramesAliases.find(name);
    if (alias != _spriteFramesAliases.end()) {
        const std::string frameName = alias->second.asString();
        if (!frameName.empty())
            _spriteFramesAliases.erase(frameName);
    }
    // Goes through the index, so the sheet that supplied the frame also stops counting as
    // complete.
    _spriteFramesCache.removeFrame(name);
}

// The sheet is read again to learn which names it lists. If that yields nothing, the call ends
// with the stored frames and the index unchanged.
void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist)
{
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(fullPath);
    if (dict.empty())
        return;
    removeFramesInDictionary(dict);
    // Drops what the index still holds for the sheet, including names that the file no longer
    // lists. Frames under such names stay stored but belong to no sheet.
    _spriteFramesCache.removePlistIndex(plist);
}

void SpriteFrameCache::removeSpriteFramesFromFileContent(const std::string& plistContent)
{
    ValueMap dict = FileUtils::getInstance()->getValueMapFromData(plistContent.c_str(),
                                                                  static_cast<int>(plistContent.size()));
    if (!dict.empty())
        removeFramesInDictionary(dict);
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture)
{
    std::vector<std::string> names;
    for (const auto& entry : _spriteFramesCache.getFrames()) {
        // Textures are compared by pointer. For a frame made from a file name, getTexture asks the
        // texture cache at this moment.
        if (entry.second && entry.second->getTexture() == texture)
            names.push_back(entry.first);
    }
    _spriteFramesCache.removeFrames(names);
}

// Removal goes by name alone, so a stored frame with a listed name is dropped even when another
// sheet supplied it.
void SpriteFrameCache::removeFramesInDictionary(ValueMap& dictionary)
{
    const Value& framesValue = spriteframecache_detail::valueAt(dictionary, "frames");
    if (framesValue.getType() != Value::Type::MAP)
        return;
    std::vector<std::string> names;
    for (const auto& entry : framesValue.asValueMap()) {
        if (_spriteFramesCache.findFrame(entry.first))
            names.push_back(entry.first);
    }
    _spriteFramesCache.removeFrames(names);
}

// A true result says only that the sheet had frames in the index; it does not tell whether the
// texture was reloaded.
bool SpriteFrameCache::reloadTexture(const std::string& plist)
{
    if (!_spriteFramesCache.isPlistUsed(plist))
        return false;
    _spriteFramesCache.removePlistIndex(plist);

    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(fullPath);
    // The path is worked out from the sheet as in addSpriteFramesWithFile without a texture
    // argument, so it does not depend on which texture the frames were first loaded with.
    const std::string texturePath = spriteframecache_detail::texturePathForPlist(dict, plist);
    TextureCache* textureCache = Director::getInstance()->getTextureCache();
    if (textureCache->reloadTexture(texturePath)) {
        if (Texture2D* texture = textureCache->getTextureForKey(texturePath))
            reloadFramesFromDictionary(dict, texture, plist);
    }
    return true;
}

// Builds new frame objects rather than updating the old ones, so a pointer fetched before the
// reload does not show the new data; fetch the frame again by name.
void SpriteFrameCache::reloadFramesFromDictionary(ValueMap& dictionary, Texture2D* texture,
                                                  const std::string& plist)
{
    using namespace spriteframecache_detail;
    const Value& framesValue = valueAt(dictionary, "frames");
    int format = 0;
    if (framesValue.getType() != Value::Type::MAP
        || !supportedFormat(dictionary, plist, "reloadFramesFromDictionary", &format))
        return;
    for (const auto& entry : framesValue.asValueMap()) {
        const std::string& frameName = entry.first;
        // The old frame is removed without a check, where loading would skip a name already
        // stored. If no new frame can be made, the name stays absent.
        _spriteFramesCache.removeFrame(frameName);
        const ValueMap& frameDict = entry.second.asValueMap();
        SpriteFrame* frame = frameForFormat(format, frameDict, texture);
        if (!frame)
            continue;
        if (format == 3)
            addAliases(_spriteFramesAliases, frameDict, frameName);
        _spriteFramesCache.addFrame(plist, frameName, frame);
    }
}

} // namespace veved2d

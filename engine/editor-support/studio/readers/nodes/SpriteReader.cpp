/*
 * Converts a sprite element from XML to a binary property table, and configures a sprite from that
 * table. The image is either a file of its own (resource type 0) or a frame of a sprite sheet
 * (type 1), and the type chosen on export decides how the path is looked up on loading. Common
 * properties go through NodeReader first; image, blend function, colour and flipping are then
 * applied to the sprite itself.
 */
#include "engine/editor-support/studio/readers/nodes/SpriteReader.h"

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/format/CsbConverter.h"
#include "engine/editor-support/studio/readers/ReaderSupport.h"
#include "engine/editor-support/studio/readers/nodes/NodeReader.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"

namespace vevedstudio {

using namespace csb;

namespace {
const veved2d::ObjectFactory::TInfo spriteReaderFactoryRecord("SpriteReader", &SpriteReader::createInstance);
}

VEVED_READER_INSTANCE(SpriteReader)

flatbuffers::Offset<flatbuffers::Table> SpriteReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                         flatbuffers::FlatBufferBuilder* builder)
{
    auto nodeProps = NodeReader::getInstance()->createPropsFromXML(objectData, builder);
    const readers::XmlResource res = readers::xmlResource(objectData, "FileData");
    int type = 0;
    // Without a given type the image counts as a separate file, type 0. For a sheet frame the
    // plist is also handed to the converter, since the frame can be found by name only once its
    // sheet is known.
    if (res.hasType) {
        auto* converter = CsbConverter::getInstance();
        type = converter->getResourceType(res.type);
        if (type == 1)
            converter->addTexture(builder, res.plist);
    }
    const CsbBlendFunc blend = readers::xmlBlendFunc(objectData);
    auto plist = builder->CreateString(res.plist);
    auto path = builder->CreateString(res.path);
    auto fileData = CreateResourceData(*builder, path, plist, type);
    auto props = CreateCsbSpriteProps(*builder, flatbuffers::Offset<CsbNodeProps>(nodeProps.o), fileData, &blend);
    return flatbuffers::Offset<flatbuffers::Table>(props.o);
}

void SpriteReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* spriteOptions)
{
    const auto* t = readers::tableAs<CsbSpriteProps>(spriteOptions);
    const auto* nodeProps = t->nodeProps();
    NodeReader::getInstance()->setPropsFromTable(node, reinterpret_cast<const flatbuffers::Table*>(nodeProps));

    // A node that is not a sprite keeps the common properties applied above and gets nothing more.
    auto* sprite = dynamic_cast<veved2d::Sprite*>(node);
    if (!sprite)
        return;
    if (const ResourceData* res = t->fileData()) {
        const std::string path = readers::text(res->path());
        if (res->resourceType() == 0) {
            if (!path.empty() && veved2d::FileUtils::getInstance()->isFileExist(path))
                sprite->setTexture(path);
        } else if (res->resourceType() == 1) {
            // For a sheet frame the path is the frame's name, not a file. The frame must already
            // be in the cache; if it is not, the sprite's image stays as it was.
            if (auto* frame = veved2d::SpriteFrameCache::getInstance()->getSpriteFrameByName(path))
                sprite->setSpriteFrame(frame);
        }
    }
    if (const CsbBlendFunc* blend = t->blendFunc())
        sprite->setBlendFunc(veved2d::BlendFunc{static_cast<uint32_t>(blend->src()), static_cast<uint32_t>(blend->dst())});

    const auto* common = readers::tableAs<CsbNodeProps>(reinterpret_cast<const flatbuffers::Table*>(nodeProps));
    // Full opacity and white are skipped, so they do not reset a sprite that already has other
    // values. A colour of (255, 0, 0) with alpha 128 sets opacity 128 and a red tint.
    if (const CsbColor* c = common->cColor()) {
        if (c->a() != 255)
            sprite->setOpacity(c->a());
        if (c->r() != 255 || c->g() != 255 || c->b() != 255)
            sprite->setColor(veved2d::Color3B(c->r(), c->g(), c->b()));
    }
    // Flipping is only ever switched on here; a false flag leaves the sprite's current state.
    if (common->flipX())
        sprite->setFlippedX(true);
    if (common->flipY())
        sprite->setFlippedY(true);
}

veved2d::Node* SpriteReader::createNodeFromTable(const flatbuffers::Table* spriteOptions)
{
    veved2d::Sprite* sprite = veved2d::Sprite::create();
    setPropsFromTable(sprite, spriteOptions);
    return sprite;
}

} // namespace vevedstudio

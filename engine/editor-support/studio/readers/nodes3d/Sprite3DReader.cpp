/*
 * Stores a 3D model element as the Node3DReader table plus a model file, an animation switch, a
 * flip switch and a light flag, and rebuilds the sprite from them. createNodeFromTable loads the
 * model first, then setPropsFromTable adds animation, colour, culling and light before
 * Node3DReader applies the placement. Two small helpers give both steps the same path and the same
 * test for an existing file.
 */
#include "engine/editor-support/studio/readers/nodes3d/Sprite3DReader.h"

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/readers/ReaderSupport.h"
#include "engine/editor-support/studio/readers/nodes3d/Node3DReader.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/actions/CompositeActions.h"
#include "engine/scene3d/skeleton/Animate3D.h"
#include "engine/scene3d/skeleton/Animation3D.h"
#include "engine/scene3d/nodes/Sprite3D.h"

#include <tinyxml2.h>

namespace vevedstudio {

using namespace csb;

namespace {

const veved2d::ObjectFactory::TInfo sprite3DReaderFactoryRecord("Sprite3DReader", &Sprite3DReader::createInstance);

// The OpenGL value that names the front faces.
constexpr uint32_t kCullFront = 1028;

// A table without file data gives an empty path, which modelFileExists then rejects before asking
// the file system.
std::string modelPath(const CsbSprite3DProps* t)
{
    return t->fileData() ? readers::text(t->fileData()->path()) : std::string();
}

bool modelFileExists(const std::string& path)
{
    return !path.empty() && veved2d::FileUtils::getInstance()->isFileExist(path);
}

} // namespace

VEVED_READER_INSTANCE(Sprite3DReader)

flatbuffers::Offset<flatbuffers::Table> Sprite3DReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                           flatbuffers::FlatBufferBuilder* builder)
{
    auto node3DProps = Node3DReader::getInstance()->createPropsFromXML(objectData, builder);
    auto fileData = Node3DReader::xmlFile3D(objectData, builder);
    const bool runAction = readers::xmlBool(objectData->Attribute("RunAction3D"));
    const bool flipped = readers::xmlBool(objectData->Attribute("IsFlipped"));
    // Starts from 0, so a missing or unknown LightFlag is stored as 0 and becomes mask 1 when the
    // table is applied.
    const int lightFlag = Node3DReader::lightFlagOf(objectData->Attribute("LightFlag"), 0);
    auto props = CreateCsbSprite3DProps(*builder, flatbuffers::Offset<CsbNode3DProps>(node3DProps.o), fileData,
                                        runAction, flipped, lightFlag);
    return flatbuffers::Offset<flatbuffers::Table>(props.o);
}

void Sprite3DReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* sprite3DOptions)
{
    const auto* t = readers::tableAs<CsbSprite3DProps>(sprite3DOptions);
    const auto* node3DTable = reinterpret_cast<const flatbuffers::Table*>(t->node3DProps());
    // A node of another type skips the sprite part but still gets its 3D properties at the end.
    auto* sprite = dynamic_cast<veved2d::Sprite3D*>(node);
    if (sprite) {
        const std::string path = modelPath(t);
        // The animation is taken from the model file itself, so it needs the same path. If the
        // animation or its action can't be created, the sprite simply stays still.
        if (t->runAction3D() && modelFileExists(path)) {
            if (veved2d::Animation3D* animation = veved2d::Animation3D::create(path, "")) {
                if (veved2d::Animate3D* animate = veved2d::Animate3D::create(animation))
                    sprite->runAction(veved2d::RepeatForever::create(animate));
            }
        }
        const auto* node3D = readers::tableAs<CsbNode3DProps>(node3DTable);
        // The colour lives two levels down: sprite table, 3D table, common table.
        const auto* common = readers::tableAs<CsbNodeProps>(reinterpret_cast<const flatbuffers::Table*>(node3D->nodeProps()));
        if (const CsbColor* c = common->cColor()) {
            // Full opacity and white count as "not set" and leave the sprite's own values alone. A
            // colour of (255, 0, 255) differs in one channel and is applied whole.
            if (c->a() != 255)
                sprite->setOpacity(c->a());
            if (c->r() != 255 || c->g() != 255 || c->b() != 255)
                sprite->setColor(veved2d::Color3B(c->r(), c->g(), c->b()));
        }
        // A flipped model drops its front faces and shows the back ones, with culling switched on
        // so that the chosen side takes effect.
        if (t->isFlipped()) {
            sprite->setCullFaceEnabled(true);
            sprite->setCullFace(kCullFront);
        }
        // A stored flag of 0 falls back to the first light bit: "LIGHT2" gives mask 4, no flag
        // gives mask 1.
        sprite->setLightMask(t->lightFlag() > 0 ? static_cast<unsigned int>(t->lightFlag()) : 1u);
    }
    Node3DReader::getInstance()->setPropsFromTable(node, node3DTable);
}

veved2d::Node* Sprite3DReader::createNodeFromTable(const flatbuffers::Table* sprite3DOptions)
{
    const auto* t = readers::tableAs<CsbSprite3DProps>(sprite3DOptions);
    veved2d::Sprite3D* sprite = veved2d::Sprite3D::create();
    const std::string path = modelPath(t);
    // When the file is missing, the sprite stays without a model but still receives its
    // properties.
    if (modelFileExists(path))
        sprite->initWithFile(path);
    setPropsFromTable(sprite, sprite3DOptions);
    return sprite;
}

} // namespace vevedstudio

/*
 * Creates the nodes for the layer, menu, sprite, label, scroll view, control and particle elements
 * of a builder document and applies stored properties to them by name. A loader's newNode makes
 * the node; its applyProp methods, one per kind of value, compare the property name and call the
 * matching setter. A name that an override does not know goes to the same method of its base
 * loader, so a derived loader adds to the names its base handles. The node is downcast without a
 * check, so a loader must be given only nodes of its own type.
 */
#include "engine/editor-support/builder/ClassLoaders.h"

#include "engine/base/Log.h"
#include "engine/base/WeakRef.h"
#include "engine/editor-support/builder/CCBReader.h"
#include "engine/extensions/GUI/ControlButton.h"
#include "engine/extensions/GUI/ScrollView.h"
#include "engine/renderer/textures/FontDefinition.h"
#include "engine/scene2d/nodes/Layer.h"
#include "engine/scene2d/menus/Menu.h"
#include "engine/scene2d/menus/MenuItem.h"
#include "engine/scene2d/nodes/Protocols.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/particles/ParticleSystemQuad.h"
#include "engine/scene2d/particles/ParticlesFromFile.h"
#include "engine/scene2d/text/Label.h"
#include "engine/ui/widget/Scale9Sprite.h"

#include <cstring>

using veved2d::Node;
using veved2d::extension::Control;
using veved2d::extension::ControlButton;

namespace vevedbuilder {

namespace {

// Compares the whole name, case included, so "color" does not match "startColor". Neither pointer
// may be null.
bool is(const char* propertyName, const char* name)
{
    return std::strcmp(propertyName, name) == 0;
}

// The cast looks for the blending interface on the actual object at run time, because a Node
// pointer alone does not offer it. A node without that interface keeps its blending, and nothing
// is logged.
void setBlend(Node* node, const veved2d::BlendFunc& blendFunc)
{
    if (auto* blending = dynamic_cast<veved2d::BlendProtocol*>(node))
        blending->setBlendFunc(blendFunc);
}

// An enumerated value a setter cannot take.
bool inRange(const char* propertyName, int value, int lowest, int highest)
{
    // Both ends are included: with 0 and 2 the values 0, 1 and 2 pass, while -1 and 3 are logged
    // and refused. Callers test before casting to an enum, so a refused value leaves the node's
    // current setting alone.
    if (value >= lowest && value <= highest)
        return true;
    veved2d::log("CCBReader: value %d of property '%s' is out of range", value, propertyName);
    return false;
}

// The control state of a "|1", "|2" or "|3" suffix after the name; false
// for another name.
bool stateOf(const char* propertyName, const char* name, Control::State& state)
{
    const size_t length = std::strlen(name);
    // The bar must follow the prefix directly. "titleTTF|1" is refused for "title" because a T
    // stands where the bar is expected, so "title", "titleTTF" and "titleTTFSize" do not take each
    // other's properties. "title|12" is refused too, as only one digit may follow.
    if (std::strncmp(propertyName, name, length) != 0 || propertyName[length] != '|' || propertyName[length + 2] != 0)
        return false;
    switch (propertyName[length + 1]) {
    case '1':
        state = Control::State::NORMAL;
        return true;
    case '2':
        state = Control::State::HIGHLIGHTED;
        return true;
    case '3':
        state = Control::State::DISABLED;
        return true;
    default:
        // A suffix such as "|4" ends here. The state is left unwritten whenever the result is
        // false, and callers declare it without a value, so they may read it only after a true
        // result.
        return false;
    }
}

} // namespace

// LayerLoader

Node* LayerLoader::newNode(Node*, CCBReader*)
{
    // The parent and the reader are not used, here or in the other newNode methods below;
    // attaching the node is left to the caller.
    return veved2d::Layer::create();
}

void LayerLoader::applyPropBool(Node* node, Node* parent, const char* propertyName, bool value, CCBReader* ccbReader)
{
    auto* layer = static_cast<veved2d::Layer*>(node);
    // The mouse and keyboard flags are recognised but change nothing on the layer. Returning for
    // them keeps these names from going on to NodeLoader, where the unmatched ones end up.
    if (is(propertyName, "isTouchEnabled"))
        layer->setTouchEnabled(value);
    else if (is(propertyName, "isAccelerometerEnabled"))
        layer->setAccelerometerEnabled(value);
    else if (is(propertyName, "isMouseEnabled") || is(propertyName, "isKeyboardEnabled"))
        return;
    else
        NodeLoader::applyPropBool(node, parent, propertyName, value, ccbReader);
}

// LayerColorLoader

Node* LayerColorLoader::newNode(Node*, CCBReader*)
{
    // Made without a colour or size; these come afterwards, one property at a time, through the
    // applyProp methods.
    return veved2d::LayerColor::create();
}

void LayerColorLoader::applyPropColor3(Node* node, Node* parent, const char* propertyName,
                                       const veved2d::Color3B& color, CCBReader* ccbReader)
{
    // The colour setter is a member of Node, so no downcast is needed. Other colour names pass to
    // LayerLoader.
    if (is(propertyName, "color"))
        node->setColor(color);
    else
        LayerLoader::applyPropColor3(node, parent, propertyName, color, ccbReader);
}

void LayerColorLoader::applyPropByte(Node* node, Node* parent, const char* propertyName, unsigned char value,
                                     CCBReader* ccbReader)
{
    // The byte is used as it is, from 0 for fully transparent to 255 for opaque.
    if (is(propertyName, "opacity"))
        node->setOpacity(value);
    else
        LayerLoader::applyPropByte(node, parent, propertyName, value, ccbReader);
}

void LayerColorLoader::applyPropBlendFunc(Node* node, Node* parent, const char* propertyName,
                                          const veved2d::BlendFunc& blendFunc, CCBReader* ccbReader)
{
    // Blending goes through setBlend, which asks the node for the interface instead of assuming a
    // layer type.
    if (is(propertyName, "blendFunc"))
        setBlend(node, blendFunc);
    else
        LayerLoader::applyPropBlendFunc(node, parent, propertyName, blendFunc, ccbReader);
}

// LayerGradientLoader

Node* LayerGradientLoader::newNode(Node*, CCBReader*)
{
    return veved2d::LayerGradient::create();
}

// Unmatched names go straight to LayerLoader, not LayerColorLoader. The plain "color" name is
// therefore not handled at this level: a gradient takes a separate start and end colour.
void LayerGradientLoader::applyPropColor3(Node* node, Node* parent, const char* propertyName,
                                          const veved2d::Color3B& color, CCBReader* ccbReader)
{
    auto* gradient = static_cast<veved2d::LayerGradient*>(node);
    if (is(propertyName, "startColor"))
        gradient->setStartColor(color);
    else if (is(propertyName, "endColor"))
        gradient->setEndColor(color);
    else
        LayerLoader::applyPropColor3(node, parent, propertyName, color, ccbReader);
}

// Follows the same split as the colours: each end of the gradient has its own opacity, and the
// plain "opacity" name is left to the base loaders.
void LayerGradientLoader::applyPropByte(Node* node, Node* parent, const char* propertyName, unsigned char value,
                                        CCBReader* ccbReader)
{
    auto* gradient = static_cast<veved2d::LayerGradient*>(node);
    if (is(propertyName, "startOpacity"))
        gradient->setStartOpacity(value);
    else if (is(propertyName, "endOpacity"))
        gradient->setEndOpacity(value);
    else
        LayerLoader::applyPropByte(node, parent, propertyName, value, ccbReader);
}

void LayerGradientLoader::applyPropPoint(Node* node, Node* parent, const char* propertyName,
                                         const veved2d::Vec2& point, CCBReader* ccbReader)
{
    // The direction of the gradient is handed over as stored; it is neither normalised nor scaled
    // here.
    if (is(propertyName, "vector"))
        static_cast<veved2d::LayerGradient*>(node)->setVector(point);
    else
        LayerLoader::applyPropPoint(node, parent, propertyName, point, ccbReader);
}

void LayerGradientLoader::applyPropBlendFunc(Node* node, Node* parent, const char* propertyName,
                                             const veved2d::BlendFunc& blendFunc, CCBReader* ccbReader)
{
    // Repeated from LayerColorLoader because the fallback of this loader skips that class.
    if (is(propertyName, "blendFunc"))
        setBlend(node, blendFunc);
    else
        LayerLoader::applyPropBlendFunc(node, parent, propertyName, blendFunc, ccbReader);
}

// MenuLoader

Node* MenuLoader::newNode(Node*, CCBReader*)
{
    // The size is reset to zero right after creation, so the menu starts out empty whatever size
    // create gave it, and a size property applied later can still replace it. The test keeps a
    // failed create from being dereferenced; the null is then returned to the caller.
    veved2d::Menu* menu = veved2d::Menu::create();
    if (menu)
        menu->setContentSize(veved2d::Size(0, 0));
    return menu;
}

// SpriteLoader

Node* SpriteLoader::newNode(Node*, CCBReader*)
{
    // Created without an image; the frame arrives later as the "displayFrame" property.
    return veved2d::Sprite::create();
}

void SpriteLoader::applyPropSpriteFrame(Node* node, Node* parent, const char* propertyName,
                                        veved2d::SpriteFrame* spriteFrame, CCBReader* ccbReader)
{
    // The name and the frame are tested separately on purpose. With a null frame the sprite keeps
    // what it shows, and the property still counts as handled, so it does not fall through to
    // NodeLoader. Merging the two conditions would change that.
    if (is(propertyName, "displayFrame")) {
        if (spriteFrame)
            static_cast<veved2d::Sprite*>(node)->setSpriteFrame(spriteFrame);
    } else {
        NodeLoader::applyPropSpriteFrame(node, parent, propertyName, spriteFrame, ccbReader);
    }
}

void SpriteLoader::applyPropFlip(Node* node, Node* parent, const char* propertyName, const BoolPair& flip,
                                 CCBReader* ccbReader)
{
    // The first flag mirrors horizontally and the second vertically, so {true, false} flips only
    // left to right. Both are written each time, which means a false also clears a flip set
    // earlier.
    if (is(propertyName, "flip")) {
        static_cast<veved2d::Sprite*>(node)->setFlippedX(flip[0]);
        static_cast<veved2d::Sprite*>(node)->setFlippedY(flip[1]);
    } else {
        NodeLoader::applyPropFlip(node, parent, propertyName, flip, ccbReader);
    }
}

void SpriteLoader::applyPropByte(Node* node, Node* parent, const char* propertyName, unsigned char value,
                                 CCBReader* ccbReader)
{
    // Goes through the setter on Node, so the sprite type does not matter here.
    if (is(propertyName, "opacity"))
        node->setOpacity(value);
    else
        NodeLoader::applyPropByte(node, parent, propertyName, value, ccbReader);
}

void SpriteLoader::applyPropColor3(Node* node, Node* parent, const char* propertyName, const veved2d::Color3B& color,
                                   CCBReader* ccbReader)
{
    if (is(propertyName, "color"))
        node->setColor(color);
    else
        NodeLoader::applyPropColor3(node, parent, propertyName, color, ccbReader);
}

void SpriteLoader::applyPropBlendFunc(Node* node, Node* parent, const char* propertyName,
                                      const veved2d::BlendFunc& blendFunc, CCBReader* ccbReader)
{
    // A sprite lacking the blending interface would simply be left unchanged by setBlend.
    if (is(propertyName, "blendFunc"))
        setBlend(node, blendFunc);
    else
        NodeLoader::applyPropBlendFunc(node, parent, propertyName, blendFunc, ccbReader);
}

// LabelBMFontLoader

Node* LabelBMFontLoader::newNode(Node*, CCBReader*)
{
    // An empty label. The font file and the text come as two separate properties, and neither
    // handler below touches the other's value.
    return veved2d::Label::create();
}

void LabelBMFontLoader::applyPropColor3(Node* node, Node* parent, const char* propertyName,
                                        const veved2d::Color3B& color, CCBReader* ccbReader)
{
    // Label colour is set through Node, as for sprites and coloured layers.
    if (is(propertyName, "color"))
        node->setColor(color);
    else
        NodeLoader::applyPropColor3(node, parent, propertyName, color, ccbReader);
}

void LabelBMFontLoader::applyPropByte(Node* node, Node* parent, const char* propertyName, unsigned char value,
                                      CCBReader* ccbReader)
{
    if (is(propertyName, "opacity"))
        node->setOpacity(value);
    else
        NodeLoader::applyPropByte(node, parent, propertyName, value, ccbReader);
}

void LabelBMFontLoader::applyPropBlendFunc(Node* node, Node* parent, const char* propertyName,
                                           const veved2d::BlendFunc& blendFunc, CCBReader* ccbReader)
{
    if (is(propertyName, "blendFunc"))
        setBlend(node, blendFunc);
    else
        NodeLoader::applyPropBlendFunc(node, parent, propertyName, blendFunc, ccbReader);
}

void LabelBMFontLoader::applyPropFntFile(Node* node, Node* parent, const char* propertyName,
                                         const std::string& fntFile, CCBReader* ccbReader)
{
    // Only the font is replaced, with no offset for the glyph image; the text is set by the
    // "string" property.
    if (is(propertyName, "fntFile"))
        static_cast<veved2d::Label*>(node)->setBMFontFilePath(fntFile, veved2d::Vec2::ZERO, 0);
    else
        NodeLoader::applyPropFntFile(node, parent, propertyName, fntFile, ccbReader);
}

void LabelBMFontLoader::applyPropText(Node* node, Node* parent, const char* propertyName, const std::string& text,
                                      CCBReader* ccbReader)
{
    // The text is shown exactly as passed in; any translation or other lookup would have to happen
    // before this call.
    if (is(propertyName, "string"))
        static_cast<veved2d::Label*>(node)->setString(text);
    else
        NodeLoader::applyPropText(node, parent, propertyName, text, ccbReader);
}

// LabelTTFLoader

Node* LabelTTFLoader::newNode(Node*, CCBReader*)
{
    // Makes the same Label class as LabelBMFontLoader. What tells the two apart is the set of
    // properties they accept: this one takes a font name, size, alignment and dimensions instead
    // of a font file.
    return veved2d::Label::create();
}

void LabelTTFLoader::applyPropColor3(Node* node, Node* parent, const char* propertyName,
                                     const veved2d::Color3B& color, CCBReader* ccbReader)
{
    if (is(propertyName, "color"))
        node->setColor(color);
    else
        NodeLoader::applyPropColor3(node, parent, propertyName, color, ccbReader);
}

void LabelTTFLoader::applyPropByte(Node* node, Node* parent, const char* propertyName, unsigned char value,
                                   CCBReader* ccbReader)
{
    if (is(propertyName, "opacity"))
        node->setOpacity(value);
    else
        NodeLoader::applyPropByte(node, parent, propertyName, value, ccbReader);
}

void LabelTTFLoader::applyPropBlendFunc(Node* node, Node* parent, const char* propertyName,
                                        const veved2d::BlendFunc& blendFunc, CCBReader* ccbReader)
{
    if (is(propertyName, "blendFunc"))
        setBlend(node, blendFunc);
    else
        NodeLoader::applyPropBlendFunc(node, parent, propertyName, blendFunc, ccbReader);
}

void LabelTTFLoader::applyPropFontName(Node* node, Node* parent, const char* propertyName,
                                       const std::string& fontName, CCBReader* ccbReader)
{
    // The name is given to the system font setter, and the size below goes to its system font
    // counterpart. The two must stay paired: switching only one to another kind of font would
    // leave the other without effect on it.
    if (is(propertyName, "fontName"))
        static_cast<veved2d::Label*>(node)->setSystemFontName(fontName);
    else
        NodeLoader::applyPropFontName(node, parent, propertyName, fontName, ccbReader);
}

void LabelTTFLoader::applyPropText(Node* node, Node* parent, const char* propertyName, const std::string& text,
                                   CCBReader* ccbReader)
{
    if (is(propertyName, "string"))
        static_cast<veved2d::Label*>(node)->setString(text);
    else
        NodeLoader::applyPropText(node, parent, propertyName, text, ccbReader);
}

void LabelTTFLoader::applyPropScaledFloat(Node* node, Node* parent, const char* propertyName, float value,
                                          CCBReader* ccbReader)
{
    // The size is passed on as received. No resolution factor is applied here, so the caller must
    // already have done so if one is wanted.
    if (is(propertyName, "fontSize"))
        static_cast<veved2d::Label*>(node)->setSystemFontSize(value);
    else
        NodeLoader::applyPropScaledFloat(node, parent, propertyName, value, ccbReader);
}

void LabelTTFLoader::applyPropEnumerated(Node* node, Node* parent, const char* propertyName, int value,
                                         CCBReader* ccbReader)
{
    auto* label = static_cast<veved2d::Label*>(node);
    // The label has one setter for both axes, so each branch reads the other axis back and passes
    // it along unchanged. With horizontal 2 applied first and vertical 1 second, the label ends at
    // (2, 1); passing a constant for the other axis would undo the earlier property.
    if (is(propertyName, "horizontalAlignment")) {
        if (inRange(propertyName, value, 0, 2))
            label->setAlignment(static_cast<veved2d::TextHAlignment>(value), label->getVerticalAlignment());
    } else if (is(propertyName, "verticalAlignment")) {
        // A value outside 0 to 2 is logged by inRange and skipped. It does not go on to
        // NodeLoader, because the name itself was recognised.
        if (inRange(propertyName, value, 0, 2))
            label->setAlignment(label->getHorizontalAlignment(), static_cast<veved2d::TextVAlignment>(value));
    } else {
        NodeLoader::applyPropEnumerated(node, parent, propertyName, value, ccbReader);
    }
}

void LabelTTFLoader::applyPropSize(Node* node, Node* parent, const char* propertyName, const veved2d::Size& size,
                                   CCBReader* ccbReader)
{
    // Sets the box the text is laid out in. A "contentSize" property is not caught here and goes
    // on to NodeLoader.
    if (is(propertyName, "dimensions"))
        static_cast<veved2d::Label*>(node)->setDimensions(size.width, size.height);
    else
        NodeLoader::applyPropSize(node, parent, propertyName, size, ccbReader);
}

// Scale9SpriteLoader

Node* Scale9SpriteLoader::newNode(Node*, CCBReader*)
{
    veved2d::ui::Scale9Sprite* sprite = veved2d::ui::Scale9Sprite::create();
    // With the anchor at the lower left corner, the node's position names that corner and not its
    // centre. This is only the starting value, and a null from create is returned untouched.
    if (sprite)
        sprite->setAnchorPoint(veved2d::Vec2(0, 0));
    return sprite;
}

void Scale9SpriteLoader::applyPropColor3(Node* node, Node* parent, const char* propertyName,
                                         const veved2d::Color3B& color, CCBReader* ccbReader)
{
    // Tints the whole node through the Node setter, without a cast to Scale9Sprite.
    if (is(propertyName, "color"))
        node->setColor(color);
    else
        NodeLoader::applyPropColor3(node, parent, propertyName, color, ccbReader);
}

void Scale9SpriteLoader::applyPropByte(Node* node, Node* parent, const char* propertyName, unsigned char value,
                                       CCBReader* ccbReader)
{
    if (is(propertyName, "opacity"))
        node->setOpacity(value);
    else
        NodeLoader::applyPropByte(node, parent, propertyName, value, ccbReader);
}

void Scale9SpriteLoader::applyPropBlendFunc(Node* node, Node* parent, const char* propertyName,
                                            const veved2d::BlendFunc& blendFunc, CCBReader* ccbReader)
{
    // A stored blend function is accepted and ignored for this kind of sprite. The early return
    // keeps the name from reaching NodeLoader, while other blend properties still do.
    if (is(propertyName, "blendFunc"))
        return;
    NodeLoader::applyPropBlendFunc(node, parent, propertyName, blendFunc, ccbReader);
}

void Scale9SpriteLoader::applyPropSpriteFrame(Node* node, Node* parent, const char* propertyName,
                                              veved2d::SpriteFrame* spriteFrame, CCBReader* ccbReader)
{
    // As with plain sprites, a null frame leaves the current image in place and the property still
    // counts as handled.
    if (is(propertyName, "spriteFrame")) {
        if (spriteFrame)
            static_cast<veved2d::ui::Scale9Sprite*>(node)->setSpriteFrame(spriteFrame);
    } else {
        NodeLoader::applyPropSpriteFrame(node, parent, propertyName, spriteFrame, ccbReader);
    }
}

void Scale9SpriteLoader::applyPropSize(Node* node, Node* parent, const char* propertyName, const veved2d::Size& size,
                                       CCBReader* ccbReader)
{
    // The stored content size is dropped, so the size of this sprite comes from "preferedSize".
    // Without this return the name would go on to NodeLoader instead.
    if (is(propertyName, "contentSize"))
        return;
    // The key is spelled with one r, and names are compared letter by letter. Correcting the
    // spelling here would stop documents that use this key from matching.
    if (is(propertyName, "preferedSize"))
        static_cast<veved2d::ui::Scale9Sprite*>(node)->setPreferredSize(size);
    else
        NodeLoader::applyPropSize(node, parent, propertyName, size, ccbReader);
}

void Scale9SpriteLoader::applyPropFloat(Node* node, Node* parent, const char* propertyName, float value,
                                        CCBReader* ccbReader)
{
    auto* sprite = static_cast<veved2d::ui::Scale9Sprite*>(node);
    // The four insets are independent properties that arrive one call at a time, so the sprite
    // passes through partly updated insets until the last of them is applied.
    if (is(propertyName, "insetLeft"))
        sprite->setInsetLeft(value);
    else if (is(propertyName, "insetTop"))
        sprite->setInsetTop(value);
    else if (is(propertyName, "insetRight"))
        sprite->setInsetRight(value);
    else if (is(propertyName, "insetBottom"))
        sprite->setInsetBottom(value);
    else
        NodeLoader::applyPropFloat(node, parent, propertyName, value, ccbReader);
}

// ScrollViewLoader

Node* ScrollViewLoader::newNode(Node*, CCBReader*)
{
    // Created without a size or content; the view size and the container are filled in by the
    // property handlers that follow.
    return veved2d::extension::ScrollView::create();
}

void ScrollViewLoader::applyPropSize(Node* node, Node* parent, const char* propertyName, const veved2d::Size& size,
                                     CCBReader* ccbReader)
{
    // For a scroll view the stored content size means the visible window, so it goes to
    // setViewSize. Letting it reach NodeLoader would treat it as the size of an ordinary node.
    if (is(propertyName, "contentSize"))
        static_cast<veved2d::extension::ScrollView*>(node)->setViewSize(size);
    else
        NodeLoader::applyPropSize(node, parent, propertyName, size, ccbReader);
}

void ScrollViewLoader::applyPropNestedFile(Node* node, Node* parent, const char* propertyName, Node* nestedNode,
                                           CCBReader* ccbReader)
{
    if (is(propertyName, "container")) {
        auto* view = static_cast<veved2d::extension::ScrollView*>(node);
        // A container is a node of its own; one that already has a parent
        // cannot be moved here.
        if (nestedNode && nestedNode->getParent())
            return;
        view->setContainer(nestedNode);
        // Must come after setContainer, so that the inset is worked out for the new container and
        // not for the one just replaced.
        view->updateInset();
    } else {
        NodeLoader::applyPropNestedFile(node, parent, propertyName, nestedNode, ccbReader);
    }
}

void ScrollViewLoader::applyPropBool(Node* node, Node* parent, const char* propertyName, bool value,
                                     CCBReader* ccbReader)
{
    auto* view = static_cast<veved2d::extension::ScrollView*>(node);
    // Both flags belong to the scroll view alone; other booleans are passed on to NodeLoader.
    if (is(propertyName, "clipsToBounds"))
        view->setClippingToBounds(value);
    else if (is(propertyName, "bounces"))
        view->setBounceable(value);
    else
        NodeLoader::applyPropBool(node, parent, propertyName, value, ccbReader);
}

void ScrollViewLoader::applyPropFloat(Node* node, Node* parent, const char* propertyName, float value,
                                      CCBReader* ccbReader)
{
    // One stored number scales both axes alike through setScale. It arrives as a plain float,
    // apart from any scale stored as an x and y pair.
    if (is(propertyName, "scale"))
        node->setScale(value);
    else
        NodeLoader::applyPropFloat(node, parent, propertyName, value, ccbReader);
}

void ScrollViewLoader::applyPropEnumerated(Node* node, Node* parent, const char* propertyName, int value,
                                           CCBReader* ccbReader)
{
    if (is(propertyName, "direction")) {
        // The accepted range starts at -1, unlike the alignments, so the four values -1, 0, 1 and
        // 2 pass. Raising the lower bound to 0 would reject a direction that is accepted now.
        if (inRange(propertyName, value, -1, 2))
            static_cast<veved2d::extension::ScrollView*>(node)->setDirection(
                static_cast<veved2d::extension::ScrollView::Direction>(value));
    } else {
        NodeLoader::applyPropEnumerated(node, parent, propertyName, value, ccbReader);
    }
}

// CCBFileLoader

Node* CCBFileLoader::newNode(Node*, CCBReader*)
{
    // Creates the placeholder that stands in the tree for another document; the loaded content is
    // handed to it by the "ccbFile" property.
    return CCBFile::create();
}

void CCBFileLoader::applyPropNestedFile(Node* node, Node* parent, const char* propertyName, Node* nestedNode,
                                        CCBReader* ccbReader)
{
    // The root of the nested document is only given to the placeholder. It is not added to the
    // parent here, so whoever builds the tree has to deal with the embedded node.
    if (is(propertyName, "ccbFile"))
        static_cast<CCBFile*>(node)->setEmbeddedNode(nestedNode);
    else
        NodeLoader::applyPropNestedFile(node, parent, propertyName, nestedNode, ccbReader);
}

// MenuItemLoader, MenuItemImageLoader

void MenuItemLoader::applyPropMenuCallback(Node* node, Node* parent, const char* propertyName,
                                           MenuCallbackData* callback, CCBReader* ccbReader)
{
    if (is(propertyName, "block")) {
        // Both parts are needed for a usable call. A handler may well be null, since the base
        // CCBSelectorResolver resolves every name to null; the item then keeps the callback it
        // had, if any.
        if (callback && callback->target && callback->selMenuHandler) {
            // The item may outlive its target: the target is weak.
            veved2d::WeakRef<veved2d::Ref> target = callback->target;
            // Copied into a local so that the lambda captures the handler itself and not the
            // callback data, which need not live beyond this call.
            veved2d::SEL_MenuHandler handler = callback->selMenuHandler;
            // The target is looked up again on each activation. Once it has been destroyed the
            // item can still be pressed, but the call is skipped.
            static_cast<veved2d::MenuItem*>(node)->setCallback([target, handler](veved2d::Ref* sender) {
                if (veved2d::Ref* live = target)
                    (live->*handler)(sender);
            });
        }
    } else {
        NodeLoader::applyPropMenuCallback(node, parent, propertyName, callback, ccbReader);
    }
}

void MenuItemLoader::applyPropBool(Node* node, Node* parent, const char* propertyName, bool value,
                                   CCBReader* ccbReader)
{
    // Handled in the common menu item loader, so loaders derived from it accept the name without
    // repeating it.
    if (is(propertyName, "isEnabled"))
        static_cast<veved2d::MenuItem*>(node)->setEnabled(value);
    else
        NodeLoader::applyPropBool(node, parent, propertyName, value, ccbReader);
}

Node* MenuItemImageLoader::newNode(Node*, CCBReader*)
{
    // No images are given here; the three state images come as separate sprite frame properties.
    return veved2d::MenuItemImage::create();
}

void MenuItemImageLoader::applyPropSpriteFrame(Node* node, Node* parent, const char* propertyName,
                                               veved2d::SpriteFrame* spriteFrame, CCBReader* ccbReader)
{
    auto* item = static_cast<veved2d::MenuItemImage*>(node);
    // Each state image is set on its own, so a document may leave out some of them. A null frame
    // skips only its own state and leaves the other two alone.
    if (is(propertyName, "normalSpriteFrame")) {
        if (spriteFrame)
            item->setNormalSpriteFrame(spriteFrame);
    } else if (is(propertyName, "selectedSpriteFrame")) {
        if (spriteFrame)
            item->setSelectedSpriteFrame(spriteFrame);
    } else if (is(propertyName, "disabledSpriteFrame")) {
        if (spriteFrame)
            item->setDisabledSpriteFrame(spriteFrame);
    } else {
        MenuItemLoader::applyPropSpriteFrame(node, parent, propertyName, spriteFrame, ccbReader);
    }
}

// ControlLoader, ControlButtonLoader

void ControlLoader::applyPropBool(Node* node, Node* parent, const char* propertyName, bool value,
                                  CCBReader* ccbReader)
{
    auto* control = static_cast<Control*>(node);
    // These two flags are shared by all controls. The button loader reaches them through its
    // fallback, which calls this method for names it does not know.
    if (is(propertyName, "enabled"))
        control->setEnabled(value);
    else if (is(propertyName, "selected"))
        control->setSelected(value);
    else
        NodeLoader::applyPropBool(node, parent, propertyName, value, ccbReader);
}

void ControlLoader::applyPropControlCallback(Node* node, Node* parent, const char* propertyName,
                                             ControlCallbackData* callback, CCBReader* ccbReader)
{
    if (is(propertyName, "ccControl")) {
        // One call registers the target, the handler and the events together. The stored event
        // number is converted to the control's event type as it stands, and null callback data
        // registers nothing.
        if (callback)
            static_cast<Control*>(node)->addTargetForEvents(callback->target, callback->selControlHandler,
                                                            static_cast<Control::EventType>(callback->controlEvents));
    } else {
        NodeLoader::applyPropControlCallback(node, parent, propertyName, callback, ccbReader);
    }
}

Node* ControlButtonLoader::newNode(Node*, CCBReader*)
{
    // A button with no title, font or background; these are stored per state and applied by the
    // methods below.
    return ControlButton::create();
}

void ControlButtonLoader::applyPropBool(Node* node, Node* parent, const char* propertyName, bool value,
                                        CCBReader* ccbReader)
{
    // A boolean takes up to three steps: this loader, then ControlLoader for "enabled" and
    // "selected", then NodeLoader. Calling NodeLoader directly from here would lose the middle
    // step.
    if (is(propertyName, "zoomOnTouchDown"))
        static_cast<ControlButton*>(node)->setZoomOnTouchDown(value);
    else
        ControlLoader::applyPropBool(node, parent, propertyName, value, ccbReader);
}

void ControlButtonLoader::applyPropString(Node* node, Node* parent, const char* propertyName,
                                          const std::string& value, CCBReader* ccbReader)
{
    Control::State state;
    // The state is part of the property name: "title|2" sets the title shown while the button is
    // highlighted. A plain "title" without a suffix does not match and goes to the base loader.
    if (stateOf(propertyName, "title", state))
        static_cast<ControlButton*>(node)->setTitleForState(value, state);
    else
        ControlLoader::applyPropString(node, parent, propertyName, value, ccbReader);
}

void ControlButtonLoader::applyPropFontName(Node* node, Node* parent, const char* propertyName,
                                            const std::string& fontName, CCBReader* ccbReader)
{
    Control::State state;
    // Sets the font name for one state only. A button with the same font in all three states needs
    // three properties, "titleTTF|1" to "titleTTF|3".
    if (stateOf(propertyName, "titleTTF", state))
        static_cast<ControlButton*>(node)->setTitleTTFForState(fontName, state);
    else
        ControlLoader::applyPropFontName(node, parent, propertyName, fontName, ccbReader);
}

void ControlButtonLoader::applyPropScaledFloat(Node* node, Node* parent, const char* propertyName, float value,
                                               CCBReader* ccbReader)
{
    Control::State state;
    // "titleTTFSize|3" with 24 gives the disabled title a size of 24; the other states keep
    // theirs. As with label font sizes, the number is used without further scaling.
    if (stateOf(propertyName, "titleTTFSize", state))
        static_cast<ControlButton*>(node)->setTitleTTFSizeForState(value, state);
    else
        ControlLoader::applyPropScaledFloat(node, parent, propertyName, value, ccbReader);
}

void ControlButtonLoader::applyPropPoint(Node* node, Node* parent, const char* propertyName,
                                         const veved2d::Vec2& point, CCBReader* ccbReader)
{
    // Moves the anchor of the title inside the button; the anchor of the button itself is a
    // different property and goes to the base loaders.
    if (is(propertyName, "labelAnchorPoint"))
        static_cast<ControlButton*>(node)->setLabelAnchorPoint(point);
    else
        ControlLoader::applyPropPoint(node, parent, propertyName, point, ccbReader);
}

void ControlButtonLoader::applyPropSize(Node* node, Node* parent, const char* propertyName,
                                        const veved2d::Size& size, CCBReader* ccbReader)
{
    // Uses the same one-r spelling as Scale9SpriteLoader, but "contentSize" is not swallowed here
    // and passes on to the base loaders.
    if (is(propertyName, "preferedSize"))
        static_cast<ControlButton*>(node)->setPreferredSize(size);
    else
        ControlLoader::applyPropSize(node, parent, propertyName, size, ccbReader);
}

void ControlButtonLoader::applyPropSpriteFrame(Node* node, Node* parent, const char* propertyName,
                                               veved2d::SpriteFrame* spriteFrame, CCBReader* ccbReader)
{
    Control::State state;
    // The name decides whether the property is handled, the frame only whether anything is set.
    // With "backgroundSpriteFrame|1" and a null frame the normal background stays as it was.
    if (stateOf(propertyName, "backgroundSpriteFrame", state)) {
        if (spriteFrame)
            static_cast<ControlButton*>(node)->setBackgroundSpriteFrameForState(spriteFrame, state);
    } else {
        ControlLoader::applyPropSpriteFrame(node, parent, propertyName, spriteFrame, ccbReader);
    }
}

void ControlButtonLoader::applyPropColor3(Node* node, Node* parent, const char* propertyName,
                                          const veved2d::Color3B& color, CCBReader* ccbReader)
{
    Control::State state;
    // "titleColor|1" colours the normal title only. A plain "color" has no suffix, so it is passed
    // to the base loaders.
    if (stateOf(propertyName, "titleColor", state))
        static_cast<ControlButton*>(node)->setTitleColorForState(color, state);
    else
        ControlLoader::applyPropColor3(node, parent, propertyName, color, ccbReader);
}

// ParticleSystemQuadLoader

Node* ParticleSystemQuadLoader::newNode(Node*, CCBReader*)
{
    // Starts as an empty system; the counts, ranges, colours and texture that shape it are applied
    // one property at a time.
    return veved2d::ParticleSystemQuad::create();
}

void ParticleSystemQuadLoader::applyPropEnumerated(Node* node, Node* parent, const char* propertyName, int value,
                                                   CCBReader* ccbReader)
{
    if (is(propertyName, "emitterMode")) {
        // Only the modes 0 and 1 exist for this property. The check comes before the cast, so an
        // unknown number such as 2 is logged and the current mode stays.
        if (inRange(propertyName, value, 0, 1))
            static_cast<veved2d::ParticleSystem*>(node)->setEmitterMode(
                static_cast<veved2d::ParticleSystem::Mode>(value));
    } else {
        NodeLoader::applyPropEnumerated(node, parent, propertyName, value, ccbReader);
    }
}

void ParticleSystemQuadLoader::applyPropPoint(Node* node, Node* parent, const char* propertyName,
                                              const veved2d::Vec2& point, CCBReader* ccbReader)
{
    auto* system = static_cast<veved2d::ParticleSystem*>(node);
    // The spread of the emission position and the gravity vector share this method because both
    // are stored as points. They are passed on without scaling.
    if (is(propertyName, "posVar"))
        system->setPosVar(point);
    else if (is(propertyName, "gravity"))
        system->setGravity(point);
    else
        NodeLoader::applyPropPoint(node, parent, propertyName, point, ccbReader);
}

void ParticleSystemQuadLoader::applyPropFloat(Node* node, Node* parent, const char* propertyName, float value,
                                              CCBReader* ccbReader)
{
    auto* system = static_cast<veved2d::ParticleSystem*>(node);
    // Holds the single numbers of a system; those with a variance are stored as pairs and go
    // through applyPropFloatRange.
    if (is(propertyName, "emissionRate"))
        system->setEmissionRate(value);
    else if (is(propertyName, "duration"))
        system->setDuration(value);
    else
        NodeLoader::applyPropFloat(node, parent, propertyName, value, ccbReader);
}

void ParticleSystemQuadLoader::applyPropInteger(Node* node, Node* parent, const char* propertyName, int value,
                                                CCBReader* ccbReader)
{
    // The count read from the document first goes through the shared particlesFromFile helper,
    // labelled with the reader's name, and only its result reaches the setter. Keep that step when
    // changing this line, so that the raw number is not used directly.
    if (is(propertyName, "totalParticles"))
        static_cast<veved2d::ParticleSystem*>(node)->setTotalParticles(veved2d::particlesFromFile(value, "CCBReader"));
    else
        NodeLoader::applyPropInteger(node, parent, propertyName, value, ccbReader);
}

void ParticleSystemQuadLoader::applyPropFloatRange(Node* node, Node* parent, const char* propertyName,
                                                   const FloatPair& range, CCBReader* ccbReader)
{
    auto* s = static_cast<veved2d::ParticleSystem*>(node);
    // The first number is the base value and the second its variance. A "life" of {2, 0.5} calls
    // setLife(2) and setLifeVar(0.5). Each branch below must set both, or the variance of an
    // earlier setting would remain.
    const float v = range[0];
    const float var = range[1];
    if (is(propertyName, "life")) {
        s->setLife(v);
        s->setLifeVar(var);
    } else if (is(propertyName, "startSize")) {
        s->setStartSize(v);
        s->setStartSizeVar(var);
    } else if (is(propertyName, "endSize")) {
        s->setEndSize(v);
        s->setEndSizeVar(var);
    } else if (is(propertyName, "startSpin")) {
        s->setStartSpin(v);
        s->setStartSpinVar(var);
    } else if (is(propertyName, "endSpin")) {
        s->setEndSpin(v);
        s->setEndSpinVar(var);
    } else if (is(propertyName, "angle")) {
        s->setAngle(v);
        s->setAngleVar(var);
    } else if (is(propertyName, "speed")) {
        s->setSpeed(v);
        s->setSpeedVar(var);
    } else if (is(propertyName, "tangentialAccel")) {
        s->setTangentialAccel(v);
        s->setTangentialAccelVar(var);
    } else if (is(propertyName, "radialAccel")) {
        s->setRadialAccel(v);
        s->setRadialAccelVar(var);
    } else if (is(propertyName, "startRadius")) {
        s->setStartRadius(v);
        s->setStartRadiusVar(var);
    } else if (is(propertyName, "endRadius")) {
        s->setEndRadius(v);
        s->setEndRadiusVar(var);
    } else if (is(propertyName, "rotatePerSecond")) {
        s->setRotatePerSecond(v);
        s->setRotatePerSecondVar(var);
    } else {
        // The whole pair is passed on, not the two locals, so the base loader sees the property as
        // it was stored.
        NodeLoader::applyPropFloatRange(node, parent, propertyName, range, ccbReader);
    }
}

void ParticleSystemQuadLoader::applyPropColorRange(Node* node, Node* parent, const char* propertyName,
                                                   const ColorRange& colors, CCBReader* ccbReader)
{
    auto* system = static_cast<veved2d::ParticleSystem*>(node);
    // Laid out like the float ranges: the first colour is the base and the second the variance
    // around it, so the second is not an end colour. The end of a particle's life has its own
    // property with its own pair.
    if (is(propertyName, "startColor")) {
        system->setStartColor(colors[0]);
        system->setStartColorVar(colors[1]);
    } else if (is(propertyName, "endColor")) {
        system->setEndColor(colors[0]);
        system->setEndColorVar(colors[1]);
    } else {
        NodeLoader::applyPropColorRange(node, parent, propertyName, colors, ccbReader);
    }
}

void ParticleSystemQuadLoader::applyPropBlendFunc(Node* node, Node* parent, const char* propertyName,
                                                  const veved2d::BlendFunc& blendFunc, CCBReader* ccbReader)
{
    // Replaces the blending outright, including the additive blending that the texture property
    // switches on. If both properties are present, the one applied last decides.
    if (is(propertyName, "blendFunc"))
        setBlend(node, blendFunc);
    else
        NodeLoader::applyPropBlendFunc(node, parent, propertyName, blendFunc, ccbReader);
}

void ParticleSystemQuadLoader::applyPropTexture(Node* node, Node* parent, const char* propertyName,
                                                veved2d::Texture2D* texture, CCBReader* ccbReader)
{
    if (is(propertyName, "texture")) {
        auto* system = static_cast<veved2d::ParticleSystem*>(node);
        // Unlike the sprite frames, a null texture is passed to the system and not skipped.
        // Additive blending is switched on only for an actual texture, so a null leaves the
        // blending as it was.
        system->setTexture(texture);
        if (texture)
            system->setBlendAdditive(true);
    } else {
        NodeLoader::applyPropTexture(node, parent, propertyName, texture, ccbReader);
    }
}

} // namespace vevedbuilder

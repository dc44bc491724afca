#pragma once

#include "engine/base/Retained.h"
#include "engine/base/math/Geometry.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Vec2.h"
#include "engine/renderer/RenderTypes.h"
#include "engine/renderer/commands/TrianglesCommand.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Protocols.h"
#include "engine/scene2d/sprites/PolygonInfo.h"

#include <string>
#include <sys/types.h>

namespace veved2d {

class SpriteBatchNode;
class SpriteFrame;
class Texture2D;
class TextureAtlas;

// The node that shows an image: a rectangle of a texture, a sprite frame or
// a polygon mesh, optionally stretched to its content size with a
// nine-slice centre. It draws its own triangles command, except below a
// sprite batch node, which draws its quad from the batch node's atlas.
class Sprite : public Node, public TextureProtocol {
public:
    enum class DrawMode { QUAD = 0, POLYGON = 1, SLICE9 = 2, QUAD_BATCHNODE = 3 };

    static constexpr ssize_t INDEX_NOT_INITIALIZED = -1;

    static Sprite* create();
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* create(const PolygonInfo& info);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    // Null for a null frame.
    static Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    static Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

    ~Sprite() override;

    // "<Sprite | Tag = %d, TextureID = %d>"
    std::string getDescription() const override;

    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scaleX, float scaleY) override;
    void setScale(float scale) override;
    void setPosition(float x, float y) override;
    void setPosition(const Vec2& position) override;
    void setPositionZ(float positionZ) override;
    void setSkewX(float skewX) override;
    void setSkewY(float skewY) override;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    // Stretches the image (or its nine-slice centre) to the size.
    void setContentSize(const Size& size) override;
    void setVisible(bool visible) override;
    void setRotation(float rotation) override;
    void setRotationSkewX(float rotationX) override;
    void setRotationSkewY(float rotationY) override;
    void setIgnoreAnchorPointForPosition(bool ignore) override;

    // Both go through the name form below.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    // Below a batch node only sprites are accepted; they join its atlas.
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int localZOrder) override;
    void sortAllChildren() override;

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    // Below a batch node: recomputes the quad in the atlas when dirty, then
    // the children's.
    void updateTransform() override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override;
    bool init() override;
    void updateColor() override;

    virtual SpriteBatchNode* getBatchNode() const;
    virtual void setBatchNode(SpriteBatchNode* spriteBatchNode);
    virtual void setTexture(const std::string& filename);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    virtual void setTextureRect(const Rect& rect);
    virtual void setVertexRect(const Rect& rect);
    // Fractions of the texture rect, origin top-left; (0, 0, 1, 1) turns
    // nine-slice off. Only for quad and nine-slice sprites.
    virtual void setCenterRectNormalized(const Rect& rect);
    virtual Rect getCenterRectNormalized() const;
    // Points of the texture rect, origin top-left.
    virtual void setCenterRect(const Rect& rect);
    virtual Rect getCenterRect() const;
    virtual void setSpriteFrame(SpriteFrame* newFrame);
    // An unknown name is logged and changes nothing.
    virtual void setSpriteFrame(const std::string& spriteFrameName);
    virtual void setDisplayFrame(SpriteFrame* newFrame) { setSpriteFrame(newFrame); }
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;
    // The frame last set; otherwise a new autoreleased frame of the current
    // texture rect, which the sprite does not keep.
    virtual SpriteFrame* getSpriteFrame() const;
    virtual SpriteFrame* getDisplayedFrame() const { return getSpriteFrame(); }
    virtual SpriteFrame* displayedFrame() const { return getSpriteFrame(); }
    // Frame number frameIndex of the animation cache's animation; an
    // unknown animation or index is logged and changes nothing.
    virtual void setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex);
    virtual bool isDirty() const { return _dirty; }
    virtual void setDirty(bool dirty) { _dirty = dirty; }
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithPolygon(const PolygonInfo& info);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);
    virtual bool initWithFile(const std::string& filename);
    // Texture coordinates of the rect (points) into the quad.
    virtual void fillTexCoords(const Rect& rect, PosColorTexQuad* quad);
    virtual void fillTexCoords(const Rect& rect) { fillTexCoords(rect, &_quad); }
    // Vertex positions of the rect (points) into the quad.
    virtual void fillVertexCoords(const Rect& rect, PosColorTexQuad* quad);
    virtual void refreshBlendFunc();
    virtual void markReorderDirtyUpwards();
    virtual void markDirtyRecursively(bool value);
    virtual void applyFlipX();
    virtual void applyFlipY();

    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    Texture2D* getTexture() const override { return _texture.get(); }
    // A null texture is replaced by a white 2 x 2 texture.
    void setTexture(Texture2D* texture) override;

    void setStretchEnabled(bool enabled);
    bool isStretchEnabled() const { return _stretchEnabled; }
    void setStretchEnabledAlias(bool enabled) { setStretchEnabled(enabled); }
    bool isStretchEnabledAlias() const { return isStretchEnabled(); }

    void setFlippedX(bool flippedX);
    bool isFlippedX() const { return _flippedX; }
    void setFlippedY(bool flippedY);
    bool isFlippedY() const { return _flippedY; }

    // Copies the mesh and draws it.
    void setPolygonInfo(const PolygonInfo& info);
    const PolygonInfo& getPolygonInfo() const { return _polyInfo; }

    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* textureAtlas) { _textureAtlas = textureAtlas; }
    ssize_t getAtlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(ssize_t atlasIndex) { _atlasIndex = atlasIndex; }

    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }
    const Vec2& getOffsetPosition() const { return _offsetPosition; }
    const PosColorTexQuad& getQuad() const { return _quad; }

    // The file or frame name given to an initialiser; type 0 for a file, 1
    // for a frame name.
    const std::string& getResourceName() const { return _fileName; }
    int getResourceType() const { return _fileType; }

    // Not initialised (scripts' "new"): an init call comes first.
    Sprite();

protected:

    // Stretch factor for the content size (quad and nine-slice modes).
    void refreshStretchFactor();
    // Quad or nine-slice vertices for the current rect, size and flips.
    void rebuildGeometry();
    void rebuildNineSlice();
    // Corner cell k of the working quad into the 16-vertex grid.
    void copyCornerQuad(int cellIndex, const PosColorTexQuad& quad);
    void freeNineSliceArrays();
    // After a transform setter: marks the sprite and its children dirty.
    void markTransformSetterDirty();
    // Below a batch node: appends a sprite child to the batch; false (with
    // a log line) for any other node.
    bool joinBatch(Node* child);

    // Plain: the batch node's atlas, set and cleared with the batch node
    // (setBatchNode), which this sprite is a descendant of.
    TextureAtlas* _textureAtlas = nullptr;
    ssize_t _atlasIndex = INDEX_NOT_INITIALIZED;
    // Plain: the batch node lists this sprite among its descendants and clears this link when it removes the
    // sprite or goes.
    SpriteBatchNode* _batchNode = nullptr;
    bool _dirty = false;
    bool _recursiveDirty = false;
    bool _shouldBeHidden = false;
    Mat4 _transformToBatch;
    BlendFunc _blendFunc{1, 0};
    Retained<Texture2D> _texture;
    Retained<SpriteFrame> _spriteFrame;
    TrianglesCommand _trianglesCommand;
    Rect _rect;
    bool _rectRotated = false;
    Rect _centerRectNormalized{0.0f, 0.0f, 1.0f, 1.0f};
    DrawMode _renderMode = DrawMode::QUAD;
    Vec2 _stretchFactor{1.0f, 1.0f};
    Size _originalContentSize;
    Vec2 _offsetPosition;
    Vec2 _unflippedOffsetPositionFromCenter;
    PosColorTexQuad _quad;
    PosColorTexVertex* _trianglesVertex = nullptr;
    unsigned short* _trianglesIndex = nullptr;
    PolygonInfo _polyInfo;
    bool _opacityModifyRGB = false;
    bool _flippedX = false;
    bool _flippedY = false;
    bool _insideBounds = true;
    std::string _fileName;
    int _fileType = 0;
    bool _stretchEnabled = true;
};

} // namespace veved2d

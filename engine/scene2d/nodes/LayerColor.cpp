/*
 * Draws rectangles that cover a node's content size, filled with one colour, a linear gradient or
 * a radial gradient. Content size changes set the corner positions, and for the flat and linear
 * kinds updateColor refills the four corner colours when a colour or opacity changes. Drawing has
 * two stages: draw stores the transform and queues _customCommand, and onDraw makes the GL calls
 * when that command runs. The node and its corner arrays must therefore stay alive until the
 * queued command has run.
 */
#include "engine/scene2d/nodes/Layer.h"

#include "engine/base/Director.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/Renderer.h"

#include <cmath>

namespace veved2d {

namespace layercolor_detail {

// Corners run (0,0), (w,0), (0,h), (w,h), the order in which a four-vertex triangle strip fills a
// rectangle. The zero coordinates are not written here, so the array must be zeroed beforehand. A
// size of 100 x 50 gives (0,0), (100,0), (0,50), (100,50).
void setCorners(Vec2* corners, const Size& size)
{
    corners[1].x = size.width;
    corners[2].y = size.height;
    corners[3].x = size.width;
    corners[3].y = size.height;
}

} // namespace layercolor_detail

LayerColor* LayerColor::create()
{
    auto* layer = new LayerColor();
    // autorelease comes only after init has succeeded: a layer that failed is in no pool yet, so
    // it can be deleted directly without a second release later.
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color)
{
    auto* layer = new LayerColor();
    if (layer->initWithColor(color)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height)
{
    auto* layer = new LayerColor();
    if (layer->initWithColor(color, width, height)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor::LayerColor()
{
    // The lambda reads the stored transform and flags when the command runs, not when it is
    // queued. It captures this, so the command must not outlive the layer.
    _customCommand.func = [this]() { onDraw(_drawTransform, _drawFlags); };
}

LayerColor::~LayerColor() = default;

bool LayerColor::init()
{
    const Size& size = Director::getInstance()->getWinSize();
    // Alpha 0 with the blend function set by initWithColor shows nothing until an opacity is set.
    return initWithColor(Color4B(0, 0, 0, 0), size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color)
{
    const Size& size = Director::getInstance()->getWinSize();
    return initWithColor(color, size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height)
{
    if (!Layer::init())
        return false;
    // Weights the layer by its alpha over what is already drawn: at alpha 128 the layer gives
    // 128/255 = 0.502 of the result and the background 0.498.
    _blendFunc = BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    // Real and displayed values start equal. A later cascade multiplies the real ones by the
    // parent's and stores the product in the displayed ones, which updateColor reads.
    _displayedColor = _realColor = Color3B(color.r, color.g, color.b);
    _displayedOpacity = _realOpacity = color.a;
    // Must come before setContentSize, because setCorners leaves the zero coordinates untouched.
    for (Vec2& corner : _squareVertices)
        corner = Vec2(0.0f, 0.0f);
    updateColor();
    setContentSize(Size(width, height));
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionColor_noMVP"));
    return true;
}

void LayerColor::changeWidthAndHeight(float width, float height)
{
    setContentSize(Size(width, height));
}

void LayerColor::changeWidth(float width)
{
    setContentSize(Size(width, _contentSize.height));
}

void LayerColor::changeHeight(float height)
{
    setContentSize(Size(_contentSize.width, height));
}

void LayerColor::setContentSize(const Size& size)
{
    // Written before the base call, so the corners are right even when Node::setContentSize finds
    // the size unchanged and returns early.
    layercolor_detail::setCorners(_squareVertices, size);
    Layer::setContentSize(size);
}

void LayerColor::updateColor()
{
    // Bytes become floats from 0 to 1, as the colour attribute is sent: 255 gives 1.0 and 51 gives
    // 0.2. Equal values at the four corners make the interpolated fill flat.
    const Color4F color(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                        _displayedOpacity / 255.0f);
    for (Color4F& corner : _squareColors)
        corner = color;
}

std::string LayerColor::getDescription() const
{
    return "<LayerColor | Tag = " + std::to_string(_tag) + ">";
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    // Kept as members because onDraw needs them after this call has returned.
    _drawTransform = transform;
    _drawFlags = flags;
    _customCommand.init(_globalZOrder, transform, flags);
    renderer->addCommand(&_customCommand);

    for (int i = 0; i < 4; ++i) {
        // The corners are brought into model-view space here on the CPU, and onDraw sends the
        // results as they are. The division by w only matters for a projective matrix; under an
        // affine one w stays 1.
        Vec4 pos(_squareVertices[i].x, _squareVertices[i].y, _positionZ, 1.0f);
        _modelViewTransform.transformVector(&pos);
        _noMVPVertices[i] = Vec3(pos.x / pos.w, pos.y / pos.w, pos.z / pos.w);
    }
}

void LayerColor::onDraw(const Mat4& transform, std::uint32_t)
{
    GLProgram* program = getGLProgram();
    if (!program)
        return;
    program->use();
    program->setUniformsForBuiltins(transform);

    GLStateCache::enableVertexAttribs(3u);
    // With no buffer bound, GL takes the pointers below as client memory addresses and reads the
    // arrays straight from this object during glDrawArrays.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _noMVPVertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, _squareColors);
    GLStateCache::blendFunc(_blendFunc.src, _blendFunc.dst);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    Renderer* renderer = Director::getInstance()->getRenderer();
    // The draw call above goes directly to GL, so its one batch and four vertices are reported by
    // hand.
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(4);
}

// Gradient

LayerGradient* LayerGradient::create()
{
    auto* layer = new LayerGradient();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end)
{
    auto* layer = new LayerGradient();
    if (layer->initWithColor(start, end)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& vector)
{
    auto* layer = new LayerGradient();
    if (layer->initWithColor(start, end, vector)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LayerGradient::init()
{
    return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end)
{
    // The vector points from start to end, so (0,-1) puts the start colour along the top edge and
    // the end colour along the bottom.
    return initWithColor(start, end, Vec2(0.0f, -1.0f));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector)
{
    // The gradient fields are set before the base init, because that init calls updateColor, which
    // reads them.
    _endColor = Color3B(end.r, end.g, end.b);
    _endOpacity = end.a;
    _startOpacity = start.a;
    _alongVector = vector;
    _compressedInterpolation = true;
    // The start alpha lives in _startOpacity, and the node's own opacity begins at 255 as a
    // separate factor over both ends. Passing start.a here would count it twice.
    return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
}

void LayerGradient::updateColor()
{
    // Fills the corners with the flat displayed colour first; that fill stays as the result when
    // the vector has no length and so no direction.
    LayerColor::updateColor();

    const float h = _alongVector.length();
    if (h == 0.0f)
        return;
    const float c = std::sqrt(2.0f);
    Vec2 u(_alongVector.x / h, _alongVector.y / h);
    // Stretches the unit vector until |x| + |y| equals the square root of 2, so that the two
    // extreme corners get exactly weight 1 and 0. For (0,-1) the y part becomes -1.414 and the
    // weights are 0, 0, 1, 1; unstretched they are 0.146, 0.146, 0.854, 0.854.
    if (_compressedInterpolation) {
        const float k = c / (std::fabs(u.x) + std::fabs(u.y));
        u = Vec2(u.x * k, u.y * k);
    }

    // The node's displayed opacity scales both ends: a start opacity of 128 under a displayed
    // opacity of 128 gives 128 * 0.502 / 255 = 0.252.
    const float o = _displayedOpacity / 255.0f;
    const Color4F s(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                    _startOpacity * o / 255.0f);
    const Color4F e(_endColor.r / 255.0f, _endColor.g / 255.0f, _endColor.b / 255.0f, _endOpacity * o / 255.0f);
    // The share of the start colour at each corner, in the order of setCorners; the end colour has
    // the rest. A vector of (1,1) gives 1, 0.5, 0.5, 0, so the start sits at the origin and the
    // end at the opposite corner.
    const float weights[4] = {
        (c + u.x + u.y) / (2.0f * c),
        (c - u.x + u.y) / (2.0f * c),
        (c + u.x - u.y) / (2.0f * c),
        (c - u.x - u.y) / (2.0f * c),
    };
    for (int i = 0; i < 4; ++i) {
        const float w = weights[i];
        _squareColors[i] = Color4F(e.r + (s.r - e.r) * w, e.g + (s.g - e.g) * w, e.b + (s.b - e.b) * w,
                                   e.a + (s.a - e.a) * w);
    }
}

void LayerGradient::setCompressedInterpolation(bool compressed)
{
    _compressedInterpolation = compressed;
    updateColor();
}

void LayerGradient::setEndColor(const Color3B& color)
{
    _endColor = color;
    updateColor();
}

void LayerGradient::setStartOpacity(std::uint8_t opacity)
{
    _startOpacity = opacity;
    updateColor();
}

void LayerGradient::setEndOpacity(std::uint8_t opacity)
{
    _endOpacity = opacity;
    updateColor();
}

void LayerGradient::setVector(const Vec2& vector)
{
    _alongVector = vector;
    updateColor();
}

std::string LayerGradient::getDescription() const
{
    return "<LayerGradient | Tag = " + std::to_string(_tag) + ">";
}

// Radial gradient

LayerRadialGradient* LayerRadialGradient::create()
{
    return create(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255), 0.0f, Vec2(0.0f, 0.0f), 0.0f);
}

LayerRadialGradient* LayerRadialGradient::create(const Color4B& startColor, const Color4B& endColor, float radius,
                                                 const Vec2& center, float expand)
{
    auto* layer = new LayerRadialGradient();
    if (layer->initWithColor(startColor, endColor, radius, center, expand)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerRadialGradient::LayerRadialGradient()
{
    _customCommand.func = [this]() { onDraw(_drawTransform, _drawFlags); };
}

LayerRadialGradient::~LayerRadialGradient() = default;

bool LayerRadialGradient::initWithColor(const Color4B& startColor, const Color4B& endColor, float radius,
                                        const Vec2& center, float expand)
{
    // setCorners relies on these zeros, so they are written before a content size can be set.
    for (Vec2& corner : _vertices)
        corner = Vec2(0.0f, 0.0f);
    if (!Layer::init())
        return false;
    setStartColor(startColor);
    setEndColor(endColor);
    _expand = expand;
    _radius = radius;
    _center = center;

    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderLayerRadialGradient"));
    GLProgram* program = getGLProgram();
    if (program) {
        // A uniform location is valid only for the program it was asked from, so these belong to
        // the program state set just above.
        _startColorLocation = program->getUniformLocation("u_startColor");
        _endColorLocation = program->getUniformLocation("u_endColor");
        _expandLocation = program->getUniformLocation("u_expand");
        _radiusLocation = program->getUniformLocation("u_radius");
        _centerLocation = program->getUniformLocation("u_center");
    }
    return true;
}

void LayerRadialGradient::setContentSize(const Size& size)
{
    layercolor_detail::setCorners(_vertices, size);
    Layer::setContentSize(size);
}

void LayerRadialGradient::setStartColor(const Color4B& color)
{
    // The colour is held twice: as bytes, and as the floats that onDraw sends. The two must change
    // together.
    _startColor = color;
    _startColorRender = Color4F(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

void LayerRadialGradient::setStartColor(const Color3B& color)
{
    setStartColor(Color4B(color.r, color.g, color.b, 255));
}

void LayerRadialGradient::setEndColor(const Color4B& color)
{
    _endColor = color;
    _endColorRender = Color4F(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

void LayerRadialGradient::setEndColor(const Color3B& color)
{
    setEndColor(Color4B(color.r, color.g, color.b, 255));
}

void LayerRadialGradient::setStartOpacity(std::uint8_t opacity)
{
    // Only alpha changes, in both copies. Nothing needs recomputing, since onDraw sends the
    // uniforms on each run.
    _startColor.a = opacity;
    _startColorRender.a = opacity / 255.0f;
}

void LayerRadialGradient::setEndOpacity(std::uint8_t opacity)
{
    _endColor.a = opacity;
    _endColorRender.a = opacity / 255.0f;
}

void LayerRadialGradient::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    _drawTransform = transform;
    _drawFlags = flags;
    _customCommand.init(_globalZOrder, transform, flags);
    renderer->addCommand(&_customCommand);
}

void LayerRadialGradient::onDraw(const Mat4& transform, std::uint32_t)
{
    GLProgram* program = getGLProgram();
    if (!program)
        return;
    program->use();
    // The corners stay in node space here; the transform reaches the shader through the built-in
    // uniforms instead of being applied in draw.
    program->setUniformsForBuiltins(transform);
    program->setUniformLocationWith4f(_startColorLocation, _startColorRender.r, _startColorRender.g,
                                      _startColorRender.b, _startColorRender.a);
    program->setUniformLocationWith4f(_endColorLocation, _endColorRender.r, _endColorRender.g, _endColorRender.b,
                                      _endColorRender.a);
    program->setUniformLocationWith2f(_centerLocation, _center.x, _center.y);
    program->setUniformLocationWith1f(_radiusLocation, _radius);
    program->setUniformLocationWith1f(_expandLocation, _expand);

    GLStateCache::enableVertexAttribs(1u);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, _vertices);
    GLStateCache::blendFunc(_blendFunc.src, _blendFunc.dst);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(4);
}

} // namespace veved2d

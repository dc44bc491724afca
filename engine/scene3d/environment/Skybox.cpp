/*
 * Draws a cube-mapped sky as a scene node, using a single quad instead of a cube. init prepares
 * the program state and the buffers; draw only queues a command, and onDraw does the GL work when
 * the renderer runs it. There the camera's rotation and projection are folded into one matrix that
 * relates the quad's corners to view directions. reload builds the buffers again around the
 * existing state.
 */
#include "engine/scene3d/environment/Skybox.h"

#include "engine/platform/view/GL.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene3d/RawGL.h"
#include "engine/scene3d/environment/TextureCube.h"

namespace veved2d {

Skybox::Skybox() = default;

Skybox::~Skybox()
{
    raw_gl::deleteBuffers(_vao, _vertexBuffer, _indexBuffer);
    _texture.reset();
}

Skybox* Skybox::create()
{
    auto* skybox = new Skybox();
    if (!skybox->init()) {
        delete skybox;
        return nullptr;
    }
    skybox->autorelease();
    return skybox;
}

Skybox* Skybox::create(const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
                       const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ)
{
    auto* skybox = new Skybox();
    if (!skybox->init(positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ)) {
        delete skybox;
        return nullptr;
    }
    skybox->autorelease();
    return skybox;
}

bool Skybox::init(const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
                  const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ)
{
    TextureCube* texture = TextureCube::create(positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ);
    // The texture comes first, so a failed load skips the node set-up. setTexture has to follow
    // init, since u_Env can be passed on only once a state exists.
    if (!texture || !init())
        return false;
    setTexture(texture);
    return true;
}

bool Skybox::init()
{
    if (!Node::init())
        return false;
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(
        GLProgramCache::keyForKind(GLProgramCache::kShaderType_3DSkyBox));
    GLProgramState* state = program ? GLProgramState::create(program) : nullptr;
    if (!state)
        return false;
    state->setVertexAttribPointer("a_position", 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    // initBuffer reads the state back from the node, so it must be set before that call.
    setGLProgramState(state);
    initBuffer();
    return true;
}

void Skybox::initBuffer()
{
    const float positions[12] = {1, -1, -1, 1, 1, -1, -1, 1, -1, -1, -1, -1};
    // Two triangles over the square at z = -1, counter-clockwise when seen from the origin, so
    // culling keeps them.
    const GLubyte indices[6] = {0, 1, 2, 0, 2, 3};
    GLProgramState* state = getGLProgramState();
    raw_gl::makeBuffers(_vao, _vertexBuffer, _indexBuffer, positions, sizeof(positions), indices, sizeof(indices),
                        [state] {
                            glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
                            state->applyAttributes(false);
                        });
}

void Skybox::setTexture(TextureCube* texture)
{
    _texture = texture;
    if (GLProgramState* state = getGLProgramState())
        state->setUniformTexture("u_Env", texture);
}

void Skybox::reload()
{
    // Made by new and never initialised: nothing to make again.
    if (!getGLProgramState())
        return;
    // The old names go after the new ones exist, so no number is reused.
    uint32_t vao = _vao, vertexBuffer = _vertexBuffer, indexBuffer = _indexBuffer;
    // This replaces the three members, so the copies taken above are what still names the old
    // buffers.
    initBuffer();
    raw_gl::deleteBuffers(vao, vertexBuffer, indexBuffer);
}

void Skybox::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // Made by new and never initialised: no program, no buffers.
    if (!getGLProgramState() || _vertexBuffer == 0)
        return;
    _customCommand.init(_globalZOrder, transform, flags);
    // transform and flags are captured by value because the call comes later, when draw's
    // arguments may be gone. The queue gets the address of a member, so the node must live until
    // the command has run.
    _customCommand.func = [this, transform, flags] { onDraw(transform, flags); };
    _customCommand.setTransparent(false);
    _customCommand.set3D(true);
    renderer->addCommand(&_customCommand);
}

void Skybox::onDraw(const Mat4& transform, uint32_t)
{
    const Camera* camera = Camera::getVisitingCamera();
    if (!camera)
        return;
    Mat4 rotation = camera->getNodeToWorldTransform();
    rotation.m[12] = rotation.m[13] = rotation.m[14] = 0;
    const Mat4& projection = camera->getProjectionMatrix();
    Mat4 scale;
    // Undoes the projection's x and y scaling. With a 90 degree vertical view and aspect 2, m[5]
    // is 1 and m[0] is 0.5, so the scale is (2, 1, 1) and corner (1, 1, -1) becomes direction (2,
    // 1, -1). The product below applies this scale before the rotation.
    Mat4::createScale(1.f / projection.m[0], 1.f / projection.m[5], 1.f, &scale);
    rotation = rotation * scale;

    GLProgramState* state = getGLProgramState();
    const Color3B& color = getDisplayedColor();
    // Colour bytes become 0..1, so 51 gives 0.2. Alpha is fixed at 1, matching the blending turned
    // off below.
    state->setUniformVec4("u_color", Vec4(color.r / 255.f, color.g / 255.f, color.b / 255.f, 1.f));
    state->setUniformMat4("u_cameraRot", rotation);
    state->apply(transform);

    raw_gl::depthTest(true);
    // A fragment at the cleared depth of 1 still passes with less-or-equal, where GL_LESS would
    // reject it; nearer geometry already drawn stays in front.
    raw_gl::depthFunc(GL_LEQUAL);
    raw_gl::cullBackFaces();
    raw_gl::blendOff();

    raw_gl::drawTriangles(_vao, _vertexBuffer, _indexBuffer, 1, raw_gl::pointPositions, 6, GL_UNSIGNED_BYTE, 4);
}

} // namespace veved2d

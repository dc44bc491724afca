#pragma once

#include "engine/base/WeakRef.h"
#include "engine/base/math/Vec3.h"
#include "engine/base/math/Vec4.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/renderer/RenderTypes.h"

#include <LinearMath/btIDebugDraw.h>

#include <cstdint>

namespace veved2d {

class GLProgram;
class Renderer;

// Collects the library's debug lines of a frame and draws them with one
// upload and one GL_LINES call. Needs a GL context.
class Physics3DDebugDrawer : public btIDebugDraw {
public:
    // 28 bytes: position, colour.
    struct V3F_V4F {
        Vec3 vertex;
        Vec4 color;
    };

    Physics3DDebugDrawer();
    ~Physics3DDebugDrawer() override;

    void draw(Renderer* renderer);

    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
    void drawContactPoint(const btVector3& PointOnB, const btVector3& normalOnB, btScalar distance, int lifeTime,
                          const btVector3& color) override;
    void reportErrorWarning(const char* warningString) override;
    void draw3dText(const btVector3& location, const char* textString) override;
    void setDebugMode(int debugMode) override { _debugMode = debugMode; }
    int getDebugMode() const override { return _debugMode; }

    void clear() { _bufferCount = 0; }

protected:
    void ensureCapacity(int count);
    void initGL();
    void onDraw(const Mat4& transform, uint32_t flags);
    void pointAttributes();

    uint32_t _vao = 0;
    uint32_t _vbo = 0;
    int _bufferCapacity = 0;
    int _bufferCount = 0;
    V3F_V4F* _buffer = nullptr;
    BlendFunc _blendFunc{1 /* GL_ONE */, 0 /* GL_ZERO */};
    CustomCommand _customCommand;
    // Weak: the program cache holds it and may drop it.
    WeakRef<GLProgram> _program;
    bool _dirty = true;
    int _debugMode = DBG_DrawWireframe | DBG_DrawConstraints | DBG_DrawConstraintLimits;
    Renderer* _renderer = nullptr;
};

} // namespace veved2d

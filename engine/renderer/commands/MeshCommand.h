#pragma once

#include "engine/base/math/Mat4.h"
#include "engine/base/math/Vec4.h"
#include "engine/renderer/commands/RenderCommand.h"
#include "engine/renderer/materials/RenderState.h"
#include "engine/renderer/RenderTypes.h"

#include <cstdint>
#include <sys/types.h>

namespace veved2d {

class GLProgramState;
class Material;

// Draws one indexed mesh held in GL buffers, either with a material (one
// draw per pass of its current technique) or with a program state, texture
// and state block. Consecutive commands of equal material id share the
// vertex set-up of a 3D batch. Always 3D.
class MeshCommand : public RenderCommand {
public:
    MeshCommand();
    ~MeshCommand() override;

    // Material path; the material is borrowed.
    void init(float globalZOrder, Material* material, uint32_t vertexBuffer, uint32_t indexBuffer,
              uint32_t primitive, uint32_t indexFormat, ssize_t indexCount, const Mat4& mv, uint32_t flags);
    // State path; program state and state block are borrowed.
    void init(float globalZOrder, uint32_t textureID, GLProgramState* glProgramState,
              RenderState::StateBlock* stateBlock, uint32_t vertexBuffer, uint32_t indexBuffer, uint32_t primitive,
              uint32_t indexFormat, ssize_t indexCount, const Mat4& mv, uint32_t flags);

    // The 3D batching key from these inputs.
    void genMaterialID(uint32_t texID, void* glProgramState, uint32_t vertexBuffer, uint32_t indexBuffer,
                       BlendFunc blend);
    uint32_t getMaterialID() const { return _materialID; }

    void setDisplayColor(const Vec4& color) { _displayColor = color; }
    const Vec4& getDisplayColor() const { return _displayColor; }
    void setMatrixPalette(const float* matrixPalette) { _matrixPalette = matrixPalette; }
    const float* getMatrixPalette() const { return _matrixPalette; }
    void setMatrixPaletteSize(int size) { _matrixPaletteSize = size; }
    int getMatrixPaletteSize() const { return _matrixPaletteSize; }

    Material* getMaterial() const { return _material; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    const Mat4& getModelView() const { return _mv; }
    // 0 until a batch built it.
    uint32_t getVAO() const { return _vao; }

    // Draws without batching.
    void execute();
    // Opens a 3D batch: binds the vertex set-up (nothing with a material).
    void preBatchDraw();
    // One draw inside the open batch.
    void batchDraw();
    // Closes the batch (nothing with a material).
    void postBatchDraw();

protected:
    void buildVAO();
    void releaseVAO();
    void applyRenderState();
    void drawOnce();
    void drawMaterialPasses();

    Vec4 _displayColor{1.0f, 1.0f, 1.0f, 1.0f};
    const float* _matrixPalette = nullptr;
    int _matrixPaletteSize = 0;
    uint32_t _materialID = 0;
    uint32_t _vao = 0;
    uint32_t _vertexBuffer = 0;
    uint32_t _indexBuffer = 0;
    uint32_t _primitive = 0;
    uint32_t _indexFormat = 0;
    ssize_t _indexCount = 0;
    Mat4 _mv;
    // Plain: set by init in its owner's draw and read while that frame
    // renders; the owner holds it until then (Renderer::keepUntilRendered
    // keeps an owner released meanwhile).
    Material* _material = nullptr;
    // Plain: as _material.
    GLProgramState* _glProgramState = nullptr;
    // Plain: as _material.
    RenderState::StateBlock* _stateBlock = nullptr;
    uint32_t _textureID = 0;
};

} // namespace veved2d

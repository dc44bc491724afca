#pragma once

#include "engine/renderer/commands/RenderCommand.h"
#include "engine/renderer/RenderTypes.h"

#include <cstdint>
#include <sys/types.h>

namespace veved2d {

class GLProgramState;
class Texture2D;

// Indexed triangles that the renderer copies, transforms to world space and
// merges with neighbours of the same material into one draw call.
class TrianglesCommand : public RenderCommand {
public:
    // Borrowed from the node; indices are relative to the first vertex.
    struct Triangles {
        PosColorTexVertex* verts = nullptr;
        unsigned short* indices = nullptr;
        int vertCount = 0;
        int indexCount = 0;
    };

    TrianglesCommand();
    ~TrianglesCommand() override;

    // An index count that is not a multiple of 3 is cut down to one. The
    // material id is recomputed only when texture, blend pair or program
    // state changed.
    void init(float globalOrder, uint32_t textureID, GLProgramState* glProgramState, BlendFunc blendType,
              const Triangles& triangles, const Mat4& mv, uint32_t flags = 0);

    // The form above with the texture's name; takes the texture's alpha
    // texture as well.
    void init(float globalOrder, Texture2D* texture, GLProgramState* glProgramState, BlendFunc blendType,
              const Triangles& triangles, const Mat4& mv, uint32_t flags);

    // Binds the texture (and the alpha texture on unit 1) and the blend
    // pair, then applies the program state with the model-view matrix.
    void useMaterial() const;

    uint32_t getMaterialID() const { return _materialID; }
    uint32_t getTextureID() const { return _textureID; }
    uint32_t getAlphaTextureID() const { return _alphaTextureID; }
    const Triangles& getTriangles() const { return _triangles; }
    ssize_t getVertexCount() const { return _triangles.vertCount; }
    ssize_t getIndexCount() const { return _triangles.indexCount; }
    const PosColorTexVertex* getVertices() const { return _triangles.verts; }
    const unsigned short* getIndices() const { return _triangles.indices; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    BlendFunc getBlendType() const { return _blendType; }
    const Mat4& getModelView() const { return _mv; }

protected:
    void generateMaterialID();

    uint32_t _materialID = 0;
    uint32_t _textureID = 0;
    // Plain: set by init in its owner's draw and read while that frame
    // renders; the owner holds it until then (Renderer::keepUntilRendered
    // keeps an owner released meanwhile).
    GLProgramState* _glProgramState = nullptr;
    BlendFunc _blendType{1, 0};
    Triangles _triangles;
    Mat4 _mv;
    uint32_t _alphaTextureID = 0;
};

} // namespace veved2d

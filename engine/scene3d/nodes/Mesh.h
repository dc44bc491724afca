#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/base/math/AABB.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Vec3.h"
#include "engine/base/math/Vec4.h"
#include "engine/renderer/RenderTypes.h"
#include "engine/renderer/commands/MeshCommand.h"
#include "engine/scene3d/bundle/Bundle3DData.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace veved2d {

namespace binder {
template <class>
struct Construct;
}

class GLProgramState;
class Material;
class MeshIndexData;
class MeshSkin;
class MeshVertexData;
class Pass;
class Renderer;
class Scene;
class Texture2D;

// One drawable piece of a 3D sprite: a sub-mesh, an optional skin, the
// textures per usage, a material and the command that draws it. Without
// material or index data it draws nothing.
class Mesh : public Ref {
public:
    using IndexArray = MeshData::IndexArray;
    using TextureUsage = MaterialTextureData::Usage;

    static Mesh* create(const std::string& name, MeshIndexData* indexData, MeshSkin* skin = nullptr);
    // 3, 3 and 2 floats per vertex; null (with a log line) when normals or
    // texture coordinates are shorter than the positions need.
    static Mesh* create(const std::vector<float>& positions, const std::vector<float>& normals,
                        const std::vector<float>& texs, const IndexArray& indices);
    // The floats-per-vertex count is not used; null (with a log line) when
    // no vertex data or sub-mesh comes of it.
    static Mesh* create(const std::vector<float>& vertices, int perVertexSizeInFloat, const IndexArray& indices,
                        const std::vector<MeshVertexAttrib>& attribs);

    // A null texture stores the shared "/dummyTexture".
    void setTexture(Texture2D* tex, TextureUsage usage, bool cacheFileName = true);
    void setTexture(Texture2D* tex);
    void setTexture(const std::string& texPath);
    void setTexture(const std::string& texPath, TextureUsage usage);
    // The diffuse texture.
    Texture2D* getTexture() const;
    Texture2D* getTexture(TextureUsage usage) const;

    void setVisible(bool visible);
    bool isVisible() const { return _visible; }

    MeshSkin* getSkin() const { return _skin.get(); }
    MeshIndexData* getMeshIndexData() const { return _meshIndexData.get(); }
    // The first pass's state of the current technique; null without one.
    GLProgramState* getGLProgramState() const;
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }

    // From the index data; 0 or empty without one.
    ssize_t getMeshVertexAttribCount() const;
    // A zero record of kind -1 outside the list.
    MeshVertexAttrib getMeshVertexAttribute(int idx) const;
    int getVertexSizeInBytes() const;
    bool hasVertexAttrib(int attrib) const;
    uint32_t getVertexBuffer() const;
    uint32_t getIndexBuffer() const;
    uint32_t getPrimitiveType() const;
    ssize_t getIndexCount() const;
    uint32_t getIndexFormat() const { return 0x1403; } // GL_UNSIGNED_SHORT

    void setBlendFunc(const BlendFunc& blendFunc);
    const BlendFunc& getBlendFunc() const { return _blend; }

    bool isTransparent() const { return _isTransparent; }
    void setTransparent(bool transparent) { _isTransparent = transparent; }
    void setForce2DQueue(bool force2D) { _force2DQueue = force2D; }

    const AABB& getAABB() const { return _aabb; }
    // The index data's box, through the skin's root bone when skinned.
    void calculateAABB();

    void setGLProgramState(GLProgramState* glProgramState);
    // A null material is ignored.
    void setMaterial(Material* material);
    Material* getMaterial() const { return _material.get(); }

    void setSkin(MeshSkin* skin);
    void setMeshIndexData(MeshIndexData* indexdata);

    void draw(Renderer* renderer, float globalZ, const Mat4& transform, uint32_t flags, unsigned int lightMask,
              const Vec4& color, bool forceDepthWrite);

    const std::string& getTextureFileName() const { return _texFile; }
    // Multiplies the colour the mesh is drawn with (a model's material
    // colour where it has no texture coordinates).
    void setColorFactor(const Vec3& factor) { _colorFactor = factor; }
    const Vec3& getColorFactor() const { return _colorFactor; }
    // Called when the visibility changes.
    void setVisibleChangedCallback(const std::function<void()>& callback) { _visibleChanged = callback; }

    MeshCommand& getMeshCommand() { return _meshCommand; }

    void resetLightUniformValues();
    void setLightUniforms(Pass* pass, Scene* scene, const Vec4& color, unsigned int lightmask);

    // The shared texture standing in for a missing one.
    static Texture2D* getDummyTexture();

protected:
    template <class>
    friend struct binder::Construct;
    Mesh();
    ~Mesh() override;

    void bindMeshCommand();

    std::map<TextureUsage, Retained<Texture2D>> _textures;
    Retained<MeshSkin> _skin;
    bool _visible = true;
    bool _isTransparent = false;
    bool _force2DQueue = false;
    Vec3 _colorFactor{1.0f, 1.0f, 1.0f};
    std::string _name;
    MeshCommand _meshCommand;
    Retained<MeshIndexData> _meshIndexData;
    // The index data's owner, kept alive with it.
    Retained<MeshVertexData> _vertexData;
    BlendFunc _blend{0x0302, 0x0303}; // GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA
    Retained<Material> _material;
    AABB _aabb;
    std::function<void()> _visibleChanged;

    std::vector<Vec3> _dirLightUniformColorValues;
    std::vector<Vec3> _dirLightUniformDirValues;
    std::vector<Vec3> _pointLightUniformColorValues;
    std::vector<Vec3> _pointLightUniformPositionValues;
    std::vector<float> _pointLightUniformRangeInverseValues;
    std::vector<Vec3> _spotLightUniformColorValues;
    std::vector<Vec3> _spotLightUniformPositionValues;
    std::vector<Vec3> _spotLightUniformDirValues;
    std::vector<float> _spotLightUniformInnerAngleCosValues;
    std::vector<float> _spotLightUniformOuterAngleCosValues;
    std::vector<float> _spotLightUniformRangeInverseValues;
    Vec3 _ambientValue;

    std::string _texFile;
};

} // namespace veved2d

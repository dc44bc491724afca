#pragma once

#include "engine/base/Retained.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/scene2d/nodes/Node.h"

#include <cstdint>
#include <string>

namespace veved2d {

namespace binder {
template <class>
struct Construct;
}

class TextureCube;

// Paints a cube texture behind the scene: one screen quad at the far plane
// whose directions follow the visiting camera's rotation, tinted by the
// node's displayed colour.
class Skybox : public Node {
public:
    static Skybox* create();
    // Null when the cube texture cannot be made.
    static Skybox* create(const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
                          const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ);

    bool init() override;
    bool init(const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
              const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ);

    // Retains the new texture, then releases the old; null clears it.
    void setTexture(TextureCube* texture);
    TextureCube* getTexture() const { return _texture.get(); }

    // The buffers again under new names; the old ones are deleted (in the
    // current context).
    void reload();

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    template <class>
    friend struct binder::Construct;
    Skybox();
    ~Skybox() override;

    void initBuffer();
    void onDraw(const Mat4& transform, uint32_t flags);

    uint32_t _vao = 0;
    uint32_t _vertexBuffer = 0;
    uint32_t _indexBuffer = 0;
    CustomCommand _customCommand;
    Retained<TextureCube> _texture;
};

} // namespace veved2d

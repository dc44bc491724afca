#pragma once

#include "engine/base/math/Mat4.h"
#include "engine/scene2d/sprites/Sprite.h"

#include <string>

namespace veved2d {

namespace binder {
template <class>
struct Construct;
}

class Camera;

// A sprite in a 3D scene that turns towards the visiting camera: towards
// its position, or parallel to its view plane.
class BillBoard : public Sprite {
public:
    enum class Mode { VIEW_POINT_ORIENTED = 0, VIEW_PLANE_ORIENTED = 1 };

    static BillBoard* create(Mode mode = Mode::VIEW_POINT_ORIENTED);
    static BillBoard* create(const std::string& filename, Mode mode = Mode::VIEW_POINT_ORIENTED);
    static BillBoard* create(const std::string& filename, const Rect& rect, Mode mode = Mode::VIEW_POINT_ORIENTED);
    static BillBoard* createWithTexture(Texture2D* texture, Mode mode = Mode::VIEW_POINT_ORIENTED);

    ~BillBoard() override;

    void setMode(Mode mode);
    Mode getMode() const { return _mode; }

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;

protected:
    template <class>
    friend struct binder::Construct;
    BillBoard();

    // Rebuilds the model-view matrix from the visiting camera's world
    // transform; always reports a change.
    bool calculateBillboardTransform(const Camera* camera);

    Mat4 _camWorldMat;
    Mat4 _mvTransform;
    Mode _mode = Mode::VIEW_POINT_ORIENTED;
    bool _modeDirty = false;
};

} // namespace veved2d

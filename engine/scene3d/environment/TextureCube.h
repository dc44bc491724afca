#pragma once

#include "engine/renderer/textures/Texture2D.h"

#include <string>
#include <vector>

namespace veved2d {

namespace binder {
template <class>
struct Construct;
}

// A cube-map texture made from six image files, given in the order
// +x, -x, +y, -y, +z, -z; face i goes to GL_TEXTURE_CUBE_MAP_POSITIVE_X + i.
// Only the base's GL name is used; the 2D fields keep their defaults.
class TextureCube : public Texture2D {
public:
    // Null when a face is missing, cannot be decoded, is not square or
    // differs in size from the first face.
    static TextureCube* create(const std::string& positiveX, const std::string& negativeX,
                               const std::string& positiveY, const std::string& negativeY,
                               const std::string& positiveZ, const std::string& negativeZ);

    // Decodes all six faces first: on failure one log line names the face
    // and nothing is uploaded.
    bool init(const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
              const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ);

    // Builds the texture again from the stored paths under a new name and
    // deletes the old one (in the current context); on failure the old
    // texture stays.
    bool reloadTexture();

    // Min and mag filters, S and T wraps of the cube map (no R wrap).
    void setTexParameters(const TexParameters& params);

    const std::vector<std::string>& getImagePaths() const { return _imagePaths; }

    ~TextureCube() override;

protected:
    template <class>
    friend struct binder::Construct;
    TextureCube();

    std::vector<std::string> _imagePaths;
};

} // namespace veved2d

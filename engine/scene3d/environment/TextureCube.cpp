/*
 * Builds one GL cube map out of six image files. init first decodes and checks the six faces on
 * the CPU, then brings them to one pixel format, and makes a GL name only when nothing can fail
 * any more on the image side, so a failed call leaves the current texture in place. create wraps
 * init for a new object, and reloadTexture runs it again with the stored paths. GL calls go
 * through texture unit 0, which is left with no cube map bound.
 */
#include "engine/scene3d/environment/TextureCube.h"

#include "engine/base/Log.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/view/GL.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/shaders/GLStateCache.h"

#include <cstdlib>
#include <memory>

namespace veved2d {

namespace texture_cube_faces {

// Same order as _imagePaths and the GL face targets, so one index serves all three.
const char* const kFaceNames[6] = {"positive x", "negative x", "positive y",
                                   "negative y", "positive z", "negative z"};

// One face's pixels, ready for glTexImage2D.
struct Face {
    // Image is reference counted, so the deleter gives up the reference from new instead of
    // deleting.
    std::unique_ptr<Image, void (*)(Image*)> image{nullptr, [](Image* i) { i->release(); }};
    // Points either into the image's own data or at a separate buffer; ownsPixels tells which. In
    // the first case the image has to live as long as the pixels are used.
    unsigned char* pixels = nullptr;
    bool ownsPixels = false;
    uint32_t format = 0;
    int width = 0;
    int height = 0;

    ~Face()
    {
        if (ownsPixels)
            std::free(pixels);
    }
};

// Decodes a face and checks its shape; the reason on failure.
const char* decodeFace(const std::string& path, Face& face)
{
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty() || !FileUtils::getInstance()->isFileExist(fullPath))
        return "is missing";
    auto* image = new Image();
    // The face takes the image before decoding, so the failure returns below release it too.
    face.image.reset(image);
    if (!image->initWithImageFile(fullPath))
        return "cannot be decoded";
    if (image->isCompressed())
        return "is compressed";
    // Testing the width alone for zero is enough, as the height must equal it: 0x0 and 256x128 are
    // both refused here.
    if (image->getWidth() <= 0 || image->getWidth() != image->getHeight())
        return "is not square";
    face.width = image->getWidth();
    face.height = image->getHeight();
    return nullptr;
}

// Brings a decoded face to RGBA8888 or RGB888; the reason on failure.
const char* convertFace(Face& face, bool withAlpha)
{
    using PF = Texture2D::PixelFormat;
    Image* image = face.image.get();
    const PF target = withAlpha ? PF::RGBA8888 : PF::RGB888;
    unsigned char* converted = nullptr;
    size_t convertedLength = 0;
    const PF result = Texture2D::convertPixelData(image->getData(), static_cast<size_t>(image->getDataLen()),
                                                  image->getRenderFormat(), target, &converted, &convertedLength);
    // The same pointer back means no new buffer was made and the image still owns the bytes;
    // freeing them here as well would be a double free.
    face.ownsPixels = converted != image->getData();
    face.pixels = converted;
    // A 256x256 face needs 262144 bytes as RGBA and 196608 as RGB. A shorter buffer is refused,
    // because glTexImage2D would read past its end.
    const size_t bytes = static_cast<size_t>(face.width) * face.height * (withAlpha ? 4 : 3);
    if (result != target || convertedLength < bytes)
        return "has a pixel format that cannot be converted";
    face.format = withAlpha ? GL_RGBA : GL_RGB;
    return nullptr;
}

} // namespace texture_cube_faces

// Six empty strings, so that reloadTexture can index 0 to 5 even before init has run.
TextureCube::TextureCube() : _imagePaths(6) {}

TextureCube::~TextureCube() = default;

TextureCube* TextureCube::create(const std::string& positiveX, const std::string& negativeX,
                                 const std::string& positiveY, const std::string& negativeY,
                                 const std::string& positiveZ, const std::string& negativeZ)
{
    auto* texture = new TextureCube();
    if (!texture->init(positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ)) {
        // A plain delete is right here, as the object has not yet been given to the autorelease
        // pool.
        delete texture;
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

bool TextureCube::init(const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
                       const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ)
{
    _imagePaths = {positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ};

    texture_cube_faces::Face faces[6];
    bool withAlpha = false;
    for (int i = 0; i < 6; ++i) {
        if (const char* reason = texture_cube_faces::decodeFace(_imagePaths[i], faces[i])) {
            log("TextureCube: the %s face \"%s\" %s", texture_cube_faces::kFaceNames[i], _imagePaths[i].c_str(),
                reason);
            return false;
        }
        // Comparing widths covers heights too, since decodeFace lets only square faces through.
        if (i > 0 && faces[i].width != faces[0].width) {
            log("TextureCube: the %s face \"%s\" is %dx%d, not %dx%d like the first face",
                texture_cube_faces::kFaceNames[i], _imagePaths[i].c_str(), faces[i].width, faces[i].height,
                faces[0].width, faces[0].height);
            return false;
        }
        // Alpha in the last face changes the format of the first, so conversion has to wait for a
        // second loop.
        withAlpha = withAlpha || faces[i].image->hasAlpha();
    }
    // A cube map is complete only when its faces share one format: with
    // alpha in any face, all six go as RGBA, the others opaque.
    for (int i = 0; i < 6; ++i) {
        if (const char* reason = texture_cube_faces::convertFace(faces[i], withAlpha)) {
            log("TextureCube: the %s face \"%s\" %s", texture_cube_faces::kFaceNames[i], _imagePaths[i].c_str(),
                reason);
            return false;
        }
    }

    GLuint name = 0;
    glGenTextures(1, &name);
    GLStateCache::bindTextureOnUnit(0, name, GL_TEXTURE_CUBE_MAP);

    GLint oldAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &oldAlignment);
    // Rows are tightly packed: an RGB face 5 pixels wide has 15-byte rows, which an alignment of 4
    // would read as 16 and so skew the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int i = 0; i < 6; ++i) {
        const auto& face = faces[i];
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, 0, static_cast<GLint>(face.format), face.width, face.height,
                     0, face.format, GL_UNSIGNED_BYTE, face.pixels);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, oldAlignment);

    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Only level 0 is uploaded, and GL's default min filter expects mipmaps; without this line the
    // texture would be incomplete.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // A reload replaces the texture: the old name goes once the new one
    // exists, so the two never share a number.
    if (_name)
        GLStateCache::deleteTexture(_name);
    _name = name;
    GLStateCache::bindTextureOnUnit(0, 0, GL_TEXTURE_CUBE_MAP);
    return true;
}

bool TextureCube::reloadTexture()
{
    // init takes references and assigns _imagePaths, so it gets strings from a copy and not from
    // the vector it overwrites.
    const std::vector<std::string> paths = _imagePaths;
    return init(paths[0], paths[1], paths[2], paths[3], paths[4], paths[5]);
}

void TextureCube::setTexParameters(const TexParameters& params)
{
    // glTexParameteri acts on the bound texture, hence the bind first. As init uploads no mipmaps,
    // minFilter should be one that needs none.
    GLStateCache::bindTextureOnUnit(0, _name, GL_TEXTURE_CUBE_MAP);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(params.minFilter));
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(params.magFilter));
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, static_cast<GLint>(params.wrapS));
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, static_cast<GLint>(params.wrapT));
    GLStateCache::bindTextureOnUnit(0, 0, GL_TEXTURE_CUBE_MAP);
}

} // namespace veved2d

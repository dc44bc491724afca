/*
 * Loads cube maps from six image files and reads them back from GL to check format, size, pixels,
 * parameters and names. Tests write the faces to a temporary directory, spoil or replace some, and
 * pass the paths to make, which creates the texture and keeps it for the fixture. readFace then
 * fetches one face as RGBA, and solid compares each of its texels with the expected colour.
 * Reloads read the files again, so the directory has to outlive the texture's use; the failure
 * tests count GL calls and captured log lines.
 */
#include "engine/platform/view/GL.h"
#include "engine/scene3d/environment/TextureCube.h"

#include "CubeFaceFiles.h"
#include "support/GLTestFixture.h"

#include <array>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

namespace texture_cube_gl_test {

using cube_face_files::LogLines;
using cube_face_files::Rgba;
using veved2d::TextureCube;

class TextureCubeGL : public testsupport::GLTestFixture {
protected:
    // Passes on the null of a refused face set, which the test of malformed sets relies on.
    TextureCube* make(const std::array<std::string, 6>& p)
    {
        return keep(TextureCube::create(p[0], p[1], p[2], p[3], p[4], p[5]));
    }

    // The pixels are RGBA whatever the internal format is; an RGB face reads back with alpha 255,
    // so one comparison serves both.
    struct FaceRead {
        GLint internalFormat = 0;
        GLint width = 0;
        std::vector<uint8_t> rgba;
    };

    static FaceRead readFace(GLuint name, int face)
    {
        FaceRead read;
        glBindTexture(GL_TEXTURE_CUBE_MAP, name);
        // The six face targets are consecutive values in the order +x, -x, +y, -y, +z, -z, so a
        // face index can be added to the first.
        const GLenum target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_INTERNAL_FORMAT, &read.internalFormat);
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &read.width);
        // Cube faces are square, so the width stands in for the height too.
        read.rgba.resize(static_cast<size_t>(read.width) * read.width * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // A face without an image reports a width of 0; the read is skipped and solid later
        // reports the empty face.
        if (!read.rgba.empty())
            glGetTexImage(target, 0, GL_RGBA, GL_UNSIGNED_BYTE, read.rgba.data());
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        return read;
    }

    static GLint parameter(GLuint name, GLenum which)
    {
        GLint value = 0;
        glBindTexture(GL_TEXTURE_CUBE_MAP, name);
        glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, which, &value);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        return value;
    }

    // Every texel of the face is the colour.
    static ::testing::AssertionResult solid(const FaceRead& read, Rgba color)
    {
        // Stops at the first texel that differs and names its index and value, which tells a
        // shifted row from a wrong colour.
        for (size_t i = 0; i + 3 < read.rgba.size(); i += 4) {
            if (read.rgba[i] != color.r || read.rgba[i + 1] != color.g || read.rgba[i + 2] != color.b
                || read.rgba[i + 3] != color.a)
                return ::testing::AssertionFailure()
                       << "texel " << i / 4 << " is (" << int(read.rgba[i]) << ", " << int(read.rgba[i + 1]) << ", "
                       << int(read.rgba[i + 2]) << ", " << int(read.rgba[i + 3]) << ")";
        }
        // An empty buffer passes the loop without one comparison, so it has to be turned into a
        // failure here.
        if (read.rgba.empty())
            return ::testing::AssertionFailure() << "empty face";
        return ::testing::AssertionSuccess();
    }

    testsupport::TempDir dir;
};

TEST_F(TextureCubeGL, OddSized24BitFacesGoToTheirTargetsInArgumentOrderAsRGB)
{
    // A side of 3 makes rows of 9 bytes at three bytes a pixel. GL's default unpack alignment of 4
    // would expect 12, so an upload that leaves it alone reads later rows from the wrong place and
    // the colours shift.
    const auto paths = cube_face_files::writeFaces(dir, 3);
    TextureCube* cube = make(paths);
    ASSERT_NE(cube, nullptr);
    ASSERT_NE(cube->getName(), 0u);
    EXPECT_EQ(cube->getImagePaths(), std::vector<std::string>(paths.begin(), paths.end()));
    for (int face = 0; face < 6; ++face) {
        const FaceRead read = readFace(cube->getName(), face);
        EXPECT_EQ(read.internalFormat, GL_RGB) << "face " << face;
        EXPECT_EQ(read.width, 3) << "face " << face;
        // Each face has its own expected colour, so two swapped targets would show up.
        EXPECT_TRUE(solid(read, cube_face_files::faceColors()[face])) << "face " << face;
    }
    // The 2D fields of the base stay at their defaults.
    EXPECT_EQ(cube->getPixelsWide(), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureCubeGL, ThirtyTwoBitFacesAreRGBAAndGreyFacesAreConverted)
{
    auto paths = cube_face_files::writeFaces(dir, 4);
    // Premultiplied by alpha 128, the colour becomes 10 x 128 / 255 = 5, then 10 and 15, which is
    // what the check below expects.
    paths[1] = cube_face_files::writePng(dir, "alpha.png", 4, 4, {10, 20, 30, 128}, true);
    // A grey value of 77 has to spread to all three colour channels, with alpha 255.
    paths[4] = cube_face_files::writeGreyTga(dir, "grey.tga", 4, 77);
    TextureCube* cube = make(paths);
    ASSERT_NE(cube, nullptr);

    // One face with alpha makes every face RGBA, the others opaque.
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(readFace(cube->getName(), face).internalFormat, GL_RGBA) << "face " << face;
    // As decoded: PNG colours come premultiplied.
    EXPECT_TRUE(solid(readFace(cube->getName(), 1), {5, 10, 15, 128}));
    EXPECT_TRUE(solid(readFace(cube->getName(), 4), {77, 77, 77, 255}));
    EXPECT_TRUE(solid(readFace(cube->getName(), 0), cube_face_files::faceColors()[0]));
}

// Faces of mixed formats make one complete cube map, also after a reload.
TEST_F(TextureCubeGL, FaceSetsOfMixedFormatsUploadInOneFormat)
{
    // Each set is checked right after loading and again after a reload, because both have to
    // choose the same common format.
    for (const cube_face_files::FaceSet& set : cube_face_files::faceSets()) {
        TextureCube* cube = make(cube_face_files::writeFaceSet(dir, set, cube_face_files::faceColors()));
        ASSERT_NE(cube, nullptr) << set.what;
        for (int pass = 0; pass < 2; ++pass) {
            for (int face = 0; face < 6; ++face) {
                const FaceRead read = readFace(cube->getName(), face);
                EXPECT_EQ(read.internalFormat, cube_face_files::faceSetHasAlpha(set) ? GL_RGBA : GL_RGB)
                    << set.what << ", face " << face;
                const Rgba want = cube_face_files::faceSetColor(set, face, cube_face_files::faceColors()[face]);
                // Byte offset of the middle texel: with a side of 4 that is (2 x 4 + 2) x 4 = 40.
                const size_t centre = (static_cast<size_t>(read.width / 2) * read.width + read.width / 2) * 4;
                // Stops the test before the pointer below could reach past a face that is missing
                // or too small.
                ASSERT_GT(read.rgba.size(), centre + 3) << set.what;
                const uint8_t* texel = &read.rgba[centre];
                // A JPG face is near its colour.
                EXPECT_TRUE(std::abs(texel[0] - want.r) <= 8 && std::abs(texel[1] - want.g) <= 8
                            && std::abs(texel[2] - want.b) <= 8 && texel[3] == want.a)
                    << set.what << ", face " << face << ": (" << int(texel[0]) << ", " << int(texel[1]) << ", "
                    << int(texel[2]) << ", " << int(texel[3]) << ")";
            }
            // Reading the error also clears it, so one set's error is not blamed on the next.
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << set.what;
            if (pass == 0) {
                ASSERT_TRUE(cube->reloadTexture()) << set.what;
            }
        }
    }
}

TEST_F(TextureCubeGL, DefaultParametersAndSetTexParametersChangingExactlyFour)
{
    TextureCube* cube = make(cube_face_files::writeFaces(dir));
    ASSERT_NE(cube, nullptr);
    const GLuint name = cube->getName();
    EXPECT_EQ(parameter(name, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(name, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(name, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(parameter(name, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    // The R wrap mode is recorded, not compared with a fixed value; what matters is that
    // setTexParameters leaves it alone.
    const GLint wrapR = parameter(name, GL_TEXTURE_WRAP_R);

    testsupport::GLCallCounter::reset();
    cube->setTexParameters({GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT});
    // The count catches a fifth parameter being written even if it is written with the value it
    // already had.
    EXPECT_EQ(testsupport::GLCallCounter::count("glTexParameteri"), 4);
    EXPECT_EQ(parameter(name, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(parameter(name, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(parameter(name, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(parameter(name, GL_TEXTURE_WRAP_T), GL_REPEAT);
    EXPECT_EQ(parameter(name, GL_TEXTURE_WRAP_R), wrapR);
}

// The old name is deleted, not left behind; a reload that fails keeps the
// texture it has.
TEST_F(TextureCubeGL, ReloadTextureGivesANewNameWithTheSamePixels)
{
    const auto paths = cube_face_files::writeFaces(dir);
    TextureCube* cube = make(paths);
    ASSERT_NE(cube, nullptr);
    const GLuint first = cube->getName();
    ASSERT_TRUE(cube->reloadTexture());
    // The new name can be relied on to differ only if the new texture is made before the old one
    // is deleted, since GL may reuse freed names.
    EXPECT_NE(cube->getName(), first);
    EXPECT_FALSE(glIsTexture(first));
    for (int face = 0; face < 6; ++face)
        EXPECT_TRUE(solid(readFace(cube->getName(), face), cube_face_files::faceColors()[face])) << "face " << face;

    const GLuint second = cube->getName();
    // Taking away one source file makes the next reload fail at face 3.
    ASSERT_EQ(std::remove(paths[3].c_str()), 0);
    LogLines log;
    // For the old texture to survive, the reload has to finish loading the faces before it gives
    // up the current name.
    EXPECT_FALSE(cube->reloadTexture());
    EXPECT_EQ(cube->getName(), second);
    EXPECT_TRUE(glIsTexture(second));
    EXPECT_TRUE(solid(readFace(second, 3), cube_face_files::faceColors()[3]));
}

TEST_F(TextureCubeGL, MalformedFaceSetsGiveNullAndOneLogLineNamingTheFace)
{
    // face is both the position in the argument list and the slot that spoil's path replaces. The
    // lambdas capture nothing, so they convert to plain function pointers.
    struct Case {
        const char* what;
        int face;
        const char* faceName;
        std::string (*spoil)(const testsupport::TempDir&);
    };
    const Case cases[] = {
        {"missing", 2, "positive y", [](const testsupport::TempDir& d) { return d / "absent.png"; }},
        {"undecodable", 5, "negative z",
         [](const testsupport::TempDir& d) { return d.write("junk.png", "not an image at all"); }},
        {"not square", 0, "positive x",
         [](const testsupport::TempDir& d) { return cube_face_files::writePng(d, "wide.png", 3, 2, {1, 2, 3, 255}, false); }},
        {"size differs from the first", 3, "negative y",
         [](const testsupport::TempDir& d) { return cube_face_files::writePng(d, "big.png", 5, 5, {1, 2, 3, 255}, false); }},
    };
    for (const Case& c : cases) {
        // Each case starts from a good set, so the replaced face is the one reason for refusal.
        auto paths = cube_face_files::writeFaces(dir);
        paths[c.face] = c.spoil(dir);
        testsupport::GLCallCounter::reset();
        LogLines log;
        EXPECT_EQ(make(paths), nullptr) << c.what;
        // No texture is generated or filled for a refused set, so the faces must be validated
        // before the first GL call; otherwise a half-filled texture would need cleaning up.
        EXPECT_EQ(testsupport::GLCallCounter::count("glTexImage2D"), 0) << c.what;
        EXPECT_EQ(testsupport::GLCallCounter::count("glGenTextures"), 0) << c.what;
        // The decoder may log its own reason as well.
        std::vector<std::string> lines;
        for (const std::string& line : log.get())
            if (line.find("TextureCube") != std::string::npos)
                lines.push_back(line);
        // Must stop the test on failure, because the checks below read the first line.
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_NE(lines[0].find(c.faceName), std::string::npos) << lines[0];
        // The log line has to give the path as well as the face, so a wrong file can be found from
        // the log alone.
        EXPECT_NE(lines[0].find(paths[c.face]), std::string::npos) << lines[0];
    }
}

} // namespace texture_cube_gl_test

/*
 * Checks how TextureAtlas edits, indexes and draws its quads. Edits run on small atlases whose
 * quads carry a letter each, so a result can be compared as a string that covers the quads in use
 * and the spare slots after them. The draw tests count GL calls and renderer statistics or read
 * back pixels. One rule runs through the tests: an edit or draw whose range does not fit is
 * ignored as a whole, and an ignored edit leaves total, capacity and quads unchanged.
 */
#include "engine/renderer/commands/BatchCommand.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureAtlas.h"

#include "support/GLTestFixture.h"
#include "support/QuadGrid.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using veved2d::PosColorTexQuad;
using veved2d::TextureAtlas;

// Quads told apart by a letter in the top-left x; 0 is an empty quad.
PosColorTexQuad marked(char letter)
{
    PosColorTexQuad quad;
    // A float holds a char code exactly, so the letter comes back unchanged when it is cast to
    // char again.
    quad.tl.vertices.x = static_cast<float>(letter);
    return quad;
}

class TextureAtlasGL : public testsupport::GLTestFixture {
protected:
    // An atlas of the capacity holding the quads of the letters.
    TextureAtlas* atlasOf(const std::string& letters, ssize_t capacity)
    {
        auto* texture = new veved2d::Texture2D();
        const unsigned char pixel[4] = {255, 255, 255, 255};
        texture->initWithData(pixel, 4, veved2d::Texture2D::PixelFormat::RGBA8888, 1, 1, veved2d::Size(1, 1));
        TextureAtlas* atlas = TextureAtlas::createWithTexture(texture, capacity);
        // Drops the reference from new, so from here on the texture lives through the atlas.
        texture->release();
        for (size_t i = 0; i < letters.size(); ++i) {
            const PosColorTexQuad quad = marked(letters[i]);
            // Writing at index i, which equals the total so far, raises the total by one; the loop
            // therefore ends with a total of letters.size(), provided the capacity is no smaller.
            atlas->updateQuad(&quad, static_cast<ssize_t>(i));
        }
        return atlas;
    }

    // The letters of the first n quads ('.' for an empty one).
    static std::string lettersOf(TextureAtlas* atlas, ssize_t n)
    {
        std::string out;
        for (ssize_t i = 0; i < n; ++i) {
            const char letter = static_cast<char>(atlas->getQuads()[i].tl.vertices.x);
            out += letter ? letter : '.';
        }
        return out;
    }
};

// One edit and its full expected outcome: the length of inUse is the expected total, and inUse and
// rest together give the expected capacity.
struct Edit {
    const char* name;
    std::string before;
    ssize_t capacity;
    std::function<void(TextureAtlas*)> edit;
    // The quads in use afterwards, then the rest of the capacity.
    std::string inUse;
    // Old contents stay behind after a removal: taking A out of ABC gives BC in use and a stale C
    // in the spare slot.
    std::string rest;
};

const PosColorTexQuad kX = marked('X');
const PosColorTexQuad kXY[2] = {marked('X'), marked('Y')};

TEST_F(TextureAtlasGL, EditsMoveQuadsAsDocumented)
{
    // Updating index 5 of AB raises the total to 6 and leaves 2 to 4 empty. Moving with three
    // arguments reorders: D and E go from 3 to 1 and push B and C up, giving ADEBC. With two
    // arguments it copies the tail without changing the total: ABC shifted from 1 to 2 fills the
    // slots with A, B, B, C, of which the first three count as in use. Shrinking the capacity from
    // 10 to 4 cuts the total from 7 to 4.
    const Edit edits[] = {
        {"update past the total", "AB", 8, [](TextureAtlas* a) { a->updateQuad(&kX, 5); }, "AB...X", ".."},
        {"insert one", "ABC", 4, [](TextureAtlas* a) { a->insertQuad(&kX, 1); }, "AXBC", ""},
        {"insert at the end", "ABC", 4, [](TextureAtlas* a) { a->insertQuad(&kX, 3); }, "ABCX", ""},
        {"insert two", "ABC", 5, [](TextureAtlas* a) { a->insertQuads(kXY, 1, 2); }, "AXYBC", ""},
        {"move a run down", "ABCDE", 5, [](TextureAtlas* a) { a->moveQuadsFromIndex(3, 2, 1); }, "ADEBC", ""},
        {"move a run up", "ABCDE", 5, [](TextureAtlas* a) { a->moveQuadsFromIndex(1, 2, 3); }, "ADEBC", ""},
        {"move one quad", "ABC", 3, [](TextureAtlas* a) { a->insertQuadFromIndex(0, 2); }, "BCA", ""},
        {"shift the tail", "ABC", 5, [](TextureAtlas* a) { a->moveQuadsFromIndex(1, 2); }, "ABB", "C."},
        {"remove the first", "ABC", 3, [](TextureAtlas* a) { a->removeQuadAtIndex(0); }, "BC", "C"},
        {"remove the last", "ABC", 3, [](TextureAtlas* a) { a->removeQuadAtIndex(2); }, "AB", "C"},
        {"remove a run", "ABCD", 4, [](TextureAtlas* a) { a->removeQuadsAtIndex(1, 2); }, "AD", "CD"},
        {"fill with empty quads", "ABC", 3, [](TextureAtlas* a) { a->fillWithEmptyQuads(1, 2); }, "A..", ""},
        {"grow the total", "AB", 4, [](TextureAtlas* a) { a->increaseTotalQuads(2); }, "AB..", ""},
        {"shrink the capacity", "ABCDEFG", 10, [](TextureAtlas* a) { EXPECT_TRUE(a->resizeCapacity(4)); }, "ABCD",
         ""},
        {"grow the capacity", "AB", 2, [](TextureAtlas* a) { EXPECT_TRUE(a->resizeCapacity(4)); }, "AB", ".."},

        // Out of range: ignored.
        {"update at the capacity", "ABC", 4, [](TextureAtlas* a) { a->updateQuad(&kX, 4); }, "ABC", "."},
        {"update below 0", "ABC", 4, [](TextureAtlas* a) { a->updateQuad(&kX, -1); }, "ABC", "."},
        {"insert past the total", "ABC", 5, [](TextureAtlas* a) { a->insertQuad(&kX, 4); }, "ABC", ".."},
        {"insert into a full atlas", "ABC", 3, [](TextureAtlas* a) { a->insertQuad(&kX, 1); }, "ABC", ""},
        {"insert more than fit", "ABC", 4, [](TextureAtlas* a) { a->insertQuads(kXY, 1, 2); }, "ABC", "."},
        {"move one from past the total", "ABC", 4, [](TextureAtlas* a) { a->insertQuadFromIndex(3, 0); }, "ABC",
         "."},
        {"move a run from past the total", "ABC", 4, [](TextureAtlas* a) { a->moveQuadsFromIndex(2, 2, 0); },
         "ABC", "."},
        {"move a run to past the total", "ABC", 4, [](TextureAtlas* a) { a->moveQuadsFromIndex(0, 2, 2); }, "ABC",
         "."},
        {"shift the tail past the capacity", "ABC", 4, [](TextureAtlas* a) { a->moveQuadsFromIndex(0, 2); }, "ABC",
         "."},
        {"remove at the total", "ABC", 4, [](TextureAtlas* a) { a->removeQuadAtIndex(3); }, "ABC", "."},
        {"remove a run past the total", "ABC", 4, [](TextureAtlas* a) { a->removeQuadsAtIndex(2, 2); }, "ABC",
         "."},
        {"fill past the capacity", "ABC", 4, [](TextureAtlas* a) { a->fillWithEmptyQuads(3, 2); }, "ABC", "."},
        {"grow the total past the capacity", "ABC", 4, [](TextureAtlas* a) { a->increaseTotalQuads(2); }, "ABC",
         "."},
    };
    // The ignored cases are not cut down to what fits: two quads into ABC with a capacity of 4
    // would need 5 slots, so neither is inserted.
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        TextureAtlas* atlas = atlasOf(e.before, e.capacity);
        e.edit(atlas);
        EXPECT_EQ(atlas->getTotalQuads(), static_cast<ssize_t>(e.inUse.size()));
        EXPECT_EQ(atlas->getCapacity(), static_cast<ssize_t>(e.inUse.size() + e.rest.size()));
        EXPECT_EQ(lettersOf(atlas, atlas->getCapacity()), e.inUse + e.rest);
    }
}

TEST_F(TextureAtlasGL, IndicesFollowTheQuadPattern)
{
    TextureAtlas* atlas = atlasOf("", 3);
    // Indices exist for the whole capacity even with a total of 0. Quad i uses vertices 4i to 4i +
    // 3 in the order 0, 1, 2, 3, 2, 1, so quad 2 starts at vertex 8 and its six indices start at
    // entry 12.
    const uint16_t* at = atlas->getIndices() + 2 * 6;
    EXPECT_EQ(std::vector<uint16_t>(at, at + 6), (std::vector<uint16_t>{8, 9, 10, 11, 10, 9}));
    ASSERT_TRUE(atlas->resizeCapacity(5));
    // Fetched again because a resize can move the array; quad 4 starts at vertex 16.
    at = atlas->getIndices() + 4 * 6;
    EXPECT_EQ(std::vector<uint16_t>(at, at + 6), (std::vector<uint16_t>{16, 17, 18, 19, 18, 17}));
    EXPECT_EQ(atlas->getDescription(), "<TextureAtlas | totalQuads = 0>");
}

TEST_F(TextureAtlasGL, DrawingIsOneCallAndOnlyInsideTheTotal)
{
    TextureAtlas* atlas = atlasOf("ABC", 4);
    veved2d::Renderer* r = renderer();
    const auto draws = [&](ssize_t n, ssize_t start) {
        testsupport::GLCallCounter::reset();
        r->clearDrawStats();
        atlas->drawQuads(n, start);
        return testsupport::GLCallCounter::count("glDrawElements");
    };
    EXPECT_EQ(draws(2, 1), 1);
    EXPECT_EQ(r->getDrawnBatches(), 1);
    // Six indices a quad are counted, not four corners: 2 * 6 = 12.
    EXPECT_EQ(r->getDrawnVertices(), 12);

    EXPECT_EQ(draws(0, 0), 0);
    EXPECT_EQ(testsupport::GLCallCounter::total(), 0) << "no GL call for no quads";
    EXPECT_EQ(draws(2, 2), 0) << "past the total";
    EXPECT_EQ(draws(-1, 0), 0);
    EXPECT_EQ(r->getDrawnBatches(), 0);
    EXPECT_EQ(r->getDrawnVertices(), 0);
}

// Past 16,384 quads the 16-bit indices start over: the later quads must
// still be drawn with their own vertices.
TEST_F(TextureAtlasGL, ALongAtlasDrawsEveryQuad)
{
    namespace grid = testsupport::quadgrid;
    // 16,384 quads of four vertices use up the 65,536 values of a uint16_t, so quad 16,384 gets
    // the same indices as quad 0.
    TextureAtlas* atlas = atlasOf("", grid::kQuads);
    atlas->retain(); // past the frame's autorelease pool
    for (int i = 0; i < grid::kQuads; ++i) {
        const float x = static_cast<float>(grid::pixelX(i));
        const float y = static_cast<float>(grid::pixelY(i));
        const veved2d::Color4B colour = grid::isGreen(i) ? veved2d::Color4B(0, 255, 0, 255)
                                                         : veved2d::Color4B(255, 0, 0, 255);
        PosColorTexQuad quad;
        // Each quad covers exactly one pixel, so a quad drawn with the wrong vertices shows up as
        // a wrong pixel.
        quad.tl.vertices = veved2d::Vec3(x, y + 1, 0);
        quad.bl.vertices = veved2d::Vec3(x, y, 0);
        quad.tr.vertices = veved2d::Vec3(x + 1, y + 1, 0);
        quad.br.vertices = veved2d::Vec3(x + 1, y, 0);
        for (veved2d::PosColorTexVertex* v : {&quad.tl, &quad.bl, &quad.tr, &quad.br})
            v->colors = colour;
        atlas->updateQuad(&quad, i);
    }
    veved2d::BatchCommand command;
    // (GL_ONE, GL_ZERO) overwrites what is there, and the atlas texture is one white pixel, so the
    // frame shows the quad colours unchanged.
    command.init(0.0f, veved2d::GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor"),
                 veved2d::BlendFunc{GL_ONE, GL_ZERO}, atlas, veved2d::Mat4::IDENTITY);
    renderer()->addCommand(&command);
    renderer()->clearDrawStats();
    frame();
    EXPECT_EQ(grid::mismatches(lastFrame), "");
    EXPECT_EQ(renderer()->getDrawnVertices(), grid::kQuads * 6);

    // Only the green run, which starts inside the second 16,384 quads.
    veved2d::CustomCommand greenOnly;
    greenOnly.func = [&] {
        // Sets up by hand what the BatchCommand carried for the first frame: program, matrix and
        // blending. use() comes first because GL writes uniforms to the program in use.
        command.getGLProgram()->use();
        command.getGLProgram()->setUniformsForBuiltins(veved2d::Mat4::IDENTITY);
        veved2d::GLStateCache::blendFunc(GL_ONE, GL_ZERO);
        atlas->drawQuads(grid::kQuads - grid::kPixels, grid::kPixels);
    };
    renderer()->addCommand(&greenOnly);
    frame();
    EXPECT_TRUE(near(pixel(0, 0), 0, 255, 0));
    EXPECT_TRUE(near(pixel(grid::pixelX(799), grid::pixelY(799)), 0, 255, 0));
    // The green run ends with pixel 799; black at 800 shows that the red quads were left out of
    // this frame.
    EXPECT_TRUE(near(pixel(grid::pixelX(800), grid::pixelY(800)), 0, 0, 0));
    EXPECT_TRUE(near(pixel(kWidth - 1, kHeight - 1), 0, 0, 0));
    atlas->release();
}

} // namespace

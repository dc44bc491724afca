/*
 * Checks how font, glyph, GL and physics records cross between Lua tables and C++ structures.
 * Readers run through readAs, which evaluates a Lua expression, hands its slot to the conversion
 * and checks that the stack height is unchanged. Pushers leave a table on top, which describeTop
 * turns into text and pops; keys are sorted there because Lua gives no fixed order for pairs.
 * Several targets start with marked values, so a field that was reset can be told from one left
 * alone.
 */
#include "scripting/lua-engine/LuaBasicConversions.h"

#include "engine/physics/physics2d/PhysicsContact.h"
#include "engine/physics/physics2d/PhysicsShape.h"
#include "engine/physics/physics2d/PhysicsWorld.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/scene2d/text/Label.h"
#include "engine/scene3d/nodes/MeshVertexData.h"
#include "scripting/lua-engine/LuaRecordConversions.h"

#include <gtest/gtest.h>

#include <string>

namespace luarecord_test {

// A raw Lua state with a global helper: describe(t) gives the table's
// fields sorted, "k=v" joined by spaces, nested tables in braces.
class LuaRecordConversions : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        // Keys are turned into text so that they can be sorted, which makes t[k] miss array items:
        // item 1 is looked up as '1', found nil, and then fetched through tonumber.
        luaL_dostring(L, R"(
            function describe(t)
                if type(t) ~= 'table' then return tostring(t) end
                local keys = {}
                for k in pairs(t) do keys[#keys + 1] = tostring(k) end
                table.sort(keys)
                local parts = {}
                for _, k in ipairs(keys) do
                    local v = t[k]
                    if v == nil then v = t[tonumber(k)] end
                    parts[#parts + 1] = k .. '=' .. (type(v) == 'table' and '{' .. describe(v) .. '}' or tostring(v))
                end
                return table.concat(parts, ' ')
            end)");
    }

    void TearDown() override { lua_close(L); }

    int eval(const std::string& expr)
    {
        // Loading or running a bad expression leaves the message on top, so the returned index
        // names a valid slot even after a failure.
        if (luaL_loadstring(L, ("return " + expr).c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0)
            ADD_FAILURE() << expr << ": " << lua_tostring(L, -1);
        return lua_gettop(L);
    }

    // Reads the expression with the reader; checks the stack top is kept.
    template <class T, class Reader>
    bool readAs(const std::string& expr, T* out, Reader reader)
    {
        const int lo = eval(expr);
        const bool ok = reader(L, lo, out, "test");
        EXPECT_EQ(lo, lua_gettop(L)) << expr;
        lua_pop(L, 1);
        return ok;
    }

    // describe() of the value on top, which is popped.
    std::string describeTop()
    {
        lua_getglobal(L, "describe");
        lua_insert(L, -2);
        lua_pcall(L, 1, 1, 0);
        // Copied before the pop, because Lua may collect its string once it is off the stack.
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }

    lua_State* L = nullptr;
};

struct FontCase {
    const char* table;
    const char* expected;
};

// Flattens a definition into one line, so a case can state all expected fields at once and a
// mismatch shows the whole record; %g prints 1 and 0.5 without trailing zeros.
std::string describeFont(const veved2d::FontDefinition& d)
{
    char text[512];
    snprintf(text, sizeof text,
             "%s %d %d/%d fill=%d,%d,%d dim=%gx%g shadow=%d off=%gx%g blur=%g op=%g stroke=%d col=%d,%d,%d size=%g",
             d.fontName.c_str(), d.fontSize, static_cast<int>(d.alignment), static_cast<int>(d.vertAlignment),
             d.fontFillColor.r, d.fontFillColor.g, d.fontFillColor.b, d.dimensions.width, d.dimensions.height,
             d.shadow.shadowEnabled, d.shadow.shadowOffset.width, d.shadow.shadowOffset.height, d.shadow.shadowBlur,
             d.shadow.shadowOpacity, d.stroke.strokeEnabled, d.stroke.strokeColor.r, d.stroke.strokeColor.g,
             d.stroke.strokeColor.b, d.stroke.strokeSize);
    return text;
}

// An empty table brings the presets: Arial, size 32, alignments 0, white fill, shadow and stroke
// off. Dimensions have no preset and stay 7x7. Shadow fields are read even when the shadow is off
// (shadowBlur = 3 arrives), and turning it on presets offset 5x5, blur 1 and opacity 1. Stroke
// fields count just when the stroke is on: strokeSize = 4 is ignored otherwise, and turning it on
// presets blue and size 1.
TEST_F(LuaRecordConversions, FontDefinitionDefaultsAndConditionalShadowAndStroke)
{
    // Each case starts from a definition with shadow and stroke switched on
    // and marked fields, so presets and untouched fields both show.
    const FontCase cases[] = {
        {"{}", "Arial 32 0/0 fill=255,255,255 dim=7x7 shadow=0 off=9x9 blur=9 op=9 stroke=0 col=9,9,9 size=9"},
        {"{shadowEnabled = false, shadowBlur = 3}",
         "Arial 32 0/0 fill=255,255,255 dim=7x7 shadow=0 off=9x9 blur=3 op=9 stroke=0 col=9,9,9 size=9"},
        {"{shadowEnabled = true}",
         "Arial 32 0/0 fill=255,255,255 dim=7x7 shadow=1 off=5x5 blur=1 op=1 stroke=0 col=9,9,9 size=9"},
        {"{shadowEnabled = true, shadowOffset = {width = 2}, shadowOpacity = 0.5}",
         "Arial 32 0/0 fill=255,255,255 dim=7x7 shadow=1 off=2x0 blur=1 op=0.5 stroke=0 col=9,9,9 size=9"},
        {"{strokeEnabled = false, strokeSize = 4}",
         "Arial 32 0/0 fill=255,255,255 dim=7x7 shadow=0 off=9x9 blur=9 op=9 stroke=0 col=9,9,9 size=9"},
        {"{strokeEnabled = true}",
         "Arial 32 0/0 fill=255,255,255 dim=7x7 shadow=0 off=9x9 blur=9 op=9 stroke=1 col=0,0,255 size=1"},
        {"{strokeEnabled = true, strokeColor = {g = 300}, strokeSize = 2.5}",
         "Arial 32 0/0 fill=255,255,255 dim=7x7 shadow=0 off=9x9 blur=9 op=9 stroke=1 col=0,44,0 size=2.5"},
        {"{strokeEnabled = 1}",
         "Arial 32 0/0 fill=255,255,255 dim=7x7 shadow=0 off=9x9 blur=9 op=9 stroke=0 col=9,9,9 size=9"},
        {"{fontFillColor = 5}",
         "Arial 32 0/0 fill=255,255,255 dim=7x7 shadow=0 off=9x9 blur=9 op=9 stroke=0 col=9,9,9 size=9"},
        {"{fontFillColor = {r = 10}, fontDimensions = {width = 4}}",
         "Arial 32 0/0 fill=10,0,0 dim=4x0 shadow=0 off=9x9 blur=9 op=9 stroke=0 col=9,9,9 size=9"},
        {"{fontSize = 12.9, fontName = 7, fontAlignmentH = 2.7, fontAlignmentV = '1'}",
         "7 12 2/1 fill=255,255,255 dim=7x7 shadow=0 off=9x9 blur=9 op=9 stroke=0 col=9,9,9 size=9"},
        {"{fontSize = 'big', fontName = true}",
         "Arial 0 0/0 fill=255,255,255 dim=7x7 shadow=0 off=9x9 blur=9 op=9 stroke=0 col=9,9,9 size=9"},
    };
    // Values convert loosely: 12.9 is cut to 12, the number 7 becomes the name 7, and 'big' gives
    // size 0. A colour part is kept in one byte, so g = 300 becomes 300 - 256 = 44, and absent
    // parts become 0. A switch needs a real boolean, so strokeEnabled = 1 leaves it off; a colour
    // or name of the wrong type leaves the preset.
    for (const FontCase& c : cases) {
        SCOPED_TRACE(c.table);
        veved2d::FontDefinition def;
        // 7 and 9 differ from the presets, so they survive in the result just where the conversion
        // leaves a field alone.
        def.dimensions = veved2d::Size(7, 7);
        def.fontFillColor = veved2d::Color3B(1, 2, 3);
        def.shadow = {true, veved2d::Size(9, 9), 9, 9};
        def.stroke.strokeEnabled = true;
        def.stroke.strokeColor = veved2d::Color3B(9, 9, 9);
        def.stroke.strokeSize = 9;
        EXPECT_TRUE(readAs(c.table, &def, luaconv_to_font_definition));
        EXPECT_EQ(c.expected, describeFont(def));
    }
    veved2d::FontDefinition untouched;
    untouched.fontName = "kept";
    EXPECT_FALSE(readAs("'Arial'", &untouched, luaconv_to_font_definition));
    EXPECT_FALSE(readAs("nil", &untouched, luaconv_to_font_definition));
    EXPECT_EQ("kept", untouched.fontName);
    EXPECT_FALSE(readAs("{}", static_cast<veved2d::FontDefinition*>(nullptr), luaconv_to_font_definition));
}

TEST_F(LuaRecordConversions, PushedFontDefinitionReadsBackTheSame)
{
    veved2d::FontDefinition def;
    def.fontName = "Sans";
    def.fontSize = 18;
    def.alignment = veved2d::TextHAlignment::RIGHT;
    def.vertAlignment = veved2d::TextVAlignment::BOTTOM;
    def.fontFillColor = veved2d::Color3B(10, 20, 30);
    def.dimensions = veved2d::Size(100, 50);
    def.shadow = {false, veved2d::Size(3, 4), 2, 0.5f};
    def.stroke.strokeEnabled = true;
    def.stroke.strokeColor = veved2d::Color3B(1, 2, 3);
    def.stroke.strokeSize = 3;
    luaconv_push_font_definition(L, def);
    const int lo = lua_gettop(L);
    // describeTop pops what it prints, so it gets a copy and the table stays at lo for reading.
    lua_pushvalue(L, lo);
    EXPECT_EQ("fontAlignmentH=2 fontAlignmentV=2 fontDimensions={height=50 width=100} "
              "fontFillColor={b=30 g=20 r=10} fontName=Sans fontSize=18 shadowBlur=2 shadowEnabled=false "
              "shadowOffset={height=4 width=3} shadowOpacity=0.5 strokeColor={b=3 g=2 r=1} strokeEnabled=true "
              "strokeSize=3",
              describeTop());
    veved2d::FontDefinition back;
    EXPECT_TRUE(luaconv_to_font_definition(L, lo, &back, "test"));
    EXPECT_EQ(describeFont(def), describeFont(back));
    lua_pop(L, 1);
}

TEST_F(LuaRecordConversions, TTFConfigDefaultsAndOwnedCustomGlyphs)
{
    // None of these values is a default, so the reset by an empty table shows in each named field.
    veved2d::TTFConfig config("kept.ttf", 9, veved2d::GlyphSet::EXTENDED, "abc", true, 3);
    config.bold = true;
    EXPECT_TRUE(readAs("{}", &config, luaconv_to_ttf_config));
    EXPECT_EQ("", config.fontFilePath);
    EXPECT_EQ(0.0f, config.fontSize);
    EXPECT_EQ(veved2d::GlyphSet::BASIC, config.glyphs);
    EXPECT_STREQ("", config.customGlyphs);
    EXPECT_FALSE(config.distanceFieldEnabled);
    EXPECT_EQ(0, config.outlineSize);
    EXPECT_TRUE(config.bold) << "fields the conversion does not name stay";

    // The number 5 becomes text, '12' a number, and 3.8 is cut to 3, the value that CUSTOM is
    // pushed as below.
    EXPECT_TRUE(readAs("{fontFilePath = 5, fontSize = '12', glyphs = 3.8, outlineSize = 2, "
                       "distanceFieldEnabled = true}",
                       &config, luaconv_to_ttf_config));
    EXPECT_EQ("5", config.fontFilePath);
    EXPECT_EQ(12.0f, config.fontSize);
    EXPECT_EQ(3, static_cast<int>(config.glyphs));
    EXPECT_EQ(2, config.outlineSize);
    EXPECT_TRUE(config.distanceFieldEnabled);

    // The glyph text outlives the table and the string (collected here) and
    // stays valid in copies of the configuration.
    veved2d::TTFConfig copy;
    {
        veved2d::TTFConfig read;
        // string.rep builds the text at run time, so no constant keeps it alive and the collection
        // below can take it.
        EXPECT_TRUE(readAs("{customGlyphs = string.rep('xy', 3)}", &read, luaconv_to_ttf_config));
        lua_gc(L, LUA_GCCOLLECT, 0);
        copy = read;
    }
    EXPECT_STREQ("xyxyxy", copy.customGlyphs);
    EXPECT_TRUE(readAs("{customGlyphs = 42}", &config, luaconv_to_ttf_config));
    EXPECT_STREQ("42", config.customGlyphs);

    EXPECT_EQ("", config.fontFilePath) << "every named field is read again";

    config = veved2d::TTFConfig("a.ttf", 12.5f, veved2d::GlyphSet::CUSTOM, "42", true, 2);
    luaconv_push_ttf_config(L, config);
    EXPECT_EQ("customGlyphs=42 distanceFieldEnabled=true fontFilePath=a.ttf fontSize=12.5 glyphs=3 outlineSize=2",
              describeTop());
    // A null text must still produce the field. It sorts first, so its name and the equals sign
    // make up the first 13 characters.
    config.customGlyphs = nullptr;
    luaconv_push_ttf_config(L, config);
    EXPECT_EQ("customGlyphs=", describeTop().substr(0, 13));
    EXPECT_FALSE(readAs("'x'", &config, luaconv_to_ttf_config));
}

TEST_F(LuaRecordConversions, GLRecords)
{
    // Starts at 1 throughout: wrapS is missing from the table and must become 0, not stay 1.
    veved2d::Texture2D::TexParameters params{1, 1, 1, 1};
    EXPECT_TRUE(readAs("{minFilter = 9729, magFilter = -1, wrapT = 33071.9}", &params, luaconv_to_tex_params));
    EXPECT_EQ(9729u, params.minFilter);
    // -1 wraps round to 2^32 - 1 in the unsigned 32-bit field.
    EXPECT_EQ(4294967295u, params.magFilter);
    EXPECT_EQ(0u, params.wrapS);
    EXPECT_EQ(33071u, params.wrapT);
    EXPECT_FALSE(readAs("5", &params, luaconv_to_tex_params));

    veved2d::Uniform uniform;
    uniform.location = -1;
    uniform.size = 2;
    // Lua prints the number in decimal: 0x8B5C is 35676, as 0x1406 below is 5126.
    uniform.type = 0x8B5Cu;
    uniform.name = "u_MVP";
    luaconv_push_uniform(L, uniform);
    EXPECT_EQ("location=-1 name=u_MVP size=2 type=35676", describeTop());

    veved2d::VertexAttrib attrib;
    attrib.index = 3;
    attrib.size = 4;
    attrib.type = 0x1406u;
    attrib.name = "a_position";
    luaconv_push_vertex_attrib(L, attrib);
    EXPECT_EQ("index=3 name=a_position size=4 type=5126", describeTop());

    veved2d::MeshVertexAttrib mesh;
    mesh.size = 3;
    mesh.type = 0x1406;
    mesh.vertexAttrib = 1;
    mesh.attribSizeBytes = 12;
    luaconv_push_mesh_vertex_attrib(L, mesh);
    EXPECT_EQ("attribSizeBytes=12 size=3 type=5126 vertexAttrib=1", describeTop());
}

TEST_F(LuaRecordConversions, PhysicsRecords)
{
    veved2d::PhysicsMaterial material(1, 2, 3);
    // Restitution is absent and becomes 0 instead of keeping its old value, while friction takes
    // the text '2' as a number.
    EXPECT_TRUE(readAs("{density = 0.5, friction = '2'}", &material, luaconv_to_physics_material));
    EXPECT_EQ(0.5f, material.density);
    EXPECT_EQ(0.0f, material.restitution);
    EXPECT_EQ(2.0f, material.friction);
    EXPECT_FALSE(readAs("true", &material, luaconv_to_physics_material));
    luaconv_push_physics_material(L, material);
    EXPECT_EQ("density=0.5 friction=2 restitution=0", describeTop());

    veved2d::PhysicsContactData data;
    // No points are counted yet, so the points table is pushed empty rather than left out.
    data.normal = veved2d::Vec2(0, 1);
    luaconv_push_physics_contact_data(L, &data);
    EXPECT_EQ("POINT_MAX=4 normal={x=0 y=1} points={}", describeTop());
    data.count = 2;
    data.points[0] = veved2d::Vec2(1, 2);
    data.points[1] = veved2d::Vec2(3, 4);
    luaconv_push_physics_contact_data(L, &data);
    EXPECT_EQ("POINT_MAX=4 normal={x=0 y=1} points={1={x=1 y=2} 2={x=3 y=4}}", describeTop());
    data.count = 99; // never read past the four points
    luaconv_push_physics_contact_data(L, &data);
    lua_getfield(L, -1, "points");
    EXPECT_EQ(4u, lua_objlen(L, -1));
    lua_pop(L, 2);
    const int top = lua_gettop(L);
    // A null pointer pushes nothing, not even nil, so a caller cannot rely on finding a value.
    luaconv_push_physics_contact_data(L, nullptr);
    EXPECT_EQ(top, lua_gettop(L));

    veved2d::PhysicsRayCastInfo info;
    info.start = veved2d::Vec2(1, 1);
    info.end = veved2d::Vec2(9, 9);
    info.contact = veved2d::Vec2(5, 5);
    info.normal = veved2d::Vec2(-1, 0);
    info.fraction = 0.5f;
    luaconv_push_physics_raycast_info(L, info);
    // end is a Lua keyword, so t.end would not parse and the field is called ended.
    EXPECT_EQ("contact={x=5 y=5} ended={x=9 y=9} fraction=0.5 normal={x=-1 y=0} start={x=1 y=1}", describeTop());

    // The plain state lacks what object pushing needs: the tolua tables and the class name must be
    // registered before a record with a shape is pushed.
    tolua_open(L);
    toluafixOpen(L);
    tolua_usertype(L, "cc.PhysicsShape");
    auto* shape = new veved2d::PhysicsShape();
    info.shape = shape;
    luaconv_push_physics_raycast_info(L, info);
    lua_getfield(L, -1, "shape");
    EXPECT_STREQ("cc.PhysicsShape", tolua_typename(L, -1));
    // Three values go: the table, its shape and the type name that tolua_typename leaves on the
    // stack.
    lua_pop(L, 3);
    // The mapping goes while the state is still open, and the zeroed id cuts the last link to Lua
    // before the shape is destroyed.
    toluafixRemoveObjectByRefid(L, shape->_luaID);
    shape->_luaID = 0;
    shape->release();
}

} // namespace luarecord_test

/*
 * Copies font, texture, shader, physics and animation records between C++ structs and Lua tables.
 * A reader takes a stack index, fills the caller's struct and returns false when it refuses the
 * value; a pusher builds a new table and leaves it on top of the stack. The helpers in
 * luaconv_detail carry the stack work: a field is pushed, tested, converted and popped again, so
 * reading leaves the stack as deep as it was, while writing puts the value on top and setTopAs
 * moves it into the table below. Several readers set defaults first and let the fields that are
 * present overwrite them.
 */
#include "scripting/lua-engine/LuaRecordConversions.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/editor-support/studio/timeline/ActionTimeline.h"
#include "engine/physics/physics2d/PhysicsContact.h"
#include "engine/physics/physics2d/PhysicsShape.h"
#include "engine/physics/physics2d/PhysicsWorld.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/scene2d/text/Label.h"
#include "engine/scene3d/nodes/MeshVertexData.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaConversionFields.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace luaconv_detail {

// Pushes t[key]; true when it is not nil (the value stays pushed either way).
bool pushPresentField(lua_State* L, int lo, const char* key)
{
    // One value is pushed whatever the result, so a caller owes exactly one lua_pop even when this
    // returns false or a later test in the same condition fails.
    pushField(L, lo, key);
    return !lua_isnil(L, -1);
}

// Reads r, g, b of the table t[key] (missing: 0); false, colour untouched,
// when t[key] is not a table.
bool readColor3BField(lua_State* L, int lo, const char* key, veved2d::Color3B* color)
{
    pushField(L, lo, key);
    // The absolute index keeps pointing at the nested table while the component reads push and pop
    // above it.
    const int nested = lua_gettop(L);
    const bool isTable = lua_istable(L, nested);
    if (isTable) {
        color->r = byteField(L, nested, "r", 0);
        color->g = byteField(L, nested, "g", 0);
        color->b = byteField(L, nested, "b", 0);
    }
    lua_pop(L, 1);
    return isTable;
}

// width and height of the table t[key] as floats (missing: 0).
bool readSizeField(lua_State* L, int lo, const char* key, veved2d::Size* size)
{
    pushField(L, lo, key);
    const int nested = lua_gettop(L);
    const bool isTable = lua_istable(L, nested);
    if (isTable) {
        size->width = floatField(L, nested, "width");
        size->height = floatField(L, nested, "height");
    }
    lua_pop(L, 1);
    return isTable;
}

// Sets t[key] = the value on top of the stack, raw; pops it.
void setTopAs(lua_State* L, const char* key)
{
    // The table must lie directly below the value. The stack goes from table, value, key to table,
    // key, value, which is the order lua_rawset wants; it then finds the table at -3 and pops the
    // other two, leaving the table on top for the next field.
    lua_pushstring(L, key);
    lua_insert(L, -2);
    lua_rawset(L, -3);
}

void setStringField(lua_State* L, const char* key, const char* text)
{
    lua_pushstring(L, text);
    setTopAs(L, key);
}

void setBooleanField(lua_State* L, const char* key, bool value)
{
    lua_pushboolean(L, value);
    setTopAs(L, key);
}

void setVec2Field(lua_State* L, const char* key, const veved2d::Vec2& vec)
{
    luaconv_push_vec2(L, vec);
    setTopAs(L, key);
}

} // namespace luaconv_detail

// Fills the definition in place, starting from defaults for the effects and the fill colour.
// Dimensions get no default here: without a fontDimensions table they keep what the caller's
// struct held. Once the value is known to be a table the function returns true, whatever its
// fields contain.
bool luaconv_to_font_definition(lua_State* L, int lo, veved2d::FontDefinition* outValue, const char*)
{
    using namespace luaconv_detail;
    if (!L || !outValue || !lua_istable(L, lo))
        return false;
    veved2d::FontDefinition& def = *outValue;
    def.shadow.shadowEnabled = false;
    def.stroke.strokeEnabled = false;
    def.fontFillColor = veved2d::Color3B(255, 255, 255);

    pushField(L, lo, "fontName");
    def.fontName = isKeyOrText(L, -1) ? textOf(L, -1) : std::string("Arial");
    lua_pop(L, 1);

    // Only a missing size gives 32. A present value goes through lua_tonumber, so the text "24"
    // counts as 24 and a boolean as 0; a number that does not fit 32 bits becomes INT32_MIN.
    def.fontSize = pushPresentField(L, lo, "fontSize")
        ? veved2d::checked::orDefault<int32_t>(lua_tonumber(L, -1), INT32_MIN)
        : 32;
    lua_pop(L, 1);
    def.alignment = static_cast<veved2d::TextHAlignment>(
        veved2d::checked::orDefault<int32_t>(numberField(L, lo, "fontAlignmentH"), INT32_MIN));
    def.vertAlignment = static_cast<veved2d::TextVAlignment>(
        veved2d::checked::orDefault<int32_t>(numberField(L, lo, "fontAlignmentV"), INT32_MIN));

    // A colour table replaces the white default as a whole, since missing components read as 0: {r
    // = 10} gives (10, 0, 0), not (10, 255, 255).
    readColor3BField(L, lo, "fontFillColor", &def.fontFillColor);
    readSizeField(L, lo, "fontDimensions", &def.dimensions);

    // Presence and truth are kept apart. With shadowEnabled = false the shadow stays off, yet
    // offset, blur and opacity are still read below; with the key missing they are left alone. A
    // value that is not a boolean, such as 1, counts as present but does not turn the shadow on.
    const bool hasShadow = pushPresentField(L, lo, "shadowEnabled");
    if (hasShadow && lua_isboolean(L, -1))
        def.shadow.shadowEnabled = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    if (hasShadow) {
        // These defaults must come before the reads, which overwrite them field by field. An
        // enabled shadow without shadowOffset keeps (5, 5), while shadowOffset = {width = 2} gives
        // (2, 0).
        if (def.shadow.shadowEnabled) {
            def.shadow.shadowOffset = veved2d::Size(5.0f, 5.0f);
            def.shadow.shadowBlur = 1.0f;
            def.shadow.shadowOpacity = 1.0f;
        }
        readSizeField(L, lo, "shadowOffset", &def.shadow.shadowOffset);
        if (pushPresentField(L, lo, "shadowBlur"))
            def.shadow.shadowBlur = veved2d::checked::toFloat(lua_tonumber(L, -1));
        lua_pop(L, 1);
        if (pushPresentField(L, lo, "shadowOpacity"))
            def.shadow.shadowOpacity = veved2d::checked::toFloat(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }

    if (pushPresentField(L, lo, "strokeEnabled") && lua_isboolean(L, -1))
        def.stroke.strokeEnabled = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    // Unlike the shadow, the stroke's colour and size are read only when it is enabled; otherwise
    // the struct keeps its earlier values. An enabled stroke without further fields is blue and 1
    // wide.
    if (def.stroke.strokeEnabled) {
        def.stroke.strokeSize = 1.0f;
        def.stroke.strokeColor = veved2d::Color3B(0, 0, 255);
        readColor3BField(L, lo, "strokeColor", &def.stroke.strokeColor);
        if (pushPresentField(L, lo, "strokeSize"))
            def.stroke.strokeSize = veved2d::checked::toFloat(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    return true;
}

void luaconv_push_font_definition(lua_State* L, const veved2d::FontDefinition& def)
{
    using namespace luaconv_detail;
    if (!L)
        return;
    lua_newtable(L);
    setStringField(L, "fontName", def.fontName.c_str());
    setNumberField(L, "fontSize", def.fontSize);
    setNumberField(L, "fontAlignmentH", static_cast<int>(def.alignment));
    setNumberField(L, "fontAlignmentV", static_cast<int>(def.vertAlignment));
    luaconv_push_color3b(L, def.fontFillColor);
    setTopAs(L, "fontFillColor");
    luaconv_push_size(L, def.dimensions);
    setTopAs(L, "fontDimensions");
    // Shadow and stroke values are written even when the effect is off. Read back, a disabled
    // shadow still restores its offset, blur and opacity, but the reader skips the colour and size
    // of a disabled stroke.
    setBooleanField(L, "shadowEnabled", def.shadow.shadowEnabled);
    luaconv_push_size(L, def.shadow.shadowOffset);
    setTopAs(L, "shadowOffset");
    setNumberField(L, "shadowBlur", def.shadow.shadowBlur);
    setNumberField(L, "shadowOpacity", def.shadow.shadowOpacity);
    setBooleanField(L, "strokeEnabled", def.stroke.strokeEnabled);
    luaconv_push_color3b(L, def.stroke.strokeColor);
    setTopAs(L, "strokeColor");
    setNumberField(L, "strokeSize", def.stroke.strokeSize);
}

// Works on a copy, so that a refused glyphs or outlineSize leaves the caller's configuration
// untouched. Fields missing from the table do not keep the copied values; they are reset to the
// defaults given with each read.
bool luaconv_to_ttf_config(lua_State* L, int lo, veved2d::TTFConfig* outValue, const char*)
{
    using namespace luaconv_detail;
    if (!L || !outValue || !lua_istable(L, lo))
        return false;
    veved2d::TTFConfig config = *outValue; // written back whole, or not at all

    pushField(L, lo, "fontFilePath");
    config.fontFilePath = isKeyOrText(L, -1) ? textOf(L, -1) : std::string();
    lua_pop(L, 1);

    // The integer fields as lua_tointeger reads them, without its undefined
    // cast; glyphs and outlineSize must fit 32 bits, else the table is refused.
    pushField(L, lo, "fontSize");
    config.fontSize = isNumber(L, -1)
        ? static_cast<float>(veved2d::checked::orDefault<int64_t>(lua_tonumber(L, -1), INT64_MIN))
        : 0.0f;
    lua_pop(L, 1);

    pushField(L, lo, "glyphs");
    std::optional<int32_t> glyphs = isNumber(L, -1)
        ? veved2d::checked::refuse<int32_t>(lua_tonumber(L, -1), "TTF configuration \"glyphs\"")
        : std::optional<int32_t>(1);
    // Popped before the test, so the stack is balanced on the refusing path too. The same order is
    // used for outlineSize.
    lua_pop(L, 1);
    if (!glyphs)
        return false;

    // The text is copied: a number's text lives only on the stack, and a
    // string lives only as long as the script keeps the table.
    pushField(L, lo, "customGlyphs");
    if (isKeyOrText(L, -1)) {
        // customGlyphs is a bare pointer into the shared string, and customGlyphsStorage is what
        // keeps that string alive. Moving the shared pointer does not move the string, so the
        // address taken before the move stays valid. Code that changes one of the two fields must
        // change the other with it.
        auto storage = std::make_shared<const std::string>(textOf(L, -1));
        config.customGlyphs = storage->c_str();
        config.customGlyphsStorage = std::move(storage);
    } else {
        // The literal lives as long as the program, so no storage is needed and any string held
        // from before can be let go.
        config.customGlyphs = "";
        config.customGlyphsStorage.reset();
    }
    lua_pop(L, 1);

    pushField(L, lo, "distanceFieldEnabled");
    // Only the boolean true enables it; a number such as 1 leaves it off.
    config.distanceFieldEnabled = lua_isboolean(L, -1) && lua_toboolean(L, -1);
    lua_pop(L, 1);

    pushField(L, lo, "outlineSize");
    std::optional<int32_t> outline = isNumber(L, -1)
        ? veved2d::checked::refuse<int32_t>(lua_tonumber(L, -1), "TTF configuration \"outlineSize\"")
        : std::optional<int32_t>(0);
    lua_pop(L, 1);
    if (!outline)
        return false;
    config.glyphs = static_cast<veved2d::GlyphSet>(*glyphs);
    config.outlineSize = *outline;
    *outValue = config;
    return true;
}

void luaconv_push_ttf_config(lua_State* L, const veved2d::TTFConfig& config)
{
    using namespace luaconv_detail;
    if (!L)
        return;
    lua_newtable(L);
    setStringField(L, "fontFilePath", config.fontFilePath.c_str());
    setNumberField(L, "fontSize", config.fontSize);
    setNumberField(L, "glyphs", static_cast<int>(config.glyphs));
    // lua_pushstring would turn a null pointer into nil and the key would be absent; the empty
    // text keeps it present.
    setStringField(L, "customGlyphs", config.customGlyphs ? config.customGlyphs : "");
    setBooleanField(L, "distanceFieldEnabled", config.distanceFieldEnabled);
    setNumberField(L, "outlineSize", config.outlineSize);
}

bool luaconv_to_tex_params(lua_State* L, int lo, veved2d::Texture2D::TexParameters* outValue, const char*)
{
    using namespace luaconv_detail;
    if (!L || !outValue || !lua_istable(L, lo))
        return false;
    outValue->minFilter = veved2d::checked::lowBits<uint32_t>(numberField(L, lo, "minFilter"));
    outValue->magFilter = veved2d::checked::lowBits<uint32_t>(numberField(L, lo, "magFilter"));
    outValue->wrapS = veved2d::checked::lowBits<uint32_t>(numberField(L, lo, "wrapS"));
    outValue->wrapT = veved2d::checked::lowBits<uint32_t>(numberField(L, lo, "wrapT"));
    return true;
}

void luaconv_push_uniform(lua_State* L, const veved2d::Uniform& uniform)
{
    if (!L)
        return;
    // pushNumbers leaves its new table on top, where setStringField expects it.
    luaconv_detail::pushNumbers(L, {{"location", uniform.location}, {"size", uniform.size}, {"type", uniform.type}});
    luaconv_detail::setStringField(L, "name", uniform.name.c_str());
}

void luaconv_push_vertex_attrib(lua_State* L, const veved2d::VertexAttrib& attrib)
{
    if (!L)
        return;
    luaconv_detail::pushNumbers(L, {{"index", attrib.index}, {"size", attrib.size}, {"type", attrib.type}});
    luaconv_detail::setStringField(L, "name", attrib.name.c_str());
}

void luaconv_push_mesh_vertex_attrib(lua_State* L, const veved2d::MeshVertexAttrib& attrib)
{
    luaconv_detail::pushNumbers(L, {{"size", attrib.size},
                                    {"type", static_cast<uint32_t>(attrib.type)},
                                    {"vertexAttrib", attrib.vertexAttrib},
                                    {"attribSizeBytes", attrib.attribSizeBytes}});
}

bool luaconv_to_physics_material(lua_State* L, int lo, veved2d::PhysicsMaterial* outValue, const char*)
{
    // The null test must stay first: the member addresses in the list are formed only once
    // outValue is known to point at a material.
    return outValue
        && luaconv_detail::readFloats(L, lo, {{"density", &outValue->density},
                                              {"restitution", &outValue->restitution},
                                              {"friction", &outValue->friction}});
}

void luaconv_push_physics_material(lua_State* L, const veved2d::PhysicsMaterial& material)
{
    luaconv_detail::pushNumbers(L, {{"density", material.density},
                                    {"restitution", material.restitution},
                                    {"friction", material.friction}});
}

void luaconv_push_physics_contact_data(lua_State* L, const veved2d::PhysicsContactData* data)
{
    using namespace luaconv_detail;
    // With null data nothing is pushed, not even nil, so a caller cannot count on a new stack
    // slot.
    if (!L || !data)
        return;
    lua_newtable(L);
    // A count beyond the capacity is cut to it: the array holds no more.
    const int count = std::min(std::max(data->count, 0), static_cast<int>(veved2d::PhysicsContactData::POINT_MAX));
    luaconv_push_vec2_array(L, data->points, count);
    setTopAs(L, "points");
    setVec2Field(L, "normal", data->normal);
    setNumberField(L, "POINT_MAX", veved2d::PhysicsContactData::POINT_MAX);
}

void luaconv_push_physics_raycast_info(lua_State* L, const veved2d::PhysicsRayCastInfo& info)
{
    using namespace luaconv_detail;
    if (!L)
        return;
    lua_newtable(L);
    if (veved2d::PhysicsShape* shape = info.shape)
        toluafixPushRefObject(L, static_cast<int>(shape->_ID), &shape->_luaID, shape, "cc.PhysicsShape");
    else
        lua_pushnil(L);
    // Storing nil with a raw set creates no entry, so a ray cast without a shape gives a table in
    // which "shape" is simply absent.
    setTopAs(L, "shape");
    setVec2Field(L, "start", info.start);
    // The key differs from the C++ member because end is a reserved word in Lua, and info.end
    // would not parse in a script.
    setVec2Field(L, "ended", info.end);
    setVec2Field(L, "contact", info.contact);
    setVec2Field(L, "normal", info.normal);
    setNumberField(L, "fraction", info.fraction);
}

bool luaconv_to_animation_info(lua_State* L, int lo, vevedstudio::timeline::AnimationInfo* outValue, const char*)
{
    // An index above the top stands for an argument that was not passed, and is refused before the
    // table test.
    if (!L || !outValue || lo > lua_gettop(L) || !lua_istable(L, lo))
        return false;
    // The reads below push values, which would shift a relative index. With three values on the
    // stack, -1 becomes 3 - 1 + 1 = 3. Pseudo-indices, at or below LUA_REGISTRYINDEX, do not
    // depend on the top and stay as they are.
    lo = lo < 0 && lo > LUA_REGISTRYINDEX ? lua_gettop(L) + lo + 1 : lo;
    // All three reads first: an __index that raises finds no C++ object alive.
    lua_getfield(L, lo, "name");
    lua_getfield(L, lo, "startIndex");
    lua_getfield(L, lo, "endIndex");
    // After the three reads name is at -3, startIndex at -2 and endIndex at -1, so -2 + i picks
    // the start for i = 0 and the end for i = 1. A value that is not a number or numeric text
    // leaves its index at 0.
    int indices[2] = {0, 0};
    for (int i = 0; i < 2; ++i)
        if (lua_isnumber(L, -2 + i))
            indices[i] = veved2d::checked::orDefault<int32_t>(lua_tonumber(L, -2 + i), INT32_MIN);
    // The name is a zero-terminated text both ways: a zero byte ends it.
    std::string name = luaconv_detail::isKeyOrText(L, -3) ? luaconv_detail::textOf(L, -3) : std::string();
    // The values can go now: the name has been copied into a C++ string and the indices are plain
    // integers.
    lua_pop(L, 3);
    outValue->name = name.c_str();
    outValue->startIndex = indices[0];
    outValue->endIndex = indices[1];
    return true;
}

void luaconv_push_animation_info(lua_State* L, const vevedstudio::timeline::AnimationInfo& info)
{
    if (!L)
        return;
    // Room for three named fields is reserved up front, so filling them does not make the table
    // grow.
    lua_createtable(L, 0, 3);
    lua_pushstring(L, "name");
    lua_pushstring(L, info.name.c_str());
    lua_rawset(L, -3);
    lua_pushstring(L, "startIndex");
    lua_pushnumber(L, info.startIndex);
    lua_rawset(L, -3);
    lua_pushstring(L, "endIndex");
    lua_pushnumber(L, info.endIndex);
    lua_rawset(L, -3);
}

/*
 * Implements the gl calls that need more than a plain forward: they carry Lua tables into GL
 * memory, hand back names, text or arrays, or test GL state before drawing. A script call enters
 * through a small function made by the macro near the end, which runs the matching body through
 * luaerr_guarded. The body checks its arguments, converts them by stack slot, calls the GL, pushes
 * its results and returns their count; a failed check ends it with 0 before any GL call. Array
 * arguments pass through one zero-filled C buffer, which the body that asked for it must free.
 */
#include "scripting/lua-bindings/modules/gl/GLFunctionsManual.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/Log.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "scripting/lua-bindings/binder/BinderTolua.h"
#include "scripting/lua-bindings/modules/gl/OpenGLManual.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace veved2d {

// Splits the list at spaces and commas and leaves one new table on the stack, names numbered from
// 1. "a b,c" gives {"a", "b", "c"}. An empty text still gives one entry, the empty string, because
// the end of the text closes a name as a separator does.
void luaGlPushExtensionNames(lua_State* L, const char* extensions)
{
    lua_newtable(L);
    const size_t length = std::strlen(extensions);
    size_t start = 0;
    int index = 1;
    // Runs up to and including i == length, so that the last name is pushed without a separator
    // behind it. After a trailing separator i jumps past length and the loop ends, so "a " gives
    // just "a" and no empty second name.
    for (size_t i = 0; i <= length;) {
        if (i == length || extensions[i] == ' ' || extensions[i] == ',') {
            lua_pushlstring(L, extensions + start, i - start);
            lua_rawseti(L, -2, index++);
            start = i + 1;
            // The character after a separator belongs to the next name.
            i += 2;
        } else {
            ++i;
        }
    }
}

namespace lua_gl {

using namespace tolua;

// ---- temporary buffers ----
// Zero-filled, of max(n, touched) elements: the GL reads or writes what its
// other arguments say, whatever n the script passed. Null for a negative n
// or a size that cannot be allocated.
template <class T>
T* glBuffer(int64_t n, uint64_t touched)
{
    // Tested before the cast below, which would turn -1 into a huge unsigned count.
    if (n < 0)
        return nullptr;
    const uint64_t count = static_cast<uint64_t>(n) > touched ? static_cast<uint64_t>(n) : touched;
    // Dividing the limit instead of multiplying the count keeps the test itself from overflowing.
    // For a 4-byte T the count may reach an eighth of SIZE_MAX.
    if (count > (SIZE_MAX / 2) / sizeof(T))
        return nullptr;
    // At least one element is requested, because calloc may answer a request for zero with null,
    // and callers take null as failure. The caller owns the memory and releases it with std::free.
    return static_cast<T*>(std::calloc(count ? count : 1, sizeof(T)));
}

// Elements 1..n of the table in slot, raw (no Lua code runs while the
// buffer is held), as the GL takes them (floats narrowed, integers the low
// bits of the 64-bit truncation); a non-number reads 0.
template <class T, class Convert>
void fillFromTable(lua_State* L, int slot, T* out, int64_t n, Convert convert)
{
    // An optional table may be absent; the buffer then keeps the zeros it was allocated with.
    if (!lua_istable(L, slot))
        return;
    // Lua counts from 1 and the buffer from 0, hence the i + 1. A table shorter than n yields nil
    // for the rest, which becomes 0, and entries past n are ignored. The buffer must have room for
    // n elements, as tableBuffer guarantees.
    for (int64_t i = 0; i < n; ++i) {
        lua_rawgeti(L, slot, static_cast<int>(i + 1));
        // lua_isnumber also accepts strings that spell a number, so "5" is taken as 5.
        out[i] = convert(lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0.0);
        lua_pop(L, 1);
    }
}

// Allocates and fills in one step. The first n elements come from the table and those between n
// and touched stay 0: n = 3 with touched = 6 gives three script values and three zeros. Null means
// that nothing was allocated, and the callers then return without calling the GL or pushing a
// result.
template <class T, class Convert>
T* tableBuffer(lua_State* L, int slot, int64_t n, uint64_t touched, Convert convert)
{
    T* buffer = glBuffer<T>(n, touched);
    if (buffer)
        fillFromTable(L, slot, buffer, n, convert);
    return buffer;
}

// Leaves one new table of n numbers on the stack. Its array part is sized up front, so filling it
// does not make the table grow step by step.
void pushNumbers(lua_State* L, const float* v, int n)
{
    lua_createtable(L, n, 0);
    for (int i = 0; i < n; ++i) {
        lua_pushnumber(L, v[i]);
        lua_rawseti(L, -2, i + 1);
    }
}
void pushNumbers(lua_State* L, const GLint* v, int n)
{
    lua_createtable(L, n, 0);
    for (int i = 0; i < n; ++i) {
        lua_pushnumber(L, v[i]);
        lua_rawseti(L, -2, i + 1);
    }
}
// One Lua number from 0 to 255 per byte. The caller must hold at least n bytes in v, which
// glBuffer ensures by never allocating less than the n it was given.
void pushBytes(lua_State* L, const uint8_t* v, int64_t n)
{
    lua_createtable(L, static_cast<int>(n), 0);
    for (int64_t i = 0; i < n; ++i) {
        lua_pushnumber(L, v[i]);
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
}

// Lets a signed GL size take part in unsigned buffer arithmetic: 7 stays 7, while -1 becomes 0
// instead of a number near 2^64. The GL still receives the original negative value and can reject
// it.
uint64_t nonNegative(GLint v)
{
    return v > 0 ? static_cast<uint64_t>(v) : 0;
}

// ---- pixel rectangles ----

uint64_t formatComponents(GLenum format)
{
    // Values stored for one pixel when each component is separate. The default, 4, is also the
    // largest answer, so a format not listed here gets a buffer sized for four components rather
    // than too few.
    switch (format) {
    case GL_RED:
    case GL_GREEN:
    case GL_BLUE:
    case GL_ALPHA:
    case GL_LUMINANCE:
    case GL_DEPTH_COMPONENT:
    case GL_STENCIL_INDEX:
    case GL_RED_INTEGER:
        return 1;
    case GL_RG:
    case GL_LUMINANCE_ALPHA:
    case GL_DEPTH_STENCIL:
    case GL_RG_INTEGER:
        return 2;
    case GL_RGB:
    case GL_BGR:
    case GL_RGB_INTEGER:
        return 3;
    default:
        return 4;
    }
}

uint64_t bytesPerPixel(GLenum format, GLenum type)
{
    // Packed types hold the whole pixel in one value, so the format plays no part:
    // GL_UNSIGNED_SHORT_5_6_5 is 2 bytes although GL_RGB has three components. The other types
    // multiply their component size by the format's count, so GL_RGB with GL_UNSIGNED_SHORT takes
    // 2 * 3 = 6. The default assumes 4-byte components, as for GL_FLOAT.
    switch (type) {
    case GL_UNSIGNED_SHORT_5_6_5:
    case GL_UNSIGNED_SHORT_5_6_5_REV:
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_4_4_4_4_REV:
    case GL_UNSIGNED_SHORT_5_5_5_1:
    case GL_UNSIGNED_SHORT_1_5_5_5_REV:
        return 2;
    case GL_UNSIGNED_INT_8_8_8_8:
    case GL_UNSIGNED_INT_8_8_8_8_REV:
    case GL_UNSIGNED_INT_2_10_10_10_REV:
    case GL_UNSIGNED_INT_10_10_10_2:
    case GL_UNSIGNED_INT_10F_11F_11F_REV:
    case GL_UNSIGNED_INT_5_9_9_9_REV:
    case GL_UNSIGNED_INT_24_8:
        return 4;
    case GL_FLOAT_32_UNSIGNED_INT_24_8_REV:
        return 8;
    case GL_UNSIGNED_BYTE:
    case GL_BYTE:
        return formatComponents(format);
    case GL_UNSIGNED_SHORT:
    case GL_SHORT:
    case GL_HALF_FLOAT:
        return 2 * formatComponents(format);
    default:
        return 4 * formatComponents(format);
    }
}

// The bytes the GL touches for a width x height rectangle under the pack
// (readPixels) or unpack (texture uploads) pixel-store state.
uint64_t rectangleBytes(bool pack, GLint width, GLint height, GLenum format, GLenum type)
{
    // An empty or negative rectangle needs no memory. The GL call still follows in the callers and
    // deals with the bad size.
    if (width <= 0 || height <= 0)
        return 0;
    // Preset to the GL's initial pixel-store values, which stay in place if a query writes
    // nothing.
    GLint alignment = 4, rowLength = 0, skipPixels = 0, skipRows = 0;
    glGetIntegerv(pack ? GL_PACK_ALIGNMENT : GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(pack ? GL_PACK_ROW_LENGTH : GL_UNPACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(pack ? GL_PACK_SKIP_PIXELS : GL_UNPACK_SKIP_PIXELS, &skipPixels);
    glGetIntegerv(pack ? GL_PACK_SKIP_ROWS : GL_UNPACK_SKIP_ROWS, &skipRows);
    const uint64_t bpp = bytesPerPixel(format, type);
    const uint64_t align = alignment > 0 ? static_cast<uint64_t>(alignment) : 1;
    // A row length set by the script replaces the width as the distance between rows, so a narrow
    // rectangle can still span a wide buffer.
    const uint64_t row = (rowLength > 0 ? static_cast<uint64_t>(rowLength) : static_cast<uint64_t>(width)) * bpp;
    // Rounds each row up to the alignment. Three GL_RGB pixels of GL_UNSIGNED_BYTE are 9 bytes;
    // with alignment 4 the stride is (9 + 3) / 4 * 4 = 12.
    const uint64_t stride = (row + align - 1) / align * align;
    // Skipped rows and pixels lie before the rectangle and must be counted too. With that stride
    // of 12, height 2, one skipped row and two skipped pixels this is (1 + 2) * 12 + 2 * 3 = 42.
    // The last row is counted with its padding, so the result may slightly exceed what the GL
    // touches.
    return (nonNegative(skipRows) + static_cast<uint64_t>(height)) * stride + nonNegative(skipPixels) * bpp;
}

// ---- bodies ----

int extensionsBody(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "glGetSupportedExtensions", {}))
        return 0;
    // glGetString gives null when the query fails, as it does for GL_EXTENSIONS in a core profile;
    // the script then gets an empty table rather than nil.
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (text)
        luaGlPushExtensionNames(L, text);
    else
        lua_newtable(L);
    return 1;
}

// Slots are target, element count, table and usage. The count is in floats and the GL wants bytes,
// so 3 elements upload 12 bytes. A negative count yields no buffer and leaves the GL's store as it
// was.
int bufferDataBody(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "glBufferData", {number(), number(), table(), number()}))
        return 0;
    const int64_t n = toInt(L, 2);
    float* data = tableBuffer<float>(L, 3, n, 0, checked::toFloat);
    if (!data)
        return 0;
    glBufferData(toUInt(L, 1), static_cast<GLsizeiptr>(n) * 4, data, toUInt(L, 4));
    std::free(data);
    return 0;
}

int bufferSubDataBody(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "glBufferSubData", {number(), number(), number(), table()}))
        return 0;
    const int64_t n = toInt(L, 3);
    float* data = tableBuffer<float>(L, 4, n, 0, checked::toFloat);
    if (!data)
        return 0;
    // The offset is counted in floats as well: offset 2 with 3 elements writes bytes 8 to 19 of
    // the bound buffer. glBufferSubData copies the data before it returns, so the free below is in
    // order.
    glBufferSubData(toUInt(L, 1), static_cast<GLintptr>(toInt(L, 2)) * 4, static_cast<GLsizeiptr>(n) * 4, data);
    std::free(data);
    return 0;
}

// Compressed data travels as floats; the GL reads `imageSize` bytes.
float* compressedData(lua_State* L, int countSlot, int imageSize)
{
    // The table must sit in the slot right after its count; both compressed uploads lay out their
    // arguments that way.
    const int64_t n = toInt(L, countSlot);
    // Rounds bytes up to whole floats: an imageSize of 10 needs (10 + 3) / 4 = 3 floats, or 12
    // bytes. Without the rounding the GL would read past the end for sizes that are not multiples
    // of 4.
    const uint64_t touchedFloats = (nonNegative(imageSize) + 3) / 4;
    return tableBuffer<float>(L, countSlot + 1, n, touchedFloats, checked::toFloat);
}

int compressedTexImage2DBody(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "glCompressedTexImage2D",
               {number(), number(), number(), number(), number(), number(), number(), number(), table()}))
        return 0;
    const GLint imageSize = toInt(L, 7);
    float* data = compressedData(L, 8, imageSize);
    if (!data)
        return 0;
    // Slots 1 to 7 go to the GL in its own order. Slot 8, the number of floats in the table,
    // serves the buffer alone and is not passed on.
    glCompressedTexImage2D(toUInt(L, 1), toInt(L, 2), toUInt(L, 3), toInt(L, 4), toInt(L, 5), toInt(L, 6), imageSize,
                           data);
    std::free(data);
    return 0;
}

int compressedTexSubImage2DBody(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "glCompressedTexSubImage2D",
               {number(), number(), number(), number(), number(), number(), number(), number(), number(), table()}))
        return 0;
    const GLint imageSize = toInt(L, 8);
    float* data = compressedData(L, 9, imageSize);
    if (!data)
        return 0;
    glCompressedTexSubImage2D(toUInt(L, 1), toInt(L, 2), toInt(L, 3), toInt(L, 4), toInt(L, 5), toInt(L, 6),
                              toUInt(L, 7), imageSize, data);
    std::free(data);
    return 0;
}

// Creates one GL name. Gen is the address of GLEW's pointer variable, not the pointer itself: the
// address is a compile-time constant, while GLEW fills in the pointer at run time. If the entry
// point is absent, the script receives 0, which names no object.
template <void (**Gen)(GLsizei, GLuint*)>
int genOne(lua_State* L, LuaErrorRecord& err, const char* name, bool takesNumber)
{
    // With takesNumber the script must pass one number, but its value is not read; exactly one
    // name is created either way.
    if (!(takesNumber ? check(L, err, name, {number()}) : check(L, err, name, {})))
        return 0;
    GLuint id = 0;
    if (*Gen)
        (*Gen)(1, &id);
    lua_pushnumber(L, id);
    return 1;
}

int createBufferBody(lua_State* L, LuaErrorRecord& err)
{
    return genOne<&__glewGenBuffers>(L, err, "glGenBuffers", false);
}
int createFramebufferBody(lua_State* L, LuaErrorRecord& err)
{
    return genOne<&__glewGenFramebuffers>(L, err, "glGenFramebuffers", true);
}
int createRenderbufferBody(lua_State* L, LuaErrorRecord& err)
{
    return genOne<&__glewGenRenderbuffers>(L, err, "glGenRenderbuffers", true);
}
// Written out rather than built on genOne because glGenTextures is an ordinary linked function of
// GL 1.1, with no GLEW pointer variable whose address could be the template argument.
// deleteTextureBody differs from deleteOne for the same reason.
int createTextureBody(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "glGenTextures", {}))
        return 0;
    GLuint id = 0;
    glGenTextures(1, &id);
    lua_pushnumber(L, id);
    return 1;
}

// Counterpart of genOne, with the same late reading of the pointer variable. The GL ignores the
// name 0, so passing on the 0 from a failed creation does no harm.
template <void (**Delete)(GLsizei, const GLuint*)>
int deleteOne(lua_State* L, LuaErrorRecord& err, const char* name)
{
    if (!check(L, err, name, {number()}))
        return 0;
    const GLuint id = toUInt(L, 1);
    if (*Delete)
        (*Delete)(1, &id);
    return 0;
}

int deleteBufferBody(lua_State* L, LuaErrorRecord& err)
{
    return deleteOne<&__glewDeleteBuffers>(L, err, "glDeleteBuffers");
}
int deleteFramebufferBody(lua_State* L, LuaErrorRecord& err)
{
    return deleteOne<&__glewDeleteFramebuffers>(L, err, "glDeleteFramebuffers");
}
int deleteRenderbufferBody(lua_State* L, LuaErrorRecord& err)
{
    return deleteOne<&__glewDeleteRenderbuffers>(L, err, "glDeleteRenderbuffers");
}
int deleteTextureBody(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "glDeleteTextures", {number()}))
        return 0;
    const GLuint id = toUInt(L, 1);
    glDeleteTextures(1, &id);
    return 0;
}

// Asks the GL which object is bound to a binding point. 0 means none, and is also the answer if
// the query writes nothing.
GLint boundName(GLenum binding)
{
    GLint name = 0;
    glGetIntegerv(binding, &name);
    return name;
}

// Draws of more vertices are refused: no script's arrays come near, and a
// count far beyond them keeps the frame for minutes.
constexpr GLsizei kMostDrawnVertices = 1 << 24;

bool drawnCountAllowed(GLsizei count, const char* name)
{
    // The limit itself is allowed: 16777216 vertices pass and 16777217 do not. Negative counts
    // pass as well and are left to the GL, which reports them as an invalid value.
    if (count <= kMostDrawnVertices)
        return true;
    log("gl.%s: %d vertices is more than %d, nothing drawn", name, count, kMostDrawnVertices);
    return false;
}

int drawArraysBody(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "glDrawArrays", {number(), number(), number()}))
        return 0;
    const GLsizei count = toInt(L, 3);
    if (drawnCountAllowed(count, "drawArrays"))
        glDrawArrays(toUInt(L, 1), toInt(L, 2), count);
    return 0;
}

// T must match type, since the GL steps through the buffer by the width that type names. The
// buffer covers count even if the table is shorter: with count 6 and n 3 the last three indices
// are 0. Each entry is cut to T's width, so 65537 becomes 1 as a 16-bit index.
template <class T>
void drawIndices(lua_State* L, GLenum mode, GLsizei count, GLenum type, int64_t n)
{
    T* indices = tableBuffer<T>(L, 5, n, nonNegative(count), checked::lowBits<T, int64_t, double>);
    if (!indices)
        return;
    glDrawElements(mode, count, type, indices);
    std::free(indices);
}

int drawElementsBody(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "glDrawElements", {number(), number(), number(), number(), optTable()}))
        return 0;
    const GLenum mode = toUInt(L, 1);
    const GLsizei count = toInt(L, 2);
    const GLenum type = toUInt(L, 3);
    const int64_t n = toUInt(L, 4);
    // The type picks the element width below, so any other value is dropped here without a draw or
    // a message.
    if (type != GL_UNSIGNED_BYTE && type != GL_UNSIGNED_SHORT && type != GL_UNSIGNED_INT)
        return 0;
    // Must come before drawIndices, where count also decides how much memory is allocated.
    if (!drawnCountAllowed(count, "drawElements"))
        return 0;
    if (n == 0) {
        // Indices from the bound element buffer; without one the GL would
        // read client memory at address 0.
        if (boundName(GL_ELEMENT_ARRAY_BUFFER_BINDING) == 0) {
            log("gl.drawElements: no element array buffer bound and no indices given, nothing drawn");
            return 0;
        }
        // A null pointer here means offset 0 in the bound element buffer, so the draw starts at
        // its first index.
        glDrawElements(mode, count, type, nullptr);
        return 0;
    }
    if (type == GL_UNSIGNED_BYTE)
        drawIndices<uint8_t>(L, mode, count, type, n);
    else if (type == GL_UNSIGNED_SHORT)
        drawIndices<uint16_t>(L, mode, count, type, n);
    else
        drawIndices<uint32_t>(L, mode, count, type, n);
    return 0;
}

using ActiveQuery = void(GLAPIENTRY*)(GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*);

// Shared by the attribute and uniform queries; pushes size, type and name, in that order. The
// longest name of the program sizes the text buffer, with one spare byte so that the text stays
// terminated even when the reported length is 0.
int activeBody(lua_State* L, LuaErrorRecord& err, const char* name, GLenum maxLength, ActiveQuery query)
{
    if (!check(L, err, name, {number(), number()}))
        return 0;
    const GLuint program = toUInt(L, 1);
    GLint length = 0;
    glGetProgramiv(program, maxLength, &length);
    char* text = glBuffer<char>(0, nonNegative(length) + 1);
    if (!text)
        return 0;
    // These values survive when the GL rejects the index or the entry point is absent. The script
    // then sees size -1, type 4294967295 and an empty name, so it should test the size before
    // using the rest.
    GLint size = -1;
    GLenum type = static_cast<GLenum>(-1);
    if (query)
        query(program, toUInt(L, 2), length > 0 ? length : 1, nullptr, &size, &type, text);
    lua_pushnumber(L, size);
    lua_pushnumber(L, type);
    lua_pushstring(L, text);
    // lua_pushstring has made its own copy by now, so the buffer can go.
    std::free(text);
    return 3;
}

int getActiveAttribBody(lua_State* L, LuaErrorRecord& err)
{
    return activeBody(L, err, "glGetActiveAttrib", GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, glGetActiveAttrib);
}
int getActiveUniformBody(lua_State* L, LuaErrorRecord& err)
{
    return activeBody(L, err, "glGetActiveUniform", GL_ACTIVE_UNIFORM_MAX_LENGTH, glGetActiveUniform);
}

int getAttachedShadersBody(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "glGetAttachedShaders", {number()}))
        return 0;
    const GLuint program = toUInt(L, 1);
    GLint count = 0;
    glGetProgramiv(program, GL_ATTACHED_SHADERS, &count);
    // Covers both a program without shaders and a failed query, which leaves count at 0. The
    // script gets an empty table in either case.
    if (count <= 0) {
        lua_newtable(L);
        return 1;
    }
    GLuint* shaders = glBuffer<GLuint>(count, 0);
    if (!shaders)
        return 0;
    glGetAttachedShaders(program, count, nullptr, shaders);
    lua_createtable(L, count, 0);
    for (GLint i = 0; i < count; ++i) {
        lua_pushnumber(L, shaders[i]);
        lua_rawseti(L, -2, i + 1);
    }
    std::free(shaders);
    return 1;
}

using LengthQuery = void(GLAPIENTRY*)(GLuint, GLenum, GLint*);
using TextQuery = void(GLAPIENTRY*)(GLuint, GLsizei, GLsizei*, GLchar*);

// Fetches a text in two steps, length first and then content, for info logs and shader source
// alike. The caller supplies the matching pair of GL functions and the length's name. The GL's
// length includes the terminating zero, so "abc" reports 4.
int textBody(lua_State* L, LuaErrorRecord& err, const char* name, LengthQuery lengthOf, GLenum lengthName,
             TextQuery textOf)
{
    if (!check(L, err, name, {number()}))
        return 0;
    const GLuint object = toUInt(L, 1);
    GLint length = 0;
    lengthOf(object, lengthName, &length);
    // Nothing to fetch, or the object is unknown to the GL; the script gets an empty string rather
    // than nil.
    if (length <= 0) {
        lua_pushliteral(L, "");
        return 1;
    }
    char* text = glBuffer<char>(0, nonNegative(length) + 1);
    if (!text)
        return 0;
    textOf(object, length, nullptr, text);
    lua_pushstring(L, text);
    std::free(text);
    return 1;
}

int getProgramInfoLogBody(lua_State* L, LuaErrorRecord& err)
{
    return textBody(L, err, "glGetProgramInfoLog", glGetProgramiv, GL_INFO_LOG_LENGTH, glGetProgramInfoLog);
}
int getShaderInfoLogBody(lua_State* L, LuaErrorRecord& err)
{
    return textBody(L, err, "glGetShaderInfoLog", glGetShaderiv, GL_INFO_LOG_LENGTH, glGetShaderInfoLog);
}
int getShaderSourceBody(lua_State* L, LuaErrorRecord& err)
{
    return textBody(L, err, "glGetShaderSource", glGetShaderiv, GL_SHADER_SOURCE_LENGTH, glGetShaderSource);
}

int getProgramParameterBody(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "glGetProgramiv", {number(), number()}))
        return 0;
    // Room for parameters that write several values, such as the three of
    // GL_COMPUTE_WORK_GROUP_SIZE. A single GLint would be overrun by them. The script receives
    // just the first, or 0 if the GL rejects the query.
    GLint values[16] = {};
    glGetProgramiv(toUInt(L, 1), toUInt(L, 2), values);
    lua_pushnumber(L, values[0]);
    return 1;
}
int getShaderParameterBody(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "glGetShaderiv", {number(), number()}))
        return 0;
    GLint values[16] = {};
    glGetShaderiv(toUInt(L, 1), toUInt(L, 2), values);
    lua_pushnumber(L, values[0]);
    return 1;
}
int getTexParameterBody(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "glGetTexParameterfv", {number(), number()}))
        return 0;
    // GL_TEXTURE_BORDER_COLOR writes four floats, so one would not be enough; the script still
    // gets only the first.
    GLfloat values[16] = {};
    glGetTexParameterfv(toUInt(L, 1), toUInt(L, 2), values);
    lua_pushnumber(L, values[0]);
    return 1;
}

// The type of the active uniform that the location belongs to (an array's
// elements follow its first location); GL_NONE when none does.
GLenum uniformTypeAt(GLuint program, GLint location)
{
    GLint count = 0, maxLength = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    if (location < 0 || count <= 0 || maxLength <= 0)
        return GL_NONE;
    char* name = glBuffer<char>(0, nonNegative(maxLength) + 1);
    if (!name)
        return GL_NONE;
    GLenum found = GL_NONE;
    for (GLint i = 0; i < count && found == GL_NONE; ++i) {
        GLint size = 0;
        GLenum type = GL_NONE;
        // Clears the previous uniform's name, so that a query that writes nothing cannot match the
        // old name again with a stale result.
        name[0] = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), maxLength, nullptr, &size, &type, name);
        // Uniforms without a location, such as members of uniform blocks, give -1 and are passed
        // over by the test below.
        const GLint first = glGetUniformLocation(program, name);
        // An array of 4 whose first location is 5 owns locations 5 to 8, so location 7 finds its
        // type and 9 does not. A size of 0 counts as one element.
        if (first >= 0 && location >= first && location < first + (size > 0 ? size : 1))
            found = type;
    }
    std::free(name);
    return found;
}

// Reads a uniform back as a table. The GL writes as many values as the uniform's type has, so the
// type must be looked up first: it settles both the table's length and whether the float or the
// integer query is used. A GL_FLOAT_MAT3 gives 9 numbers, a GL_INT_VEC2 gives 2.
int getUniformBody(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "glGetUniformfv", {number(), number()}))
        return 0;
    const GLuint program = toUInt(L, 1);
    const GLint location = toInt(L, 2);
    int floats = 0, ints = 0;
    switch (uniformTypeAt(program, location)) {
    case GL_FLOAT: floats = 1; break;
    case GL_FLOAT_VEC2: floats = 2; break;
    case GL_FLOAT_VEC3: floats = 3; break;
    case GL_FLOAT_VEC4: floats = 4; break;
    case GL_FLOAT_MAT2: floats = 4; break;
    case GL_FLOAT_MAT3: floats = 9; break;
    case GL_FLOAT_MAT4: floats = 16; break;
    case GL_INT: ints = 1; break;
    case GL_INT_VEC2: ints = 2; break;
    case GL_INT_VEC3: ints = 3; break;
    case GL_INT_VEC4: ints = 4; break;
    // Reached by a location that belongs to no active uniform and by types not listed above, such
    // as samplers and booleans. Both are reported as an error on argument 2, the location, even if
    // it was a number.
    default: {
        tolua_Error e;
        e.index = 2;
        e.array = 0;
        e.type = "number";
        err.set(LuaErrorText::ArgumentError, "glGetUniformfv");
        err.argument = e;
        return 0;
    }
    }
    // One of floats and ints is nonzero from here on. Sixteen values hold the largest listed type,
    // a 4 x 4 matrix.
    if (floats) {
        GLfloat values[16] = {};
        glGetUniformfv(program, location, values);
        pushNumbers(L, values, floats);
    } else {
        GLint values[16] = {};
        glGetUniformiv(program, location, values);
        pushNumbers(L, values, ints);
    }
    return 1;
}

int readPixelsBody(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "glReadPixels", {number(), number(), number(), number(), number(), number(), number()}))
        return 0;
    const GLint width = toInt(L, 3), height = toInt(L, 4);
    const GLenum format = toUInt(L, 5), type = toUInt(L, 6);
    const int64_t n = toInt(L, 7);
    // n is the number of bytes the script wants back, not what the GL writes. The buffer takes the
    // larger of the two, so a small n cannot make glReadPixels write past its end.
    auto* pixels = glBuffer<uint8_t>(n, rectangleBytes(true, width, height, format, type));
    if (!pixels)
        return 0;
    glReadPixels(toInt(L, 1), toInt(L, 2), width, height, format, type, pixels);
    // A 2 x 2 GL_RGBA read of bytes fills 16: n = 8 returns the first half, and n = 20 returns all
    // of them followed by four zeros.
    pushBytes(L, pixels, n);
    std::free(pixels);
    return 1;
}

int shaderSourceBody(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "glShaderSource", {number(), string()}))
        return 0;
    const char* source = lua_tostring(L, 2);
    if (!source)
        source = "";
    // Without a length array the GL reads up to the first zero byte, so a source with an embedded
    // zero ends there. The text belongs to Lua and stays valid because the string remains in its
    // stack slot during the call.
    glShaderSource(toUInt(L, 1), 1, &source, nullptr);
    return 0;
}

int texImage2DBody(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "glTexImage2D",
               {number(), number(), number(), number(), number(), number(), number(), number(), number(), table()}))
        return 0;
    const GLint width = toInt(L, 4), height = toInt(L, 5);
    const GLenum format = toUInt(L, 7), type = toUInt(L, 8);
    // The table holds one number per byte, whatever the pixel type: a GL_FLOAT component takes
    // four entries. Values are cut to 8 bits, so 257 is stored as 1. Pixels that the table does
    // not cover are uploaded as zeros.
    auto* pixels = tableBuffer<uint8_t>(L, 10, toInt(L, 9), rectangleBytes(false, width, height, format, type),
                                        checked::lowBits<uint8_t, int64_t, double>);
    if (!pixels)
        return 0;
    glTexImage2D(toUInt(L, 1), toInt(L, 2), toInt(L, 3), width, height, toInt(L, 6), format, type, pixels);
    std::free(pixels);
    return 0;
}

// Nine numbers and an optional tenth array of pixels (zeros without it);
// returns the n bytes passed.
int texSubImage2DBody(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "glTexSubImage2D",
               {number(), number(), number(), number(), number(), number(), number(), number(), number(), optTable()}))
        return 0;
    const GLint width = toInt(L, 5), height = toInt(L, 6);
    const GLenum format = toUInt(L, 7), type = toUInt(L, 8);
    const int64_t n = toInt(L, 9);
    auto* pixels = tableBuffer<uint8_t>(L, 10, n, rectangleBytes(false, width, height, format, type),
                                        checked::lowBits<uint8_t, int64_t, double>);
    if (!pixels)
        return 0;
    glTexSubImage2D(toUInt(L, 1), toInt(L, 2), toInt(L, 3), toInt(L, 4), width, height, format, type, pixels);
    // The bytes go back as they were stored, after the cut to 8 bits: -1 in the table returns as
    // 255. Must run before the free.
    pushBytes(L, pixels, n);
    std::free(pixels);
    return 1;
}

// Slots are location, vector count, number of table entries and table. The GL reads count *
// Components floats, so that product is the buffer's minimum: two 3-component vectors need 6, and
// with only 3 entries given the second vector is all zeros.
template <int Components>
int uniformFloatsBody(lua_State* L, LuaErrorRecord& err, const char* name,
                      void(GLAPIENTRY* set)(GLint, GLsizei, const GLfloat*))
{
    if (!check(L, err, name, {number(), number(), number(), table()}))
        return 0;
    const GLsizei count = toInt(L, 2);
    float* values = tableBuffer<float>(L, 4, toInt(L, 3), nonNegative(count) * Components, checked::toFloat);
    if (!values)
        return 0;
    set(toInt(L, 1), count, values);
    std::free(values);
    return 0;
}

// Same slots and sizing as uniformFloatsBody, but entries are truncated to integers: 2.9 is sent
// as 2.
template <int Components>
int uniformIntsBody(lua_State* L, LuaErrorRecord& err, const char* name,
                    void(GLAPIENTRY* set)(GLint, GLsizei, const GLint*))
{
    if (!check(L, err, name, {number(), number(), number(), table()}))
        return 0;
    const GLsizei count = toInt(L, 2);
    GLint* values = tableBuffer<GLint>(L, 4, toInt(L, 3), nonNegative(count) * Components,
                                       checked::lowBits<GLint, int64_t, double>);
    if (!values)
        return 0;
    set(toInt(L, 1), count, values);
    std::free(values);
    return 0;
}

// Sends one matrix per call. Elements is the size of the whole matrix, 9 for 3 x 3, and slot 3
// counts table entries, not matrices; entries beyond the first matrix are copied but not read by
// the GL.
template <int Elements>
int uniformMatrixBody(lua_State* L, LuaErrorRecord& err, const char* name, bool booleanFlag,
                      void(GLAPIENTRY* set)(GLint, GLsizei, GLboolean, const GLfloat*))
{
    if (!check(L, err, name, {number(), booleanFlag ? boolean() : number(), number(), table()}))
        return 0;
    // The two kinds of flag need separate reading: Lua regards the number 0 as true, so
    // lua_toboolean on a numeric flag would turn "do not transpose" into its opposite.
    const GLboolean transpose = booleanFlag ? static_cast<GLboolean>(lua_toboolean(L, 2) != 0)
                                            : static_cast<GLboolean>(toUInt(L, 2));
    float* values = tableBuffer<float>(L, 4, toInt(L, 3), Elements, checked::toFloat);
    if (!values)
        return 0;
    set(toInt(L, 1), 1, transpose, values);
    std::free(values);
    return 0;
}

// Slots are attribute index, number of table entries and table. The GL reads exactly Components
// floats, so a shorter table is padded with zeros.
template <int Components>
int vertexAttribBody(lua_State* L, LuaErrorRecord& err, const char* name, void(GLAPIENTRY* set)(GLuint, const GLfloat*))
{
    if (!check(L, err, name, {number(), number(), table()}))
        return 0;
    float* values = tableBuffer<float>(L, 3, toInt(L, 2), Components, checked::toFloat);
    if (!values)
        return 0;
    set(toUInt(L, 1), values);
    std::free(values);
    return 0;
}

int vertexAttribPointerBody(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "glVertexAttribPointer", {number(), number(), number(), boolean(), number(), number()}))
        return 0;
    // The sixth number is a byte offset into the bound array buffer; with
    // none bound the GL would take it as a client address.
    if (boundName(GL_ARRAY_BUFFER_BINDING) == 0) {
        log("gl.vertexAttribPointer: no array buffer bound, attribute %u unchanged", toUInt(L, 1));
        return 0;
    }
    // The GL's signature carries the byte offset in a pointer parameter, so the number goes
    // through intptr_t: 12 means 12 bytes into the bound buffer, not an address.
    const auto offset = checked::orDefault<intptr_t>(lua_tonumber(L, 6), 0);
    glVertexAttribPointer(toUInt(L, 1), toInt(L, 2), toUInt(L, 3), static_cast<GLboolean>(lua_toboolean(L, 4) != 0),
                          toInt(L, 5), reinterpret_cast<const void*>(offset));
    return 0;
}

// Goes through the engine's GLStateCache and not straight to the GL, which has no entry point of
// this name.
int enableVertexAttribsBody(lua_State* L, LuaErrorRecord& err)
{
    if (check(L, err, "glEnableVertexAttribs", {number()}))
        GLStateCache::enableVertexAttribs(toUInt(L, 1));
    return 0;
}

// Desktop GL may lack the ES forms: the double forms stand in.
int clearDepthfBody(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "glClearDepthf", {number()}))
        return 0;
    // GLEW's name stands for a pointer variable, so it can be tested for null. glClearDepth is
    // part of GL 1.1 and linked directly, so it needs no test.
    if (glClearDepthf)
        glClearDepthf(toFloat(L, 1));
    else
        glClearDepth(toFloat(L, 1));
    return 0;
}
int depthRangefBody(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "glDepthRangef", {number(), number()}))
        return 0;
    if (glDepthRangef)
        glDepthRangef(toFloat(L, 1), toFloat(L, 2));
    else
        glDepthRange(toFloat(L, 1), toFloat(L, 2));
    return 0;
}
int releaseShaderCompilerBody(lua_State* L, LuaErrorRecord& err)
{
    // The arguments are checked first, so a wrong call is reported even where the entry point is
    // absent. The GL treats this call as a hint, so leaving it out changes no results.
    if (check(L, err, "glReleaseShaderCompiler", {}) && glReleaseShaderCompiler)
        glReleaseShaderCompiler();
    return 0;
}

// Each wrapper fixes the component count, the error text's name and the GL function, which reduces
// the shared templates to the two-parameter form that luaerr_guarded takes. The count must agree
// with the GL function, as it alone sets the smallest buffer.
int uniform1fvBody(lua_State* L, LuaErrorRecord& e) { return uniformFloatsBody<1>(L, e, "glUniform1fv", glUniform1fv); }
int uniform2fvBody(lua_State* L, LuaErrorRecord& e) { return uniformFloatsBody<2>(L, e, "glUniform2fv", glUniform2fv); }
int uniform3fvBody(lua_State* L, LuaErrorRecord& e) { return uniformFloatsBody<3>(L, e, "glUniform3fv", glUniform3fv); }
int uniform4fvBody(lua_State* L, LuaErrorRecord& e) { return uniformFloatsBody<4>(L, e, "glUniform4fv", glUniform4fv); }
int uniform1ivBody(lua_State* L, LuaErrorRecord& e) { return uniformIntsBody<1>(L, e, "glUniform1iv", glUniform1iv); }
int uniform2ivBody(lua_State* L, LuaErrorRecord& e) { return uniformIntsBody<2>(L, e, "glUniform2iv", glUniform2iv); }
int uniform3ivBody(lua_State* L, LuaErrorRecord& e) { return uniformIntsBody<3>(L, e, "glUniform3iv", glUniform3iv); }
int uniform4ivBody(lua_State* L, LuaErrorRecord& e) { return uniformIntsBody<4>(L, e, "glUniform4iv", glUniform4iv); }
// The template argument is the element count, 2 * 2 = 4, not the dimension. The 2 x 2 and 3 x 3
// forms expect a number as transpose flag, the 4 x 4 form a boolean.
int uniformMatrix2fvBody(lua_State* L, LuaErrorRecord& e)
{
    return uniformMatrixBody<4>(L, e, "glUniformMatrix2fv", false, glUniformMatrix2fv);
}
int uniformMatrix3fvBody(lua_State* L, LuaErrorRecord& e)
{
    return uniformMatrixBody<9>(L, e, "glUniformMatrix3fv", false, glUniformMatrix3fv);
}
int uniformMatrix4fvBody(lua_State* L, LuaErrorRecord& e)
{
    return uniformMatrixBody<16>(L, e, "glUniformMatrix4fv", true, glUniformMatrix4fv);
}
int vertexAttrib1fvBody(lua_State* L, LuaErrorRecord& e) { return vertexAttribBody<1>(L, e, "glVertexAttrib1fv", glVertexAttrib1fv); }
int vertexAttrib2fvBody(lua_State* L, LuaErrorRecord& e) { return vertexAttribBody<2>(L, e, "glVertexAttrib2fv", glVertexAttrib2fv); }
int vertexAttrib3fvBody(lua_State* L, LuaErrorRecord& e) { return vertexAttribBody<3>(L, e, "glVertexAttrib3fv", glVertexAttrib3fv); }
int vertexAttrib4fvBody(lua_State* L, LuaErrorRecord& e) { return vertexAttribBody<4>(L, e, "glVertexAttrib4fv", glVertexAttrib4fv); }

// Defines the function that Lua calls. The body is a template argument, so it must be a function
// declared above with the (lua_State*, LuaErrorRecord&) signature.
#define VEVED_GL_ENTRY(fn, body)                                                                                   \
    int fn(lua_State* L) { return luaerr_guarded<body>(L); }
// The names here can differ from those in error texts: a bad call to createBuffer is reported as
// glGenBuffers.
VEVED_GL_ENTRY(getSupportedExtensions, extensionsBody)
VEVED_GL_ENTRY(bufferData, bufferDataBody)
VEVED_GL_ENTRY(bufferSubData, bufferSubDataBody)
VEVED_GL_ENTRY(compressedTexImage2D, compressedTexImage2DBody)
VEVED_GL_ENTRY(compressedTexSubImage2D, compressedTexSubImage2DBody)
VEVED_GL_ENTRY(createBuffer, createBufferBody)
VEVED_GL_ENTRY(createTexture, createTextureBody)
VEVED_GL_ENTRY(createFramebuffer, createFramebufferBody)
VEVED_GL_ENTRY(createRenderbuffer, createRenderbufferBody)
VEVED_GL_ENTRY(deleteBuffer, deleteBufferBody)
VEVED_GL_ENTRY(deleteFramebuffer, deleteFramebufferBody)
VEVED_GL_ENTRY(deleteRenderbuffer, deleteRenderbufferBody)
VEVED_GL_ENTRY(deleteTexture, deleteTextureBody)
VEVED_GL_ENTRY(drawArrays, drawArraysBody)
VEVED_GL_ENTRY(drawElements, drawElementsBody)
VEVED_GL_ENTRY(getActiveAttrib, getActiveAttribBody)
VEVED_GL_ENTRY(getActiveUniform, getActiveUniformBody)
VEVED_GL_ENTRY(getAttachedShaders, getAttachedShadersBody)
VEVED_GL_ENTRY(getProgramInfoLog, getProgramInfoLogBody)
VEVED_GL_ENTRY(getShaderInfoLog, getShaderInfoLogBody)
VEVED_GL_ENTRY(getShaderSource, getShaderSourceBody)
VEVED_GL_ENTRY(getProgramParameter, getProgramParameterBody)
VEVED_GL_ENTRY(getShaderParameter, getShaderParameterBody)
VEVED_GL_ENTRY(getTexParameter, getTexParameterBody)
VEVED_GL_ENTRY(getUniform, getUniformBody)
VEVED_GL_ENTRY(readPixels, readPixelsBody)
VEVED_GL_ENTRY(shaderSource, shaderSourceBody)
VEVED_GL_ENTRY(texImage2D, texImage2DBody)
VEVED_GL_ENTRY(texSubImage2D, texSubImage2DBody)
VEVED_GL_ENTRY(uniform1fv, uniform1fvBody)
VEVED_GL_ENTRY(uniform2fv, uniform2fvBody)
VEVED_GL_ENTRY(uniform3fv, uniform3fvBody)
VEVED_GL_ENTRY(uniform4fv, uniform4fvBody)
VEVED_GL_ENTRY(uniform1iv, uniform1ivBody)
VEVED_GL_ENTRY(uniform2iv, uniform2ivBody)
VEVED_GL_ENTRY(uniform3iv, uniform3ivBody)
VEVED_GL_ENTRY(uniform4iv, uniform4ivBody)
VEVED_GL_ENTRY(uniformMatrix2fv, uniformMatrix2fvBody)
VEVED_GL_ENTRY(uniformMatrix3fv, uniformMatrix3fvBody)
VEVED_GL_ENTRY(uniformMatrix4fv, uniformMatrix4fvBody)
VEVED_GL_ENTRY(vertexAttrib1fv, vertexAttrib1fvBody)
VEVED_GL_ENTRY(vertexAttrib2fv, vertexAttrib2fvBody)
VEVED_GL_ENTRY(vertexAttrib3fv, vertexAttrib3fvBody)
VEVED_GL_ENTRY(vertexAttrib4fv, vertexAttrib4fvBody)
VEVED_GL_ENTRY(vertexAttribPointer, vertexAttribPointerBody)
VEVED_GL_ENTRY(enableVertexAttribs, enableVertexAttribsBody)
VEVED_GL_ENTRY(clearDepthf, clearDepthfBody)
VEVED_GL_ENTRY(depthRangef, depthRangefBody)
VEVED_GL_ENTRY(releaseShaderCompiler, releaseShaderCompilerBody)
#undef VEVED_GL_ENTRY

} // namespace lua_gl
} // namespace veved2d

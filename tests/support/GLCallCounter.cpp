/*
 * Counts GL calls by name in one shared table while still passing each call on to the real
 * function. Two macros generate the pass-throughs: one defines the core functions itself and finds
 * the real one by symbol lookup, the other saves the loader's pointer and puts a counting function
 * in its place. Both kinds take a reference to their table entry on first call and bump it before
 * forwarding. reset, count and total work on that same table, while install swaps the loader's
 * pointers and leaves the counts alone.
 */
#include "support/GLCallCounter.h"

#include "engine/platform/view/GL.h"

#include <dlfcn.h>

#include <map>

namespace testsupport {

namespace GLCallCounter {

namespace {

// The table is reached through a function so that it is built on first use: a pass-through may run
// before this file's own static objects would have been set up.
std::map<std::string, int>& counts()
{
    // Entries are plain ints with no lock, so the numbers are exact only while GL calls and
    // queries come from one thread.
    static std::map<std::string, int> table;
    return table;
}

// The count of one entry point; each pass-through looks its own up once
// (map entries stay where they are).
int& slot(const char* name)
{
    // The first lookup of a name inserts it with the value 0, so a function enters the table only
    // once it has been called.
    return counts()[name];
}

// Finds the GL library's own function behind a definition of the same name in this file. Fn is the
// function pointer type that the dlsym result is cast to.
template <typename Fn>
Fn nextDefinition(const char* name)
{
    // RTLD_NEXT starts the search after the object that makes this call. An ordinary lookup could
    // find the pass-through itself, which would then call itself without end.
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

} // namespace

void reset()
{
    // Values are set to 0 and the entries kept, because each pass-through holds a static reference
    // to its int. Clearing the map would leave those references dangling.
    for (auto& entry : counts())
        entry.second = 0;
}

int count(const std::string& name)
{
    // Uses find, not the index operator, so asking about a name doesn't add it to the table.
    const auto it = counts().find(name);
    // A name that was never called and a misspelt name both give 0, so a test expecting 0 should
    // take care with the spelling.
    return it == counts().end() ? 0 : it->second;
}

// Adds up core and loader functions alike: two glEnable calls and one glUseProgram call since the
// reset give 3.
int total()
{
    int sum = 0;
    for (const auto& entry : counts())
        sum += entry.second;
    return sum;
}

} // namespace GLCallCounter

} // namespace testsupport

// Core entry points: these definitions take the place of the GL library's
// for every call made from the test executable and forward to it.
#define VEVED_COUNTED_CORE(name, params, args)                                                                      \
    extern "C" void name params                                                                                     \
    {                                                                                                               \
        using Fn = void(*) params;                                                                                  \
        static const Fn real = testsupport::GLCallCounter::nextDefinition<Fn>(#name);                               \
        static int& calls = testsupport::GLCallCounter::slot(#name);                                                \
        ++calls;                                                                                                    \
        real args;                                                                                                  \
    }

// Parameters and arguments are passed as separate parenthesised lists, one for the signature and
// one for the forwarding call, and must agree in order. The macro returns void, so it suits only
// functions without a result. On the first glEnable call the real function is looked up, the entry
// starts at 0 and becomes 1, then the call is forwarded; later calls reuse both statics.
VEVED_COUNTED_CORE(glEnable, (GLenum cap), (cap))
VEVED_COUNTED_CORE(glDisable, (GLenum cap), (cap))
VEVED_COUNTED_CORE(glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))
VEVED_COUNTED_CORE(glBindTexture, (GLenum target, GLuint texture), (target, texture))
VEVED_COUNTED_CORE(glDeleteTextures, (GLsizei n, const GLuint* textures), (n, textures))
VEVED_COUNTED_CORE(glCullFace, (GLenum mode), (mode))
VEVED_COUNTED_CORE(glFrontFace, (GLenum mode), (mode))
VEVED_COUNTED_CORE(glDepthMask, (GLboolean flag), (flag))
VEVED_COUNTED_CORE(glDepthFunc, (GLenum func), (func))
VEVED_COUNTED_CORE(glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices),
                   (mode, count, type, indices))
VEVED_COUNTED_CORE(glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))
VEVED_COUNTED_CORE(glTexSubImage2D,
                   (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,
                    GLenum format, GLenum type, const void* pixels),
                   (target, level, xoffset, yoffset, width, height, format, type, pixels))
VEVED_COUNTED_CORE(glTexImage2D,
                   (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,
                    GLenum format, GLenum type, const void* pixels),
                   (target, level, internalformat, width, height, border, format, type, pixels))
VEVED_COUNTED_CORE(glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))
VEVED_COUNTED_CORE(glGenTextures, (GLsizei n, GLuint* textures), (n, textures))

// Loader entry points: counting wrappers around the pointers the loader set.
#define VEVED_COUNTED_LOADED(name, pointer, params, args)                                                           \
    namespace {                                                                                                     \
    decltype(pointer) s_real_##name = nullptr;                                                                      \
    void GLAPIENTRY counted_##name params                                                                           \
    {                                                                                                               \
        static int& calls = testsupport::GLCallCounter::slot(#name);                                                \
        ++calls;                                                                                                    \
        s_real_##name args;                                                                                         \
    }                                                                                                               \
    void install_##name()                                                                                           \
    {                                                                                                               \
        if (pointer != counted_##name) {                                                                            \
            s_real_##name = pointer;                                                                                \
            pointer = counted_##name;                                                                               \
        }                                                                                                           \
    }                                                                                                               \
    }

VEVED_COUNTED_LOADED(glUseProgram, __glewUseProgram, (GLuint program), (program))
VEVED_COUNTED_LOADED(glDeleteProgram, __glewDeleteProgram, (GLuint program), (program))
VEVED_COUNTED_LOADED(glActiveTexture, __glewActiveTexture, (GLenum texture), (texture))
VEVED_COUNTED_LOADED(glBlendEquation, __glewBlendEquation, (GLenum mode), (mode))
VEVED_COUNTED_LOADED(glBindVertexArray, __glewBindVertexArray, (GLuint array), (array))
VEVED_COUNTED_LOADED(glEnableVertexAttribArray, __glewEnableVertexAttribArray, (GLuint index), (index))
VEVED_COUNTED_LOADED(glDisableVertexAttribArray, __glewDisableVertexAttribArray, (GLuint index), (index))
VEVED_COUNTED_LOADED(glBindBuffer, __glewBindBuffer, (GLenum target, GLuint buffer), (target, buffer))
VEVED_COUNTED_LOADED(glDeleteBuffers, __glewDeleteBuffers, (GLsizei n, const GLuint* buffers), (n, buffers))
VEVED_COUNTED_LOADED(glBufferSubData, __glewBufferSubData,
                     (GLenum target, GLintptr offset, GLsizeiptr size, const void* data), (target, offset, size, data))
VEVED_COUNTED_LOADED(glBufferData, __glewBufferData,
                     (GLenum target, GLsizeiptr size, const void* data, GLenum usage), (target, size, data, usage))
VEVED_COUNTED_LOADED(glVertexAttribPointer, __glewVertexAttribPointer,
                     (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer),
                     (index, size, type, normalized, stride, pointer))
VEVED_COUNTED_LOADED(glGenVertexArrays, __glewGenVertexArrays, (GLsizei n, GLuint* arrays), (n, arrays))
VEVED_COUNTED_LOADED(glDeleteVertexArrays, __glewDeleteVertexArrays, (GLsizei n, const GLuint* arrays), (n, arrays))

void testsupport::GLCallCounter::install()
{
    // Each step saves the loader's pointer and replaces it, unless the counting function is
    // already there. Without that check a second install would save the counting function as the
    // real one, and it would call itself forever. The loader must have filled its pointers first,
    // since whatever they hold now is what gets called later. The steps are independent, so their
    // order is free.
    install_glUseProgram();
    install_glDeleteProgram();
    install_glActiveTexture();
    install_glBlendEquation();
    install_glBindVertexArray();
    install_glEnableVertexAttribArray();
    install_glDisableVertexAttribArray();
    install_glBindBuffer();
    install_glDeleteBuffers();
    install_glBufferSubData();
    install_glBufferData();
    install_glVertexAttribPointer();
    install_glGenVertexArrays();
    // A function added with VEVED_COUNTED_LOADED needs its install call in this list too;
    // otherwise its pointer is never swapped and its count stays 0.
    install_glDeleteVertexArrays();
}

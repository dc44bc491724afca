/*
 * Declares a wrapper around one linked GL shader program, together with the records of its
 * uniforms and vertex attributes. An object is built in steps: an init call takes the two sources,
 * bindAttribLocation may then fix attribute slots, link joins the shaders, and updateUniforms
 * follows the link. After that, use selects the program and the setters send values to it. A map
 * from location to last value lets the setters tell a changed value from a repeated one. After
 * reset, the same object can go through the build steps again, so pointers to it survive a reload.
 */
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/math/Mat4.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace veved2d {

class Director;

// One uniform as GL reports it. The location starts at -1, which GL uses for "no such uniform" and
// silently ignores in glUniform calls, so a default record can't overwrite a real uniform.
struct Uniform {
    int32_t location = -1;
    int32_t size = 0;
    uint32_t type = 0;
    std::string name;
};

// One vertex attribute as GL reports it. Unlike a uniform's location, index is unsigned and starts
// at 0, which is also a real slot, so a default record can't be told from slot 0 by its index.
struct VertexAttrib {
    uint32_t index = 0;
    int32_t size = 0;
    uint32_t type = 0;
    std::string name;
};

// rand() / 32767, a fraction in [0, 1].
float randomFloat01();

// One linked vertex + fragment program with the engine's built-in uniforms.
class GLProgram : public Ref {
public:
    // Fixed attribute slots shared by programs and vertex data, so a vertex layout need not ask
    // each program where its inputs are. Values count up from 0: position is 0, color 1, the first
    // texture coordinate 2, and VERTEX_ATTRIB_MAX comes out as 11. Inserting an entry in the
    // middle shifts the later slots.
    enum {
        VERTEX_ATTRIB_POSITION,
        VERTEX_ATTRIB_COLOR,
        VERTEX_ATTRIB_TEX_COORD,
        VERTEX_ATTRIB_TEX_COORD1,
        VERTEX_ATTRIB_TEX_COORD2,
        VERTEX_ATTRIB_TEX_COORD3,
        VERTEX_ATTRIB_NORMAL,
        VERTEX_ATTRIB_BLEND_WEIGHT,
        VERTEX_ATTRIB_BLEND_INDEX,
        VERTEX_ATTRIB_TANGENT,
        VERTEX_ATTRIB_BINORMAL,
        VERTEX_ATTRIB_MAX,
    };

    // Row numbers for the built-in uniforms, not GL locations. A row indexes both UNIFORM_NAMES
    // and _builtInUniforms, for example UNIFORM_MVP_MATRIX is row 4, and the location stored there
    // may differ from program to program.
    enum {
        UNIFORM_AMBIENT_COLOR,
        UNIFORM_P_MATRIX,
        UNIFORM_MULTIVIEW_P_MATRIX,
        UNIFORM_MV_MATRIX,
        UNIFORM_MVP_MATRIX,
        UNIFORM_MULTIVIEW_MVP_MATRIX,
        UNIFORM_NORMAL_MATRIX,
        UNIFORM_TIME,
        UNIFORM_SIN_TIME,
        UNIFORM_COS_TIME,
        UNIFORM_RANDOM01,
        UNIFORM_SAMPLER0,
        UNIFORM_SAMPLER1,
        UNIFORM_SAMPLER2,
        UNIFORM_SAMPLER3,
        UNIFORM_MAX,
    };

    // Both tables are indexed by the enums above, so their strings must stay in enum order. The
    // compiler rejects too many entries, but with too few the remaining ones become null pointers.
    static const char* const ATTRIBUTE_NAMES[VERTEX_ATTRIB_MAX];
    static const char* const UNIFORM_NAMES[UNIFORM_MAX];

    static GLProgram* createWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray);
    static GLProgram* createWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray,
                                           const std::string& compileTimeDefines);
    // The defines move when headers are given: in the three-argument form the third argument is
    // the defines, here it is the headers and the defines come fourth. Both are strings, so a
    // mix-up still compiles.
    static GLProgram* createWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray,
                                           const std::string& compileTimeHeaders,
                                           const std::string& compileTimeDefines);
    static GLProgram* createWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename);
    static GLProgram* createWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                                          const std::string& compileTimeDefines);
    static GLProgram* createWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                                          const std::string& compileTimeHeaders,
                                          const std::string& compileTimeDefines);

    GLProgram();
    ~GLProgram() override;

    bool initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray);
    bool initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray,
                            const std::string& compileTimeDefines);
    bool initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray,
                            const std::string& compileTimeHeaders, const std::string& compileTimeDefines);
    bool initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename);
    bool initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                           const std::string& compileTimeDefines);
    bool initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                           const std::string& compileTimeHeaders, const std::string& compileTimeDefines);

    // GL applies attribute bindings only at link time, so bindAttribLocation calls must come
    // before this one. Linking can also change uniform locations, which is why updateUniforms
    // comes after it.
    bool link();
    void updateUniforms();
    void use();
    void setUniformsForBuiltins();
    void setUniformsForBuiltins(const Mat4& modelView);
    void reset();
    // In GL, 0 is never the name of a real program, so 0 here means that none has been created.
    uint32_t getProgram() const { return _program; }

    void bindAttribLocation(const std::string& attributeName, uint32_t index) const;
    int32_t getAttribLocation(const std::string& attributeName) const;
    int32_t getUniformLocation(const std::string& attributeName) const;
    int32_t getUniformLocationForName(const char* name) const;
    Uniform* getUniform(const std::string& name);
    VertexAttrib* getVertexAttrib(const std::string& name);
    // Takes a UNIFORM_ row, with no range check: row must be 0 to UNIFORM_MAX - 1, that is 0 to
    // 14.
    int32_t getBuiltInUniformLocation(int row) const { return _builtInUniforms[row]; }

    std::string getVertexShaderLog() const;
    std::string getFragmentShaderLog() const;
    std::string getProgramLog() const;
    virtual std::string getDescription() const;

    // GL writes uniforms to the program in use, so call use() before these setters. The location
    // must come from this same program, because another program can give the same number to a
    // different uniform.
    void setUniformLocationWith1i(int32_t location, int32_t i1);
    void setUniformLocationWith2i(int32_t location, int32_t i1, int32_t i2);
    void setUniformLocationWith3i(int32_t location, int32_t i1, int32_t i2, int32_t i3);
    void setUniformLocationWith4i(int32_t location, int32_t i1, int32_t i2, int32_t i3, int32_t i4);
    void setUniformLocationWith2iv(int32_t location, const int32_t* ints, unsigned int numberOfArrays);
    void setUniformLocationWith3iv(int32_t location, const int32_t* ints, unsigned int numberOfArrays);
    void setUniformLocationWith4iv(int32_t location, const int32_t* ints, unsigned int numberOfArrays);
    void setUniformLocationWith1f(int32_t location, float f1);
    void setUniformLocationWith2f(int32_t location, float f1, float f2);
    void setUniformLocationWith3f(int32_t location, float f1, float f2, float f3);
    void setUniformLocationWith4f(int32_t location, float f1, float f2, float f3, float f4);
    void setUniformLocationWith1fv(int32_t location, const float* floats, unsigned int numberOfArrays);
    void setUniformLocationWith2fv(int32_t location, const float* floats, unsigned int numberOfArrays);
    void setUniformLocationWith3fv(int32_t location, const float* floats, unsigned int numberOfArrays);
    void setUniformLocationWith4fv(int32_t location, const float* floats, unsigned int numberOfArrays);
    void setUniformLocationWithMatrix2fv(int32_t location, const float* matrixArray, unsigned int numberOfMatrices);
    void setUniformLocationWithMatrix3fv(int32_t location, const float* matrixArray, unsigned int numberOfMatrices);
    void setUniformLocationWithMatrix4fv(int32_t location, const float* matrixArray, unsigned int numberOfMatrices);

    // The "#define" lines of a ';'-separated list ("" for an empty list).
    static std::string convertDefines(const std::string& compileTimeDefines);

    const std::unordered_map<std::string, Uniform>& getUniforms() const { return _userUniforms; }
    const std::unordered_map<std::string, VertexAttrib>& getVertexAttribs() const { return _vertexAttribs; }

protected:
    // Stores data as the last value of location; true when it changed.
    bool updateUniformLocation(int32_t location, const void* data, size_t bytes);

private:
    // Raw bytes with their length, so that ints, floats, vectors and matrices can share one map.
    // Null data with 0 bytes is the state before a value is stored.
    struct CachedValue {
        void* data = nullptr;
        size_t bytes = 0;
    };

    // Takes the defines already turned into "#define" lines, not the ';'-separated list that
    // callers pass to the init methods.
    bool compileShader(uint32_t* shader, uint32_t type, const char* source, const std::string& headers,
                       const std::string& convertedDefines);
    void parseVertexAttribs();
    void parseUniforms();
    void clearHashUniforms();

    uint32_t _program = 0;
    uint32_t _vertShader = 0;
    uint32_t _fragShader = 0;
    // Starts as zeros, and 0 is also a location GL can hand out, so an entry means nothing until
    // the program is linked and its locations looked up.
    int32_t _builtInUniforms[UNIFORM_MAX] = {};
    std::unordered_map<std::string, Uniform> _userUniforms;
    std::unordered_map<std::string, VertexAttrib> _vertexAttribs;
    // Keyed by location. Locations belong to one link of the program, so entries must not outlive
    // a relink.
    std::unordered_map<int32_t, CachedValue> _hashForUniforms;
    // Plain: the director outlives its programs: its shutdown purges the
    // program cache before the director goes.
    Director* _director = nullptr;

    // One bit for each group of built-in uniforms. The zeros are given in braces after the struct
    // because bit-fields can't have their own default values before C++20.
    struct Flags {
        unsigned int usesTime : 1;
        unsigned int usesNormal : 1;
        unsigned int usesMVP : 1;
        unsigned int usesMultiViewMVP : 1;
        unsigned int usesMV : 1;
        unsigned int usesP : 1;
        unsigned int usesMultiViewP : 1;
        unsigned int usesRandom : 1;
    } _flags = {0, 0, 0, 0, 0, 0, 0, 0};

public:
    bool usesTime() const { return _flags.usesTime; }
    bool usesMVP() const { return _flags.usesMVP; }
    bool usesP() const { return _flags.usesP; }
    bool usesMV() const { return _flags.usesMV; }
    bool usesNormal() const { return _flags.usesNormal; }
    bool usesRandom() const { return _flags.usesRandom; }
};

} // namespace veved2d

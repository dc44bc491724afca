/*
 * Compiles and links shader pairs, finds their attributes and uniforms, and uploads uniform
 * values. Creation runs in a fixed order: compile and attach, link, then updateUniforms, because
 * locations exist only after linking. Built-in uniforms, whose names start with CC_, live in a
 * table indexed by row and are fed from the Director by setUniformsForBuiltins; other uniforms are
 * kept by name. The setters go through updateUniformLocation, which remembers the last bytes per
 * location and suppresses repeated uploads. GL writes uniforms to the current program, so use()
 * must come before any setter.
 */
#include "engine/renderer/shaders/GLProgram.h"

#include "engine/base/Director.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/shaders/GLStateCache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace veved2d {

// The position in this table doubles as the attribute location that link requests, so the order
// must agree with the VERTEX_ATTRIB constants.
const char* const GLProgram::ATTRIBUTE_NAMES[GLProgram::VERTEX_ATTRIB_MAX] = {
    "a_position", "a_color",  "a_texCoord",    "a_texCoord1", "a_texCoord2", "a_texCoord3",
    "a_normal",   "a_blendWeight", "a_blendIndex", "a_tangent", "a_binormal",
};

// updateUniforms stores the location of each name under the same row, so the order must agree with
// the UNIFORM constants. The four textures must stay next to each other, because their rows are
// computed as UNIFORM_SAMPLER0 plus the unit.
const char* const GLProgram::UNIFORM_NAMES[GLProgram::UNIFORM_MAX] = {
    "CC_AmbientColor", "CC_PMatrix", "CC_MultiViewPMatrix", "CC_MVMatrix", "CC_MVPMatrix",
    "CC_MultiViewMVPMatrix", "CC_NormalMatrix", "CC_Time", "CC_SinTime", "CC_CosTime",
    "CC_Random01", "CC_Texture0", "CC_Texture1", "CC_Texture2", "CC_Texture3",
};

namespace glprogram_detail {

// Declares rows 1 to 14 of the built-in uniforms for every shader.
const char* const kBuiltInUniformBlock =
    "uniform mat4 CC_PMatrix;\n"
    "uniform mat4 CC_MultiViewPMatrix[4];\n"
    "uniform mat4 CC_MVMatrix;\n"
    "uniform mat4 CC_MVPMatrix;\n"
    "uniform mat4 CC_MultiViewMVPMatrix[4];\n"
    "uniform mat3 CC_NormalMatrix;\n"
    "uniform vec4 CC_Time;\n"
    "uniform vec4 CC_SinTime;\n"
    "uniform vec4 CC_CosTime;\n"
    "uniform vec4 CC_Random01;\n"
    "uniform sampler2D CC_Texture0;\n"
    "uniform sampler2D CC_Texture1;\n"
    "uniform sampler2D CC_Texture2;\n"
    "uniform sampler2D CC_Texture3;\n"
    "//CC INCLUDES END\n"
    "\n";

// Must equal the array size 4 declared in the uniform block above and the number of identity
// matrices listed in setUniformsForBuiltins.
const int kMultiViewCount = 4;

std::string infoLog(GLuint object, bool isProgram)
{
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // GL reports 0 when there is no log; otherwise the length includes the closing zero.
    if (length < 1)
        return std::string();
    // The extra zeroed byte keeps the text terminated whatever GL writes within the given length.
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    GLsizei written = 0;
    if (isProgram)
        glGetProgramInfoLog(object, length, &written, buffer.data());
    else
        glGetShaderInfoLog(object, length, &written, buffer.data());
    return std::string(buffer.data());
}

} // namespace glprogram_detail

// Both ends can occur: rand() may return 0 or RAND_MAX, giving 0.0 or 1.0. The division is done in
// double, as an integer one would nearly always give 0.
float randomFloat01()
{
    return static_cast<float>(static_cast<double>(std::rand()) / static_cast<double>(RAND_MAX));
}

GLProgram* GLProgram::createWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray)
{
    return createWithByteArrays(vShaderByteArray, fShaderByteArray, std::string(), std::string());
}

// The third argument holds defines, not headers; headers are passed on as empty.
GLProgram* GLProgram::createWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray,
                                           const std::string& compileTimeDefines)
{
    return createWithByteArrays(vShaderByteArray, fShaderByteArray, std::string(), compileTimeDefines);
}

// Returns an autoreleased program, or null when a stage does not compile.
GLProgram* GLProgram::createWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray,
                                           const std::string& compileTimeHeaders,
                                           const std::string& compileTimeDefines)
{
    auto* program = new GLProgram();
    if (program->initWithByteArrays(vShaderByteArray, fShaderByteArray, compileTimeHeaders, compileTimeDefines)) {
        // Linking must precede updateUniforms, which asks the linked program for its locations and
        // makes it current.
        program->link();
        program->updateUniforms();
        program->autorelease();
        return program;
    }
    // The destructor frees the program object and any shader that was created before the failure.
    delete program;
    return nullptr;
}

GLProgram* GLProgram::createWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename)
{
    return createWithFilenames(vShaderFilename, fShaderFilename, std::string(), std::string());
}

GLProgram* GLProgram::createWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                                          const std::string& compileTimeDefines)
{
    return createWithFilenames(vShaderFilename, fShaderFilename, std::string(), compileTimeDefines);
}

// Same steps as the byte array version, with the sources read from files first.
GLProgram* GLProgram::createWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                                          const std::string& compileTimeHeaders,
                                          const std::string& compileTimeDefines)
{
    auto* program = new GLProgram();
    if (program->initWithFilenames(vShaderFilename, fShaderFilename, compileTimeHeaders, compileTimeDefines)) {
        program->link();
        program->updateUniforms();
        program->autorelease();
        return program;
    }
    delete program;
    return nullptr;
}

GLProgram::GLProgram() : _director(Director::getInstance()) {}

// Shader ids are still set only if the program was not linked successfully, since link deletes the
// shaders and zeroes both ids. After reset() the ids are all 0 and no GL object is deleted.
GLProgram::~GLProgram()
{
    if (_vertShader)
        glDeleteShader(_vertShader);
    if (_fragShader)
        glDeleteShader(_fragShader);
    _vertShader = _fragShader = 0;
    if (_program)
        GLStateCache::deleteProgram(_program);
    clearHashUniforms();
}

bool GLProgram::initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray)
{
    return initWithByteArrays(vShaderByteArray, fShaderByteArray, std::string(), std::string());
}

bool GLProgram::initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray,
                                   const std::string& compileTimeDefines)
{
    return initWithByteArrays(vShaderByteArray, fShaderByteArray, std::string(), compileTimeDefines);
}

// Leaves the program with its shaders attached but not linked. On failure the ids created so far
// stay in the members, where the destructor finds them and the log getters can read them.
bool GLProgram::initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray,
                                   const std::string& compileTimeHeaders, const std::string& compileTimeDefines)
{
    _program = glCreateProgram();
    const std::string defines = convertDefines(compileTimeDefines);
    // Zero marks a stage as absent, which the attach step below and the destructor rely on.
    _vertShader = _fragShader = 0;

    // A null source skips the stage, whereas an empty string is still compiled.
    if (vShaderByteArray &&
        !compileShader(&_vertShader, GL_VERTEX_SHADER, vShaderByteArray, compileTimeHeaders, defines))
        return false;
    if (fShaderByteArray &&
        !compileShader(&_fragShader, GL_FRAGMENT_SHADER, fShaderByteArray, compileTimeHeaders, defines))
        return false;

    if (_vertShader)
        glAttachShader(_program, _vertShader);
    if (_fragShader)
        glAttachShader(_program, _fragShader);
    // Cached values belong to whatever program was there before. Kept, they would make
    // updateUniformLocation skip uploads that the new program needs.
    clearHashUniforms();
    return true;
}

bool GLProgram::initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename)
{
    return initWithFilenames(vShaderFilename, fShaderFilename, std::string(), std::string());
}

bool GLProgram::initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                                  const std::string& compileTimeDefines)
{
    return initWithFilenames(vShaderFilename, fShaderFilename, std::string(), compileTimeDefines);
}

bool GLProgram::initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                                  const std::string& compileTimeHeaders, const std::string& compileTimeDefines)
{
    FileUtils* fileUtils = FileUtils::getInstance();
    // The strings are held in locals so that the c_str() pointers below stay valid through the
    // compile. Those pointers are never null, so both stages are compiled even when a text is
    // empty.
    const std::string vertexSource = fileUtils->getStringFromFile(fileUtils->fullPathForFilename(vShaderFilename));
    const std::string fragmentSource = fileUtils->getStringFromFile(fileUtils->fullPathForFilename(fShaderFilename));
    return initWithByteArrays(vertexSource.c_str(), fragmentSource.c_str(), compileTimeHeaders,
                              compileTimeDefines);
}

// Turns a list separated by semicolons into preprocessor lines: "A;B 2" becomes "\n#define
// A\n#define B 2\n". An empty list gives an empty string.
std::string GLProgram::convertDefines(const std::string& compileTimeDefines)
{
    if (compileTimeDefines.empty())
        return std::string();
    std::string defines = compileTimeDefines;
    // The loop emits a define only on meeting a semicolon, so without a closing one the last entry
    // would be lost.
    if (defines.back() != ';')
        defines.push_back(';');
    std::string out;
    std::string current;
    for (char c : defines) {
        if (c == ';') {
            // Skips empty entries, as in "A;;B", which would otherwise give a #define with no
            // name.
            if (!current.empty()) {
                out += "\n#define " + current;
                current.clear();
            }
        } else {
            current.push_back(c);
        }
    }
    // Ends the last #define; without it the first line of the shader source would become part of
    // the macro.
    out += "\n";
    return out;
}

// Stores the new shader id in *shader even if compiling fails, so the caller can read the log and
// delete it. The defines follow the headers and the uniform block, so they affect the shader
// source but not those two.
bool GLProgram::compileShader(uint32_t* shader, uint32_t type, const char* source, const std::string& headers,
                              const std::string& convertedDefines)
{
    if (!source)
        return false;
    // A stage tag keeps the same text from being one source for both
    // stages: Mesa's shader cache would otherwise report a fragment shader
    // compiled when its text was compiled as a vertex shader before, and
    // its link then reads freed memory. A block comment keeps line numbers.
    const GLchar* sources[] = {
        type == GL_VERTEX_SHADER ? "/* vertex */" : "/* fragment */",
        headers.c_str(),
        glprogram_detail::kBuiltInUniformBlock,
        convertedDefines.c_str(),
        source,
    };
    *shader = glCreateShader(type);
    // The count must match the number of entries in sources. Null lengths tell GL that each string
    // ends with a zero.
    glShaderSource(*shader, 5, sources, nullptr);
    glCompileShader(*shader);
    GLint status = GL_FALSE;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    return status == GL_TRUE;
}

// On success the program keeps the compiled code and both shader ids become 0. On failure the
// program is deleted and its id becomes 0, while the shaders remain until the destructor.
bool GLProgram::link()
{
    GLint status = GL_TRUE;
    // Requested locations take effect only at the next link, so this has to come before
    // glLinkProgram. Attributes past VERTEX_ATTRIB_NORMAL get whatever location the linker picks.
    for (GLuint i = 0; i <= VERTEX_ATTRIB_NORMAL; ++i)
        glBindAttribLocation(_program, i, ATTRIBUTE_NAMES[i]);
    glLinkProgram(_program);
    glGetProgramiv(_program, GL_LINK_STATUS, &status);
    if (status == GL_FALSE) {
        GLStateCache::deleteProgram(_program);
        _program = 0;
    } else {
        parseVertexAttribs();
        parseUniforms();
        // A shader that is still attached is only marked for deletion; GL frees it once the
        // program is gone.
        if (_vertShader)
            glDeleteShader(_vertShader);
        if (_fragShader)
            glDeleteShader(_fragShader);
        _vertShader = _fragShader = 0;
    }
    return status == GL_TRUE;
}

// Records the active attributes by name. Those that the linker dropped as unused do not appear, so
// getVertexAttrib returns null for them.
void GLProgram::parseVertexAttribs()
{
    GLint activeAttributes = 0;
    glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTES, &activeAttributes);
    if (activeAttributes <= 0)
        return;
    GLint length = 0;
    glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &length);
    if (length <= 0)
        return;
    // Sized for the longest name, plus one byte for the zero written after each query.
    std::vector<GLchar> name(static_cast<size_t>(length) + 1, '\0');
    for (GLint i = 0; i < activeAttributes; ++i) {
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(_program, static_cast<GLuint>(i), length, nullptr, &size, &type, name.data());
        name[static_cast<size_t>(length)] = '\0';
        VertexAttrib attribute;
        attribute.name = name.data();
        attribute.size = size;
        attribute.type = type;
        // The loop counter numbers the active attributes and need not equal the location, so the
        // location is asked for by name.
        attribute.index = static_cast<uint32_t>(glGetAttribLocation(_program, name.data()));
        _vertexAttribs[attribute.name] = attribute;
    }
}

// Records active uniforms other than the built-in ones, which updateUniforms handles through its
// table.
void GLProgram::parseUniforms()
{
    GLint activeUniforms = 0;
    glGetProgramiv(_program, GL_ACTIVE_UNIFORMS, &activeUniforms);
    if (activeUniforms <= 0)
        return;
    GLint length = 0;
    glGetProgramiv(_program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &length);
    if (length <= 0)
        return;
    std::vector<GLchar> name(static_cast<size_t>(length) + 1, '\0');
    for (GLint i = 0; i < activeUniforms; ++i) {
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(_program, static_cast<GLuint>(i), length, nullptr, &size, &type, name.data());
        name[static_cast<size_t>(length)] = '\0';
        if (std::strncmp("CC_", name.data(), 3) == 0)
            continue;
        // GL reports an array by its first element, so "u_offsets[0]" is stored as "u_offsets".
        // Looking up the bare name yields the location of element 0.
        if (length > 3) {
            if (char* bracket = std::strrchr(name.data(), '['))
                *bracket = '\0';
        }
        Uniform uniform;
        uniform.name = name.data();
        uniform.size = size;
        uniform.type = type;
        uniform.location = glGetUniformLocation(_program, name.data());
        // Takes a pending GL error off so that it does not show up in a later, unrelated check.
        glGetError();
        _userUniforms[uniform.name] = uniform;
    }
}

// Fills the built-in table, derives the usage flags and ties the samplers to their units. It needs
// a linked program.
void GLProgram::updateUniforms()
{
    // GL returns -1 for a uniform the shader does not use. The flags below turn that into skipped
    // work, such as no matrix inverse when CC_NormalMatrix is absent.
    for (int row = 0; row < UNIFORM_MAX; ++row)
        _builtInUniforms[row] = glGetUniformLocation(_program, UNIFORM_NAMES[row]);

    _flags.usesP = _builtInUniforms[UNIFORM_P_MATRIX] != -1;
    _flags.usesMultiViewP = _builtInUniforms[UNIFORM_MULTIVIEW_P_MATRIX] != -1;
    _flags.usesMV = _builtInUniforms[UNIFORM_MV_MATRIX] != -1;
    _flags.usesMVP = _builtInUniforms[UNIFORM_MVP_MATRIX] != -1;
    _flags.usesMultiViewMVP = _builtInUniforms[UNIFORM_MULTIVIEW_MVP_MATRIX] != -1;
    _flags.usesNormal = _builtInUniforms[UNIFORM_NORMAL_MATRIX] != -1;
    // The three time vectors share one flag, so using any one is enough; the setters ignore those
    // whose location is -1.
    _flags.usesTime = _builtInUniforms[UNIFORM_TIME] != -1 || _builtInUniforms[UNIFORM_SIN_TIME] != -1 ||
                      _builtInUniforms[UNIFORM_COS_TIME] != -1;
    _flags.usesRandom = _builtInUniforms[UNIFORM_RANDOM01] != -1;

    // glUniform calls act on the current program, so the sampler values below would otherwise land
    // in another one.
    use();
    // Gives CC_Texture0 unit 0, CC_Texture1 unit 1 and so on up to 3. This needs doing once per
    // link, as a program keeps its uniform values.
    for (int unit = 0; unit < 4; ++unit) {
        const int32_t location = _builtInUniforms[UNIFORM_SAMPLER0 + unit];
        if (location != -1)
            setUniformLocationWith1i(location, unit);
    }
    glGetError();
}

void GLProgram::use()
{
    GLStateCache::useProgram(_program);
}

void GLProgram::setUniformsForBuiltins()
{
    setUniformsForBuiltins(_director->getMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW));
}

// Computes and uploads only the built-ins that the usage flags mark. The program must already be
// current, since this method does not call use().
void GLProgram::setUniformsForBuiltins(const Mat4& modelView)
{
    const Mat4& projection = _director->getMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    // Capped at the size of the shader arrays. With two projection matrices, slots 0 and 1 are
    // filled and slots 2 and 3 stay identity.
    const size_t stacks =
        std::min(_director->getProjectionMatrixStackSize(), static_cast<size_t>(glprogram_detail::kMultiViewCount));

    if (_flags.usesP)
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_P_MATRIX], projection.m, 1);

    if (_flags.usesMultiViewP) {
        Mat4 matrices[glprogram_detail::kMultiViewCount] = {Mat4::IDENTITY, Mat4::IDENTITY, Mat4::IDENTITY,
                                                            Mat4::IDENTITY};
        for (size_t i = 0; i < stacks; ++i)
            matrices[i] = _director->getProjectionMatrix(i);
        // Passes all four matrices through a pointer to the first, which relies on a Mat4 being
        // exactly 16 floats with nothing in between.
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MULTIVIEW_P_MATRIX], matrices[0].m,
                                        glprogram_detail::kMultiViewCount);
    }

    if (_flags.usesMV)
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MV_MATRIX], modelView.m, 1);

    if (_flags.usesMVP) {
        // The projection stands on the left so that a vertex is transformed by the model view
        // matrix first.
        const Mat4 mvp = projection * modelView;
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MVP_MATRIX], mvp.m, 1);
    }

    if (_flags.usesMultiViewMVP) {
        Mat4 matrices[glprogram_detail::kMultiViewCount] = {Mat4::IDENTITY, Mat4::IDENTITY, Mat4::IDENTITY,
                                                            Mat4::IDENTITY};
        for (size_t i = 0; i < stacks; ++i)
            matrices[i] = _director->getProjectionMatrix(i) * modelView;
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MULTIVIEW_MVP_MATRIX], matrices[0].m,
                                        glprogram_detail::kMultiViewCount);
    }

    // Normals need the inverse transpose to stay perpendicular to a surface under uneven scaling:
    // where x is scaled by 2, the normal's x is scaled by 0.5.
    if (_flags.usesNormal) {
        Mat4 mvInverse = modelView;
        // Elements 12 to 14 hold the translation in column-major order. A normal is a direction,
        // so translation must not enter the inverse.
        mvInverse.m[12] = mvInverse.m[13] = mvInverse.m[14] = 0.0f;
        mvInverse.inverse();
        mvInverse.transpose();
        // Takes the upper 3x3 part column by column, leaving out elements 3, 7 and 11, because GL
        // expects nine tightly packed floats.
        const float normal[9] = {mvInverse.m[0], mvInverse.m[1], mvInverse.m[2],
                                 mvInverse.m[4], mvInverse.m[5], mvInverse.m[6],
                                 mvInverse.m[8], mvInverse.m[9], mvInverse.m[10]};
        setUniformLocationWithMatrix3fv(_builtInUniforms[UNIFORM_NORMAL_MATRIX], normal, 1);
    }

    if (_flags.usesTime) {
        // Time is counted in frames, not read from a clock. After 120 frames at an interval of
        // 1/60 s, t is 2 and CC_Time is (0.2, 2, 4, 8).
        const float t = static_cast<float>(_director->getTotalFrames()) * _director->getAnimationInterval();
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_TIME], t / 10.0f, t, t * 2.0f, t * 4.0f);
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_SIN_TIME], t / 8.0f, t / 4.0f, t / 2.0f, std::sin(t));
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_COS_TIME], t / 8.0f, t / 4.0f, t / 2.0f, std::cos(t));
    }

    if (_flags.usesRandom) {
        // Separate variables fix the order of the draws; the evaluation order of function
        // arguments is unspecified in C++.
        const float r0 = randomFloat01();
        const float r1 = randomFloat01();
        const float r2 = randomFloat01();
        const float r3 = randomFloat01();
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_RANDOM01], r0, r1, r2, r3);
    }
}

// Forgets the GL ids without deleting the objects, so it fits only when those objects no longer
// exist; otherwise they would leak. The program must be initialized, linked and given its uniforms
// again before use.
void GLProgram::reset()
{
    _vertShader = _fragShader = 0;
    for (auto& location : _builtInUniforms)
        location = 0;
    _program = 0;
    clearHashUniforms();
}

void GLProgram::clearHashUniforms()
{
    // The values come from malloc and the map does not own them, so they have to be freed before
    // the entries go.
    for (auto& entry : _hashForUniforms)
        std::free(entry.second.data);
    _hashForUniforms.clear();
}

// Has an effect only from the next link on.
void GLProgram::bindAttribLocation(const std::string& attributeName, uint32_t index) const
{
    glBindAttribLocation(_program, index, attributeName.c_str());
}

int32_t GLProgram::getAttribLocation(const std::string& attributeName) const
{
    return glGetAttribLocation(_program, attributeName.c_str());
}

// Asks GL on each call and gives -1 for an unknown or unused name, which the setters then ignore.
int32_t GLProgram::getUniformLocation(const std::string& attributeName) const
{
    return glGetUniformLocation(_program, attributeName.c_str());
}

int32_t GLProgram::getUniformLocationForName(const char* name) const
{
    if (!name)
        return -1;
    return glGetUniformLocation(_program, name);
}

// The pointer refers to the entry inside the map and must not be freed. Names starting with CC_
// are not found here, since parseUniforms skips them.
Uniform* GLProgram::getUniform(const std::string& name)
{
    auto it = _userUniforms.find(name);
    return it == _userUniforms.end() ? nullptr : &it->second;
}

VertexAttrib* GLProgram::getVertexAttrib(const std::string& name)
{
    auto it = _vertexAttribs.find(name);
    return it == _vertexAttribs.end() ? nullptr : &it->second;
}

// Empty after a successful link, because link sets the shader ids to 0.
std::string GLProgram::getVertexShaderLog() const
{
    return _vertShader ? glprogram_detail::infoLog(_vertShader, false) : std::string();
}

std::string GLProgram::getFragmentShaderLog() const
{
    return _fragShader ? glprogram_detail::infoLog(_fragShader, false) : std::string();
}

std::string GLProgram::getProgramLog() const
{
    return _program ? glprogram_detail::infoLog(_program, true) : std::string();
}

std::string GLProgram::getDescription() const
{
    char text[160];
    std::snprintf(text, sizeof(text), "<GLProgram = %08lX | Program = %i, VertexShader = %i, FragmentShader = %i>",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)), static_cast<int>(_program),
                  static_cast<int>(_vertShader), static_cast<int>(_fragShader));
    return text;
}

// Returns true when the value has to be sent to GL, and remembers it for the next call. The memory
// assumes that the program is current and that uniforms are not set behind its back; otherwise a
// needed upload could be skipped.
bool GLProgram::updateUniformLocation(int32_t location, const void* data, size_t bytes)
{
    // A location of -1 stands for a uniform that is not active, so callers need no check of their
    // own.
    if (location < 0)
        return false;
    auto it = _hashForUniforms.find(location);
    if (it == _hashForUniforms.end()) {
        CachedValue value;
        // malloc(0) may return null, which would look like a failed allocation, so at least one
        // byte is requested.
        value.data = std::malloc(bytes ? bytes : 1);
        // Without memory the value is still sent, just not remembered.
        if (!value.data)
            return true;
        std::memcpy(value.data, data, bytes);
        value.bytes = bytes;
        _hashForUniforms.emplace(location, value);
        return true;
    }
    CachedValue& cached = it->second;
    // A longer value than before, such as more array elements, needs a bigger buffer and is sent
    // without comparing.
    if (cached.bytes < bytes) {
        void* grown = std::realloc(cached.data, bytes);
        // A failed realloc leaves the old block valid, so the entry keeps its pointer and size and
        // can still be freed later.
        if (!grown)
            return true;
        cached.data = grown;
        cached.bytes = bytes;
        std::memcpy(cached.data, data, bytes);
        return true;
    }
    // Compares only the bytes given. After four matrices (256 bytes), sending one compares the
    // first 64; the rest stays cached, just as GL keeps the later elements. The comparison is
    // bitwise, so 0.0 and -0.0 count as different.
    if (std::memcmp(cached.data, data, bytes) != 0) {
        std::memcpy(cached.data, data, bytes);
        return true;
    }
    return false;
}

// The pattern for the setters below: the value goes to the cache check as raw bytes, and GL is
// called only if that returns true.
void GLProgram::setUniformLocationWith1i(int32_t location, int32_t i1)
{
    if (updateUniformLocation(location, &i1, sizeof(i1)))
        glUniform1i(location, i1);
}

void GLProgram::setUniformLocationWith2i(int32_t location, int32_t i1, int32_t i2)
{
    // Gathered into one array because the cache compares a single contiguous block.
    const int32_t values[2] = {i1, i2};
    if (updateUniformLocation(location, values, sizeof(values)))
        glUniform2i(location, i1, i2);
}

void GLProgram::setUniformLocationWith3i(int32_t location, int32_t i1, int32_t i2, int32_t i3)
{
    const int32_t values[3] = {i1, i2, i3};
    if (updateUniformLocation(location, values, sizeof(values)))
        glUniform3i(location, i1, i2, i3);
}

void GLProgram::setUniformLocationWith4i(int32_t location, int32_t i1, int32_t i2, int32_t i3, int32_t i4)
{
    const int32_t values[4] = {i1, i2, i3, i4};
    if (updateUniformLocation(location, values, sizeof(values)))
        glUniform4i(location, i1, i2, i3, i4);
}

// The count is in vectors, not integers: three pairs make 2 * 3 * 4 = 24 bytes. The array must
// hold that many values.
void GLProgram::setUniformLocationWith2iv(int32_t location, const int32_t* ints, unsigned int numberOfArrays)
{
    if (updateUniformLocation(location, ints, sizeof(int32_t) * 2 * numberOfArrays))
        glUniform2iv(location, static_cast<GLsizei>(numberOfArrays), ints);
}

void GLProgram::setUniformLocationWith3iv(int32_t location, const int32_t* ints, unsigned int numberOfArrays)
{
    if (updateUniformLocation(location, ints, sizeof(int32_t) * 3 * numberOfArrays))
        glUniform3iv(location, static_cast<GLsizei>(numberOfArrays), ints);
}

void GLProgram::setUniformLocationWith4iv(int32_t location, const int32_t* ints, unsigned int numberOfArrays)
{
    if (updateUniformLocation(location, ints, sizeof(int32_t) * 4 * numberOfArrays))
        glUniform4iv(location, static_cast<GLsizei>(numberOfArrays), ints);
}

void GLProgram::setUniformLocationWith1f(int32_t location, float f1)
{
    if (updateUniformLocation(location, &f1, sizeof(f1)))
        glUniform1f(location, f1);
}

void GLProgram::setUniformLocationWith2f(int32_t location, float f1, float f2)
{
    const float values[2] = {f1, f2};
    if (updateUniformLocation(location, values, sizeof(values)))
        glUniform2f(location, f1, f2);
}

void GLProgram::setUniformLocationWith3f(int32_t location, float f1, float f2, float f3)
{
    const float values[3] = {f1, f2, f3};
    if (updateUniformLocation(location, values, sizeof(values)))
        glUniform3f(location, f1, f2, f3);
}

void GLProgram::setUniformLocationWith4f(int32_t location, float f1, float f2, float f3, float f4)
{
    const float values[4] = {f1, f2, f3, f4};
    if (updateUniformLocation(location, values, sizeof(values)))
        glUniform4f(location, f1, f2, f3, f4);
}

// Here each element is a single float, so the count equals the number of floats.
void GLProgram::setUniformLocationWith1fv(int32_t location, const float* floats, unsigned int numberOfArrays)
{
    if (updateUniformLocation(location, floats, sizeof(float) * numberOfArrays))
        glUniform1fv(location, static_cast<GLsizei>(numberOfArrays), floats);
}

void GLProgram::setUniformLocationWith2fv(int32_t location, const float* floats, unsigned int numberOfArrays)
{
    if (updateUniformLocation(location, floats, sizeof(float) * 2 * numberOfArrays))
        glUniform2fv(location, static_cast<GLsizei>(numberOfArrays), floats);
}

void GLProgram::setUniformLocationWith3fv(int32_t location, const float* floats, unsigned int numberOfArrays)
{
    if (updateUniformLocation(location, floats, sizeof(float) * 3 * numberOfArrays))
        glUniform3fv(location, static_cast<GLsizei>(numberOfArrays), floats);
}

void GLProgram::setUniformLocationWith4fv(int32_t location, const float* floats, unsigned int numberOfArrays)
{
    if (updateUniformLocation(location, floats, sizeof(float) * 4 * numberOfArrays))
        glUniform4fv(location, static_cast<GLsizei>(numberOfArrays), floats);
}

// Each matrix takes 4 floats in column-major order. GL_FALSE means no transposing, the only value
// OpenGL ES 2.0 accepts.
void GLProgram::setUniformLocationWithMatrix2fv(int32_t location, const float* matrixArray,
                                                unsigned int numberOfMatrices)
{
    if (updateUniformLocation(location, matrixArray, sizeof(float) * 4 * numberOfMatrices))
        glUniformMatrix2fv(location, static_cast<GLsizei>(numberOfMatrices), GL_FALSE, matrixArray);
}

// Each matrix takes 9 floats, or 36 bytes, without padding between columns.
void GLProgram::setUniformLocationWithMatrix3fv(int32_t location, const float* matrixArray,
                                                unsigned int numberOfMatrices)
{
    if (updateUniformLocation(location, matrixArray, sizeof(float) * 9 * numberOfMatrices))
        glUniformMatrix3fv(location, static_cast<GLsizei>(numberOfMatrices), GL_FALSE, matrixArray);
}

// Each matrix takes 16 floats, or 64 bytes, so the four multi-view matrices make 256 bytes under
// one location.
void GLProgram::setUniformLocationWithMatrix4fv(int32_t location, const float* matrixArray,
                                                unsigned int numberOfMatrices)
{
    if (updateUniformLocation(location, matrixArray, sizeof(float) * 16 * numberOfMatrices))
        glUniformMatrix4fv(location, static_cast<GLsizei>(numberOfMatrices), GL_FALSE, matrixArray);
}

} // namespace veved2d

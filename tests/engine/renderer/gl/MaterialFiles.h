#pragma once

// Material files of the material tests, also the fuzz target's seeds. Each
// names the shader and image files it reads as given (full paths in the
// tests, names found through the search path in the fuzz target).

#include <string>
#include <vector>

namespace materialtest {

inline const char* vertexShaderSource()
{
    return "attribute vec4 a_position;\n"
           "void main() { gl_Position = CC_MVPMatrix * a_position; }\n";
}

// Reads every uniform of every form, so none is optimised away.
inline const char* fragmentShaderSource()
{
    return "uniform float u_float;\nuniform vec2 u_vec2;\nuniform vec3 u_vec3;\n"
           "uniform vec4 u_vec4;\nuniform mat4 u_mat;\nuniform sampler2D u_tex;\n"
           "void main() { gl_FragColor = u_mat * vec4(u_vec3, u_float) + u_vec4 "
           "+ vec4(u_vec2, 0.0, 0.0) + texture2D(u_tex, vec2(0.5)); }\n";
}

struct Files {
    std::string vertexShader;
    std::string fragmentShader;
    std::string image;

    // A shader namespace over the two shader files.
    std::string shader(const std::string& body = "") const
    {
        return "shader\n{\nvertexShader = " + vertexShader + "\nfragmentShader = " + fragmentShader + "\n" + body
            + "}\n";
    }

    // Two techniques, render states at each level, uniforms of every form
    // and a mipmapped sampler.
    std::string full() const
    {
        return "material box\n{\n"
               "renderState\n{\ndepthTest = false\n}\n"
               "technique normal\n{\n"
               "renderState\n{\ncullFace = true\n}\n"
               "pass\n{\n"
               "renderState\n{\ncullFaceSide = FRONT\nblend = true\nblendSrc = SRC_ALPHA\n"
               "blendDst = ONE_MINUS_SRC_ALPHA\n}\n"
            + shader("u_float = 0.25\nu_vec2 = 1, 2\nu_vec3 = 1, 2, 3\nu_vec4 = 4, 5, 6, 7\n"
                     "u_mat = 2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,2\nu_auto = SCENE_AMBIENT_COLOR\n"
                     "sampler u_tex\n{\npath = "
                     + image + "\nmipmap = true\nwrapS = REPEAT\n}\n")
            + "}\n}\n"
              "technique lite\n{\n"
              "pass\n{\n"
            + shader() + "}\npass\n{\n" + shader() + "}\n}\n}\n";
    }

    // A pass with only a vertex shader, one cut short by an unexpected
    // namespace and a last one after them.
    std::string parts() const
    {
        return "material parts\n{\ntechnique t\n{\n"
               "pass vertexOnly\n{\nshader\n{\nvertexShader = "
            + vertexShader + "\nu_float = 1\nsampler u_tex\n{\npath = " + image
            + "\n}\n}\n}\n"
              "pass cut\n{\nrenderState\n{\ncullFace = true\n}\nsurprise\n{\n}\n"
            + shader() + "renderState\n{\ndepthWrite = true\n}\n}\n" + "pass after\n{\n" + shader() + "}\n}\n}\n";
    }

    // Sampler words of every case, two of them unknown.
    std::string samplerWords() const
    {
        return "material words\n{\ntechnique\n{\npass\n{\n"
            + shader("sampler u_tex\n{\npath = " + image
                     + "\nwrapS = mirror\nwrapT = repeat\nminFilter = BLURRY\nmagFilter = nearest\n}\n")
            + "}\n}\n}\n";
    }

    // Two passes drawing over each other: the second adds blue to the
    // first's red.
    std::string twoPasses(const std::string& firstFragment, const std::string& secondFragment) const
    {
        return "material layered\n{\ntechnique\n{\n"
               "pass\n{\nshader\n{\nvertexShader = "
            + vertexShader + "\nfragmentShader = " + firstFragment
            + "\n}\n}\n"
              "pass\n{\nrenderState\n{\nblend = true\nblendSrc = ONE\nblendDst = ONE\ndepthFunc = LEQUAL\n}\n"
              "shader\n{\nvertexShader = "
            + vertexShader + "\nfragmentShader = " + secondFragment + "\n}\n}\n}\n}\n";
    }

    std::vector<std::string> all() const { return {full(), parts(), samplerWords(), twoPasses(fragmentShader, fragmentShader)}; }
};

} // namespace materialtest

/*
 * Assembles GLSL vertex and fragment sources and exposes them as C strings. Shared fragments come
 * first, then the sources joined from them, then the public pointers, which either point into
 * those joined strings or at plain literals. This order matters, because each step reads objects
 * initialised above it. The sources use CC_ names and MAX_ light counts without declaring them, so
 * those must stand ahead of the text when it is compiled. A vertex and a fragment source can be
 * linked only if the varyings read by the second are written by the first.
 */
#include "engine/renderer/shaders/ccShaders.h"

#include <string>

// Texts shared by several sources, joined at start-up.
namespace veved2d {

namespace ccshaders_detail {

// The leading newline puts the #ifdef at the start of a line whatever text comes before it. Low
// precision need only cover about -2 to 2, which is enough for colours.
const std::string kPrecisionLowp = std::string("\n#ifdef GL_ES\nprecision lowp float;\n#endif\n");

const std::string kPrecisionMediump = std::string("\n#ifdef GL_ES\nprecision mediump float;\n#endif\n");

// Used where positions and distances are computed in the fragment stage, whose values can go far
// beyond the low precision range.
const std::string kPrecisionHighp = std::string("\n#ifdef GL_ES\nprecision highp float;\n#endif\n");

// Shared by vertex and fragment sources so that names and types agree on both sides, as linking
// requires. A source that includes it must not declare these two again.
const std::string kTextureColorVaryings = std::string(R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
)");

// Builds a vertex source that passes colour and texture coordinate through. The argument is pasted
// in as the left factor of a_position, so it must be the name of a matrix known to the shader:
// "CC_PMatrix" gives gl_Position = CC_PMatrix * a_position.
std::string textureColorVert(const char* projection)
{
    // The first operand has to be a std::string, because two string literals cannot be joined with
    // +.
    return std::string(R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
)") + kTextureColorVaryings + R"(
void main()
{
    gl_Position = )" + projection + R"( * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";
}

// Pasted behind "#if ", so it must stay on one line; the newline that opens the next literal ends
// the directive.
const std::string kAnyLight = std::string("((MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0))");

// Included by both the lighting vertex and fragment texts to keep their interfaces equal. With
// normal mapping, light directions are passed per vertex and v_normal is absent; without it,
// v_normal exists only if at least one light count is above zero. TextureCoordOut is declared
// here, so sources using this piece must not repeat it.
const std::string kLightVaryings = std::string(R"(
#ifdef USE_NORMAL_MAPPING
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
varying vec3 v_dirLightDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#ifdef USE_NORMAL_MAPPING
varying vec3 v_spotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
#endif
#ifndef USE_NORMAL_MAPPING
#if )") + kAnyLight + R"(
varying vec3 v_normal;
#endif
#endif
varying vec2 TextureCoordOut;
)";

// Supplies computeLighting(), which main() calls with the position after CC_MVMatrix, since the
// light positions are subtracted in that space. With normal mapping, dot products against tangent,
// binormal and normal turn each light vector into tangent space: with those three on the x, y and
// z axes, (0, 0, -1) stays (0, 0, -1). Without it, vectors are passed unrotated. Point and spot
// vectors are left unnormalised, because the fragment stage needs their length for attenuation.
const std::string kLightVert = std::string(R"(
#ifdef USE_NORMAL_MAPPING
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
uniform vec3 u_PointLightSourcePosition[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
uniform vec3 u_SpotLightSourcePosition[MAX_SPOT_LIGHT_NUM];
#ifdef USE_NORMAL_MAPPING
uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
#endif
#endif
attribute vec3 a_normal;
#ifdef USE_NORMAL_MAPPING
attribute vec3 a_tangent;
attribute vec3 a_binormal;
#endif
)") + kLightVaryings + R"(
void computeLighting(vec4 ePosition, vec3 normal, vec3 tangent, vec3 binormal)
{
#if )" + kAnyLight + R"(
#ifdef USE_NORMAL_MAPPING
    vec3 eTangent = normalize(CC_NormalMatrix * tangent);
    vec3 eBinormal = normalize(CC_NormalMatrix * binormal);
    vec3 eNormal = normalize(CC_NormalMatrix * normal);
#else
    v_normal = CC_NormalMatrix * normal;
#endif
#endif
#ifdef USE_NORMAL_MAPPING
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i) {
        vec3 d = u_DirLightSourceDirection[i];
        v_dirLightDirection[i] = vec3(dot(d, eTangent), dot(d, eBinormal), dot(d, eNormal));
    }
#endif
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {
        vec3 v = u_PointLightSourcePosition[i] - ePosition.xyz;
#ifdef USE_NORMAL_MAPPING
        v_vertexToPointLightDirection[i] = vec3(dot(v, eTangent), dot(v, eBinormal), dot(v, eNormal));
#else
        v_vertexToPointLightDirection[i] = v;
#endif
    }
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        vec3 v = u_SpotLightSourcePosition[i] - ePosition.xyz;
#ifdef USE_NORMAL_MAPPING
        v_vertexToSpotLightDirection[i] = vec3(dot(v, eTangent), dot(v, eBinormal), dot(v, eNormal));
        vec3 s = u_SpotLightSourceDirection[i];
        v_spotLightDirection[i] = vec3(dot(s, eTangent), dot(s, eBinormal), dot(s, eNormal));
#else
        v_vertexToSpotLightDirection[i] = v;
#endif
    }
#endif
}
)";

// Adds up ambient and diffuse light in combinedLight(). Alpha starts at 1.0 and is never changed,
// so the caller's own alpha survives the multiplication. Point and spot lights fade with 1 -
// (distance * inverse range)²: at distance 5 with inverse range 0.1 that is 1 - 0.25 = 0.75, and
// from distance 10 on it is 0. The spot cone uses smoothstep from outer to inner cosine, so the
// outer cosine must be the smaller one: with 0.5 and 0.7, a cosine of 0.6 gives 0.5. Directional
// vectors point away from the light and are negated before the diffuse term.
const std::string kLightFrag = std::string(R"(
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
uniform vec3 u_DirLightSourceColor[MAX_DIRECTIONAL_LIGHT_NUM];
uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
uniform vec3 u_PointLightSourceColor[MAX_POINT_LIGHT_NUM];
uniform float u_PointLightSourceRangeInverse[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
uniform vec3 u_SpotLightSourceColor[MAX_SPOT_LIGHT_NUM];
uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceInnerAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceOuterAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceRangeInverse[MAX_SPOT_LIGHT_NUM];
#endif
uniform vec3 u_AmbientLightSourceColor;
uniform vec4 u_color;
)") + kLightVaryings + R"(
vec3 computeDiffuse(vec3 normal, vec3 lightDirection, vec3 lightColor, float attenuation)
{
    return lightColor * max(dot(normal, lightDirection), 0.0) * attenuation;
}

vec4 combinedLight(vec3 normal)
{
    vec4 combined = vec4(u_AmbientLightSourceColor, 1.0);
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i) {
#ifdef USE_NORMAL_MAPPING
        vec3 direction = v_dirLightDirection[i];
#else
        vec3 direction = u_DirLightSourceDirection[i];
#endif
        vec3 lightDirection = normalize(direction * 2.0);
        combined.rgb += computeDiffuse(normal, -lightDirection, u_DirLightSourceColor[i], 1.0);
    }
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {
        vec3 d = v_vertexToPointLightDirection[i] * u_PointLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(d, d), 0.0, 1.0);
        combined.rgb += computeDiffuse(normal, normalize(v_vertexToPointLightDirection[i]),
                                       u_PointLightSourceColor[i], attenuation);
    }
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        vec3 d = v_vertexToSpotLightDirection[i] * u_SpotLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(d, d), 0.0, 1.0);
        vec3 vertexToSpot = normalize(v_vertexToSpotLightDirection[i]);
#ifdef USE_NORMAL_MAPPING
        vec3 spotDirection = normalize(v_spotLightDirection[i] * 2.0);
#else
        vec3 spotDirection = normalize(u_SpotLightSourceDirection[i] * 2.0);
#endif
        float cosTheta = dot(spotDirection, -vertexToSpot);
        attenuation = clamp(attenuation * smoothstep(u_SpotLightSourceOuterAngleCos[i],
                                                     u_SpotLightSourceInnerAngleCos[i], cosTheta), 0.0, 1.0);
        combined.rgb += computeDiffuse(normal, vertexToSpot, u_SpotLightSourceColor[i], attenuation);
    }
#endif
    return combined;
}
)";

// Blends up to four bone matrices, each stored as three rows, so 180 vectors hold 60 bones and
// bone 2 uses entries 6, 7 and 8. The nested tests stop at the first weight that is not positive,
// so used weights must come first: with (0.5, 0, 0.5, 0) the third bone is ignored. Weights are
// not normalised here and should sum to 1. skinPosition() uses w = 1 to include the translation,
// skinVector() uses w = 0 to leave it out.
const std::string kSkinning = std::string(R"(
attribute vec3 a_position;
attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;
attribute vec2 a_texCoord;
uniform vec4 u_matrixPalette[180];

void skinRows(out vec4 row1, out vec4 row2, out vec4 row3)
{
    float weight = a_blendWeight[0];
    int index = int(a_blendIndex[0]) * 3;
    row1 = u_matrixPalette[index] * weight;
    row2 = u_matrixPalette[index + 1] * weight;
    row3 = u_matrixPalette[index + 2] * weight;
    weight = a_blendWeight[1];
    if (weight > 0.0) {
        index = int(a_blendIndex[1]) * 3;
        row1 += u_matrixPalette[index] * weight;
        row2 += u_matrixPalette[index + 1] * weight;
        row3 += u_matrixPalette[index + 2] * weight;
        weight = a_blendWeight[2];
        if (weight > 0.0) {
            index = int(a_blendIndex[2]) * 3;
            row1 += u_matrixPalette[index] * weight;
            row2 += u_matrixPalette[index + 1] * weight;
            row3 += u_matrixPalette[index + 2] * weight;
            weight = a_blendWeight[3];
            if (weight > 0.0) {
                index = int(a_blendIndex[3]) * 3;
                row1 += u_matrixPalette[index] * weight;
                row2 += u_matrixPalette[index + 1] * weight;
                row3 += u_matrixPalette[index + 2] * weight;
            }
        }
    }
}

vec4 skinPosition(vec4 row1, vec4 row2, vec4 row3)
{
    vec4 p = vec4(a_position, 1.0);
    return vec4(dot(p, row1), dot(p, row2), dot(p, row3), 1.0);
}

vec3 skinVector(vec3 v, vec4 row1, vec4 row2, vec4 row3)
{
    vec4 p = vec4(v, 0.0);
    return vec3(dot(p, row1), dot(p, row2), dot(p, row3));
}
)");

// Statements for the end of a main() body: they need a vec4 named c in scope and leave the closing
// brace to the caller. The weights add up to 1, so white stays white, while pure red (1, 0, 0)
// becomes 0.2126. Alpha is kept.
const std::string kGrayFromC = std::string(R"(
    float gray = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
    gl_FragColor = vec4(gray, gray, gray, c.a);
)");

// Takes the colour from the first texture and the alpha from the red channel of the second, then
// multiplies the colour by that alpha. The result is a premultiplied vec4 named texel, which the
// text that follows must use. Both textures are read at the same coordinate, so their layouts must
// match.
const std::string kEtc1Texel = std::string(R"(
    vec4 texel = vec4(texture2D(CC_Texture0, v_texCoord).rgb, texture2D(CC_Texture1, v_texCoord).r);
    texel.rgb *= texel.a;
)");

} // namespace ccshaders_detail


namespace ccshaders_detail {

// Objects at namespace scope are initialised from top to bottom within a file, so these calls must
// stay below the varyings text that the function reads.
const std::string s_v1 = textureColorVert("CC_MVPMatrix");
// Applies the projection matrix alone, so the vertices must already include the model and view
// transform.
const std::string s_v2 = textureColorVert("CC_PMatrix");
const std::string s_v6 = textureColorVert("CC_MVPMatrix");

// Takes a_position and a_texCoord from the skinning text, so neither is declared again. The
// texture's vertical coordinate is flipped: 0.25 becomes 0.75.
const std::string s_v10 = kSkinning + R"(
varying vec2 TextureCoordOut;
void main()
{
    vec4 row1;
    vec4 row2;
    vec4 row3;
    skinRows(row1, row2, row3);
    gl_Position = CC_MVPMatrix * skinPosition(row1, row2, row3);
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)";

// The position is taken to eye space once, and that value serves both the lighting and the
// projection. Without normal mapping, computeLighting() does not read tangent and binormal, so
// zero vectors fill those arguments.
const std::string s_v11 = std::string(R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
)") + kLightVert + R"(
void main()
{
    vec4 ePosition = CC_MVMatrix * a_position;
#ifdef USE_NORMAL_MAPPING
    computeLighting(ePosition, a_normal, a_tangent, a_binormal);
#else
    computeLighting(ePosition, a_normal, vec3(0.0), vec3(0.0));
#endif
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = CC_PMatrix * ePosition;
}
)";

// Skins position and directions with the same blended rows before the model-view and normal
// matrices are applied. The attributes a_position and a_texCoord come from the skinning text, the
// normal and tangent ones from the lighting text.
const std::string s_v12 = kSkinning + kLightVert + R"(
void main()
{
    vec4 row1;
    vec4 row2;
    vec4 row3;
    skinRows(row1, row2, row3);
    vec4 ePosition = CC_MVMatrix * skinPosition(row1, row2, row3);
#ifdef USE_NORMAL_MAPPING
    computeLighting(ePosition, skinVector(a_normal, row1, row2, row3), skinVector(a_tangent, row1, row2, row3),
                    skinVector(a_binormal, row1, row2, row3));
#else
    computeLighting(ePosition, skinVector(a_normal, row1, row2, row3), vec3(0.0), vec3(0.0));
#endif
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = CC_PMatrix * ePosition;
}
)";

// No matrix is applied: x and y are clip coordinates, so corners at -1 and 1 cover the viewport.
// With w fixed at 1, the depth uniform is the normalised depth itself, and 1.0 lies on the far
// plane.
const std::string s_v16 = std::string(R"(
uniform float depth;
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
)") + kTextureColorVaryings + R"(
void main()
{
    gl_Position = vec4(a_position.x, a_position.y, depth, 1.0);
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Multiplies texel and vertex colour channel by channel; a white vertex colour leaves the texture
// unchanged.
const std::string s_f1 = kPrecisionLowp + kTextureColorVaryings + R"(
void main()
{
    gl_FragColor = v_fragmentColor * texture2D(CC_Texture0, v_texCoord);
}
)";

// Tests the texture's alpha before the vertex colour is applied, so fading a sprite by its colour
// does not change which pixels are cut. A value equal to the threshold is discarded too: at 0.5,
// an alpha of 0.5 goes and 0.51 stays.
const std::string s_f2 = kPrecisionLowp + kTextureColorVaryings + R"(
uniform float CC_alpha_value;
void main()
{
    vec4 texColor = texture2D(CC_Texture0, v_texCoord);
    if (texColor.a <= CC_alpha_value)
        discard;
    gl_FragColor = texColor * v_fragmentColor;
}
)";

// Needs only v_fragmentColor, so it links with vertex sources that write no texture coordinate.
const std::string s_f3 = kPrecisionLowp + R"(
varying vec4 v_fragmentColor;
void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

// Reads no colour varying, so a vertex colour has no effect here.
const std::string s_f4 = kPrecisionLowp + R"(
varying vec2 v_texCoord;
void main()
{
    gl_FragColor = texture2D(CC_Texture0, v_texCoord);
}
)";

// The tint is a uniform, the same for the whole draw call, in place of a colour per vertex.
const std::string s_f5 = kPrecisionLowp + R"(
uniform vec4 u_color;
varying vec2 v_texCoord;
void main()
{
    gl_FragColor = texture2D(CC_Texture0, v_texCoord) * u_color;
}
)";

// Reads only the texture's alpha and takes the colour from the vertices, which suits alpha-only
// textures whose rgb channels carry nothing.
const std::string s_f6 = kPrecisionLowp + kTextureColorVaryings + R"(
void main()
{
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(CC_Texture0, v_texCoord).a);
}
)";

// The texture's alpha is read as a distance, with the glyph edge at 0.5. The smoothstep gives a
// soft edge: 0.46 and below is clear, 0.5 gives half coverage, 0.54 and above is solid.
const std::string s_f8 = kPrecisionLowp + kTextureColorVaryings + R"(
uniform vec4 u_textColor;
void main()
{
    float dist = texture2D(CC_Texture0, v_texCoord).a;
    float alpha = smoothstep(0.46, 0.54, dist) * u_textColor.a;
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, alpha);
}
)";

// Mixes from effect colour to text colour across the glyph edge, and takes the larger of glyph and
// glow coverage as opacity. The square root widens the glow: at a distance value of 0.36 the glyph
// coverage is 0, but the root 0.6 gives a glow of about 0.1. At 0.25 and below the glow has ended.
const std::string s_f9 = kPrecisionLowp + kTextureColorVaryings + R"(
uniform vec4 u_effectColor;
uniform vec4 u_textColor;
void main()
{
    float dist = texture2D(CC_Texture0, v_texCoord).a;
    float alpha = smoothstep(0.46, 0.54, dist);
    float glow = smoothstep(0.5, 1.0, sqrt(dist));
    vec4 color = u_effectColor * (1.0 - alpha) + u_textColor * alpha;
    gl_FragColor = v_fragmentColor * vec4(color.rgb, max(alpha, glow) * color.a);
}
)";

// The tint is applied before the conversion, so the vertex colour affects the grey level. The
// variable must be called c for the shared text, and the last literal closes main().
const std::string s_f10 = kPrecisionMediump + kTextureColorVaryings + R"(
void main()
{
    vec4 c = v_fragmentColor * texture2D(CC_Texture0, v_texCoord);
)" + kGrayFromC + "}\n";

// Coverage comes from the texture's alpha, while the colour is the product of text and vertex
// colour.
const std::string s_f11 = kPrecisionLowp + kTextureColorVaryings + R"(
uniform vec4 u_textColor;
void main()
{
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * texture2D(CC_Texture0, v_texCoord).a);
}
)";

// The glyph texture carries the fill in alpha and the outline in red. Type 0 draws the fill in the
// text colour, 1 draws the outline with the fill cut out, and other values draw the whole outline
// shape. With outline 1.0 and fill 0.75, type 1 gives a coverage of 0.25.
const std::string s_f12 = kPrecisionLowp + kTextureColorVaryings + R"(
uniform vec4 u_effectColor;
uniform vec4 u_textColor;
uniform int u_effectType;
void main()
{
    vec4 glyph = texture2D(CC_Texture0, v_texCoord);
    float fontAlpha = glyph.a;
    float outlineAlpha = glyph.r;
    if (u_effectType == 0) {
        gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * fontAlpha);
    } else if (u_effectType == 1) {
        gl_FragColor = v_fragmentColor * vec4(u_effectColor.rgb, u_effectColor.a * outlineAlpha * (1.0 - fontAlpha));
    } else {
        gl_FragColor = v_fragmentColor * vec4(u_effectColor.rgb, u_effectColor.a * outlineAlpha);
    }
}
)";

// Reads v_normal, which the shared varyings declare only without USE_NORMAL_MAPPING. It is
// normalised again because interpolation between vertices shortens it. With all light counts at
// zero, the plain colour is written and ambient light is not applied either.
const std::string s_f15 = kLightFrag + R"(
void main()
{
#if )" + kAnyLight + R"(
    gl_FragColor = u_color * combinedLight(normalize(v_normal));
#else
    gl_FragColor = u_color;
#endif
}
)";

// With normal mapping, the texel is moved from 0..1 to -1..1, so (0.5, 0.5, 1.0) becomes the
// straight normal (0, 0, 1). That normal is in tangent space, which is why the vertex stage
// converts the light vectors to the same space. Both stages must therefore be compiled with the
// same USE_NORMAL_MAPPING setting.
const std::string s_f16 = kLightFrag + R"(
#ifdef USE_NORMAL_MAPPING
uniform sampler2D u_normalTex;
#endif
void main()
{
    vec4 color = texture2D(CC_Texture0, TextureCoordOut) * u_color;
#if )" + kAnyLight + R"(
#ifdef USE_NORMAL_MAPPING
    vec3 normal = normalize(2.0 * texture2D(u_normalTex, TextureCoordOut).xyz - 1.0);
#else
    vec3 normal = normalize(v_normal);
#endif
    gl_FragColor = color * combinedLight(normal);
#else
    gl_FragColor = color;
#endif
}
)";

// Without an alpha map, only the first texture is drawn, at the plain coordinate and without its
// detail scale. With one, four tiled textures are mixed: red, green and blue weight the first
// three, and 1 - alpha weights the fourth, so a map alpha of 1 hides it. The light map defaults to
// white and so has no effect when absent. The light direction is negated, as it points towards the
// ground.
const std::string s_f20 = kPrecisionMediump + R"(
uniform vec3 u_color;
uniform int u_has_alpha;
uniform int u_has_light_map;
uniform sampler2D u_alphaMap;
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform sampler2D u_texture2;
uniform sampler2D u_texture3;
uniform sampler2D u_lightMap;
uniform float u_detailSize[4];
uniform vec3 u_lightDir;
varying vec2 v_texCoord;
varying vec3 v_normal;
void main()
{
    vec4 lightColor = vec4(1.0);
    if (u_has_light_map > 0)
        lightColor = texture2D(u_lightMap, v_texCoord);
    float lightFactor = dot(-u_lightDir, v_normal);
    if (u_has_alpha <= 0) {
        gl_FragColor = texture2D(u_texture0, v_texCoord) * lightColor * lightFactor;
    } else {
        vec4 blend = texture2D(u_alphaMap, v_texCoord);
        vec4 color = texture2D(u_texture0, v_texCoord * u_detailSize[0]) * blend.r
                   + texture2D(u_texture1, v_texCoord * u_detailSize[1]) * blend.g
                   + texture2D(u_texture2, v_texCoord * u_detailSize[2]) * blend.b
                   + texture2D(u_texture3, v_texCoord * u_detailSize[3]) * (1.0 - blend.a);
        gl_FragColor = vec4(color.rgb * lightColor.rgb * lightFactor, 1.0);
    }
}
)";

// Uses the same varyings as the source that writes a fixed depth, although the texture coordinate
// is not read.
const std::string s_f21 = kTextureColorVaryings + R"(
void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

// The shared texel text is bare statements, so main() is opened in the literal before it and
// closed in the one after.
const std::string s_f22 = kPrecisionMediump + kTextureColorVaryings + "void main()\n{\n" + kEtc1Texel + R"(
    gl_FragColor = v_fragmentColor * texel;
}
)";

// Chains two shared pieces: the first leaves texel, this text turns it into c, and the last
// converts c to grey.
const std::string s_f23 = kPrecisionMediump + kTextureColorVaryings + "void main()\n{\n" + kEtc1Texel + R"(
    vec4 c = v_fragmentColor * texel;
)" + kGrayFromC + "}\n";

// Distance is measured as a fraction of the radius, which must not be zero. Up to u_expand the
// start colour is solid, then it blends to the end colour at the rim: with radius 100 and expand
// 0.5, a distance of 75 gives 0.75 and a half-and-half mix. With expand 1.0 the first branch takes
// everything inside the circle, so the division by zero is never reached. Outside the circle the
// pixel is fully transparent.
const std::string s_f24 = kPrecisionHighp + R"(
uniform vec4 u_startColor;
uniform vec4 u_endColor;
uniform vec2 u_center;
uniform float u_radius;
uniform float u_expand;
varying vec2 v_position;
void main()
{
    float d = distance(v_position, u_center) / u_radius;
    if (d <= 1.0) {
        if (d <= u_expand)
            gl_FragColor = u_startColor;
        else
            gl_FragColor = mix(u_startColor, u_endColor, (d - u_expand) / (1.0 - u_expand));
    } else {
        gl_FragColor = vec4(0.0, 0.0, 0.0, 0.0);
    }
}
)";

} // namespace ccshaders_detail

// These pointers stay valid because the strings behind them are constant and live until program
// exit. They are set during this file's start-up initialisation, so static initialisers in other
// files must not rely on them.
const char* const ccPositionTextureColor_vert = ccshaders_detail::s_v1.c_str();
const char* const ccPositionTextureColor_noMVP_vert = ccshaders_detail::s_v2.c_str();

// A plain literal needs no start-up work, so this pointer is ready before any dynamic
// initialisation.
const char* const ccPositionColor_vert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
varying vec4 v_fragmentColor;
void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

// The x texture coordinate carries the point size, and no texture coordinate is passed on. The
// colour is premultiplied: (1, 0.5, 0) with alpha 0.5 and u_alpha 0.5 gives (0.25, 0.125, 0) with
// alpha 0.25.
const char* const ccPositionColorTextureAsPointsize_vert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform float u_alpha;
varying vec4 v_fragmentColor;
void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    gl_PointSize = a_texCoord.x;
    v_fragmentColor = vec4(a_color.rgb * a_color.a * u_alpha, a_color.a * u_alpha);
}
)";

// Leaves out the colour attribute, so it fits fragment sources that read only v_texCoord.
const char* const ccPositionTexture_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

// Has the same text as ccPositionTextureColor_vert but its own string, so the two can be changed
// separately.
const char* const ccPositionTextureA8Color_vert = ccshaders_detail::s_v6.c_str();

// Hands the uniform colour on as v_fragmentColor, so fragment sources written for vertex colours
// work with it unchanged.
const char* const ccPosition_uColor_vert = R"(
attribute vec4 a_position;
uniform vec4 u_color;
uniform float u_pointSize;
varying vec4 v_fragmentColor;
void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";

// The attribute is a_texcoord with a small c, unlike a_texCoord elsewhere. Attributes are looked
// up by exact name, so the spelling matters to the code that binds them.
const char* const ccPositionColorLengthTexture_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texcoord;
attribute vec4 a_color;
uniform float u_alpha;
varying vec4 v_color;
varying vec2 v_texcoord;
void main()
{
    v_color = vec4(a_color.rgb * a_color.a * u_alpha, a_color.a * u_alpha);
    v_texcoord = a_texcoord;
    gl_Position = CC_MVPMatrix * a_position;
}
)";

// Flips the vertical texture coordinate in the same way as the skinned and lit model sources, so a
// model's texture keeps its orientation when the shader changes.
const char* const cc3D_PositionTex_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 TextureCoordOut;
void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)";

const char* const cc3D_SkinPositionTex_vert = ccshaders_detail::s_v10.c_str();
const char* const cc3D_PositionNormalTex_vert = ccshaders_detail::s_v11.c_str();
const char* const cc3D_SkinPositionNormalTex_vert = ccshaders_detail::s_v12.c_str();

// Only the projection is applied, so particle positions must arrive already in eye space.
const char* const cc3D_Particle_vert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
varying vec2 TextureCoordOut;
varying vec4 ColorOut;
void main()
{
    ColorOut = a_color;
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = CC_PMatrix * a_position;
}
)";

// Uses x and y directly as clip coordinates and sets z equal to w, which puts each pixel at depth
// 1.0, on the far plane. A depth buffer cleared to 1.0 therefore needs a less-or-equal test for it
// to show. The input w is 1, so u_cameraRot must hold no translation, or the lookup direction
// would shift.
const char* const cc3D_Skybox_vert = R"(
attribute vec3 a_position;
uniform mat4 u_cameraRot;
varying vec3 v_reflect;
void main()
{
    vec4 direction = u_cameraRot * vec4(a_position, 1.0);
    v_reflect = direction.xyz;
    gl_Position = vec4(a_position.xy, 1.0, 1.0);
}
)";

// The normal is passed on without a matrix, so the light direction given to the terrain fragment
// source must be in the terrain's own space.
const char* const cc3D_Terrain_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;
varying vec2 v_texCoord;
varying vec3 v_normal;
void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
    v_normal = a_normal;
}
)";

const char* const ccCameraClear_vert = ccshaders_detail::s_v16.c_str();

// Passes the position on before the transform, so centre and radius of the gradient are given in
// the same units as the vertices.
const char* const ccLayer_radialGradient_vert = R"(
attribute vec4 a_position;
varying vec2 v_position;
void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_position = a_position.xy;
}
)";

const char* const ccPositionTextureColor_frag = ccshaders_detail::s_f1.c_str();
const char* const ccPositionTextureColorAlphaTest_frag = ccshaders_detail::s_f2.c_str();
const char* const ccPositionColor_frag = ccshaders_detail::s_f3.c_str();
const char* const ccPositionTexture_frag = ccshaders_detail::s_f4.c_str();
const char* const ccPositionTexture_uColor_frag = ccshaders_detail::s_f5.c_str();
const char* const ccPositionTextureA8Color_frag = ccshaders_detail::s_f6.c_str();

// Cuts a round dot out of a shape whose coordinates are centred on zero. A length of 0.8 keeps the
// colour and 1.2 multiplies it by 0; exactly 1 is still kept. The cut pixels are written as zero,
// not discarded, so they still touch the depth buffer if depth writes are on.
const char* const ccPositionColorLengthTexture_frag = R"(
varying vec4 v_color;
varying vec2 v_texcoord;
void main()
{
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
}
)";

const char* const ccLabelDistanceFieldNormal_frag = ccshaders_detail::s_f8.c_str();
const char* const ccLabelDistanceFieldGlow_frag = ccshaders_detail::s_f9.c_str();
const char* const ccPositionTexture_GrayScale_frag = ccshaders_detail::s_f10.c_str();
const char* const ccLabelNormal_frag = ccshaders_detail::s_f11.c_str();
const char* const ccLabelOutline_frag = ccshaders_detail::s_f12.c_str();

const char* const cc3D_Color_frag = R"(
uniform vec4 u_color;
void main()
{
    gl_FragColor = u_color;
}
)";

const char* const cc3D_ColorTex_frag = R"(
uniform vec4 u_color;
varying vec2 TextureCoordOut;
void main()
{
    gl_FragColor = texture2D(CC_Texture0, TextureCoordOut) * u_color;
}
)";

const char* const cc3D_ColorNormal_frag = ccshaders_detail::s_f15.c_str();
const char* const cc3D_ColorNormalTex_frag = ccshaders_detail::s_f16.c_str();

// Multiplies texture, particle colour and u_color, so a zero in one of them blanks that channel.
const char* const cc3D_Particle_tex_frag = R"(
varying vec2 TextureCoordOut;
varying vec4 ColorOut;
uniform vec4 u_color;
void main()
{
    gl_FragColor = texture2D(CC_Texture0, TextureCoordOut) * ColorOut * u_color;
}
)";

// Does not read TextureCoordOut, which the particle vertex source still writes; an unread varying
// does not prevent linking.
const char* const cc3D_Particle_color_frag = R"(
varying vec4 ColorOut;
uniform vec4 u_color;
void main()
{
    gl_FragColor = ColorOut * u_color;
}
)";

// A cube map lookup depends only on the direction, so v_reflect needs no normalising after
// interpolation.
const char* const cc3D_Skybox_frag = R"(
uniform samplerCube u_Env;
uniform vec4 u_color;
varying vec3 v_reflect;
void main()
{
    gl_FragColor = textureCube(u_Env, v_reflect) * u_color;
}
)";

const char* const cc3D_Terrain_frag = ccshaders_detail::s_f20.c_str();
const char* const ccCameraClear_frag = ccshaders_detail::s_f21.c_str();
const char* const ccETC1ASPositionTextureColor_frag = ccshaders_detail::s_f22.c_str();
const char* const ccETC1ASPositionTextureGray_frag = ccshaders_detail::s_f23.c_str();
const char* const ccLayer_radialGradient_frag = ccshaders_detail::s_f24.c_str();

} // namespace veved2d

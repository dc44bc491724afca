#pragma once

// The GLSL sources of the built-in programs. Every source is compiled
// behind the built-in uniform block of GLProgram.

namespace veved2d {

extern const char* const ccPositionTextureColor_vert;          // V1
extern const char* const ccPositionTextureColor_noMVP_vert;    // V2
extern const char* const ccPositionColor_vert;                 // V3
extern const char* const ccPositionColorTextureAsPointsize_vert; // V4
extern const char* const ccPositionTexture_vert;               // V5
extern const char* const ccPositionTextureA8Color_vert;        // V6
extern const char* const ccPosition_uColor_vert;               // V7
extern const char* const ccPositionColorLengthTexture_vert;    // V8
extern const char* const cc3D_PositionTex_vert;                // V9
extern const char* const cc3D_SkinPositionTex_vert;            // V10
extern const char* const cc3D_PositionNormalTex_vert;          // V11
extern const char* const cc3D_SkinPositionNormalTex_vert;      // V12
extern const char* const cc3D_Particle_vert;                   // V13
extern const char* const cc3D_Skybox_vert;                     // V14
extern const char* const cc3D_Terrain_vert;                    // V15
extern const char* const ccCameraClear_vert;                   // V16
extern const char* const ccLayer_radialGradient_vert;          // V17

extern const char* const ccPositionTextureColor_frag;          // F1
extern const char* const ccPositionTextureColorAlphaTest_frag; // F2
extern const char* const ccPositionColor_frag;                 // F3
extern const char* const ccPositionTexture_frag;               // F4
extern const char* const ccPositionTexture_uColor_frag;        // F5
extern const char* const ccPositionTextureA8Color_frag;        // F6
extern const char* const ccPositionColorLengthTexture_frag;    // F7
extern const char* const ccLabelDistanceFieldNormal_frag;      // F8
extern const char* const ccLabelDistanceFieldGlow_frag;        // F9
extern const char* const ccPositionTexture_GrayScale_frag;     // F10
extern const char* const ccLabelNormal_frag;                   // F11
extern const char* const ccLabelOutline_frag;                  // F12
extern const char* const cc3D_Color_frag;                      // F13
extern const char* const cc3D_ColorTex_frag;                   // F14
extern const char* const cc3D_ColorNormal_frag;                // F15
extern const char* const cc3D_ColorNormalTex_frag;             // F16
extern const char* const cc3D_Particle_tex_frag;               // F17
extern const char* const cc3D_Particle_color_frag;             // F18
extern const char* const cc3D_Skybox_frag;                     // F19
extern const char* const cc3D_Terrain_frag;                    // F20
extern const char* const ccCameraClear_frag;                   // F21
extern const char* const ccETC1ASPositionTextureColor_frag;    // F22
extern const char* const ccETC1ASPositionTextureGray_frag;     // F23
extern const char* const ccLayer_radialGradient_frag;          // F24

} // namespace veved2d

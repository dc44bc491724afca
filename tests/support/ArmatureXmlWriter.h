#pragma once

// Writes XML armature files (".xml") of a chosen shape, for the armature
// readers' tests, their fuzz seeds and benchmarks: one armature of chained
// bones with a sprite display each, its animation of movements with key
// frames for every bone (positions, skews in degrees, durations, a colour
// transform on each bone's first frame), and a texture atlas with a
// contour per bone.

#include <sstream>
#include <string>

namespace armaturexml {

struct Shape {
    std::string name = "hero";
    int bones = 3;
    int movements = 2;
    int framesPerBone = 3;
    int frameLength = 10;
    // The root's "version" as written; empty leaves it out. From 2.0 the
    // positions and pivots carry the "veved2d_" names.
    std::string version = "2.0";
};

inline bool usesStudioNames(const Shape& shape)
{
    return !shape.version.empty() && std::stod(shape.version) >= 2.0;
}

inline std::string boneName(int i)
{
    return "bone" + std::to_string(i);
}

inline std::string movementName(int i)
{
    return "move" + std::to_string(i);
}

inline std::string write(const Shape& shape)
{
    const bool studio = usesStudioNames(shape);
    const std::string x = studio ? "veved2d_x" : "x";
    const std::string y = studio ? "veved2d_y" : "y";
    const std::string pX = studio ? "veved2d_pX" : "pX";
    const std::string pY = studio ? "veved2d_pY" : "pY";
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<skeleton name=\"" << shape.name << "\"";
    if (!shape.version.empty())
        out << " version=\"" << shape.version << "\"";
    out << ">\n<armatures><armature name=\"" << shape.name << "\">";
    for (int b = 0; b < shape.bones; ++b) {
        out << "<b name=\"" << boneName(b) << "\"";
        if (b)
            out << " parent=\"" << boneName(b - 1) << "\"";
        out << " z=\"" << b << "\"><d name=\"" << boneName(b) << ".png\"/></b>";
    }
    out << "</armature></armatures>\n<animations><animation name=\"" << shape.name << "\">";
    for (int m = 0; m < shape.movements; ++m) {
        out << "<mov name=\"" << movementName(m) << "\" dr=\"" << shape.framesPerBone * shape.frameLength
            << "\" to=\"6\" drTW=\"30\" lp=\"1\" twE=\"NaN\">";
        for (int b = 0; b < shape.bones; ++b) {
            out << "<b name=\"" << boneName(b) << "\" sc=\"1\" dl=\"0\">";
            for (int f = 0; f < shape.framesPerBone; ++f) {
                out << "<f " << x << "=\"" << b * 10 + f << "\" " << y << "=\"" << f - b << "\" kX=\"" << 5 * f
                    << "\" kY=\"" << -5 * f << "\" cX=\"1\" cY=\"1\" z=\"" << b << "\" dr=\"" << shape.frameLength
                    << "\" dI=\"0\" twE=\"0\"";
                if (f == 0)
                    out << " evt=\"start\"><colorTransform a=\"100\" r=\"80\" g=\"60\" b=\"40\" aM=\"0\"/></f>";
                else
                    out << "/>";
            }
            out << "</b>";
        }
        out << "</mov>";
    }
    out << "</animation></animations>\n<TextureAtlas name=\"" << shape.name << "\" width=\"256\" height=\"256\">";
    for (int b = 0; b < shape.bones; ++b) {
        out << "<SubTexture name=\"" << boneName(b) << "\" width=\"32\" height=\"16\" " << pX << "=\"16\" " << pY
            << "=\"4\"><con><con_vt x=\"0\" y=\"0\"/><con_vt x=\"32\" y=\"0\"/><con_vt x=\"32\" y=\"16\"/></con>"
            << "</SubTexture>";
    }
    out << "</TextureAtlas>\n</skeleton>\n";
    return out.str();
}

} // namespace armaturexml

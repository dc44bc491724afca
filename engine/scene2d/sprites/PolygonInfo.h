#pragma once

#include "engine/base/math/Geometry.h"
#include "engine/renderer/RenderTypes.h"
#include "engine/renderer/commands/TrianglesCommand.h"

#include <string>

namespace veved2d {

// A mesh shared by frames and sprites: triangles whose arrays the record
// may own (a deep copy, a parsed sheet polygon) or only point at (a
// sprite's quads), with the rectangle and the file of the image it was made
// from.
class PolygonInfo {
public:
    // How many quads the shared index table covers.
    static constexpr int MAX_QUADS = 9;

    PolygonInfo();
    // Both copies allocate arrays of exactly the counts and own them.
    PolygonInfo(const PolygonInfo& other);
    PolygonInfo& operator=(const PolygonInfo& other);
    ~PolygonInfo();

    // Points at the quad's four vertices and the shared indices (no copy).
    void setQuad(PosColorTexQuad* quad);
    // The same for n consecutive quads; n outside 1..MAX_QUADS is refused
    // with a log line.
    void setQuads(PosColorTexQuad* quads, int numberOfQuads);
    // Points at the given arrays without owning them.
    void setTriangles(const TrianglesCommand::Triangles& triangles);
    // Frees the arrays when the record owns them; the counts stay.
    void releaseVertsAndIndices();

    unsigned int getVertCount() const;
    unsigned int getTrianglesCount() const;
    // Signed: counter-clockwise triangles count positive.
    float getArea() const;

    const Rect& getRect() const { return rect; }
    void setRect(const Rect& r) { rect = r; }
    const std::string& getFilename() const { return filename; }
    void setFilename(const std::string& f) { filename = f; }

    // Owned arrays are allocated with new[].
    TrianglesCommand::Triangles triangles;

protected:
    void copyFrom(const PolygonInfo& other);

    bool isVertsOwner = true;

public:
    // Pixels.
    Rect rect;
    std::string filename;
};

} // namespace veved2d

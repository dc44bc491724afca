#pragma once

// An object file of one shape, "grid": side x side vertices one unit apart
// in the xy plane, centred on the origin, two triangles a cell, row by row.

#include <string>

namespace testsupport {

inline std::string gridObj(int side)
{
    std::string text = "o grid\n";
    const int half = side / 2;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            text += "v " + std::to_string(j - half) + " " + std::to_string(i - half) + " 0\n";
    for (int i = 0; i + 1 < side; ++i) {
        for (int j = 0; j + 1 < side; ++j) {
            const int k = i * side + j + 1;
            const std::string a = std::to_string(k), b = std::to_string(k + 1), c = std::to_string(k + side),
                              d = std::to_string(k + side + 1);
            text += "f " + a + " " + b + " " + d + "\nf " + a + " " + d + " " + c + "\n";
        }
    }
    return text;
}

} // namespace testsupport

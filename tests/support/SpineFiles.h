#pragma once

// A small skeleton and atlas written to a temporary directory.
//   root: x 0 -> 100 and rotation 0 -> 90 over "wave" (1 s, event "step"
//   at 0.5 s); y 50 through "idle" (2 s). arm: 10 along root's x axis.

#include "support/TempDir.h"

#include <string>

namespace spinetest {

inline const char* skeletonJson()
{
    return R"({
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 10}],
  "skins": ["default", "red"],
  "animations": [
    {"name": "wave", "duration": 1,
     "bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}],
                        "translate": [{"time": 0, "x": 0, "y": 0}, {"time": 1, "x": 100, "y": 0}]}},
     "events": [{"time": 0.5, "name": "step", "int": 3, "float": 1.5, "string": "left"}]},
    {"name": "idle", "duration": 2,
     "bones": {"root": {"translate": [{"time": 0, "x": 0, "y": 50}]}}}
  ]
})";
}

inline const char* atlasText()
{
    return "page hero.png\nregion head\nregion arm\n";
}

struct SpineFiles {
    testsupport::TempDir dir;
    std::string json = dir.write("hero.json", skeletonJson());
    std::string atlas = dir.write("hero.atlas", atlasText());
};

} // namespace spinetest

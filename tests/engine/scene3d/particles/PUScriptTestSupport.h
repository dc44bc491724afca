#pragma once

// Particle and material scripts of the script tests, shared with the fuzz
// seeds, and a compact rendering of parse and abstract trees.

#include "engine/scene3d/particles/PUAbstractNode.h"
#include "engine/scene3d/particles/PUScriptParser.h"

#include <string>
#include <utility>
#include <vector>

namespace pu_script_test {

// A system with techniques, components, dynamic attributes, comments,
// quotes, base names, set and import.
inline const char* systemScript()
{
    return "// a small system\n"
           "import * from \"base.pu\"\n"
           "set $speed 10\n"
           "system example : base\n"
           "{\n"
           "    technique t1\n"
           "    {\n"
           "        material \"Flare\"\n"
           "        renderer Billboard { billboard_type oriented_self }\n"
           "        emitter Box e1\n"
           "        {\n"
           "            emission_rate dyn_random { min 2\n max 5 }\n"
           "            velocity dyn_curved_linear\n"
           "            {\n"
           "                control_point 0 1\n"
           "                control_point 1 3\n"
           "            }\n"
           "            /* block\n comment */ time_to_live 4\n"
           "        }\n"
           "        affector Scale { xyz_scale $speed }\n"
           "        observer OnTime { handler DoEnableComponent { enable_component emitter_component e1 true } }\n"
           "    }\n"
           "}\n";
}

inline const char* materialScript()
{
    return "material Flare\n"
           "{\n"
           "    technique\n"
           "    {\n"
           "        pass\n"
           "        {\n"
           "            lighting off\n"
           "            scene_blend alpha_blend\n"
           "            depth_write off\n"
           "            ambient 0.5 0.5 0.5 1\n"
           "            specular 1 0 0 1 20\n"
           "            texture_unit { texture flare.png\n tex_address_mode repeat }\n"
           "        }\n"
           "    }\n"
           "}\n"
           "material Plain { }\n";
}

// Scripts for the seeds: the two above and a few shapes the parser treats
// specially.
inline std::vector<std::pair<std::string, std::string>> seedScripts()
{
    return {
        {".pu", systemScript()},
        {".material", materialScript()},
        {".pu", "a {\n b {\n c 1 }"},
        {".pu", "x : \"q\" y\n{\n}\n} stray"},
        {".pu", "import\n"},
        {".pu", "e dyn_oscillate {\n oscillate_type square\n oscillate_frequency 2 }\n"},
    };
}

// "token[child child]" for each node, space separated.
inline std::string render(const veved2d::ScriptParseNodeList& nodes)
{
    std::string out;
    for (const auto& node : nodes) {
        if (!out.empty())
            out += ' ';
        out += node->token;
        if (!node->children.empty())
            out += "[" + render(node->children) + "]";
    }
    return out;
}

// Atoms as their value, properties as name=(values), objects as
// cls:name(values){children}.
inline std::string render(const veved2d::PUAbstractNodeList& nodes);

inline std::string render(const veved2d::PUAbstractNode& node)
{
    using veved2d::PUAbstractNodeType;
    switch (node.type) {
    case PUAbstractNodeType::Atom:
        return node.getValue();
    case PUAbstractNodeType::Property: {
        const auto& prop = static_cast<const veved2d::PUPropertyAbstractNode&>(node);
        return prop.name + "=(" + render(prop.values) + ")";
    }
    case PUAbstractNodeType::Object: {
        const auto& obj = static_cast<const veved2d::PUObjectAbstractNode&>(node);
        return obj.cls + ":" + obj.name + "(" + render(obj.values) + "){" + render(obj.children) + "}";
    }
    default:
        return "?";
    }
}

inline std::string render(const veved2d::PUAbstractNodeList& nodes)
{
    std::string out;
    for (const veved2d::PUAbstractNode* node : nodes) {
        if (!out.empty())
            out += ' ';
        out += render(*node);
    }
    return out;
}

} // namespace pu_script_test

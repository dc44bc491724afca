/*
 * Supplies script texts as plain strings and turns parsed trees back into one-line strings, so
 * that a test can compare a whole tree with a single literal. The seed list pairs the two general
 * scripts and some odd shapes with a file extension, while the component scripts form a separate
 * list. The render overloads call each other down the tree: the list versions join siblings with
 * spaces, and the single-node version picks the form by node type. Everything is inline, so
 * several source files can include this header.
 */
#pragma once

// Particle and material scripts of the script tests, shared with the fuzz
// seeds, and a compact rendering of parse and abstract trees.

#include "engine/scene3d/particles/script/PUAbstractNode.h"
#include "engine/scene3d/particles/script/PUScriptParser.h"

#include <string>
#include <utility>
#include <vector>

namespace pu_script_test {

// A system with techniques, components, dynamic attributes, comments,
// quotes, base names, set and import.
inline const char* systemScript()
{
    // Names in this text depend on each other: $speed is set at the top and used by the Scale
    // affector, the base after the colon belongs with the import, and the OnTime handler enables
    // the emitter by its name e1. Rename such pairs together. Where several properties share a
    // source line, a \n inside the string separates them. The block comment deliberately spans a
    // line break and has a property after it on its last line.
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
    // Goes through all four nesting levels, down to a texture unit. The value lists differ in
    // length, four for ambient and five for specular, and the file name is an unquoted word
    // containing a dot. The second material has an empty body on one line and gives the script
    // more than one top-level object. Flare is also the material that the system script names,
    // there in quotes.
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
    // The first of each pair is the extension that tells system scripts from material scripts. The
    // short shapes are, in order: two blocks opened but just one closed, a quoted base name
    // followed by an extra word and later a closing brace with no partner, an import with nothing
    // to import, and a dynamic attribute block standing at the top level.
    return {
        {".pu", systemScript()},
        {".material", materialScript()},
        {".pu", "a {\n b {\n c 1 }"},
        {".pu", "x : \"q\" y\n{\n}\n} stray"},
        {".pu", "import\n"},
        {".pu", "e dyn_oscillate {\n oscillate_type square\n oscillate_frequency 2 }\n"},
    };
}

// Systems using every emitter, observer, handler and behaviour type, run by
// the component tests and seeded for the script fuzzer.
inline std::vector<std::string> componentScripts()
{
    // References between components have to survive edits. In the first system, the slave emitter
    // s names technique master and its emitter b, while self names the technique it sits in. In
    // the second, handlers address late, a and technique u by name, and x matches no component
    // there. The emitter late has rate 0, so it yields nothing from its own rate and depends on
    // the placement handler to force particles. The third puts its affectors into one technique,
    // so they all act on the same particles.
    return {
        "system emitters\n{\n"
        " technique master\n {\n  visual_particle_quota 50\n"
        "  emitter Box b { emission_rate 20\n box_width 5\n time_to_live 0.5 }\n"
        "  emitter Circle c { emission_rate 20\n emit_random false\n normal 0 -1 0\n auto_direction true }\n"
        "  emitter Line l { emission_rate 20\n end 0 10 0\n min_increment 1\n max_increment 3\n"
        "   max_deviation 2\n auto_direction true }\n"
        "  emitter MeshSurface m { mesh_name m.mesh\n mesh_surface_distribution edge }\n"
        "  emitter Point p { emission_rate 20\n emits emitter_particle c }\n"
        "  emitter Position ps { emission_rate 20\n add_position 1 2 3\n random_position false }\n"
        "  emitter SphereSurface ss { emission_rate 20\n radius 3\n auto_direction true }\n"
        "  behaviour Slave { }\n"
        " }\n"
        " technique slave\n {\n  visual_particle_quota 50\n"
        "  emitter Slave s { master_technique_name master\n master_emitter_name b }\n"
        "  emitter Slave self { master_technique_name slave }\n"
        "  behaviour Slave { }\n"
        " }\n}\n",
        "system observers\n{\n"
        " technique t\n {\n  visual_particle_quota 30\n"
        "  emitter Point e { emission_rate 30\n time_to_live 0.2\n velocity 50 }\n"
        "  emitter Box late { emission_rate 0 }\n"
        "  affector Dummy02 a { }\n"
        "  observer OnClear { handler DoStopSystem { } }\n"
        "  observer OnCollision { handler DoFreeze { } }\n"
        "  observer OnCount { count_threshold less_than 3\n"
        "   handler DoPlacementParticle { force_emitter late\n number_of_particles 2\n inherit_colour true } }\n"
        "  observer OnEmission { handler DoScale { scale_type velocity } }\n"
        "  observer OnEventFlag { event_flag 2\n handler DoAffector { force_affector a\n pre_post true } }\n"
        "  observer OnExpire { handler DoEnableComponent { enable_component technique_component u false } }\n"
        "  observer OnPosition { position_y greater_than 2\n handler DoExpire { } }\n"
        "  observer OnQuota { observe_particle_type visual_particle\n handler DoFreeze { } }\n"
        "  observer OnRandom { random_threshold 0.5\n observe_interval 0.1\n"
        "   handler DoEnableComponent { enable_component emitter_component late true } }\n"
        "  observer OnTime { on_time greater_than 0.1\n handler DoScale { } }\n"
        "  observer OnVelocity { velocity_threshold greater_than 1\n observe_until_event true\n"
        "   handler DoEnableComponent { enable_component observer_component x false } }\n"
        " }\n"
        " technique u\n {\n  emitter Point { emission_rate 5 }\n }\n}\n",
        "system affectors\n{\n"
        " technique t\n {\n  visual_particle_quota 50\n"
        "  emitter Point { emission_rate 30\n time_to_live 1 }\n"
        "  affector LinearForce { force_vector 0 -1 0\n force_application average }\n"
        "  affector SineForce { min_frequency 1\n max_frequency 3\n force_aff_vector 1 0 0 }\n"
        "  affector Gravity { gravity 2\n position 0 5 0 }\n"
        "  affector Jet { acceleration dyn_random { min 0\n max 1 } }\n"
        "  affector Vortex { rotation_axis 0 1 0\n rotation_speed dyn_oscillate { oscillate_frequency 2 } }\n"
        "  affector ScaleVelocity { velocity_scale -0.5\n stop_at_flip true\n exclude_emitter none }\n"
        "  affector Dummy01 { force_vector 1 1 1 }\n"
        "  affector Dummy02 { friction 1 }\n"
        "  affector ForceField { forcefield_type realtime\n octaves 3\n worldsize 50 50 50\n movement 0 5 0\n"
        "   movement_frequency 1\n ignore_negative_z true }\n"
        "  affector BoxCollider { box_width 4\n collision_type flow\n intersection box }\n"
        "  affector PlaneCollider { normal 0 1 0\n position 0 -5 0\n bouncyness 0.5 }\n"
        "  affector SphereCollider { radius 2\n inner_collision true }\n"
        "  affector InterParticleCollider { adjustment 2\n collision_response average_velocity }\n"
        "  affector CollisionAvoidance { avoidance_radius 3 }\n"
        "  affector Colour { time_colour 0 1 0 0 1\n time_colour 1 0 0 1\n colour_operation multiply }\n"
        "  affector Scale { x_scale 2\n z_scale dyn_curved_linear { control_point 0 1\n control_point 1 0 } }\n"
        "  affector TextureRotator { rotation dyn_random { min 0\n max 3 }\n tex_rot_speed 2 }\n"
        "  affector TextureAnimator { texture_coords_end 3\n texture_animation_type up_down }\n"
        "  affector GeometryRotator { geom_rot_axis 0 1 0\n rotation_speed 3 }\n"
        "  affector Align { resize true }\n"
        "  affector Randomiser { max_deviation_x 2\n time_step 0.1\n use_direction false }\n"
        "  affector ParticleFollower { min_distance 1\n max_distance 5 }\n"
        "  affector FlockCentering { }\n"
        "  affector Line { end 0 5 0\n drift 0.3\n time_step 0 }\n"
        "  affector PathFollower { path_follower_point 0 0 0\n path_follower_point 0 3 1 }\n"
        "  affector VelocityMatching { radius 4 }\n"
        " }\n}\n",
    };
}

// "token[child child]" for each node, space separated.
inline std::string render(const veved2d::ScriptParseNodeList& nodes)
{
    std::string out;
    for (const auto& node : nodes) {
        // The separator is written before a node, and only once there is output, so no space leads
        // or trails. A token a with children b and c gives "a[b c]", and an empty list gives an
        // empty string.
        if (!out.empty())
            out += ' ';
        out += node->token;
        // A childless node prints its bare token, without empty brackets.
        if (!node->children.empty())
            out += "[" + render(node->children) + "]";
    }
    return out;
}

// Atoms as their value, properties as name=(values), objects as
// cls:name(values){children}.
inline std::string render(const veved2d::PUAbstractNodeList& nodes);

// The casts are unchecked and rely on the type tag matching the real class of the node. An object
// of class a named b, without values and holding a property c with value 1, gives "a:b(){c=(1)}".
// Nothing else an object carries is shown, so a comparison cannot notice it.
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
    // Other node types leave a visible mark instead of vanishing, so an unexpected node makes the
    // comparison fail.
    default:
        return "?";
    }
}

inline std::string render(const veved2d::PUAbstractNodeList& nodes)
{
    std::string out;
    // Entries are dereferenced without a check, so the list must not contain null.
    for (const veved2d::PUAbstractNode* node : nodes) {
        if (!out.empty())
            out += ' ';
        out += render(*node);
    }
    return out;
}

} // namespace pu_script_test

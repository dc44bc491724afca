#pragma once

// Model files written into a fresh resource root, and the reader's whole
// surface run over them.

#include "engine/base/math/Mat4.h"
#include "engine/scene3d/bundle/Bundle3D.h"
#include "support/TempResourceRoot.h"

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

namespace bundletest {

inline veved2d::Vec3 translationOf(const veved2d::Mat4& m)
{
    return veved2d::Vec3(m.m[12], m.m[13], m.m[14]);
}

class ModelFileTest : public ::testing::Test {
protected:
    // The path of the file relative to the resource root.
    // A name written again gets a new file: one truncated in place is flushed
    // to the disk as it closes, which the loops over cut files pay per cut.
    std::string write(const std::string& name, const std::string& bytes)
    {
        ::unlink((root.tmp.path() + name).c_str());
        root.tmp.write(name, bytes);
        return name;
    }

    // Every read operation, for inputs that only must not break anything.
    static void readEverything(veved2d::Bundle3D& bundle)
    {
        veved2d::MeshDatas meshes;
        veved2d::MaterialDatas materials;
        veved2d::NodeDatas nodes;
        veved2d::SkinData skin;
        veved2d::Animation3DData animation;
        bundle.loadMeshes(meshes);
        bundle.loadMaterials(materials);
        EXPECT_TRUE(bundle.loadNodes(nodes));
        bundle.loadSkinData("", &skin);
        bundle.loadAnimationData("", &animation);
        bundle.loadAnimationData("walk", &animation);
    }

    testsupport::TempResourceRoot root;
};

} // namespace bundletest

/*
 * Binds AttachNode to Lua under cc.Node; scripts make one with the constructor or, for a given
 * Bone3D, with create.
 */
#include "scripting/lua-bindings/modules/cc/scene3d/Scene3DRows.h"

namespace veved2d {

namespace lua3d {

// ---- AttachNode ----

using AN = AttachNode;
const Row kAttachNodeRows[] = {
    constructor<AN, New<>>(),
    function<AN, Static<&AN::create, ValuePtr<Bone3D>>>("create"),
};

const ClassTable kCc_AttachNode = classTable<AN>("cc.Node", kAttachNodeRows);

} // namespace lua3d

} // namespace veved2d

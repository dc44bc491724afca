// cc.LabelAtlas.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/renderer/textures/Texture2D.h"
#include "engine/scene2d/text/LabelAtlas.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "scripting/lua-bindings/binder/BinderLabel.h"
#include "scripting/lua-bindings/binder/BinderTexture.h"

namespace veved2d {

namespace lua_cc_label_atlas {

using namespace binder;

using LA = LabelAtlas;

// The count settles most calls: create takes none, two or five arguments. initWithString has two
// forms of five, told apart by the second argument, a string or a Texture2D. The overload casts
// name each signature, since the bare address of create or initWithString would be ambiguous. The
// create row alone is given two names, "_create" first and "create" second; their order matters,
// so keep both when editing the row.
const Row kLabelAtlasRows[] = {
    constructor<LA, New<>>(),
    method<LA, Member<&LA::setString, Str>>("setString"),
    method<LA, Member<overload<bool(const std::string&, const std::string&)>(&LA::initWithString), Str, Str>,
           Member<overload<bool(const std::string&, const std::string&, int, int, int)>(&LA::initWithString), Str,
                  Str, Int, Int, Int>,
           Member<overload<bool(const std::string&, Texture2D*, int, int, int)>(&LA::initWithString), Str,
                  Obj<Texture2D>, Int, Int, Int>>("initWithString"),
    method<LA, Member<&LA::getString>>("getString"),
    function<LA, Static<overload<LA*(const std::string&, const std::string&, int, int, int)>(&LA::create), Str, Str,
                        Int, Int, Int>,
             Static<overload<LA*()>(&LA::create)>,
             Static<overload<LA*(const std::string&, const std::string&)>(&LA::create), Str, Str>>("_create",
                                                                                                     "create"),
};

} // namespace lua_cc_label_atlas

// Names cc.AtlasNode as the parent, not cc.Node as the Label table does.
const binder::ClassTable kCc_LabelAtlas = binder::classTable<LabelAtlas>("cc.AtlasNode", lua_cc_label_atlas::kLabelAtlasRows);

} // namespace veved2d

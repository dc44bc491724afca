// The builder classes and the proxy carry exactly the names of their
// lists, and only the builder catalogue's two classes are registered by it.

#include "BuilderFixture.h"

#include "scripting/lua-bindings/modules/ccs/StudioModules.h"
#include "scripting/lua-bindings/modules/cc/builder/BuilderManual.h"
#include "tests/scripting/lua-bindings/tables/ModuleCatalogue.h"
#include "scripting/lua-engine/CCBProxy.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace buildertest {

using BuilderNames = BuilderFixture;

// Compares the functions that the builder classes and the proxy really have in Lua with fixed
// lists, so that an added, lost or renamed binding fails. The first test works in the fully
// registered state of the fixture and also checks the catalogue entries and the two maps from C++
// types to Lua names. The second runs the manual additions in an empty Lua state, where the
// classes they extend were not registered beforehand.
TEST_F(BuilderNames, EachClassHasExactlyItsNames)
{
    struct ClassNames {
        const char* luaType;
        const char* names;
    };
    const ClassNames kClasses[] = {
        {"cc.CCBAnimationManager",
         "new moveAnimationsFromNode setAutoPlaySequenceId getDocumentCallbackNames actionForSoundChannel "
         "setBaseValue getDocumentOutletNodes getLastCompletedSequenceName setRootNode "
         "runAnimationsForSequenceNamedTweenDuration addDocumentOutletName getSequences getRootContainerSize "
         "setDocumentControllerName setObject getContainerSize actionForCallbackChannel getDocumentOutletNames "
         "addDocumentCallbackControlEvents init getKeyframeCallbacks getDocumentCallbackControlEvents "
         "setRootContainerSize runAnimationsForSequenceIdTweenDuration getRunningSequenceName "
         "getAutoPlaySequenceId addDocumentCallbackName getRootNode addDocumentOutletNode getSequenceDuration "
         "addDocumentCallbackNode runAnimationsForSequenceNamed getSequenceId getDocumentCallbackNodes "
         "setSequences debug getDocumentControllerName setCallFuncForLuaCallbackNamed"},
        {"cc.CCBReader",
         "new addOwnerOutletName getOwnerCallbackNames addDocumentCallbackControlEvents setCCBRootPath "
         "addOwnerOutletNode getOwnerCallbackNodes readSoundKeyframesForSeq getCCBRootPath "
         "getOwnerCallbackControlEvents getOwnerOutletNodes readUTF8 addOwnerCallbackControlEvents "
         "getOwnerOutletNames setActionManager readCallbackKeyframesForSeq getAnimationManagersForNodes "
         "getNodesWithAnimationManagers getActionManager setResolutionScale load"},
        {"cc.CCBProxy", "create createCCBReader readCCBFromFile getNodeTypeName setCallback"},
    };
    // Both sides go through the catalogue's helpers, and the comparison covers a class's own
    // functions. Inherited ones, such as addChild on the proxy, do not belong in the lists.
    for (const ClassNames& c : kClasses)
        EXPECT_EQ(modulecatalogue::words(c.names), modulecatalogue::ownFunctionNames(L, c.luaType)) << c.luaType;

    // This has to be an ASSERT, because the lines below index the first two classes.
    ASSERT_EQ(2u, veved2d::kBuilderModule.count);
    EXPECT_STREQ("cc.CCBAnimationManager", veved2d::kBuilderModule.classes[0]->luaType);
    EXPECT_STREQ("cc.CCBReader", veved2d::kBuilderModule.classes[1]->luaType);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_STREQ("cc.Ref", veved2d::kBuilderModule.classes[i]->luaBase);
    // A null first entry means that the list of classes still to come is empty.
    EXPECT_EQ(nullptr, veved2d::kBuilderClassesToCome[0]);

    // the proxy is a layer, mapped by its run-time type only
    EXPECT_EQ("true", eval("proxy.addChild ~= nil and tolua.type(proxy) == 'cc.CCBProxy'"));
    EXPECT_EQ("cc.CCBProxy", luaconv_typeid_to_lua_type[typeid(CCBProxy).name()]);
    // The lookup uses count because indexing a standard map with a missing name would add an entry
    // for it.
    EXPECT_EQ(0u, luaconv_class_to_lua_type.count("CCBProxy"));
    EXPECT_EQ("cc.CCBReader", luaconv_class_to_lua_type["CCBReader"]);
    EXPECT_EQ("cc.CCBAnimationManager", luaconv_class_to_lua_type["CCBAnimationManager"]);
    // names that only arguments are tested against
    check({{"cc.CCBSequence", "nil"}, {"cc.CCBSequenceProperty", "nil"}, {"cc.NodeLoaderLibrary", "nil"}});
}

} // namespace buildertest

namespace buildertest {

// Runs the manual registration without the builder catalogue. It must leave the reader and the
// animation manager alone when they are absent, yet still create the proxy's table.
TEST(BuilderExtras, MissingClassesGetNothing)
{
    lua_State* bare = luaL_newstate();
    luaL_openlibs(bare);
    // The globals table is put on the stack as the place to register into. The function must
    // return 1 and leave just that table there, so a single pop empties the stack.
    lua_pushvalue(bare, LUA_GLOBALSINDEX);
    EXPECT_EQ(1, veved2d::lua_register_builder_manual(bare));
    EXPECT_EQ(1, lua_gettop(bare));
    lua_pop(bare, 1);
    for (const char* luaClass : {"cc.CCBReader", "cc.CCBAnimationManager"}) {
        lua_pushstring(bare, luaClass);
        // The raw get replaces the name on the stack with the registry value, so one pop per round
        // keeps the stack level.
        lua_rawget(bare, LUA_REGISTRYINDEX);
        EXPECT_TRUE(lua_isnil(bare, -1)) << luaClass;
        lua_pop(bare, 1);
    }
    // The proxy does not depend on the two missing classes, so its table exists here although
    // cc.CCBReader is still nil.
    EXPECT_EQ("table", testsupport::evalLua(bare, "type(cc.CCBProxy)"));
    EXPECT_EQ("nil", testsupport::evalLua(bare, "cc.CCBReader"));
    lua_close(bare);
}

} // namespace buildertest

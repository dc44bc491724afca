/*
 * Checks the ccui binding module from two sides: the C++ tables that describe its classes, and
 * what a Lua state holds after they are registered. The fixture opens a state with the core cc
 * module, and each test calls registerUi itself, because some steps must come before it, such as
 * clearing old map entries or setting up a ccui table. kUiClasses gives order, bases and row
 * counts, kNames the function names, so adding or removing a function changes both. The luaconv
 * maps are shared by the whole process and outlive each state.
 */
#include "ModuleCatalogue.h"
#include "scripting/lua-bindings/modules/cc/CcModule.h"
#include "scripting/lua-bindings/modules/ccui/Catalogue.h"
#include "scripting/lua-bindings/modules/ccui/UiModule.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/ToluaFix.h"

#include <gtest/gtest.h>
#include <tolua++.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace uimodule_test {

// The module's classes in registration order: Lua base, functions stored.
const modulecatalogue::CatalogueEntry kUiClasses[] = {
    {"Widget", "cc.ProtectedNode", 69},
    {"Layout", "ccui.Widget", 37},
    {"RelativeBox", "ccui.Layout", 3},
    {"AbstractCheckButton", "ccui.Widget", 21},
    {"CheckBox", "ccui.AbstractCheckButton", 3},
    {"TextAtlas", "ccui.Widget", 9},
    {"TextBMFont", "ccui.Widget", 9},
    {"LoadingBar", "ccui.Widget", 13},
    {"TextField", "ccui.Widget", 47},
    {"Scale9Sprite", "cc.Sprite", 33},
    {"Slider", "ccui.Widget", 32},
    {"RichElement", "cc.Ref", 4},
    {"RichElementCustomNode", "ccui.RichElement", 3},
    {"VBox", "ccui.Layout", 3},
    {"RadioButtonGroup", "ccui.Widget", 12},
    {"TabControl", "ccui.Widget", 19},
    {"ScrollView", "ccui.Layout", 63},
    {"ListView", "ccui.ScrollView", 44},
    {"TabHeader", "ccui.AbstractCheckButton", 11},
    {"RichElementNewLine", "ccui.RichElement", 2},
    {"LayoutComponent", "cc.Component", 52},
    {"Button", "ccui.Widget", 42},
    {"LayoutParameter", "cc.Ref", 6},
    {"LinearLayoutParameter", "ccui.LayoutParameter", 4},
    {"RadioButton", "ccui.AbstractCheckButton", 3},
    {"ImageView", "ccui.Widget", 13},
    {"HBox", "ccui.Layout", 3},
    {"RichElementText", "ccui.RichElement", 3},
    {"PageView", "ccui.ListView", 32},
    {"Helper", "", 8},
    {"EditBox", "ccui.Widget", 49},
    {"Text", "ccui.Widget", 37},
    {"RichText", "ccui.Widget", 47},
    {"RichElementImage", "ccui.RichElement", 6},
    {"RelativeLayoutParameter", "ccui.LayoutParameter", 8},
};

// Engine classes that do not exist yet, so are not registered yet (none now).
const std::set<std::string> kClassesToCome = {};

// Classes whose rows are still to come (their issues shrink this list).
const std::set<std::string> kRowsToCome = {};

// The names of the classes whose rows have landed (order carries no meaning).
const struct {
    // Short class name; the names test puts "ccui." in front of it to find the class. Its place in
    // the list has no meaning, unlike in kUiClasses, where the order is checked.
    const char* name;
    // Blank-separated names, with none listed twice. The blank at the end of a continued piece is
    // needed, as adjacent literals are joined directly: "setFontSize" and "setMaxLength" would
    // become a single word. The number of words has to equal the count in kUiClasses, so the three
    // names of VBox go with its 3 there.
    const char* functions;
} kNames[] = {
    {"Widget",
     "new create getCurrentFocusedWidget enableDpadNavigation clone getActionTag getBottomBoundary "
     "getLeftBoundary getRightBoundary getTopBoundary getPositionType getSizeType isBright isEnabled "
     "isFlippedX isFlippedY isFocusEnabled isFocused isHighlighted isIgnoreContentAdaptWithSize "
     "isLayoutComponentEnabled isPropagateTouchEvents isSwallowTouches isTouchEnabled isUnifySizeEnabled "
     "getPositionPercent getSizePercent getTouchBeganPosition getTouchMovePosition getTouchEndPosition "
     "getWorldPosition getCustomSize getLayoutSize getVirtualRendererSize getCallbackName getCallbackType "
     "ignoreContentAdaptWithSize setBright setEnabled setFlippedX setFlippedY setFocusEnabled setFocused "
     "setHighlighted setLayoutComponentEnabled setPropagateTouchEvents setSwallowTouches setTouchEnabled "
     "setUnifySizeEnabled setActionTag setBrightStyle setPositionType setSizeType setPositionPercent "
     "setSizePercent setCallbackName setCallbackType requestFocus getLayoutParameter setLayoutParameter "
     "getVirtualRenderer findNextFocusedWidget dispatchFocusEvent onFocusChange hitTest "
     "isClippingParentContainsPoint interceptTouchEvent propagateTouchEvent updateSizeAndPosition"},
    {"Text",
     "new create createInstance init getFontSize getLabelEffectType getOutlineSize getShadowBlurRadius "
     "getStringLength getTextHorizontalAlignment getTextVerticalAlignment getType isShadowEnabled "
     "isTouchScaleChangeEnabled getFontName getString getAutoRenderSize getShadowOffset getTextAreaSize "
     "getEffectColor getShadowColor getTextColor getBlendFunc setFontName setString setFontSize "
     "setTextHorizontalAlignment setTextVerticalAlignment setTouchScaleChangeEnabled setTextAreaSize "
     "setTextColor enableGlow setBlendFunc disableEffect enableOutline enableShadow getLetter"},
    {"VBox", "new create initWithSize"},
    {"RichElement", "new init equalType setColor"},
    {"RichElementText", "new create init"},
    {"RichElementImage", "new create init setWidth setHeight setUrl"},
    {"RichElementCustomNode", "new create init"},
    {"RichElementNewLine", "new create"},
    {"RichText",
     "new create formatText pushBackElement insertElement removeElement openUrl "
     "setDefaults getDefaults color3BWithString stringWithColor3B stringWithColor4B setFontColor getFontColor "
     "getFontColor3B setFontFace getFontFace setFontSize getFontSize setVerticalSpace setHorizontalAlignment "
     "getHorizontalAlignment setWrapMode getWrapMode setAnchorFontColor getAnchorFontColor "
     "getAnchorFontColor3B setAnchorTextBold isAnchorTextBoldEnabled setAnchorTextItalic "
     "isAnchorTextItalicEnabled setAnchorTextDel isAnchorTextDelEnabled setAnchorTextUnderline "
     "isAnchorTextUnderlineEnabled setAnchorTextOutline isAnchorTextOutlineEnabled "
     "getAnchorTextOutlineColor3B getAnchorTextOutlineSize setAnchorTextShadow isAnchorTextShadowEnabled "
     "getAnchorTextShadowColor3B getAnchorTextShadowOffset getAnchorTextShadowBlurRadius setAnchorTextGlow "
     "isAnchorTextGlowEnabled getAnchorTextGlowColor3B"},
    {"Layout",
     "new create createInstance setLayoutType getLayoutType forceDoLayout requestDoLayout setClippingEnabled "
     "isClippingEnabled setClippingType getClippingType setBackGroundColorType getBackGroundColorType "
     "setBackGroundColor getBackGroundColor getBackGroundStartColor getBackGroundEndColor "
     "setBackGroundColorOpacity getBackGroundColorOpacity setBackGroundColorVector "
     "getBackGroundColorVector setBackGroundImage removeBackGroundImage setBackGroundImageScale9Enabled "
     "isBackGroundImageScale9Enabled setBackGroundImageCapInsets getBackGroundImageCapInsets "
     "setBackGroundImageColor getBackGroundImageColor setBackGroundImageOpacity getBackGroundImageOpacity "
     "getBackGroundImageTextureSize getRenderFile setLoopFocus isLoopFocus setPassFocusToChild "
     "isPassFocusToChild"},
    {"HBox",
     "new create initWithSize"},
    {"LayoutParameter",
     "new create clone createCloneInstance copyProperties getLayoutType"},
    {"LinearLayoutParameter",
     "new create setGravity getGravity"},
    {"ScrollView",
     "new create createInstance jumpToBottom jumpToTop jumpToLeft jumpToRight jumpToTopLeft jumpToTopRight "
     "jumpToBottomLeft jumpToBottomRight stopScroll stopAutoScroll stopOverallScroll scrollToBottom "
     "scrollToTop scrollToLeft scrollToRight scrollToTopLeft scrollToTopRight scrollToBottomLeft "
     "scrollToBottomRight scrollToPercentVertical scrollToPercentHorizontal scrollToPercentBothDirection "
     "jumpToPercentVertical jumpToPercentHorizontal jumpToPercentBothDirection setDirection "
     "setBounceEnabled setInertiaScrollEnabled setScrollBarEnabled setScrollBarAutoHideEnabled "
     "setInnerContainerSize setInnerContainerPosition setScrollBarPositionFromCorner "
     "setScrollBarPositionFromCornerForVertical setScrollBarPositionFromCornerForHorizontal "
     "setScrollBarWidth setScrollBarAutoHideTime setTouchTotalTimeThreshold setScrollBarColor "
     "setScrollBarOpacity getDirection getScrolledPercentVertical getScrolledPercentHorizontal "
     "getScrollBarWidth getScrollBarAutoHideTime getTouchTotalTimeThreshold getScrollBarOpacity "
     "getInnerContainerPosition getScrolledPercentBothDirection getScrollBarPositionFromCornerForVertical "
     "getScrollBarPositionFromCornerForHorizontal getInnerContainerSize getScrollBarColor isScrolling "
     "isAutoScrolling isBounceEnabled isInertiaScrollEnabled isScrollBarEnabled "
     "isScrollBarAutoHideEnabled getInnerContainer"},
    {"ListView",
     "new create createInstance getItemsMargin getLeftPadding getTopPadding getRightPadding getBottomPadding "
     "getCurSelectedIndex getMagneticType getScrollDuration getMagneticAllowedOutOfBoundary "
     "getTopmostItemInCurrentView getBottommostItemInCurrentView getLeftmostItemInCurrentView "
     "getRightmostItemInCurrentView getCenterItemInCurrentView pushBackDefaultItem removeLastItem "
     "removeAllItems doLayout setItemsMargin setLeftPadding setTopPadding setRightPadding "
     "setBottomPadding setScrollDuration setGravity setMagneticType setCurSelectedIndex "
     "setMagneticAllowedOutOfBoundary insertDefaultItem removeItem pushBackCustomItem setItemModel "
     "getItems getItem getIndex insertCustomItem setPadding jumpToItem scrollToItem "
     "getClosestItemToPosition getClosestItemToPositionInCurrentView"},
    {"PageView",
     "new create createInstance addPage insertPage removePage removePageAtIndex removeAllPages "
     "setCurrentPageIndex getCurrentPageIndex scrollToPage scrollToItem setAutoScrollStopEpsilon "
     "setIndicatorEnabled getIndicatorEnabled setIndicatorPosition getIndicatorPosition "
     "setIndicatorPositionAsAnchorPoint getIndicatorPositionAsAnchorPoint "
     "setIndicatorSpaceBetweenIndexNodes getIndicatorSpaceBetweenIndexNodes "
     "setIndicatorSelectedIndexColor getIndicatorSelectedIndexColor setIndicatorSelectedIndexOpacity "
     "getIndicatorSelectedIndexOpacity setIndicatorIndexNodesColor getIndicatorIndexNodesColor "
     "setIndicatorIndexNodesOpacity getIndicatorIndexNodesOpacity setIndicatorIndexNodesScale "
     "getIndicatorIndexNodesScale setIndicatorIndexNodesTexture"},
    {"Scale9Sprite",
     "new create createWithSpriteFrame createWithSpriteFrameName init initWithFile initWithSpriteFrame "
     "initWithSpriteFrameName updateWithSprite resizableSpriteWithCapInsets copyTo setSpriteFrame "
     "getSprite setCapInsets getCapInsets setInsetLeft getInsetLeft setInsetRight getInsetRight "
     "setInsetTop getInsetTop setInsetBottom getInsetBottom setPreferredSize getPreferredSize "
     "getOriginalSize setRenderingType getRenderingType setState getState setScale9Enabled "
     "isScale9Enabled resetRender"},
    {"RadioButton", "new create createInstance"},
    {"RadioButtonGroup",
     "new create addRadioButton removeRadioButton removeAllRadioButtons getNumberOfRadioButtons "
     "getRadioButtonByIndex getSelectedButtonIndex setSelectedButton setSelectedButtonWithoutEvent "
     "setAllowedNoSelection isAllowedNoSelection"},
    {"RelativeBox", "new create initWithSize"},
    {"RelativeLayoutParameter",
     "new create setAlign getAlign setRelativeName getRelativeName setRelativeToWidgetName "
     "getRelativeToWidgetName"},
    {"TextAtlas",
     "new create createInstance setProperty setString getString getStringLength adaptRenderers getRenderFile"},
    {"TextBMFont", "new create createInstance setFntFile setString getString getStringLength resetRender getRenderFile"},
    {"Slider",
     "new create createInstance loadBarTexture loadProgressBarTexture loadSlidBallTextures "
     "loadSlidBallTextureNormal loadSlidBallTexturePressed loadSlidBallTextureDisabled getBackFile "
     "getProgressBarFile getBallNormalFile getBallPressedFile getBallDisabledFile setScale9Enabled "
     "isScale9Enabled setCapInsets setCapInsetsBarRenderer getCapInsetsBarRenderer "
     "setCapInsetProgressBarRenderer getCapInsetsProgressBarRenderer setPercent getPercent setMaxPercent "
     "getMaxPercent setZoomScale getZoomScale getSlidBallRenderer getSlidBallNormalRenderer "
     "getSlidBallPressedRenderer getSlidBallDisabledRenderer updateVisualSlider"},
    {"TextField",
     "new create createInstance attachWithIME didNotSelectSelf setString setPlaceHolder "
     "setFontName setPasswordStyleText getString getPlaceHolder getFontName getPasswordStyleText "
     "getStringLength getFontSize getMaxLength getTextHorizontalAlignment getTextVerticalAlignment "
     "setFontSize setMaxLength setTextHorizontalAlignment setTextVerticalAlignment setCursorChar "
     "setCursorPosition setCursorFromPoint setAttachWithIME setDetachWithIME setInsertText "
     "setDeleteBackward setMaxLengthEnabled setPasswordEnabled setTouchAreaEnabled setCursorEnabled "
     "getAttachWithIME getDetachWithIME getInsertText getDeleteBackward isMaxLengthEnabled "
     "isPasswordEnabled setTextAreaSize setTouchSize getTouchSize getAutoRenderSize setTextColor "
     "getTextColor getPlaceHolderColor setPlaceHolderColor"},
    {"TabControl",
     "create insertTab removeTab getTabCount getSelectedTabIndex getTabHeader getTabContainer indexOfTabHeader "
     "setSelectTab setHeaderDockPlace getHeaderDockPlace setHeaderWidth setHeaderHeight getHeaderWidth "
     "getHeaderHeight setHeaderSelectedZoom getHeaderSelectedZoom ignoreHeadersTextureSize "
     "isIgnoreHeadersTextureSize"},
    {"TabHeader",
     "create setTitleText setTitleFontName getTitleText getTitleFontName setTitleFontSize getTitleFontSize "
     "setTitleColor getTitleColor getTitleRenderer getIndexInTabControl"},
    {"AbstractCheckButton",
     "getBackNormalFile getBackPressedFile getBackDisabledFile getCrossNormalFile getCrossDisabledFile "
     "getRendererBackground getRendererBackgroundSelected getRendererBackgroundDisabled getRendererFrontCross "
     "getRendererFrontCrossDisabled getZoomScale isSelected setSelected setZoomScale init loadTextures "
     "loadTextureBackGround loadTextureBackGroundSelected loadTextureBackGroundDisabled loadTextureFrontCross "
     "loadTextureFrontCrossDisabled"},
    {"Button",
     "new create createInstance init loadTextures loadTextureNormal loadTexturePressed loadTextureDisabled "
     "getNormalFile getPressedFile getDisabledFile getNormalTextureSize getRendererNormal getRendererClicked "
     "getRendererDisabled resetNormalRender resetPressedRender resetDisabledRender setScale9Enabled "
     "isScale9Enabled setCapInsets setCapInsetsNormalRenderer setCapInsetsPressedRenderer "
     "setCapInsetsDisabledRenderer getCapInsetsNormalRenderer getCapInsetsPressedRenderer "
     "getCapInsetsDisabledRenderer setPressedActionEnabled setZoomScale getZoomScale setTitleText getTitleText "
     "setTitleColor getTitleColor setTitleFontSize getTitleFontSize setTitleFontName getTitleFontName "
     "setTitleAlignment setTitleLabel getTitleLabel getTitleRenderer"},
    {"CheckBox", "new create createInstance"},
    {"ImageView",
     "new create createInstance init loadTexture getRenderFile setTextureRect setScale9Enabled isScale9Enabled "
     "setCapInsets getCapInsets setBlendFunc getBlendFunc"},
    {"LoadingBar",
     "new create createInstance loadTexture getRenderFile setPercent getPercent setDirection getDirection "
     "setScale9Enabled isScale9Enabled setCapInsets getCapInsets"},
    {"Helper",
     "seekWidgetByTag seekWidgetByName seekActionWidgetByActionTag getSubStringOfUTF8String "
     "changeLayoutSystemActiveState doLayout restrictCapInsetRect convertBoundingBoxToScreen"},
    {"EditBox",
     "new create getFontSize getPlaceholderFontSize getMaxLength getInputMode getInputFlag getReturnType "
     "getTextHorizontalAlignment getScriptEditBoxHandler getText getPlaceHolder getFontName "
     "getPlaceholderFontName getFontColor getPlaceholderFontColor getCapInsetsNormalRenderer "
     "getCapInsetsPressedRenderer getCapInsetsDisabledRenderer openKeyboard setFontSize "
     "setPlaceholderFontSize setMaxLength setInputMode setInputFlag setReturnType setTextHorizontalAlignment "
     "setText setPlaceHolder setFontName setPlaceholderFontName setFont setPlaceholderFont setCapInsets "
     "setCapInsetsNormalRenderer setCapInsetsPressedRenderer setCapInsetsDisabledRenderer setFontColor "
     "setPlaceholderFontColor loadTextureNormal loadTexturePressed loadTextureDisabled loadTextures "
     "keyboardWillShow keyboardDidShow keyboardWillHide keyboardDidHide initWithSizeAndTexture "
     "initWithSizeAndBackgroundSprite"},
    {"LayoutComponent",
     "new create bindLayoutComponent getLeftMargin getRightMargin getTopMargin getBottomMargin "
     "getPercentWidth getPercentHeight getPositionPercentX getPositionPercentY getSizeWidth getSizeHeight "
     "getHorizontalEdge getVerticalEdge getUsingPercentContentSize isPercentWidthEnabled "
     "isPercentHeightEnabled isPositionPercentXEnabled isPositionPercentYEnabled isStretchWidthEnabled "
     "isStretchHeightEnabled getAnchorPosition getPosition getPercentContentSize getSize refreshLayout "
     "setLeftMargin setRightMargin setTopMargin setBottomMargin setPercentWidth setPercentHeight "
     "setPositionPercentX setPositionPercentY setSizeWidth setSizeHeight setActiveEnabled "
     "setUsingPercentContentSize setPercentWidthEnabled setPercentHeightEnabled setPercentOnlyEnabled "
     "setPositionPercentXEnabled setPositionPercentYEnabled setStretchWidthEnabled setStretchHeightEnabled "
     "setAnchorPosition setPosition setPercentContentSize setSize setHorizontalEdge setVerticalEdge"},
};

// The core module is registered for every test, since ccui classes build on classes from it, such
// as cc.ProtectedNode for Widget and cc.Sprite for Scale9Sprite. The ccui module is left to the
// test. The fixture owns the state from SetUp to TearDown, so Lua globals do not pass from one
// test to the next, but entries in the luaconv maps do.
class UiModule : public ::testing::Test {
protected:
    void SetUp() override { L = modulecatalogue::newStateWithCcModule(); }
    void TearDown() override { lua_close(L); }

    // Pushes the globals table for the registration to work on, the same way the core module is
    // registered, and pops it afterwards. A test may call this more than once on one state.
    void registerUi()
    {
        const int top = lua_gettop(L);
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        // A direct C++ call, so the returned 1 is a plain number and Lua does not move or drop
        // results for it. Together with the height check it means that the function leaves its
        // argument on the stack and nothing above it; one value too many or too few would show as
        // a difference of one.
        EXPECT_EQ(1, veved2d::lua_register_ccui(L));
        lua_pop(L, 1);
        EXPECT_EQ(top, lua_gettop(L));
    }
    std::string eval(const std::string& expression) { return testsupport::evalLua(L, expression); }
    static size_t uiEntries(const std::unordered_map<std::string, std::string>& map)
    {
        // With a start position of 0, rfind can match at the very beginning only, which makes it a
        // prefix test: "ccui.Text" gives 0 and counts, "cc.Node" gives npos and does not. The dot
        // keeps out other names that merely begin with ccui.
        return std::count_if(map.begin(), map.end(), [](const auto& e) { return e.second.rfind("ccui.", 0) == 0; });
    }
    lua_State* L = nullptr;
};

TEST_F(UiModule, EveryClassInOrderWithItsBaseAndBothMapEntries)
{
    // Removes the ccui entries that earlier tests in this process left behind, so that those found
    // later come from the registration below. Core entries stay, as SetUp has already registered
    // that module. The loop advances either through the iterator that erase returns or through
    // std::next, never both, so no element is skipped.
    for (auto* map : {&luaconv_typeid_to_lua_type, &luaconv_class_to_lua_type})
        for (auto it = map->begin(); it != map->end();)
            it = it->second.rfind("ccui.", 0) == 0 ? map->erase(it) : std::next(it);
    registerUi();

    const veved2d::binder::ModuleTable& module = veved2d::kUiModule;
    EXPECT_STREQ("lua_veved2er_ui_", module.cPrefix);
    // Both exception lists are empty now, so each catalogue entry has to match the module table at
    // the same position, with exact base and row count. A name put in kClassesToCome must be
    // absent from Lua and takes no position; a name in kRowsToCome must have a row count that
    // differs from the catalogue, so that a finished class is noticed and taken off the list.
    modulecatalogue::expectCatalogue(L, module, kUiClasses, kClassesToCome, kRowsToCome);
    // Two classes with the same key would leave one entry for both, and the count would fall
    // short. expectCatalogue reads the maps with the [] operator, which adds an empty string for a
    // missing key, but such a value lacks the prefix and is not counted.
    EXPECT_EQ(module.count, uiEntries(luaconv_typeid_to_lua_type));
    EXPECT_EQ(module.count, uiEntries(luaconv_class_to_lua_type));

    // ancestors across modules; a class without base has none
    EXPECT_TRUE(luaclass_derives(L, "ccui.PageView", "ccui.Widget"));
    EXPECT_TRUE(luaclass_derives(L, "ccui.Text", "cc.Node"));
    EXPECT_TRUE(luaclass_derives(L, "ccui.Scale9Sprite", "cc.Node"));
    EXPECT_FALSE(luaclass_derives(L, "ccui.Helper", "cc.Ref"));
    EXPECT_FALSE(luaclass_derives(L, "ccui.Widget", "ccui.Text"));
    // setPosition is not among the names of Text or Widget, so the lookup must climb from one
    // module into the other, up to cc.Node, and return the very same function.
    EXPECT_EQ("true", eval("ccui.Text.setPosition == cc.Node.setPosition"));
}

TEST_F(UiModule, RegisteredNamesOfTheLandedClasses)
{
    registerUi();
    // The loop covers the classes listed in kNames, so a class is compared by name only if it has
    // an entry there. For each one the list is checked against the C++ rows first and against the
    // Lua table after that.
    for (const auto& entry : kNames) {
        std::istringstream words(entry.functions);
        // A vector instead of a set, because a set would swallow a name listed twice, and the
        // check for repeated names further down depends on seeing both.
        std::vector<std::string> expected;
        for (std::string word; words >> word;)
            expected.push_back(word);
        const std::string luaType = std::string("ccui.") + entry.name;
        const veved2d::binder::ClassTable* cls = nullptr;
        for (size_t i = 0; i < veved2d::kUiModule.count; ++i)
            if (luaType == veved2d::kUiModule.classes[i]->luaType)
                cls = veved2d::kUiModule.classes[i];
        // Ends the whole test if a name is not a class of the module, as the lines below read
        // through the pointer. Classes later in kNames are then not looked at.
        ASSERT_NE(nullptr, cls) << luaType;
        std::vector<std::string> registered;
        for (size_t i = 0; i < cls->rowCount; ++i)
            registered.push_back(cls->rows[i].name);
        // Sorting both sides takes the order out of the comparison but keeps repetitions: create,
        // new, new still differs from create, new.
        std::sort(expected.begin(), expected.end());
        std::sort(registered.begin(), registered.end());
        EXPECT_EQ(expected, registered) << luaType;
        // Needed besides the comparison, since a name repeated in both lists would compare equal.
        // After sorting, repeated names stand next to each other, which is what adjacent_find
        // looks for; getting the end iterator means there are none.
        EXPECT_EQ(expected.end(), std::adjacent_find(expected.begin(), expected.end())) << luaType;
        // rawget skips the metatable, so a function that is only inherited does not pass.
        // setEnabled, which Text takes from Widget, would fail here if it were listed under Text.
        for (const std::string& name : expected)
            EXPECT_EQ("function", eval("type(rawget(debug.getregistry()['" + luaType + "'], '" + name + "'))"))
                << luaType << " " << name;
    }
}

// Covers registration in a state that already has content: first a ccui table made by a script,
// then the module itself, then the core module once more. None of these steps may replace tables
// that Lua code already holds.
TEST_F(UiModule, SecondRegistrationChangesNothing)
{
    // keep is a marker: if registration put a new table in place of the existing ccui, it would be
    // gone at the end.
    luaL_dostring(L, "ccui = {keep = 1}");
    registerUi();
    // References taken after the first registration and kept in globals, so that the tables found
    // after the second can be compared with them.
    luaL_dostring(L, "widget, text, node = ccui.Widget, ccui.Text, cc.Node");
    // Sizes of the whole maps, core entries and those of earlier tests included. Only the
    // difference between before and after the second run matters, so no fixed number is expected.
    const size_t typeEntries = luaconv_typeid_to_lua_type.size();
    const size_t classEntries = luaconv_class_to_lua_type.size();
    registerUi();
    // The core module is registered again as well, after ccui, to show that it leaves both its own
    // classes and the ccui ones as they are.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    veved2d::lua_register_cc_module(L);
    lua_pop(L, 1);
    EXPECT_EQ("1", eval("ccui.keep"));
    // the class tables keep their identity
    EXPECT_EQ("true", eval("rawequal(widget, ccui.Widget) and rawequal(text, ccui.Text) and rawequal(node, cc.Node)"));
    // In Lua the comparison binds tighter than "and", so the result is that of the comparison,
    // provided that '.isclass' is neither nil nor false.
    EXPECT_EQ("true", eval("ccui.Text['.isclass'] and getmetatable(ccui.Text) == debug.getregistry()['ccui.Text']"));
    EXPECT_EQ("function", eval("type(ccui.Text.setString)"));
    // Text inherits setEnabled, so this shows that the links between the class tables still work
    // after the second run and lead to one and the same function.
    EXPECT_EQ("true", eval("ccui.Text.setEnabled == ccui.Widget.setEnabled"));
    // Both sizes are compared before the [] lookup below, which would add an entry for a missing
    // key and so change the size.
    EXPECT_EQ(typeEntries, luaconv_typeid_to_lua_type.size());
    EXPECT_EQ(classEntries, luaconv_class_to_lua_type.size());
    EXPECT_EQ("ccui.VBox", luaconv_class_to_lua_type["VBox"]);
}

} // namespace uimodule_test

// The rich text's open-URL handler: kept under a handler id recorded for its
// widget, so it goes with the widget; a replaced one stays recorded, silent,
// until then.

#include "scripting/lua-bindings/binder/Binder.h"
#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "scripting/lua-bindings/modules/ccui/Classes.h"
#include "scripting/lua-bindings/modules/ccui/UiModule.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"
#include "scripting/lua-bindings/modules/ccui/UiManual.h"

#include "engine/ui/text/RichText.h"
#include "scripting/lua-engine/LuaStack.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"

#include <string>

namespace veved2d {

namespace {

// Records the id (0: none) under the widget; the manager releases every
// id recorded for it when the widget goes.
void keepRichTextHandler(void* widget, int handler)
{
    if (handler)
        ScriptHandlerMgr::getInstance()->registerCustomScriptHandler(widget, handler);
}

// ---- ccui.RichText:createWithXML and initWithXML ----

// The third argument: its slot when it holds a Lua function, else 0.
struct UrlFunction {
    lua_State* L = nullptr;
    int slot = 0;
};

struct UrlFunctionArg {
    using type = UrlFunction;
    static constexpr int objects = 0;
    static bool read(binder::Call& c, int slot, int, type& v)
    {
        v.L = c.L;
        v.slot = lua_isfunction(c.L, slot) ? slot : 0;
        return true;
    }
    static type pass(type& v) { return v; }
};

UrlFunction noUrlFunction()
{
    return UrlFunction();
}

using OptUrlFunction = binder::Opt<UrlFunctionArg, &noUrlFunction>;

int registerUrlFunction(const UrlFunction& function)
{
    return function.slot ? toluafixRegisterFunction(function.L, function.slot) : 0;
}

ui::RichText::OpenUrlHandler urlHandlerCalling(int handler)
{
    if (!handler)
        return nullptr;
    return [handler](const std::string& url) {
        LuaStack* stack = luaUiInstalledStack();
        if (!stack)
            return;
        stack->pushStringWithLength(url.data(), url.size());
        stack->callHandler(handler, 1);
    };
}

ui::RichText* richCreateWithXML(const std::string& xml, const ValueMap& defaults, UrlFunction function)
{
    const int handler = registerUrlFunction(function);
    ui::RichText* richText = ui::RichText::createWithXML(xml, defaults, urlHandlerCalling(handler));
    if (richText)
        keepRichTextHandler(richText, handler);
    else if (handler)
        toluafixUnregisterFunction(function.L, handler);
    return richText;
}

bool richInitWithXML(ui::RichText* richText, const std::string& xml, const ValueMap& defaults, UrlFunction function)
{
    const int handler = registerUrlFunction(function);
    const bool done = richText->initWithXML(xml, defaults, urlHandlerCalling(handler));
    keepRichTextHandler(richText, handler);
    return done;
}

using RT = ui::RichText;

// The generated rows' counts, conversions and texts, with the handler.
const binder::Row kRichTextXmlRows[] = {
    binder::function<RT, binder::Func<&richCreateWithXML, binder::Str, binder::ValueMapT, OptUrlFunction>>(
        "createWithXML"),
    binder::method<RT, binder::Func<&richInitWithXML, binder::Str, binder::ValueMapT, OptUrlFunction>>(
        "initWithXML"),
};
const binder::ClassTable kRichTextXmlClass = binder::classTable<RT>("ccui.Widget", kRichTextXmlRows);

} // namespace

void lua_extend_ccui_RichText(lua_State* L)
{
    binder::extendClass(L, kUiModule, kRichTextXmlClass);
}

} // namespace veved2d

#pragma once

// The manual-bindings host with the network module registered, frames run
// until a condition holds, and Lua helpers that describe values.

#include "support/ManualBindingsHost.h"
#include "scripting/lua-bindings/modules/cc/network/NetworkModuleManual.h"
#include "support/LuaChunks.h"

#include <chrono>
#include <functional>
#include <thread>

namespace manualtest {

// show(v): a table as "{1,2,255}" (array part), a string quoted, anything
// else through tostring. err(f, ...): the whole error text of f(...), or
// "ok". count(...): how many values.
inline constexpr const char kNetworkLuaHelpers[] = R"(
function show(v)
  if type(v) == 'table' then
    local parts = {}
    for i = 1, #v do parts[i] = tostring(v[i]) end
    return '{' .. table.concat(parts, ',') .. '}'
  elseif type(v) == 'string' then
    return string.format('%q', v)
  end
  return tostring(v)
end
function err(f, ...)
  local ok, e = pcall(f, ...)
  if ok then return 'ok' end
  return tostring(e)
end
function count(...) return select('#', ...) end
)";

class NetworkBindingsHost : public ManualBindingsHost {
protected:
    void SetUp() override
    {
        ManualBindingsHost::SetUp();
        veved2d::lua_register_network_module(L);
        ASSERT_EQ("", testsupport::runLua(L, kNetworkLuaHelpers));
    }

    // Runs frames (about a millisecond apart) until done() holds; false
    // after maxMillis.
    bool pumpUntil(const std::function<bool()>& done, int maxMillis = 5000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMillis);
        while (std::chrono::steady_clock::now() < deadline) {
            frame(1.0f / 60);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    // Frames until the Lua expression is true.
    bool pumpUntilLua(const std::string& expression, int maxMillis = 5000)
    {
        return pumpUntil([&] { return eval(expression) == "true"; }, maxMillis);
    }
};

} // namespace manualtest

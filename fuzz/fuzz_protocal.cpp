// Protocol descriptions: a description document (JSON, plain or packed)
// loaded as the scripts load it, a received packet decoded by one of its
// records, and the decoded table encoded again. Encoding what a decode of
// an encoding gives must give the same bytes, unless the description names
// a member twice (both fields then share one key of the table). Input: a flag byte, the
// description up to a zero byte, the record's name up to a zero byte, the
// packet's data.

#include "LuaFuzzState.h"

#include "client-kernel/Protocal.h"

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

const char* const kPrelude = R"lua(
protocal = require("protocal")
p = protocal.create()
local function bytes(c)
  if c == nil then return nil end
  c:resetread()
  local s = {}
  for i = 1, c:getlen() do s[i] = string.char(c:readbyte()) end
  return table.concat(s)
end
function fuzz_load(text)
  proto0 = "{}"
  protocal.LoadAllProtocal({0})
  proto0 = text
  protocal.LoadAllProtocal({0})
end
function fuzz_record(name, c, lastText, compare)
  local t = p:GetDataByFormat(name, c)
  if type(t) ~= "table" then return end
  local e1 = p:CreateDataByFormat(1, 2, t, name, lastText)
  if e1 == nil then return end
  local b1 = bytes(e1)
  local t2 = p:GetDataByFormat(name, e1)
  if type(t2) ~= "table" then
    if #b1 > 0 then error("invariant: an encoding does not decode") end
    return
  end
  local e2 = p:CreateDataByFormat(1, 2, t2, name, lastText)
  local b2 = bytes(e2)
  if compare and b2 ~= b1 then
    local function hex(s) return s and (s:gsub(".", function(c) return string.format("%02X ", c:byte()) end)) or "nil" end
    error("invariant: encode(decode(encode(t))) differs from encode(t): " .. hex(b1) .. "| " .. hex(b2))
  end
end
)lua";

// Whether an object anywhere in the value names a member twice.
bool hasDuplicateMember(const rapidjson::Value& v, int depth = 0)
{
    if (depth > 64)
        return true;
    if (v.IsArray()) {
        for (const auto& e : v.GetArray())
            if (hasDuplicateMember(e, depth + 1))
                return true;
    } else if (v.IsObject()) {
        for (auto a = v.MemberBegin(); a != v.MemberEnd(); ++a) {
            for (auto b = a + 1; b != v.MemberEnd(); ++b)
                if (a->name == b->name)
                    return true;
            if (hasDuplicateMember(a->value, depth + 1))
                return true;
        }
    }
    return false;
}

// The next field up to a zero byte (or the end).
std::string takeField(const uint8_t*& data, size_t& size)
{
    const void* zero = std::memchr(data, 0, size);
    const size_t n = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - data) : size;
    std::string field(reinterpret_cast<const char*>(data), n);
    const size_t used = zero ? n + 1 : n;
    data += used;
    size -= used;
    return field;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t flags = 0;
    if (!fuzzsupport::takeSelector(data, size, flags))
        return 0;
    std::string description = takeField(data, size);
    const std::string name = takeField(data, size);
    if (size > 16000)
        return 0;
    rapidjson::Document parsed;
    parsed.Parse(description.data(), description.size());
    const bool compare = parsed.HasParseError() || !hasDuplicateMember(parsed);
    if (flags & 1)
        description = veved2d::protocalPackText(description);

    fuzzsupport::LuaFuzzState lua(kPrelude);
    lua_pushlstring(lua.L, description.data(), description.size());
    lua.call("fuzz_load", 1);
    lua_pushstring(lua.L, name.c_str());
    lua.pushReceived(100, 1, data, static_cast<uint16_t>(size));
    lua_pushboolean(lua.L, (flags & 2) != 0);
    lua_pushboolean(lua.L, compare);
    lua.call("fuzz_record", 4);
    return 0;
}

// Script reads from a received packet: a cc.CCmd_Data made as the kernel
// makes it from a packet's data, read by a sequence of the class's read
// functions. Input: the number of reads, one byte per read choosing the
// function (and a string's length), then the packet's data.

#include "LuaFuzzState.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Each read that answers moves the cursor by its width; none moves it
// past the length; a failed read leaves it.
const char* const kPrelude = R"lua(
local reads = {
  {"readbool", 1}, {"readbyte", 1}, {"readword", 2}, {"readshort", 2}, {"readint", 4},
  {"readdword", 4}, {"readfloat", 4}, {"readdouble", 8}, {"readscore", 8}, {"readstring", 0},
  {"resetread", 0}, {"readstring", -1},
}
function fuzz_reads(c, ops)
  local len = c:getlen()
  for i = 1, #ops do
    local op = ops:byte(i)
    local r = reads[op % #reads + 1]
    local before = c:getcurlen()
    local value
    if r[1] == "readscore" then
      value = c:readscore(cc.Integer64:new())
    elseif r[1] == "readstring" and r[2] == 0 then
      value = c:readstring(math.floor(op / 16))
    elseif r[1] == "readstring" then
      value = c:readstring()
    else
      value = c[r[1]](c)
    end
    local after = c:getcurlen()
    if after > len then error("invariant: cursor " .. after .. " past length " .. len) end
    if r[1] == "resetread" then
      if after ~= 0 then error("invariant: resetread left the cursor at " .. after) end
    elseif value == nil then
      if after ~= before then error("invariant: a failed " .. r[1] .. " moved the cursor") end
    elseif r[1] == "readstring" then
      if #value > 1023 then error("invariant: readstring gave " .. #value .. " bytes") end
      if r[2] == 0 and after - before ~= 2 * math.floor(op / 16) then error("invariant: readstring width") end
      if r[2] == -1 and after ~= len then error("invariant: readstring() left bytes") end
    elseif after - before ~= r[2] then
      error("invariant: " .. r[1] .. " moved the cursor by " .. (after - before))
    end
  end
end
)lua";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t count = data[0] % 64;
    if (size < 1 + count)
        return 0;
    const std::string ops(reinterpret_cast<const char*>(data + 1), count);
    const uint8_t* packet = data + 1 + count;
    const size_t packetLength = size - 1 - count;
    if (packetLength > 16376 - 8)
        return 0;
    fuzzsupport::LuaFuzzState lua(kPrelude);
    lua.pushReceived(100, 1, packet, static_cast<uint16_t>(packetLength));
    lua_pushlstring(lua.L, ops.data(), ops.size());
    lua.call("fuzz_reads", 2);
    return 0;
}

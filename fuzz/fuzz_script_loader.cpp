// Script files as the loader unwraps them, up to the bytes it hands to Lua
// (Lua's own compiler and bytecode loader are not ours and not run). The
// selector's low two bits choose how the rest is stored: 0 as it stands, 1
// encrypted with the target's key behind its sign, 2 scrambled, 3 encrypted
// and then scrambled. The stored forms the target builds itself must come
// back as the input, less a leading UTF-8 mark.

#include "FuzzSupport.h"
#include "scripting/lua-engine/TestScrambler.h"

#include "engine/base/codecs/xxtea.h"
#include "scripting/lua-engine/LuaStack.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace veved2d;

namespace {

const char kKey[] = "fuzz-script-key!";
const char kSign[] = "FUZZSIGN";

std::string encrypt(const std::string& plain)
{
    size_t length = 0;
    unsigned char* cipher = xxteaEncrypt(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                                         reinterpret_cast<const unsigned char*>(kKey), sizeof kKey - 1, &length);
    std::string out(kSign);
    if (cipher)
        out.append(reinterpret_cast<const char*>(cipher), length);
    std::free(cipher);
    return out;
}

LuaStack* stack()
{
    static LuaStack* s = [] {
        LuaStack* created = LuaStack::create();
        created->retain();
        created->setScriptKeyAndSign(kKey, sizeof kKey - 1, kSign, sizeof kSign - 1);
        return created;
    }();
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t selector = 0;
    if (!fuzzsupport::takeSelector(data, size, selector))
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const int mode = selector & 3;
    std::string stored = input;
    if (mode & 1)
        stored = encrypt(stored);
    if (mode & 2)
        stored = luatest::scramble(stored, static_cast<unsigned char>(selector >> 2),
                                   static_cast<unsigned char>(selector * 37));

    // The loader hands over a buffer of exactly the file's size.
    char* chunk = static_cast<char*>(std::malloc(stored.size() ? stored.size() : 1));
    std::memcpy(chunk, stored.data(), stored.size());
    LuaStack::ChunkText text;
    const bool unwrapped = stack()->unwrapChunk(chunk, static_cast<int>(stored.size()), text);
    if (unwrapped) {
        FUZZ_CHECK(text.size >= 0 && text.text != nullptr);
        fuzzsupport::touch(text.text, static_cast<size_t>(text.size));
    }
    // Empty plaintext has no encrypted form (it stays the bare sign), and a
    // plain text that starts with the sign reads as encrypted.
    const bool signedLook = input.compare(0, sizeof kSign - 1, kSign) == 0;
    if (mode != 0 && !((mode & 1) && input.empty()) && !(mode == 2 && signedLook)) {
        std::string expected = input;
        if (expected.compare(0, 3, "\xEF\xBB\xBF") == 0)
            expected.erase(0, 3);
        FUZZ_CHECK(unwrapped);
        FUZZ_CHECK(std::string(text.text, static_cast<size_t>(text.size)) == expected);
    }
    std::free(chunk);
    return 0;
}

/*
 * Supplies the parameters and arithmetic for unscrambling script files, but changes no script
 * bytes itself. The magic and the added constants are loaded once, with settings overriding
 * build-time values and unusable settings logged and ignored. The other functions compute the
 * amount added at a changed position and the number of blocks to process.
 */
#include "scripting/lua-engine/ScriptScramble.h"

#include "VevedBuildSettings.h"
#include "engine/base/Log.h"
#include "engine/base/settings/SettingsFile.h"

#include <string>

namespace veved2d {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool parseMagic(const std::string& text, unsigned char* magic)
{
    if (text.size() != 2 * kScrambleMagicLength)
        return false;
    // Parses into a local buffer so that a bad digit halfway leaves magic untouched;
    // loadScrambleFormat relies on this to keep the built-in value. The digits "1f" become 1 * 16
    // + 15 = 31.
    unsigned char parsed[kScrambleMagicLength];
    for (int i = 0; i < kScrambleMagicLength; ++i) {
        const int high = hexDigit(text[2 * i]);
        const int low = hexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        parsed[i] = static_cast<unsigned char>(high * 16 + low);
    }
    for (int i = 0; i < kScrambleMagicLength; ++i)
        magic[i] = parsed[i];
    return true;
}

unsigned char byteSetting(const char* key, unsigned int builtIn)
{
    const uint32_t value = settings::lookupUInt32(key, builtIn);
    // Checked before the cast, which would silently turn 256 into 0.
    if (value > 255) {
        log("Setting %s must be 0..255; the built-in value is used", key);
        return static_cast<unsigned char>(builtIn);
    }
    return static_cast<unsigned char>(value);
}

ScrambleFormat loadScrambleFormat()
{
    ScrambleFormat format{};
    parseMagic(VEVED_SCRAMBLE_MAGIC, format.magic);
    std::string text;
    if (settings::lookup("VEVED_SCRAMBLE_MAGIC", text) && !parseMagic(text, format.magic))
        log("Setting VEVED_SCRAMBLE_MAGIC must be 12 hexadecimal digits; the built-in value is used");
    format.add[0] = byteSetting("VEVED_SCRAMBLE_ADD_0", VEVED_SCRAMBLE_ADD_0);
    format.add[1] = byteSetting("VEVED_SCRAMBLE_ADD_1", VEVED_SCRAMBLE_ADD_1);
    format.add[2] = byteSetting("VEVED_SCRAMBLE_ADD_2", VEVED_SCRAMBLE_ADD_2);
    format.qAdd = byteSetting("VEVED_SCRAMBLE_Q_ADD", VEVED_SCRAMBLE_Q_ADD);
    return format;
}

} // namespace

const ScrambleFormat& scrambleFormat()
{
    // Initialised on the first call only, so later changes to the settings have no effect.
    static const ScrambleFormat format = loadScrambleFormat();
    return format;
}

// Here i is an index into kScrambleChanged, not a byte position: i = 3 stands for position 9.
unsigned char scrambleDelta(const ScrambleFormat& format, int i, unsigned char p, unsigned char q)
{
    switch (i) {
    case 0:
    case 1:
    case 2:
        return format.add[i];
    case 3:
        // Negation modulo 256: q = 1 gives 255, and q = 0 gives 256, which the cast wraps to 0.
        return static_cast<unsigned char>(256 - q);
    case 4:
        return p;
    case 5:
        return static_cast<unsigned char>(p + q);
    default:
        return static_cast<unsigned char>(q + format.qAdd);
    }
}

int scrambleBlockCount(int payloadLength)
{
    if (payloadLength <= kScrambleTailAllowance)
        return 0;
    // Rounds up: 16 and 31 bytes give 1 block, 32 give 2. Up to 15 bytes at the end stay as they
    // are.
    return (payloadLength - kScrambleTailAllowance + kScrambleBlockLength - 1) / kScrambleBlockLength;
}

} // namespace veved2d

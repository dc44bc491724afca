#pragma once

// The error texts of generated bindings as evalLua shows them.

#include <string>

namespace testsupport {

inline std::string countText(const std::string& context, int argc, int expected, const char* tail)
{
    return "<error: " + context + " has wrong number of arguments: " + std::to_string(argc) + ", was expecting "
           + std::to_string(expected) + tail + ">";
}
// Methods and constructors.
inline std::string methodCount(const std::string& context, int argc, int expected)
{
    return countText(context, argc, expected, " \n");
}
// Static functions with one form.
inline std::string staticCount(const std::string& context, int argc, int expected)
{
    return countText(context, argc, expected, "\n ");
}
// Static functions with several forms.
inline std::string overloadedCount(const std::string& context, int argc, int expected)
{
    return countText(context, argc, expected, "");
}
inline std::string invalidArgs(const std::string& cName)
{
    return "<error: invalid arguments in function 'lua_veved2er_" + cName + "'>";
}

} // namespace testsupport

// The C++ type names the Lua API reference gives kinds and values that
// have no name of their own.

#include "scripting/lua-bindings/binder/Binder.h"

#include <cxxabi.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <typeinfo>

namespace veved2d {
namespace binder {
namespace detail {

std::string typeShortName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    // Qualifiers ("veved2d::", "(anonymous namespace)::", "Widget::") and
    // ABI tags go; the standard string is "string".
    static const std::regex qualifier(R"((\(anonymous namespace\)|[A-Za-z_][A-Za-z0-9_]*)::)");
    static const std::regex abiTag(R"(\[abi:[a-z0-9]+\])");
    static const std::regex text(R"(basic_string<char, char_traits<char>, allocator<char> >)");
    name = std::regex_replace(name, qualifier, "");
    name = std::regex_replace(name, abiTag, "");
    return std::regex_replace(name, text, "string");
}

} // namespace detail
} // namespace binder
} // namespace veved2d

// cc.FileUtils: the file-system singleton's rows, in their registration
// order. Every method acts on the current instance.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/platform/files/FileUtils.h"
#include "scripting/lua-bindings/binder/BinderSingleton.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace veved2d {

namespace luacc_fileutils {

using namespace binder;
using FU = FileUtils;
using S = const std::string&;
using Strings = std::vector<std::string>;
// A completion callback that receives one value of type R. The std::function type must agree with
// the engine signature it is paired with: Done<bool> goes with std::function<void(bool)>, and the
// asynchronous getFileSize needs Done<long>.
template <class R>
using Done = Callback<std::function<void(R)>>;
// Fn is the engine member and Ks are its argument kinds in parameter order:
// Cur<&FU::fullPathForFilename, Str> converts one string and calls that member. The instance comes
// from getInstance, not from the object the script holds.
template <auto Fn, class... Ks>
using Cur = OnCurrent<&FU::getInstance, Fn, Ks...>;

// The length is clamped to the text's bytes.
ValueMap valueMapFromData(FU*, const std::string& text, int length)
{
    // The unnamed first parameter is the object the script called on. It goes unused, so this
    // helper follows the same current-instance rule as the Cur rows.
    FU* current = FU::getInstance();
    // Without a current instance the result is an empty map and the engine is not called.
    if (!current)
        return ValueMap();
    // The inner min caps the length at the text's size and the outer max lifts negatives to zero.
    // For a text of 10 bytes, 25 becomes 10, 4 stays 4 and -3 becomes 0. The cast is needed
    // because std::min takes two arguments of one type.
    length = std::max(0, std::min(length, static_cast<int>(text.size())));
    // The pointer and length go together, so the text may contain zero bytes. The pointer refers
    // to the text's own storage, which stays alive until this call returns.
    return current->getValueMapFromData(text.data(), length);
}

// Only nil passes as the list (it has no Lua class): nothing to fill.
void listRecursivelyInto(FU*, const std::string& dirPath, Strings* files)
{
    // As in valueMapFromData, the object passed from Lua is ignored and the instance is looked up
    // on every call.
    FU* current = FU::getInstance();
    // Both pointers must be set before the engine runs; a nil list therefore makes the whole call
    // a no-op, without even walking the directory.
    if (current && files)
        current->listFilesRecursively(dirPath, files);
}

// Where the engine overloads a name, overload<...> must repeat the exact signature, const
// included, down to by-value parameters such as the std::string in the asynchronous
// writeStringToFile. Most such pairs differ in argument count: removeFile(path) returns a bool,
// removeFile(path, callback) reports through the callback. In renameFile two forms take three
// arguments, so the third decides: a string selects the directory-and-names form, a function the
// asynchronous one. Opt<Bool, false> restates a default that a member pointer does not carry. The
// two instance rows at the end are static and need no object.
const Row kFileUtilsRows[] = {
    method<FU, Cur<&FU::fullPathForFilename, Str>>("fullPathForFilename"),
    // getStringFromFile: written by hand in scripting/lua-bindings/modules/cc/platform/FileUtilsManual.cpp
    method<FU, Cur<&FU::setFilenameLookupDictionary, ValueMapT>>("setFilenameLookupDictionary"),
    method<FU, Cur<overload<void(S, std::function<void(bool)>) const>(&FU::removeFile), Str, Done<bool>>,
           Cur<overload<bool(S) const>(&FU::removeFile), Str>>("removeFile"),
    method<FU, Cur<&FU::listFilesRecursivelyAsync, Str, Done<Strings>>>("listFilesRecursivelyAsync"),
    method<FU, Cur<&FU::isAbsolutePath, Str>>("isAbsolutePath"),
    method<FU, Cur<overload<void(S, S, S, std::function<void(bool)>) const>(&FU::renameFile), Str, Str, Str, Done<bool>>,
           Cur<overload<bool(S, S) const>(&FU::renameFile), Str, Str>,
           Cur<overload<bool(S, S, S) const>(&FU::renameFile), Str, Str, Str>,
           Cur<overload<void(S, S, std::function<void(bool)>) const>(&FU::renameFile), Str, Str, Done<bool>>>(
        "renameFile"),
    method<FU, Cur<&FU::getDefaultResourceRootPath>>("getDefaultResourceRootPath"),
    method<FU, Cur<&FU::loadFilenameLookupDictionaryFromFile, Str>>("loadFilenameLookup",
                                                                     "loadFilenameLookupDictionaryFromFile"),
    method<FU, Cur<&FU::isPopupNotify>>("isPopupNotify"),
    method<FU, Cur<&FU::getValueVectorFromFile, Str>>("getValueVectorFromFile"),
    method<FU, Cur<&FU::getSearchPaths>>("getSearchPaths"),
    method<FU, Cur<&FU::writeToFile, ValueMapT, Str>>("writeToFile"),
    method<FU, Cur<&FU::getOriginalSearchPaths>>("getOriginalSearchPaths"),
    method<FU, Cur<&FU::getNewFilename, Str>>("getNewFilename"),
    method<FU, Cur<&FU::listFiles, Str>>("listFiles"),
    method<FU, Cur<&FU::getValueMapFromFile, Str>>("getValueMapFromFile"),
    method<FU, Cur<overload<void(S, std::function<void(long)>) const>(&FU::getFileSize), Str, Done<long>>,
           Cur<overload<long(S) const>(&FU::getFileSize), Str>>("getFileSize"),
    method<FU, Func<&valueMapFromData, Str, Int>>("getValueMapFromData"),
    method<FU, Cur<overload<void(S, std::function<void(bool)>) const>(&FU::removeDirectory), Str, Done<bool>>,
           Cur<overload<bool(S) const>(&FU::removeDirectory), Str>>("removeDirectory"),
    method<FU, Cur<&FU::setSearchPaths, StringsT>>("setSearchPaths"),
    method<FU, Cur<overload<void(std::string, S, std::function<void(bool)>) const>(&FU::writeStringToFile), Str,
                   Str, Done<bool>>,
           Cur<overload<bool(S, S) const>(&FU::writeStringToFile), Str, Str>>("writeStringToFile"),
    method<FU, Cur<&FU::setSearchResolutionsOrder, StringsT>>("setSearchResolutionsOrder"),
    method<FU, Cur<&FU::addSearchResolutionsOrder, Str, Opt<Bool, false>>>("addSearchResolutionsOrder"),
    method<FU, Cur<&FU::addSearchPath, Str, Opt<Bool, false>>>("addSearchPath"),
    method<FU, Cur<overload<void(ValueVector, S, std::function<void(bool)>) const>(&FU::writeValueVectorToFile),
                   ValueVectorT, Str, Done<bool>>,
           Cur<overload<bool(const ValueVector&, S) const>(&FU::writeValueVectorToFile), ValueVectorT, Str>>(
        "writeValueVectorToFile"),
    method<FU, Cur<overload<void(S, std::function<void(bool)>) const>(&FU::isFileExist), Str, Done<bool>>,
           Cur<overload<bool(S) const>(&FU::isFileExist), Str>>("isFileExist"),
    method<FU, Cur<&FU::purgeCachedEntries>>("purgeCachedEntries"),
    method<FU, Cur<&FU::fullPathFromRelativeFile, Str, Str>>("fullPathFromRelativeFile"),
    method<FU, Cur<&FU::getSuitableFOpen, Str>>("getSuitableFOpen"),
    method<FU, Cur<overload<void(ValueMap, S, std::function<void(bool)>) const>(&FU::writeValueMapToFile),
                   ValueMapT, Str, Done<bool>>,
           Cur<overload<bool(const ValueMap&, S) const>(&FU::writeValueMapToFile), ValueMapT, Str>>(
        "writeValueMapToFile"),
    method<FU, Cur<&FU::getFileExtension, Str>>("getFileExtension"),
    method<FU, Cur<&FU::setWritablePath, Str>>("setWritablePath"),
    method<FU, Cur<&FU::setPopupNotify, Bool>>("setPopupNotify"),
    method<FU, Cur<overload<void(S, std::function<void(bool)>) const>(&FU::isDirectoryExist), Str, Done<bool>>,
           Cur<overload<bool(S) const>(&FU::isDirectoryExist), Str>>("isDirectoryExist"),
    method<FU, Cur<&FU::setDefaultResourceRootPath, Str>>("setDefaultResourceRootPath"),
    method<FU, Cur<&FU::getSearchResolutionsOrder>>("getSearchResolutionsOrder"),
    method<FU, Cur<overload<void(S, std::function<void(bool)>) const>(&FU::createDirectory), Str, Done<bool>>,
           Cur<overload<bool(S) const>(&FU::createDirectory), Str>>("createDirectory"),
    method<FU, Cur<&FU::listFilesAsync, Str, Done<Strings>>>("listFilesAsync"),
    method<FU, Cur<&FU::getWritablePath>>("getWritablePath"),
    method<FU, Func<&listRecursivelyInto, Str, ValuePtr<Strings>>>("listFilesRecursively"),
    function<FU, Static<&FU::destroyInstance>>("destroyInstance"),
    function<FU, Static<&FU::getInstance>>("getInstance"),
};

} // namespace luacc_fileutils

// The short alias FU and the binder names are local to luacc_fileutils, so the full class name and
// prefixes are used here.
const binder::ClassTable kCc_FileUtils = binder::classTable<FileUtils>("", luacc_fileutils::kFileUtilsRows);

} // namespace veved2d

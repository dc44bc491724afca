#include "scripting/lua-bindings/modules/ccs/StudioModules.h"

#include "scripting/lua-bindings/modules/cc/builder/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/extensions/Catalogue.h"
#include "scripting/lua-bindings/modules/ccs/Catalogue.h"

namespace veved2d {

// Also the class sets that the cc table takes from the studio, builder and
// extension catalogues (csloader, builder, extension): one place for the
// lists' shared helpers.
namespace {
// Every list ends in a null entry, so that an empty catalogue still makes
// an array.
#define VEVED_MODULE_SKIP(Class)
#define VEVED_MODULE_NAME(Class) #Class,
#define VEVED_STUDIO_ENTRY(Class) &kStudio_##Class,
#define VEVED_BUILDER_ENTRY(Class) &kBuilder_##Class,
#define VEVED_EXTENSION_ENTRY(Class) &kExtension_##Class,
const binder::ClassTable* const kStudioList[] = {VEVED_STUDIO_CLASSES(VEVED_STUDIO_ENTRY, VEVED_MODULE_SKIP) nullptr};
const binder::ClassTable* const kCsLoaderList[] = {
    VEVED_CSLOADER_CLASSES(VEVED_STUDIO_ENTRY, VEVED_MODULE_SKIP) nullptr};
const binder::ClassTable* const kBuilderList[] = {
    VEVED_BUILDER_CLASSES(VEVED_BUILDER_ENTRY, VEVED_MODULE_SKIP) nullptr};
const binder::ClassTable* const kExtensionList[] = {
    VEVED_EXTENSION_CLASSES(VEVED_EXTENSION_ENTRY, VEVED_MODULE_SKIP) nullptr};

#undef VEVED_STUDIO_ENTRY
#undef VEVED_BUILDER_ENTRY
#undef VEVED_EXTENSION_ENTRY

template <size_t N>
constexpr size_t classCount(const binder::ClassTable* const (&)[N])
{
    return N - 1;
}
} // namespace

const binder::ModuleTable kStudioModule = {"ccs", "lua_veved2er_studio_", kStudioList, classCount(kStudioList)};
const binder::ModuleTable kCsLoaderModule = {"cc", "lua_veved2er_csloader_", kCsLoaderList,
                                             classCount(kCsLoaderList)};
const binder::ModuleTable kBuilderModule = {"cc", "lua_veved2er_vevedbuilder_", kBuilderList,
                                            classCount(kBuilderList)};
const binder::ModuleTable kExtensionModule = {"cc", "lua_veved2er_extension_", kExtensionList,
                                              classCount(kExtensionList)};

const char* const kStudioClassesToCome[] = {VEVED_STUDIO_CLASSES(VEVED_MODULE_SKIP, VEVED_MODULE_NAME) nullptr};
const char* const kCsLoaderClassesToCome[] = {VEVED_CSLOADER_CLASSES(VEVED_MODULE_SKIP, VEVED_MODULE_NAME) nullptr};
const char* const kBuilderClassesToCome[] = {VEVED_BUILDER_CLASSES(VEVED_MODULE_SKIP, VEVED_MODULE_NAME) nullptr};
const char* const kExtensionClassesToCome[] = {
    VEVED_EXTENSION_CLASSES(VEVED_MODULE_SKIP, VEVED_MODULE_NAME) nullptr};

#undef VEVED_MODULE_SKIP
#undef VEVED_MODULE_NAME

int lua_register_all_studio(lua_State* L)
{
    return binder::registerModule(L, kStudioModule);
}

int lua_register_all_csloader(lua_State* L)
{
    return binder::registerModule(L, kCsLoaderModule);
}

int lua_register_all_builder(lua_State* L)
{
    return binder::registerModule(L, kBuilderModule);
}

int lua_register_all_extension(lua_State* L)
{
    return binder::registerModule(L, kExtensionModule);
}

} // namespace veved2d

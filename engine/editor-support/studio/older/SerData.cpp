/*
 * Gives component readers one view of a scene record, whether it is a JSON object or a run of
 * binary child nodes, and meters the files those components read. The positional helpers build on
 * serDataChild, which does the bounds check, and a nested record carries its parent's loader and
 * files along, so reads inside it are counted too.
 */
#include "engine/editor-support/studio/older/SerData.h"

#include "engine/editor-support/studio/format/BinaryFileLoader.h"
#include "engine/editor-support/studio/older/StudioJson.h"
#include "engine/platform/files/FileUtils.h"

#include <cstdlib>

namespace vevedstudio {

bool loadBinaryFile(const std::string& fileName, veved2d::Data& data, BinaryFileLoader& loader)
{
    auto* files = veved2d::FileUtils::getInstance();
    data = files->getDataFromFile(files->fullPathForFilename(fileName));
    if (data.isNull() || data.getSize() == 0)
        return false;
    return loader.loadBuffer(data.getBytes(), static_cast<size_t>(data.getSize()));
}

void ComponentFiles::begin()
{
    // Only an outermost read forgets the known sizes and keys; a nested one reuses them. The test
    // comes before _budget.begin(), because from there on a read is running.
    if (!_budget.inRead())
        _known.clear();
    _budget.begin();
}

bool ComponentFiles::admit(const std::string& fullPath, bool cached)
{
    // Counted with the key of empty content and zero bytes, so the file is not loaded just to
    // measure it.
    if (cached)
        return _budget.admitKnownFile(fullPath, veved2d::ReadBudget::contentKey(nullptr, 0), 0, "SceneReader");
    auto it = _known.find(fullPath);
    if (it == _known.end()) {
        const veved2d::Data data = veved2d::FileUtils::getInstance()->getDataFromFile(fullPath);
        // A file without data is remembered as zero bytes, so later components naming it do not
        // load it again.
        const size_t bytes = data.isNull() ? 0 : static_cast<size_t>(data.getSize());
        it = _known.emplace(fullPath, Known{veved2d::ReadBudget::contentKey(data.getBytes(), bytes), bytes}).first;
    }
    return _budget.admitKnownFile(fullPath, it->second.key, it->second.bytes, "SceneReader");
}

BinaryNode* serDataChild(const SerData* data, int n)
{
    if (!data || !data->node || !data->loader || n < 0 || n >= data->childCount)
        return nullptr;
    // Siblings lie next to each other in memory: with childCount 3, n may be 0 to 2.
    return data->node + n;
}

const char* serDataValue(const SerData* data, int n)
{
    BinaryNode* child = serDataChild(data, n);
    return child ? child->getValue(data->loader) : nullptr;
}

SerData serDataChildren(const SerData* data, int n)
{
    SerData children;
    BinaryNode* child = serDataChild(data, n);
    if (child && child->getChildCount() > 0) {
        children.node = child->getChildArray(data->loader);
        children.loader = data->loader;
        children.childCount = child->getChildCount();
        children.files = data->files;
    }
    return children;
}

bool serDataNames(const SerData* data, std::string& className, std::string& name)
{
    if (serDataEmpty(data))
        return false;
    const char* cls = nullptr;
    const char* own = nullptr;
    if (data->json) {
        cls = studioJson()->getStringValue(*data->json, "classname");
        own = studioJson()->getStringValue(*data->json, "name");
    } else {
        cls = serDataValue(data, 1);
        own = serDataValue(data, 2);
    }
    if (!cls)
        return false;
    className = cls;
    name = own ? own : cls;
    return true;
}

SerFileData serDataFile(const SerData* data, int binaryChild)
{
    SerFileData file;
    if (data->json) {
        if (!data->json->IsObject())
            return file;
        const auto member = data->json->FindMember("fileData");
        if (member == data->json->MemberEnd() || !member->value.IsObject())
            return file;
        const rapidjson::Value& dic = member->value;
        file.present = true;
        file.path = studioJson()->getStringValue(dic, "path");
        file.plist = studioJson()->getStringValue(dic, "plistFile");
        file.resourceType = studioJson()->getIntValue(dic, "resourceType", -1);
        return file;
    }
    const SerData children = serDataChildren(data, binaryChild);
    if (!children.node)
        return file;
    file.present = true;
    file.path = serDataValue(&children, 0);
    file.plist = serDataValue(&children, 1);
    // Text that is not a number gives 0, while a missing third child leaves the type at -1.
    if (const char* type = serDataValue(&children, 2))
        file.resourceType = std::atoi(type);
    return file;
}

} // namespace vevedstudio

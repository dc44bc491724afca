#include "engine/editor-support/studio/format/CsbConverter.h"

#include "engine/editor-support/studio/format/CsbVerifier.h"

namespace vevedstudio {

namespace {
CsbConverter* g_converter = nullptr;
}

CsbConverter* CsbConverter::getInstance()
{
    if (!g_converter)
        g_converter = new CsbConverter();
    return g_converter;
}

void CsbConverter::destroyInstance()
{
    delete g_converter;
    g_converter = nullptr;
}

CsbConverter::CsbConverter() = default;

int CsbConverter::getResourceType(const std::string& type) const
{
    if (type == "Normal" || type == "Default")
        return 0;
    if (type == "MarkedSubImage" && isSimulator)
        return 0;
    return 1;
}

std::string CsbConverter::aliasClassName(const std::string& name)
{
    return csb::aliasClassName(name);
}

void CsbConverter::addTexture(flatbuffers::FlatBufferBuilder* builder, const std::string& plist)
{
    textureList.push_back(builder->CreateString(plist));
}

} // namespace vevedstudio

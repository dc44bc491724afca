/*
 * Turns the older editor's interface files, JSON or binary, into widget trees. Both entry points
 * note the file's folder, find its version text, weigh it with getVersionInteger and hand the
 * whole document to the property reader of that generation, which builds the tree. The singleton
 * also holds what those readers share during and after a read: the folder, the design size of each
 * file, and the object and callback of custom widget classes. Custom classes have to be registered
 * before a file that uses them is read.
 */
#include "engine/editor-support/studio/older/GUIReader.h"

#include "engine/base/Director.h"
#include "engine/base/Utils.h"
#include "engine/editor-support/studio/actions/ActionManagerEx.h"
#include "engine/editor-support/studio/armature/JsonValueReader.h"
#include "engine/editor-support/studio/format/BinaryFileLoader.h"
#include "engine/editor-support/studio/older/SerData.h"
#include "engine/editor-support/studio/older/StudioJson.h"
#include "engine/editor-support/studio/readers/ReaderRecords.h"
#include "engine/editor-support/studio/readers/widgets/WidgetReaderProtocol.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"
#include "engine/ui/controls/Button.h"
#include "engine/ui/controls/CheckBox.h"
#include "engine/ui/controls/ImageView.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/scroll/ListView.h"
#include "engine/ui/controls/LoadingBar.h"
#include "engine/ui/scroll/PageView.h"
#include "engine/ui/scroll/ScrollView.h"
#include "engine/ui/controls/Slider.h"
#include "engine/ui/text/Text.h"
#include "engine/ui/text/TextAtlas.h"
#include "engine/ui/text/TextBMFont.h"
#include "engine/ui/text/TextField.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vevedstudio {

using veved2d::ObjectFactory;
using veved2d::Size;
using veved2d::ui::Widget;

namespace {

// Made on first use and owned here; destroyInstance deletes it directly.
GUIReader* s_guiReader = nullptr;

// Keeps the slash, so a resource name can be appended as it is: "ui/menu.json" gives "ui/", and
// "menu.json" gives "".
std::string directoryOf(const std::string& fileName)
{
    const size_t slash = fileName.find_last_of('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

// The first child of a binary node with the given name, or null.
BinaryNode* childNamed(BinaryFileLoader* loader, BinaryNode* node, const char* name)
{
    const int count = node->getChildCount();
    for (int i = 0; i < count; ++i) {
        BinaryNode* child = node->getChild(loader, i);
        if (child && std::strcmp(child->getName(loader), name) == 0)
            return child;
    }
    return nullptr;
}

} // namespace

GUIReader* GUIReader::getInstance()
{
    if (!s_guiReader)
        s_guiReader = new GUIReader();
    return s_guiReader;
}

// Custom registrations, design sizes and the file path go with the instance; the next getInstance
// starts with only the standard widgets.
void GUIReader::destroyInstance()
{
    delete s_guiReader;
    s_guiReader = nullptr;
}

// Constructing each TInfo is what registers the creator; the temporary itself is dropped. The
// names must match the class names the property readers ask the factory for.
GUIReader::GUIReader()
{
    registerWidgetReaders();
    using namespace veved2d::ui;
    ObjectFactory::TInfo("Button", &Button::createInstance);
    ObjectFactory::TInfo("CheckBox", &CheckBox::createInstance);
    ObjectFactory::TInfo("ImageView", &ImageView::createInstance);
    ObjectFactory::TInfo("Text", &Text::createInstance);
    ObjectFactory::TInfo("TextAtlas", &TextAtlas::createInstance);
    ObjectFactory::TInfo("TextBMFont", &TextBMFont::createInstance);
    ObjectFactory::TInfo("LoadingBar", &LoadingBar::createInstance);
    ObjectFactory::TInfo("Slider", &Slider::createInstance);
    ObjectFactory::TInfo("TextField", &TextField::createInstance);
    ObjectFactory::TInfo("Layout", &Layout::createInstance);
    ObjectFactory::TInfo("ListView", &ListView::createInstance);
    ObjectFactory::TInfo("PageView", &PageView::createInstance);
    ObjectFactory::TInfo("ScrollView", &ScrollView::createInstance);
}

int GUIReader::getVersionInteger(const char* str)
{
    if (!str)
        return 0;
    std::string rest = str;
    if (rest.size() < 7)
        return 0;
    std::string parts[4];
    for (int i = 0; i < 3; ++i) {
        const size_t dot = rest.find('.');
        parts[i] = rest.substr(0, dot);
        if (dot == std::string::npos)
            rest = rest.substr(0, rest.empty() ? 0 : rest.size() - 1);
        else
            rest = rest.substr(dot + 1);
    }
    parts[3] = rest.substr(0, rest.find('.'));
    // In 64 bits from parts cut to the int range, then clamped: a huge
    // version still reads as the newest.
    auto part = [&parts](int i) {
        // strtoll stops at the first character that is no digit and gives 0 for a part without
        // digits. With each part cut to int, the largest product, about 2.1e12, cannot overflow 64
        // bits.
        const long long v = std::strtoll(parts[i].c_str(), nullptr, 10);
        return std::min<long long>(std::max<long long>(v, INT_MIN), INT_MAX);
    };
    const long long sum = part(0) * 1000 + part(1) * 100 + part(2) * 10 + part(3);
    return static_cast<int>(std::min<long long>(std::max<long long>(sum, INT_MIN), INT_MAX));
}

// Two entries per file, such as "a.jsonwidth" and "a.jsonheight"; storing again overwrites them. A
// lookup needs the name spelled exactly as it was stored.
void GUIReader::storeFileDesignSize(const char* fileName, const Size& size)
{
    const std::string name = fileName ? fileName : "";
    _fileDesignSizes[name + "width"] = veved2d::Value(size.width);
    _fileDesignSizes[name + "height"] = veved2d::Value(size.height);
}

Size GUIReader::getFileDesignSize(const char* fileName) const
{
    const std::string name = fileName ? fileName : "";
    const auto w = _fileDesignSizes.find(name + "width");
    const auto h = _fileDesignSizes.find(name + "height");
    if (w == _fileDesignSizes.end() || h == _fileDesignSizes.end())
        return Size(0, 0);
    return Size(w->second.asFloat(), h->second.asFloat());
}

void GUIReader::registerTypeAndCallBack(const std::string& classType, ObjectFactory::Instance ins,
                                        veved2d::Ref* object, SEL_ParseEvent callBack)
{
    registerParse(ObjectFactory::TInfo(classType, ins), object, callBack);
}

void GUIReader::registerTypeAndCallBack(const std::string& classType, const ObjectFactory::InstanceFunc& ins,
                                        veved2d::Ref* object, SEL_ParseEvent callBack)
{
    registerParse(ObjectFactory::TInfo(classType, ins), object, callBack);
}

// emplace leaves an existing entry alone. Object and callback are kept separately, so one
// registration may supply the object and a later one the callback.
void GUIReader::registerParse(const ObjectFactory::TInfo& type, veved2d::Ref* object, SEL_ParseEvent callBack)
{
    if (object)
        _mapObject.emplace(type._class, object);
    if (callBack)
        _mapParseSelector.emplace(type._class, callBack);
}

// Null has two causes: the type was never registered with an object, or the object has since been
// destroyed, as the map holds it weakly.
veved2d::Ref* GUIReader::getParseObject(const std::string& classType) const
{
    const auto it = _mapObject.find(classType);
    return it == _mapObject.end() ? nullptr : it->second.get();
}

SEL_ParseEvent GUIReader::getParseCallBack(const std::string& classType) const
{
    const auto it = _mapParseSelector.find(classType);
    return it == _mapParseSelector.end() ? nullptr : it->second;
}

Widget* GUIReader::widgetFromJsonFile(const char* fileName)
{
    const std::string name = fileName ? fileName : "";
    // Set before the property reader runs, because the widget readers take their resource prefix
    // from it. It stays set after the read.
    _filePath = directoryOf(name);
    const std::string text = veved2d::FileUtils::getInstance()->getStringFromFile(name);
    rapidjson::Document doc;
    parseStudioJson(doc, text);
    const char* version = studioJson()->getStringValue(doc, "version");
    std::unique_ptr<WidgetPropertiesReader> reader;
    // A missing version selects the early reader, as does one that weighs less than 250. The
    // reader is deleted on return; the widget outlives it because it is autoreleased.
    if (version && getVersionInteger(version) >= 250)
        reader.reset(new WidgetPropertiesReader0300());
    else
        reader.reset(new WidgetPropertiesReader0250());
    return reader->createWidget(doc, _filePath.c_str(), name.c_str());
}

Widget* GUIReader::widgetFromBinaryFile(const char* fileName)
{
    const std::string name = fileName ? fileName : "";
    _filePath = directoryOf(name);
    veved2d::Data data;
    BinaryFileLoader loader;
    if (!loadBinaryFile(name, data, loader))
        return nullptr;
    BinaryNode* root = loader.rootNode();
    if (!root)
        return nullptr;
    const int rootType = root->getType(&loader);
    if (rootType != BinaryNode::kObject && rootType != BinaryNode::kArray)
        return nullptr;

    // An empty version text and an absent version node both lead to the early reader, the second
    // because "" weighs 0. That reader's createWidgetFromBinary returns null, so a binary file
    // yields a widget only from version 250 on.
    bool early = false;
    std::string version;
    if (BinaryNode* v = childNamed(&loader, root, "version")) {
        const char* text = v->getValue(&loader);
        if (!text || !*text)
            early = true;
        else
            version = text;
    }
    std::unique_ptr<WidgetPropertiesReader> reader;
    if (early || getVersionInteger(version.c_str()) <= 249)
        reader.reset(new WidgetPropertiesReader0250());
    else
        reader.reset(new WidgetPropertiesReader0300());
    return reader->createWidgetFromBinary(&loader, root, name.c_str());
}

} // namespace vevedstudio

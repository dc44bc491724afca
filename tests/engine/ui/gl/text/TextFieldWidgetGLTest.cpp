// The text field widget typed into through the real window's char and key
// callbacks and the text-input dispatcher, its events read frame by frame.

#include "engine/base/events/IMEDispatcher.h"
#include "engine/scene2d/text/FontAtlasCache.h"
#include "engine/scene2d/text/FontFNT.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/ui/text/TextField.h"

#include "engine/scene2d/text/FntTestSupport.h"
#include "engine/ui/gl/WidgetGLSupport.h"
#include "support/GLTestFixture.h"
#include "support/TempDir.h"

#include <GLFW/glfw3.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace textfieldwidgettest {

using veved2d::IMEDispatcher;
using veved2d::Label;
using veved2d::Size;
using veved2d::Vec2;
using veved2d::ui::TextField;
using veved2d::ui::UICCTextField;
using Event = TextField::EventType;

const std::string kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kBullet = "\xe2\x80\xa2";

// The callback the view installed, read by swapping it out and back.
template <class Fn>
Fn installedCallback(GLFWwindow* window, Fn (*setter)(GLFWwindow*, Fn))
{
    Fn installed = setter(window, nullptr);
    setter(window, installed);
    return installed;
}

class TextFieldWidgetGL : public widgetgl::WidgetGLFixture {
protected:
    void SetUp() override
    {
        WidgetGLFixture::SetUp();
        window = view->getWindow();
        charCallback = installedCallback(window, glfwSetCharCallback);
        keyCallback = installedCallback(window, glfwSetKeyCallback);
    }
    // A 100 x 30 field at the window's centre, running, its events recorded.
    TextField* field()
    {
        TextField* f = TextField::create("name", kSans, 16);
        f->ignoreContentAdaptWithSize(false);
        f->setContentSize(Size(100, 30));
        f->setPosition(Vec2(80, 60));
        f->addEventListener([this](veved2d::Ref*, Event e) { events.push_back(e); });
        scene->addChild(f);
        frame();
        return f;
    }

    void type(char32_t c) { charCallback(window, static_cast<unsigned int>(c)); }
    void backspace()
    {
        keyCallback(window, GLFW_KEY_BACKSPACE, 0, GLFW_PRESS, 0);
        keyCallback(window, GLFW_KEY_BACKSPACE, 0, GLFW_RELEASE, 0);
    }
    // The events of the next frame.
    std::vector<Event> nextFrame()
    {
        events.clear();
        frame();
        return events;
    }
    static UICCTextField* rendererOf(TextField* f) { return static_cast<UICCTextField*>(f->getVirtualRenderer()); }
    static const std::string& shown(TextField* f) { return rendererOf(f)->Label::getString(); }
    static bool attached() { return IMEDispatcher::getInstance()->isAnyDelegateAttachedWithIME(); }

    GLFWwindow* window = nullptr;
    GLFWcharfun charCallback = nullptr;
    GLFWkeyfun keyCallback = nullptr;
    std::vector<Event> events;
};

TEST_F(TextFieldWidgetGL, KeystrokesBecomeOneEventOfEachKindPerFrame)
{
    TextField* f = field();
    f->setMaxLengthEnabled(true);
    f->setMaxLength(5);
    tap(Vec2(80, 60));
    EXPECT_TRUE(attached());
    EXPECT_EQ(nextFrame(), std::vector<Event>{Event::ATTACH_WITH_IME});
    EXPECT_EQ(nextFrame(), std::vector<Event>{});

    // Six keys in one frame, the second two bytes long: five fit.
    for (char32_t c : {U'a', U'\u00e9', U'c', U'd', U'e', U'f'})
        type(c);
    EXPECT_EQ(f->getString(), "a\xc3\xa9" "cde");
    EXPECT_EQ(nextFrame(), std::vector<Event>{Event::INSERT_TEXT});

    // At the limit a key inserts nothing and still gives INSERT_TEXT.
    type(U'g');
    EXPECT_EQ(f->getString(), "a\xc3\xa9" "cde");
    EXPECT_EQ(nextFrame(), std::vector<Event>{Event::INSERT_TEXT});

    // Two backspaces and a key in one frame: both kinds, deletion first.
    backspace();
    backspace();
    type(U'x');
    EXPECT_EQ(f->getString(), "a\xc3\xa9" "cx");
    EXPECT_EQ(nextFrame(), (std::vector<Event>{Event::DELETE_BACKWARD, Event::INSERT_TEXT}));

    // A paste that would overflow is cut to what fits.
    f->setMaxLength(6);
    IMEDispatcher::getInstance()->dispatchInsertText("\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad", 9);
    EXPECT_EQ(f->getString(), "a\xc3\xa9" "cx\xe4\xb8\xad\xe4\xb8\xad");
    EXPECT_EQ(nextFrame(), std::vector<Event>{Event::INSERT_TEXT});
    // The widget's size follows the text.
    EXPECT_EQ(f->getContentSize(), Size(100, 30));
}

TEST_F(TextFieldWidgetGL, NewlineAndTouchOutsideDetach)
{
    TextField* f = field();
    std::vector<int> codes;
    f->addEventCodeListener([&codes](veved2d::Ref*, int code) { codes.push_back(code); });
    tap(Vec2(80, 60));
    nextFrame();
    type(U'q');
    // A newline is never refused and detaches; no insert is reported for it.
    nextFrame();
    IMEDispatcher::getInstance()->dispatchInsertText("\n", 1);
    EXPECT_FALSE(attached());
    EXPECT_EQ(f->getString(), "q");
    EXPECT_EQ(nextFrame(), std::vector<Event>{Event::DETACH_WITH_IME});
    EXPECT_EQ(codes, (std::vector<int>{0, 2, 1}));

    // Attached again, then a touch outside the field detaches it.
    tap(Vec2(80, 60));
    EXPECT_TRUE(attached());
    EXPECT_EQ(nextFrame(), std::vector<Event>{Event::ATTACH_WITH_IME});
    tap(Vec2(5, 5));
    EXPECT_FALSE(attached());
    EXPECT_EQ(nextFrame(), std::vector<Event>{Event::DETACH_WITH_IME});

    // With the touch area on only that area attaches.
    f->setTouchAreaEnabled(true);
    f->setTouchSize(Size(20, 10));
    EXPECT_EQ(f->getTouchSize(), Size(20, 10));
    tap(Vec2(40, 60)); // inside the content, outside the area
    EXPECT_FALSE(attached());
    tap(Vec2(82, 61));
    EXPECT_TRUE(attached());
}

TEST_F(TextFieldWidgetGL, PasswordBulletsStayWithinTheLimit)
{
    TextField* f = field();
    f->setPasswordEnabled(true);
    f->setMaxLengthEnabled(true);
    f->setMaxLength(4);
    f->setString("secret");
    EXPECT_EQ(f->getString(), "secr");
    EXPECT_EQ(shown(f), kBullet + kBullet + kBullet + kBullet);

    tap(Vec2(80, 60));
    nextFrame();
    type(U'z');
    EXPECT_EQ(f->getString(), "secr");
    EXPECT_EQ(shown(f), kBullet + kBullet + kBullet + kBullet);
    EXPECT_EQ(nextFrame(), std::vector<Event>{Event::INSERT_TEXT});

    f->setPasswordStyleText("*");
    EXPECT_EQ(std::string(f->getPasswordStyleText()), "*");
    EXPECT_EQ(shown(f), "****");
    // An empty style is ignored.
    f->setPasswordStyleText("");
    EXPECT_EQ(shown(f), "****");

    backspace();
    EXPECT_EQ(f->getString(), "sec");
    EXPECT_EQ(shown(f), "***");

    // The clone: limit and password mode, the same text.
    auto* copy = static_cast<TextField*>(keep(f->clone()));
    EXPECT_TRUE(copy->isPasswordEnabled());
    EXPECT_TRUE(copy->isMaxLengthEnabled());
    EXPECT_EQ(copy->getMaxLength(), 4);
    EXPECT_EQ(copy->getString(), "sec");
    EXPECT_EQ(shown(copy), "***");
}

TEST_F(TextFieldWidgetGL, SetStringCutsByCharacters)
{
    TextField* f = field();
    struct Case {
        bool limit;
        int max;
        std::string given, kept;
    };
    const Case cases[] = {
        // Eleven characters, the second two bytes: five characters, six bytes.
        {true, 5, "a\xc3\xa9" "cdefghijk", "a\xc3\xa9" "cde"},
        {true, 5, "abc", "abc"},
        {false, 5, "abcdefgh", "abcdefgh"},
        // Not valid UTF-8: zero characters, never cut.
        {true, 2, "ab\xff\xfe" "cd", "ab\xff\xfe" "cd"},
        {true, 0, "abc", ""},
    };
    for (const Case& c : cases) {
        f->setMaxLengthEnabled(c.limit);
        f->setMaxLength(c.max);
        f->setString(c.given);
        EXPECT_EQ(f->getString(), c.kept) << c.given;
    }
    // Lowering the limit cuts the current text.
    f->setMaxLengthEnabled(true);
    f->setMaxLength(10);
    f->setString("abcdef");
    f->setMaxLength(3);
    EXPECT_EQ(f->getString(), "abc");
}

TEST_F(TextFieldWidgetGL, FontKindsBySuffix)
{
    png("page.png", 32, 16, veved2d::Color4B(255, 255, 255, 255));
    const std::string fnt = fnttest::textFnt(12, 14, "page.png", {{65, 0, 0, 10, 12, 0, 0, 11}});
    const std::string upper = dir.write("FONT.FNT", fnt);
    std::ifstream in(kSans, std::ios::binary);
    std::stringstream sans;
    sans << in.rdbuf();
    const std::string middle = dir.write("sans.fnt.ttf", sans.str());

    struct Case {
        std::string name;
        Label::LabelType type;
    };
    const Case cases[] = {
        {upper, Label::LabelType::BMFONT},
        {middle, Label::LabelType::TTF},
        {dir / "missing.fnt", Label::LabelType::SYSTEM_FONT},
        {kSans, Label::LabelType::TTF},
    };
    for (const Case& c : cases) {
        TextField* f = keep(TextField::create());
        f->setFontName(c.name);
        f->setString("A");
        EXPECT_EQ(rendererOf(f)->getLabelType(), c.type) << c.name;
        EXPECT_EQ(f->getFontName(), c.name);
    }

    // Sizes follow the kind.
    TextField* ttf = keep(TextField::create("p", kSans, 12));
    ttf->setFontSize(30);
    EXPECT_EQ(rendererOf(ttf)->getTTFConfig().fontSize, 30.0f);
    TextField* system = keep(TextField::create("p", "No Face", 12));
    system->setFontSize(30);
    EXPECT_EQ(rendererOf(system)->getSystemFontSize(), 30.0f);
    TextField* bitmap = keep(TextField::create("p", upper, 12));
    bitmap->setFontSize(30);
    EXPECT_EQ(rendererOf(bitmap)->getBMFontSize(), 30.0f);
    EXPECT_EQ(bitmap->getFontSize(), 30);
    EXPECT_EQ(bitmap->getPlaceHolder(), "p");
}

} // namespace textfieldwidgettest

/*
 * Drives text fields through the input dispatcher and checks the text they store, the text they
 * display and when they give up the input. The fixture runs a scene, and its helpers add a field
 * to it and attach it; typed text, keys and backspaces then go to the dispatcher, which passes
 * them to the field attached last. A TrueType field writes its cursor into the displayed string,
 * while a system-font field has none. Tests therefore compare getString(), the stored text, with
 * shown(), which may hold the cursor, password marks or the placeholder instead.
 */
#include "engine/base/Scheduler.h"
#include "engine/base/events/IMEDispatcher.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/text/FontAtlasCache.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/text/TextFieldTTF.h"

#include "support/GLTestFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using veved2d::EventKeyboard;
using veved2d::IMEDispatcher;
using veved2d::TextFieldTTF;

// This font has to be installed for the cursor tests, since a field has a cursor only when its
// font is a TrueType one.
const std::string kFieldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// One character of three UTF-8 bytes, the default mark for each character of a password.
const std::string kBullet = "\xe2\x80\xa2";

// Vetoes what its flags say and records what it was offered.
class VetoDelegate : public veved2d::TextFieldDelegate {
public:
    // In all of these callbacks true means refuse. The flags start out false, so a test turns on
    // just the veto it is about.
    bool onAttachWithIME(TextFieldTTF*) override { return vetoAttach; }
    bool onDetachWithIME(TextFieldTTF*) override { return vetoDetach; }
    bool onInsertText(TextFieldTTF*, const char* text, size_t len) override
    {
        // Copied by length and recorded before the answer is given, so refused text is in the list
        // as well.
        offered.push_back(std::string(text, len));
        return vetoInsert;
    }
    bool onDeleteBackward(TextFieldTTF*, const char* text, size_t len) override
    {
        // The prefix tells deletions from insertions, as both go into the same list.
        offered.push_back("del " + std::string(text, len));
        return vetoDelete;
    }
    bool onVisit(TextFieldTTF*, veved2d::Renderer*, const veved2d::Mat4&, std::uint32_t) override
    {
        ++visits;
        return vetoVisit;
    }

    bool vetoAttach = false;
    bool vetoDetach = false;
    bool vetoInsert = false;
    bool vetoDelete = false;
    bool vetoVisit = false;
    int visits = 0;
    std::vector<std::string> offered;
};

class TextFieldTest : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        scene = veved2d::Scene::create();
        director->runWithScene(scene);
        // A test then adds its field to a scene that has already been through a frame.
        frame();
    }

    void TearDown() override
    {
        scene = nullptr;
        GLTestFixture::TearDown();
        veved2d::FontAtlasCache::purgeCachedData();
    }

    // A TrueType field (cursor on), running and attached.
    TextFieldTTF* ttfField()
    {
        TextFieldTTF* field = keep(TextFieldTTF::createWithPlaceHolder("name", kFieldFont, 20));
        scene->addChild(field);
        EXPECT_TRUE(field->attachWithIME());
        return field;
    }

    // A system-font field: no cursor.
    TextFieldTTF* systemField()
    {
        // The name matches no font file, so the field falls back to a system font.
        TextFieldTTF* field = keep(TextFieldTTF::createWithPlaceHolder("name", "no-such-font", 20));
        scene->addChild(field);
        EXPECT_TRUE(field->attachWithIME());
        return field;
    }

    // The whole string goes out as one insertion, so a newline in the middle meets the field
    // together with the text around it.
    static void type(const std::string& text) { IMEDispatcher::getInstance()->dispatchInsertText(text.data(), text.size()); }
    // Takes the numeric value of a KeyCode, so the numbers in the tests depend on the order of
    // that enum.
    static void key(int code) { IMEDispatcher::getInstance()->dispatchControlKey(static_cast<EventKeyboard::KeyCode>(code)); }
    static void backspace() { IMEDispatcher::getInstance()->dispatchDeleteBackward(); }
    // What the label shows.
    static const std::string& shown(TextFieldTTF* field) { return field->veved2d::Label::getString(); }

    veved2d::Scene* scene = nullptr;
};

TEST_F(TextFieldTest, NewlineDetachesAndDropsTheRest)
{
    TextFieldTTF* field = ttfField();
    EXPECT_TRUE(field->isCursorEnabled());
    EXPECT_TRUE(field->isAttachWithIME());
    type("ab");
    // The part before the newline is inserted, giving "ab" + "c", then the field detaches and "d"
    // is lost.
    type("c\nd");
    EXPECT_EQ("abc", field->getString());
    EXPECT_EQ(3, field->getCharCount());
    EXPECT_FALSE(field->isAttachWithIME());
    EXPECT_FALSE(IMEDispatcher::getInstance()->isAnyDelegateAttachedWithIME());
    EXPECT_EQ("abc", shown(field)); // no cursor once detached

    // A system-font field has no cursor.
    TextFieldTTF* plain = systemField();
    EXPECT_FALSE(plain->isCursorEnabled());
    type("xy");
    EXPECT_EQ("xy", shown(plain));
}

TEST_F(TextFieldTest, PasswordDisplayAndPlaceholder)
{
    TextFieldTTF* field = systemField();
    EXPECT_EQ("name", shown(field));
    EXPECT_EQ(veved2d::Color4B(127, 127, 127, 255), field->getTextColor());
    // The placeholder is showing, so its new colour is visible at once.
    field->setPlaceHolderColor(veved2d::Color3B(1, 2, 3));
    EXPECT_EQ(veved2d::Color4B(1, 2, 3, 255), field->getTextColor());

    field->setTextColor(veved2d::Color4B(9, 8, 7, 255));
    field->setPasswordEnabled(true);
    type("abc");
    EXPECT_EQ("abc", field->getString());
    EXPECT_EQ(kBullet + kBullet + kBullet, shown(field));
    EXPECT_EQ(veved2d::Color4B(9, 8, 7, 255), field->getTextColor());
    // The description must not give away the password in clear text.
    EXPECT_EQ(std::string::npos, field->getDescription().find("abc"));
    field->setPasswordStyleText("*");
    EXPECT_EQ("***", shown(field));
    field->setPasswordEnabled(false);
    EXPECT_EQ("abc", shown(field));

    // Emptied: the placeholder in its colour again.
    field->setString("");
    EXPECT_EQ("name", shown(field));
    EXPECT_EQ(veved2d::Color4B(1, 2, 3, 255), field->getTextColor());
    // Attached, the new placeholder waits for the next update.
    field->setPlaceHolder("other");
    EXPECT_EQ("name", shown(field));
    // Once detached, the field shows a new placeholder immediately.
    field->detachWithIME();
    field->setPlaceHolder("third");
    EXPECT_EQ("third", shown(field));
}

TEST_F(TextFieldTest, DeleteBackwardRemovesWholeCharacters)
{
    // "a€" ends in a three-byte character.
    for (bool withCursor : {false, true}) {
        TextFieldTTF* field = withCursor ? ttfField() : systemField();
        type("a\xe2\x82\xac");
        EXPECT_EQ(2, field->getCharCount());
        // Four bytes are stored, and one backspace has to remove the last three together.
        backspace();
        EXPECT_EQ("a", field->getString());
        EXPECT_EQ(1, field->getCharCount());
        backspace();
        EXPECT_EQ("", field->getString());
        EXPECT_EQ(0, field->getCharCount());
        backspace(); // nothing left
        EXPECT_EQ("", field->getString());
    }
    // Not attached with a cursor: the placeholder shows again.
    TextFieldTTF* plain = systemField();
    type("q");
    backspace();
    EXPECT_EQ("name", shown(plain));
}

TEST_F(TextFieldTest, CursorKeys)
{
    TextFieldTTF* field = ttfField();
    type("abc");
    EXPECT_EQ(3u, field->getCursorPosition());
    // The cursor is two extra characters, "\b" and "|", placed in the displayed string at the
    // cursor position. The stored text never contains them.
    EXPECT_EQ("abc\b|", shown(field));

    key(26); // left
    EXPECT_EQ("ab\b|c", shown(field));
    // Delete takes the character after the cursor, here "c", so the position stays at 2.
    key(23); // delete
    EXPECT_EQ("ab", field->getString());
    EXPECT_EQ(2u, field->getCursorPosition());

    key(21); // home
    EXPECT_EQ(0u, field->getCursorPosition());
    backspace(); // at position 0 nothing goes
    EXPECT_EQ("ab", field->getString());
    type("x");
    EXPECT_EQ("xab", field->getString());
    EXPECT_EQ("x\b|ab", shown(field));
    key(24); // end
    EXPECT_EQ(3u, field->getCursorPosition());
    key(27); // right at the end
    EXPECT_EQ(3u, field->getCursorPosition());
    // The keypad codes act like home and delete above: the cursor goes to 0 and the "x" after it
    // is removed.
    key(36); // keypad home
    key(46); // keypad delete
    EXPECT_EQ("ab", field->getString());

    field->setCursorPosition(7); // past the end: refused
    EXPECT_EQ(0u, field->getCursorPosition());

    key(6); // escape
    EXPECT_FALSE(field->isAttachWithIME());

    // Without a cursor the keys do nothing, escape included.
    TextFieldTTF* plain = systemField();
    key(6);
    EXPECT_TRUE(plain->isAttachWithIME());
    plain->detachWithIME();

    // A one-character text keeps its character before a cursor at the start.
    TextFieldTTF* single = ttfField();
    type("a");
    key(21); // home
    backspace();
    EXPECT_EQ("a", single->getString());
}

TEST_F(TextFieldTest, DelegateVetoes)
{
    VetoDelegate veto;
    TextFieldTTF* field = keep(TextFieldTTF::createWithPlaceHolder("name", kFieldFont, 20));
    scene->addChild(field);
    field->setDelegate(&veto);

    veto.vetoAttach = true;
    EXPECT_FALSE(field->attachWithIME());
    veto.vetoAttach = false;
    ASSERT_TRUE(field->attachWithIME());

    type("ab");
    veto.vetoInsert = true;
    // The veto covers the insertion as a whole, letters and newline alike.
    type("cd\n");
    EXPECT_EQ("ab", field->getString());
    EXPECT_TRUE(field->isAttachWithIME()); // the newline was not processed
    veto.vetoInsert = false;

    // The delegate is offered the last character, wherever the cursor is.
    key(26);
    veto.vetoDelete = true;
    backspace();
    EXPECT_EQ("ab", field->getString());
    EXPECT_EQ("del b", veto.offered.back());
    veto.vetoDelete = false;
    // With the cursor between "a" and "b", the delegate was offered "b", yet the character removed
    // is the "a" before the cursor.
    backspace();
    EXPECT_EQ("b", field->getString());

    veto.vetoDetach = true;
    key(6);
    EXPECT_TRUE(field->isAttachWithIME());
    type("\n"); // a newline asks for detaching too
    EXPECT_TRUE(field->isAttachWithIME());
    // The newline is offered as an insertion before the field asks whether it may detach.
    EXPECT_EQ("\n", veto.offered.back());
    veto.vetoDetach = false;

    veto.vetoVisit = true;
    frame();
    EXPECT_EQ(1, veto.visits);
    // The field is the one thing added to the scene, so a refused visit leaves nothing to draw.
    EXPECT_EQ(0u, renderer()->getDrawnBatches());
    // The delegate lives on the stack and is gone when the test returns, while the field stays in
    // the scene until teardown.
    field->setDelegate(nullptr);
}

TEST_F(TextFieldTest, CursorBlinksOverSchedulerFrames)
{
    TextFieldTTF* field = ttfField();
    type("ab");
    veved2d::Scheduler* scheduler = director->getScheduler();
    // Each step: seconds, then whether the cursor shows after it.
    const struct {
        float seconds;
        float showing;
        int opacity;
    } steps[] = {
        {0.5f, 0.5f, 255}, {0.6f, -0.1f, 0}, {0.3f, -0.4f, 0}, {0.2f, 0.5f, 255}, {0.4f, 0.1f, 255},
        {0.2f, -0.1f, 0},
    };
    for (const auto& step : steps) {
        scheduler->update(step.seconds);
        EXPECT_NEAR(step.showing, field->getCursorShowingTime(), 1e-5) << step.seconds;
        // The displayed string is "ab\b|" with the cursor at 2, so index 2 is the "\b" and index 3
        // the bar that blinks.
        veved2d::Sprite* cursor = field->getLetter(static_cast<int>(field->getCursorPosition()) + 1);
        ASSERT_NE(nullptr, cursor);
        EXPECT_EQ(step.opacity, cursor->getOpacity()) << step.seconds;
    }
    // A cursor move shows it for a second again.
    key(26);
    EXPECT_FLOAT_EQ(1.0f, field->getCursorShowingTime());
}

TEST_F(TextFieldTest, CursorFromPoint)
{
    TextFieldTTF* field = ttfField();
    field->setPosition(60, 60);
    type("abc");
    // The frame brings the camera and the letter positions up to date before points are converted.
    frame();
    const veved2d::Camera* camera = scene->getDefaultCamera();
    // The cursor stands at the end, so indices before it match the text and 1 is "b".
    veved2d::Sprite* second = field->getLetter(1);
    ASSERT_NE(nullptr, second);
    const veved2d::Vec2 onSecond = second->convertToWorldSpace(
        veved2d::Vec2(second->getContentSize().width / 2, second->getContentSize().height / 2));
    // A point on a letter puts the cursor in front of it, which is position 1 for "b".
    field->setCursorFromPoint(onSecond, camera);
    EXPECT_EQ(1u, field->getCursorPosition());
    EXPECT_EQ("a\b|bc", shown(field));

    // Outside the field: the cursor stays.
    field->setCursorFromPoint(veved2d::Vec2(2, 2), camera);
    EXPECT_EQ(1u, field->getCursorPosition());
    EXPECT_TRUE(field->isAttachWithIME());
}

TEST_F(TextFieldTest, BrokenUtf8)
{
    // Splicing by characters would lose the text: refused with a log line.
    TextFieldTTF* field = ttfField();
    type("ab");
    EXPECT_EQ(1, testsupport::lineCount(testsupport::logOf([] { type("\xff"); })));
    EXPECT_EQ("ab", field->getString());
    EXPECT_EQ(2, field->getCharCount());

    // Without a cursor the bytes are appended and counted by lead bytes.
    TextFieldTTF* plain = systemField();
    type("a\xff\x80");
    EXPECT_EQ("a\xff\x80", plain->getString());
    // 0x80 is a continuation byte and isn't counted, so "a" and 0xff make 2. Backspace steps back
    // over it to 0xff and removes both bytes.
    EXPECT_EQ(2, plain->getCharCount());
    backspace();
    EXPECT_EQ("a", plain->getString());
}

TEST_F(TextFieldTest, BoxedFieldAlignment)
{
    TextFieldTTF* field = keep(TextFieldTTF::createWithPlaceHolder("name", veved2d::Size(100, 30),
                                                                   veved2d::TextHAlignment::RIGHT, kFieldFont, 20));
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(veved2d::Size(100, 30), field->getDimensions());
    EXPECT_EQ(veved2d::TextHAlignment::RIGHT, field->getHorizontalAlignment());
    // The caller chooses just the horizontal alignment; a boxed field centres its text vertically
    // by itself.
    EXPECT_EQ(veved2d::TextVAlignment::CENTER, field->getVerticalAlignment());
    EXPECT_EQ("name", field->getPlaceHolder());
    EXPECT_TRUE(field->isCursorEnabled());
}

} // namespace

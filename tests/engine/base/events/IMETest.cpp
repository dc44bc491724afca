/*
 * Checks how the shared IME dispatcher hands text input from one receiver to the next. Each
 * receiver can refuse to attach or detach through a flag, and its hooks append to a log that the
 * tests compare in order. The dispatcher is a single instance used by all tests here, so a
 * receiver has to be gone from it once destroyed.
 */
#include "engine/base/events/IMEDelegate.h"
#include "engine/base/events/IMEDispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace imetest {

using veved2d::IMEDispatcher;

// A receiver whose permissions the test sets and whose hooks it records.
class Receiver : public veved2d::IMEDelegate {
public:
    Receiver(std::string name, std::vector<std::string>* log)
        : _name(std::move(name))
        , _log(log)
    {
    }

    bool canAttachWithIME() override { return canAttach; }
    bool canDetachWithIME() override { return canDetach; }
    void didAttachWithIME() override { _log->push_back(_name + " attached"); }
    void didDetachWithIME() override
    {
        // Asks the dispatcher from inside the hook, so "alone" records that the old receiver is
        // already cleared when it is told, before a new one takes its place.
        _log->push_back(_name + " detached" + (IMEDispatcher::getInstance()->isAnyDelegateAttachedWithIME() ? "" : " alone"));
    }
    // Builds the string from the given length instead of relying on a terminating zero.
    void insertText(const char* text, size_t len) override { _log->push_back(_name + " text " + std::string(text, len)); }
    void deleteBackward() override { _log->push_back(_name + " back"); }
    void controlKey(veved2d::EventKeyboard::KeyCode key) override
    {
        _log->push_back(_name + " key " + std::to_string(static_cast<int>(key)));
    }
    const std::string& getContentText() override { return _name; }

    bool canAttach = true;
    bool canDetach = true;

private:
    std::string _name;
    // Belongs to the test and has to outlive the receiver.
    std::vector<std::string>* _log;
};

class IMETest : public ::testing::Test {
protected:
    IMEDispatcher* ime = IMEDispatcher::getInstance();
    std::vector<std::string> log;
};

// A switch needs consent from both sides: the attached receiver must agree to detach and the new
// one to attach. Any refusal leaves everything as it was and runs no hook.
TEST_F(IMETest, AttachAsksTheOldReceiverFirst)
{
    Receiver a("a", &log);
    Receiver b("b", &log);

    a.canAttach = false;
    EXPECT_FALSE(a.attachWithIME());
    a.canAttach = true;
    EXPECT_TRUE(a.attachWithIME());
    EXPECT_TRUE(a.attachWithIME()); // already attached: no hook

    a.canDetach = false;
    EXPECT_FALSE(b.attachWithIME());
    a.canDetach = true;
    // Now the newcomer refuses. The log holds a single "a detached", so the old receiver was not
    // detached in vain.
    b.canAttach = false;
    EXPECT_FALSE(b.attachWithIME());
    b.canAttach = true;
    EXPECT_TRUE(b.attachWithIME());
    EXPECT_EQ("b", ime->getContentText());

    EXPECT_FALSE(a.detachWithIME()); // not attached
    b.canDetach = false;
    EXPECT_FALSE(b.detachWithIME());
    b.canDetach = true;
    EXPECT_TRUE(b.detachWithIME());
    EXPECT_FALSE(ime->isAnyDelegateAttachedWithIME());

    EXPECT_EQ((std::vector<std::string>{"a attached", "a detached alone", "b attached", "b detached alone"}), log);
}

TEST_F(IMETest, TextGoesToTheAttachedReceiverOnly)
{
    Receiver a("a", &log);
    Receiver b("b", &log);
    // With nobody attached the text is dropped without an error.
    ime->dispatchInsertText("x", 1);
    ASSERT_TRUE(b.attachWithIME());
    log.clear();

    ime->dispatchInsertText("hi", 2);
    // Zero length and a null pointer are both filtered out before the receiver is called, so only
    // "hi" gets through.
    ime->dispatchInsertText("ignored", 0);
    ime->dispatchInsertText(nullptr, 3);
    ime->dispatchDeleteBackward();
    ime->dispatchControlKey(veved2d::EventKeyboard::KeyCode::KEY_HOME);
    EXPECT_EQ((std::vector<std::string>{"b text hi", "b back", "b key 21"}), log);
}

TEST_F(IMETest, DestroyedReceiverLeavesNothingAttached)
{
    auto doomed = std::make_unique<Receiver>("doomed", &log);
    ASSERT_TRUE(doomed->attachWithIME());
    log.clear();
    // Destroying the attached receiver detaches it without a recorded hook, as the empty log below
    // shows.
    doomed.reset();
    EXPECT_FALSE(ime->isAnyDelegateAttachedWithIME());
    EXPECT_EQ("", ime->getContentText());
    ime->dispatchInsertText("lost", 4);
    EXPECT_TRUE(log.empty());

    // Not a delegate the dispatcher knows any more.
    Receiver stranger("stranger", &log);
    // After this the receiver is unknown to the dispatcher, so attaching fails even though its
    // flag allows it.
    ime->removeDelegate(&stranger);
    EXPECT_FALSE(stranger.attachWithIME());
}

} // namespace imetest

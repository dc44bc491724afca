#pragma once

// The desktop editor of the edit box driven through the callbacks GLFW has
// installed on the test window (characters, keys, cursor and button), and
// an observer that writes what it hears into one log.

#include "engine/ui/editbox/EditBox.h"
#include "engine/ui/platform/EditBoxImplLinux.h"

#include "engine/ui/gl/WidgetGLSupport.h"

#include <GLFW/glfw3.h>

#include <string>
#include <vector>

namespace editboxtyping {

// The callback GLFW has installed on the window.
template <typename Callback>
Callback installed(GLFWwindow* window, Callback (*setter)(GLFWwindow*, Callback))
{
    Callback callback = setter(window, nullptr);
    setter(window, callback);
    return callback;
}

// Characters through the char callback.
inline void typeInto(GLFWwindow* window, const std::u32string& text)
{
    auto character = installed(window, glfwSetCharCallback);
    for (char32_t ch : text)
        character(window, static_cast<unsigned int>(ch));
}

// A press and a release through the key callback.
inline void pressKey(GLFWwindow* window, int glfwKey)
{
    auto callback = installed(window, glfwSetKeyCallback);
    callback(window, glfwKey, 0, GLFW_PRESS, 0);
    callback(window, glfwKey, 0, GLFW_RELEASE, 0);
}

// A left click at a window pixel (origin top-left).
inline void clickAt(GLFWwindow* window, double x, double y)
{
    installed(window, glfwSetCursorPosCallback)(window, x, y);
    auto button = installed(window, glfwSetMouseButtonCallback);
    button(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    button(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
}

class LoggingObserver : public veved2d::ui::EditBoxObserver {
public:
    explicit LoggingObserver(std::vector<std::string>* log)
        : _log(log)
    {
    }
    void editingDidBegin(veved2d::ui::EditBox*) override { _log->push_back("began"); }
    void editingDidEnd(veved2d::ui::EditBox*) override { _log->push_back("ended"); }
    void textChanged(veved2d::ui::EditBox*, const std::string& text) override { _log->push_back("changed " + text); }
    void returnPressed(veved2d::ui::EditBox*) override { _log->push_back("return"); }
    void editingDidEndWithAction(veved2d::ui::EditBox*, int action) override
    {
        _log->push_back("action " + std::to_string(action));
    }

private:
    std::vector<std::string>* _log;
};

// Window pixels have their origin at the top left; one point is one pixel.
class EditorGLFixture : public widgetgl::WidgetGLFixture {
protected:
    GLFWwindow* window() const { return view->getWindow(); }

    void type(const std::u32string& text) { typeInto(window(), text); }
    void key(int glfwKey) { pressKey(window(), glfwKey); }
    void enter() { key(GLFW_KEY_ENTER); }
    void backspace() { key(GLFW_KEY_BACKSPACE); }
    // A left click at a world point.
    void click(const veved2d::Vec2& world) { clickAt(window(), world.x, kHeight - world.y); }

    // A 100 x 30 box at the window's centre (x 30..130, y 45..75), observed.
    veved2d::ui::EditBox* placeBox()
    {
        const std::string image = png("box.png", 20, 10, veved2d::Color4B(40, 40, 40, 255));
        veved2d::ui::EditBox* box = veved2d::ui::EditBox::create(veved2d::Size(100, 30), image);
        box->setPosition(kInside);
        box->setObserver(&observer);
        scene->addChild(box);
        frames(1);
        return box;
    }

    static veved2d::ui::EditBoxImplLinux* editor(veved2d::ui::EditBox* box)
    {
        return dynamic_cast<veved2d::ui::EditBoxImplLinux*>(box->getImpl());
    }

    const veved2d::Vec2 kInside = veved2d::Vec2(80, 60);
    const veved2d::Vec2 kOutside = veved2d::Vec2(10, 10);
    std::vector<std::string> log;
    LoggingObserver observer{&log};
};

} // namespace editboxtyping

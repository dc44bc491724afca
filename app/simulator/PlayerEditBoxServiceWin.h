#pragma once

#include <string>

#include "app/simulator/PlayerProtocol.h"
#include "engine/base/math/Geometry.h"

namespace player {

class PlayerEditBoxServiceProtocol : public PlayerServiceProtocol {
public:
    virtual void showSingleLineEditBox(const veved2d::Rect& rect) = 0;
    virtual void showMultiLineEditBox(const veved2d::Rect& rect) = 0;
    virtual void hide() = 0;
    virtual void setText(const std::string& text) = 0;
    virtual void setFont(const std::string& name, int size) = 0;
    virtual void setFontColor(const std::string& color) = 0;
    virtual void setFormat(int format) = 0;
};

// A stand-in for the two native edit controls laid over the game view: it
// keeps where each was shown and the font it would use.
class PlayerEditBoxServiceWin : public PlayerEditBoxServiceProtocol {
public:
    struct Control {
        bool visible = false;
        bool focused = false;
        int x = 0, y = 0, width = 0, height = 0;
    };

    explicit PlayerEditBoxServiceWin(WindowHandle hwnd, int dpi = 96) : _hwnd(hwnd), _dpi(dpi) {}

    void showSingleLineEditBox(const veved2d::Rect& rect) override;
    void showMultiLineEditBox(const veved2d::Rect& rect) override;
    void hide() override {}
    void setText(const std::string&) override {}
    void setFont(const std::string& name, int size) override;
    void setFontColor(const std::string&) override {}
    void setFormat(int) override {}

    const Control& singleLine() const { return _singleLine; }
    const Control& multiLine() const { return _multiLine; }
    const std::string& fontName() const { return _fontName; }
    // Font height in pixels at the window's DPI (0: no font).
    int fontPixels() const { return _fontPixels; }

private:
    static void place(Control& control, Control& other, const veved2d::Rect& rect);

    [[maybe_unused]] WindowHandle _hwnd;
    int _dpi;
    Control _singleLine;
    Control _multiLine;
    std::string _fontName;
    int _fontPixels = 0;
};

} // namespace player

#include "app/simulator/PlayerEditBoxServiceWin.h"


namespace player {

void PlayerEditBoxServiceWin::place(Control& control, Control& other, const veved2d::Rect& rect)
{
    // The player's own rects: no script reaches this service.
    control.x = static_cast<int>(rect.origin.x);
    control.y = static_cast<int>(rect.origin.y);
    control.width = static_cast<int>(rect.size.width);
    control.height = static_cast<int>(rect.size.height);
    control.visible = true;
    control.focused = true;
    other.focused = false;
}

void PlayerEditBoxServiceWin::showSingleLineEditBox(const veved2d::Rect& rect)
{
    place(_singleLine, _multiLine, rect);
}

void PlayerEditBoxServiceWin::showMultiLineEditBox(const veved2d::Rect& rect)
{
    place(_multiLine, _singleLine, rect);
}

void PlayerEditBoxServiceWin::setFont(const std::string& name, int size)
{
    _fontName.clear();
    _fontPixels = 0;
    // Points to pixels, rounded to nearest like the native conversion.
    long long scaled = static_cast<long long>(size) * _dpi;
    int pixels = static_cast<int>(scaled >= 0 ? (scaled + 36) / 72 : (scaled - 36) / 72);
    _fontName = name;
    _fontPixels = pixels;
}

} // namespace player

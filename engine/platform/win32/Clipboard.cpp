#include "engine/platform/win32/Clipboard.h"

#include <GLFW/glfw3.h>

namespace veved2d {

bool setClipboardText(const char* text)
{
    glfwGetError(nullptr); // forget an earlier error
    glfwSetClipboardString(nullptr, text ? text : "");
    return glfwGetError(nullptr) == GLFW_NO_ERROR;
}

} // namespace veved2d

/*
 * On Windows, posts the message to the window with zero parameters, and does nothing for a null
 * window.
 */
#include <windows.h>

#include "net/post.h"

void netPost(void* window, unsigned msg) {
    if (window) PostMessageW(static_cast<HWND>(window), msg, 0, 0);
}

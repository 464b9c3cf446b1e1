/*
 * Native builds pass each posted message to netPostHook when one is installed, ignoring the
 * window.
 */
#include "net/post.h"

std::function<void(unsigned msg)> netPostHook;

void netPost(void*, unsigned msg) {
    if (netPostHook) netPostHook(msg);
}

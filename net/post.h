// Delivers Net's notifications to the user interface: PostMessageW on Windows; natively a
// hook that tests install.
#pragma once

#include <functional>

void netPost(void* window, unsigned msg);

#ifndef _WIN32
// Native builds only: receives every posted message.
extern std::function<void(unsigned msg)> netPostHook;
#endif

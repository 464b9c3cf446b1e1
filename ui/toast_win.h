// In-app toasts as popup windows over the bottom right of the main window.
#pragma once

#include <string>

#include "ui/colour.h"
#include "ui/toasts.h"

// Queues a toast (title and body UTF-8) and gives every queued toast without one its window.
void showToast(const std::string& title, const std::string& body, Colour colour, int icon, uint32_t durationMs);
// "Something went wrong" with the body, in the danger colour: how failed operations report.
void errorToast(const std::string& body);

// After every main frame and when the main window moves or changes size: expired toasts go,
// the rest are placed and faded; hidden while the main window is hidden or minimised.
// `signedIn` leaves room for the composer.
void positionToasts(bool signedIn);

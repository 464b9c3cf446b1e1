// Shared by the dialog painters: the content of each dialog, drawn into the frame's rectangle
// from the content cursor down.
#pragma once

#include <string>
#include <string_view>

#include "ui/rect.h"
#include "ui/text_win.h"

// Top of a dialog's button row (40 high, 24 above the bottom edge).
int dialogButtonTop(const Rect& dialog);

void paintConfirmDialog(const Rect& dialog);
void paintTrustDialog(const Rect& dialog);
void paintTermsDialog(const Rect& dialog);

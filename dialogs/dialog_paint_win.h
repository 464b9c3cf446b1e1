// Shared by the dialog painters: the content of each dialog, drawn into the frame's rectangle
// from the content cursor down.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ui/rect.h"
#include "ui/text_win.h"

// Top of a dialog's button row (40 high, 24 above the bottom edge).
int dialogButtonTop(const Rect& dialog);

void paintConfirmDialog(const Rect& dialog);
void paintTrustDialog(const Rect& dialog);
void paintTermsDialog(const Rect& dialog);
void paintAddServerDialog(const Rect& dialog);
void paintCreateChannelDialog(const Rect& dialog);
void paintInviteDialog(const Rect& dialog);
void paintTotpSetupDialog(const Rect& dialog);
void paintRecoveryCodesDialog(const Rect& dialog);
void paintStatusDialog(const Rect& dialog);
void paintImageViewer(const Rect& dialog);
void paintBanDialog(const Rect& dialog);

// A labelled single-line field across the content at the cursor; Enter runs `onEnter`.
void dialogField(std::string_view label, int slot, std::function<void()> onEnter);

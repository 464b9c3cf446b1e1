// The operations that lay out a dialog's content from the top down, at the content cursor.
#include <windows.h>

#include "dialogs/dialog_frame.h"
#include "dialogs/dialog_paint_win.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/modal.h"
#include "ui/theme.h"
#include "ui/units.h"

// The one cursor every helper here reads and advances. Each helper draws at x, y within width and
// moves y down, so the order of calls in a painter is its layout.
DialogCursor dialogCursor;

int dialogButtonTop(const Rect& dialog) { return dialog.bottom - px(24) - px(40); }

void dialogTitle(std::string_view title) {
    DialogCursor& c = dialogCursor;
    // The close button sits at the right of the title line.
    drawText(title, {c.x, c.y, c.x + c.width - px(40), c.y + px(30)}, fontTitle, text, TextLine);
    // Moves 38 down: the 30-high title line plus an 8 gap.
    c.y += px(38);
}

void dialogText(std::string_view paragraph) {
    DialogCursor& c = dialogCursor;
    const std::wstring w = wideText(paragraph);
    // An empty paragraph measures 0, so only the 18 gap is added.
    const int h = w.empty() ? 0 : measureWrapped(w, fontSmall, c.width);
    drawText(std::wstring_view(w), {c.x, c.y, c.x + c.width, c.y + h}, fontSmall, textDim, TextWrapped);
    c.y += h + px(18);
}

void dialogLabel(std::string_view caption, bool optional) {
    DialogCursor& c = dialogCursor;
    std::wstring w = wideText(caption);
    // Captions are shown upper-case; an empty caption skips the call.
    if (!w.empty()) CharUpperBuffW(w.data(), DWORD(w.size()));
    const Rect line{c.x, c.y, c.x + c.width, c.y + px(18)};
    drawText(std::wstring_view(w), line, fontCaptionBold, textMuted, TextLine);
    if (optional) drawText(std::string_view("optional"), line, fontCaption, textMuted, TextLine | TextRight);
    c.y += px(22);
}

void dialogError() {
    DialogCursor& c = dialogCursor;
    drawText(std::string_view(modal.error), {c.x, c.y, c.x + c.width, c.y + px(22)}, fontSmall, colDanger, TextLine);
    // Moves 30 down, the same px(30) that dialogSize adds when DialogExtras.error is set.
    c.y += px(30);
}

// The composer's floating parts (emoji suggestions, the selection toolbar), its context menu,
// and the edits they make to the field.
#include <algorithm>

#include "base/slot_text.h"
#include "chat/composer_hooks.h"
#include "chat/composer_state.h"
#include "chat/composer_win.h"
#include "chat/emoji_table.h"
#include "chat/rich_text_win.h"
#include "chat/utf16.h"
#include "ui/animation.h"
#include "ui/draw.h"
#include "ui/edit_slots.h"
#include "ui/fonts.h"
#include "ui/paint_win.h"
#include "ui/theme.h"
#include "ui/ui_context.h"
#include "ui/units.h"
#include "ui/widgets.h"

namespace {

HWND composerWindow() { return editSlots[SlotComposer].hwnd; }

// Reads the field as UTF-16. The buffer is sized to the reported length plus one for the
// terminator, then cut to what GetWindowTextW actually copied, so a short or failed read leaves no
// trailing zeros. Each wchar_t becomes one char16_t, since both are two-byte units on Windows.
std::u16string windowText16(HWND h) {
    const int n = GetWindowTextLengthW(h);
    std::wstring w(size_t(std::max(n, 0)) + 1, L'\0');
    const int got = GetWindowTextW(h, w.data(), int(w.size()));
    w.resize(size_t(std::max(got, 0)));
    return std::u16string(w.begin(), w.end());
}

// A point of the field's client area in main-window coordinates.
POINT toMain(HWND field, POINT p) {
    MapWindowPoints(field, mainWindow, &p, 1);
    return p;
}

// Draws the suggestion list above the box: an 8 px margin, a 28 px header band, 4 px, then 36 px
// per result and 8 px below, so three results give 48 + 3 * 36 = 156 px. The list is lifted 32 px
// more when the reply or edit banner sits on the box, and pushed down to stay 4 px inside the
// area.
void paintSuggestions(const Rect& box, const Rect& area) {
    Autocomplete& ac = composerAutocomplete;
    if (!ac.open()) return;
    const int count = int(ac.results.size());
    const int width = std::min(px(420), box.width());
    const int height = px(36) * count + px(48);
    const int bottom = box.top - px(8) - (composerState.replyTarget != 0 || composerState.editingMessage != 0 ? px(32) : 0);
    const Rect r{box.left, std::max(area.top + px(4), bottom - height), box.left + width,
                 std::max(area.top + px(4), bottom - height) + height};
    dropShadow(r, 12 * uiScale, 12 * uiScale, 90);
    fillRoundRect(r, 12 * uiScale, bgContent);
    strokeRoundRect(r, 12 * uiScale, border, 1);
    const Rect head{r.left + px(14), r.top + px(8), r.right - px(14), r.top + px(36)};
    drawText(std::string_view("EMOJI MATCHING"), head, fontCaptionBold, textMuted, TextLine);
    drawText(std::string_view("Tab to insert"), head, fontTiny, textMuted, TextLine | TextRight);
    const Colour selectedFill = blend(bgContent, accent, isLight ? 0.112f : 0.16f);
    for (int i = 0; i < count; ++i) {
        const Rect row{r.left + px(6), r.top + px(40) + px(36) * i, r.right - px(6), r.top + px(40) + px(36) * (i + 1)};
        // Hovering a row makes it the selected one, so Tab and the arrow keys continue from
        // wherever the pointer last rested.
        if (currentUi && currentUi->mouseInside && row.contains(currentUi->mouseX, currentUi->mouseY)) ac.selected = i;
        if (i == ac.selected) fillRoundRect(row, 7 * uiScale, selectedFill);
        const EmojiEntry& e = emojiTable[size_t(ac.results[size_t(i)])];
        const int cy = (row.top + row.bottom) / 2;
        drawEmoji(e.emoji, row.left + px(8), cy - px(12), px(24));
        const std::string name = std::string(":") + e.name + ":";
        drawText(std::string_view(name), {row.left + px(42), row.top, row.right - px(8), row.bottom}, fontBody,
                 i == ac.selected ? text : textDim, TextLine);
        // Each row is a click region that inserts that result by its index rather than the
        // highlighted one.
        addRegion(row, [i] { insertSuggestion(i); });
    }
}

// One glyph of the toolbar, drawn the way its format looks.
void toolbarGlyph(const TextFormat& f, const Rect& r, Colour c) {
    const bool bold = std::string_view(f.label) == "Bold";
    const std::string glyph = utf16ToUtf8(f.glyph);
    const int font = bold ? fontBodyBold : fontBody;
    drawText(std::string_view(glyph), r, font, c, TextLine | TextCenter);
    const std::string_view label(f.label);
    // Underline and Strikethrough also get a rule, the glyph's measured width plus 1 px on each
    // side and at least 1 px thick. The underline sits near the bottom of the glyph and the
    // strikethrough runs through its middle.
    if (label != "Underline" && label != "Strikethrough") return;
    const TextSize size = measureText(font, std::string_view(glyph));
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const int y = label == "Underline" ? cy + size.height / 2 - px(1) : cy;
    fillRect({cx - size.width / 2 - px(1), y, cx + size.width / 2 + px(1), y + std::max(1, px(1.5f))}, c);
}

// Places the formatting toolbar over the start of the selection, which is the lower of selStart
// and selEnd: 20 px to its left and 8 px above it, kept 4 px inside the area. The width fits seven
// 34 px buttons plus 8 px, and one button is drawn per entry of kTextFormats.
void paintToolbar(const ComposerField& f, const Rect& area) {
    HWND h = composerWindow();
    const LRESULT pos = SendMessageW(h, EM_POSFROMCHAR, WPARAM(std::min(f.selStart, f.selEnd)), 0);
    // EM_POSFROMCHAR packs x and y as 16-bit halves. Casting each half to short keeps the
    // coordinates of characters scrolled off the top or left negative.
    POINT at{short(LOWORD(pos)), short(HIWORD(pos))};
    // A result of -1 means the character has no position, and the toolbar then anchors at the
    // field's top-left corner.
    if (pos == -1) at = {0, 0};
    at = toMain(h, at);
    const int width = 7 * px(34) + px(8), height = px(40);
    int left = int(at.x) - px(20);
    int top = int(at.y) - px(8) - height;
    // The upper bound is held at or above the lower one, so a narrow area never gives std::clamp
    // an inverted range, and the toolbar then hugs the left edge.
    left = std::clamp(left, area.left + px(4), std::max(area.left + px(4), area.right - width - px(4)));
    top = std::max(top, area.top + px(4));
    const Rect r{left, top, left + width, top + height};
    dropShadow(r, 10 * uiScale, 10 * uiScale, 80);
    fillRoundRect(r, 10 * uiScale, bgContent);
    strokeRoundRect(r, 10 * uiScale, border, 1);
    for (size_t i = 0; i < kTextFormats.size(); ++i) {
        const int x = r.left + px(4) + px(34) * int(i), y = r.top + (height - px(34)) / 2;
        const Rect b{x, y, x + px(34), y + px(34)};
        const float hover = hoverAmount(b);
        if (hover > 0.01f) fillRoundRect(b, 7 * uiScale, bgHover, int(hover * 255));
        toolbarGlyph(kTextFormats[i], b, blend(textDim, text, hover));
        // A click formats the selection that formatComposer reads at that moment, not the snapshot
        // the toolbar was placed from.
        addRegion(b, [i] { formatComposer(kTextFormats[i]); });
    }
}

// Selects [a, b) and replaces it. TRUE makes the replacement one step that EM_UNDO can take back.
void replaceSelection(HWND h, size_t a, size_t b, const std::u16string& with) {
    SendMessageW(h, EM_SETSEL, WPARAM(a), LPARAM(b));
    const std::wstring w(with.begin(), with.end());
    SendMessageW(h, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(w.c_str()));
}

}  // namespace

// A snapshot of the field: its text, the selection clamped to the text length so later indexing
// into text stays in range, and whether the field has the focus. Without a field it returns a
// default-constructed snapshot.
ComposerField readComposer() {
    ComposerField f;
    HWND h = composerWindow();
    if (!h) return f;
    f.text = windowText16(h);
    DWORD a = 0, b = 0;
    SendMessageW(h, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    f.selStart = std::min<size_t>(a, f.text.size());
    f.selEnd = std::min<size_t>(b, f.text.size());
    f.focused = focusedWindow() == h;
    return f;
}

// Writes an edit result back by replacing only the middle run that differs. The longest common
// prefix is found first, then the longest common suffix of what remains. For example, old "hi :sm"
// and a new text ending in an emoji share head 3 and tail 0, so units 3 to 6 are replaced. The
// result's selection is then set and the field focused.
void applyToComposer(const EditResult& r) {
    HWND h = composerWindow();
    if (!h) return;
    // Only the part that differs is replaced, as one step the field can undo.
    const std::u16string old = windowText16(h);
    size_t head = 0;
    while (head < old.size() && head < r.text.size() && old[head] == r.text[head]) ++head;
    size_t tail = 0;
    // The tail is limited to the sizes minus head so that prefix and suffix never overlap. For
    // example, old "aa" and new "aaa" give head 2 and tail 0, which inserts one "a" at 2.
    while (tail < old.size() - head && tail < r.text.size() - head &&
           old[old.size() - 1 - tail] == r.text[r.text.size() - 1 - tail])
        ++tail;
    replaceSelection(h, head, old.size() - tail, r.text.substr(head, r.text.size() - head - tail));
    SendMessageW(h, EM_SETSEL, WPARAM(r.selStart), LPARAM(r.selEnd));
    SetFocus(h);
    invalidate();
}

// The autocomplete state is copied before it is cleared, because its results are still needed
// afterwards to report the emoji. A negative index, as from Tab, means the highlighted row.
// Nothing changes if insertAutocomplete declines.
void insertSuggestion(int index) {
    const ComposerField f = readComposer();
    const Autocomplete ac = composerAutocomplete;
    const auto r = insertAutocomplete(ac, f.text, index);
    if (!r) return;
    const int i = index >= 0 ? index : ac.selected;
    composerAutocomplete = {};
    applyToComposer(*r);
    if (composerHooks.emojiUsed) composerHooks.emojiUsed(emojiTable[size_t(ac.results[size_t(i)])].emoji);
}

void formatComposer(const TextFormat& format) {
    const ComposerField f = readComposer();
    applyToComposer(applyFormat(f.text, f.selStart, f.selEnd, format));
}

// Runs whenever the composer is painted. It refreshes the autocomplete state from the current text
// and caret, then uses deferPaint to queue the suggestion list (when it is open) and the toolbar
// (when the focused field has a non-empty selection). The snapshot and rects are captured by
// value.
void deferComposerPopups(const Rect& box, const Rect& area) {
    const ComposerField f = readComposer();
    updateAutocomplete(composerAutocomplete, f.text, f.selStart, f.selEnd, f.focused);
    if (composerAutocomplete.open()) deferPaint([box, area] { paintSuggestions(box, area); });
    if (f.focused && f.selStart != f.selEnd) deferPaint([f, area] { paintToolbar(f, area); });
}

// Builds the menu from the field's state: selection, undo, emptiness and read-only style. Paste
// counts as usable in a writable field when the clipboard holds text or, in the composer only, a
// bitmap, matching what pasteClipboardPicture accepts. fieldMenuRows decides which rows appear.
void fieldContextMenu(int slot) {
    if (slot < 0 || slot >= kSlotCount) return;
    HWND h = editSlots[slot].hwnd;
    if (!h) return;
    DWORD selA = 0, selB = 0;
    SendMessageW(h, EM_GETSEL, reinterpret_cast<WPARAM>(&selA), reinterpret_cast<LPARAM>(&selB));
    const bool readOnly = (GetWindowLongW(h, GWL_STYLE) & ES_READONLY) != 0;
    FieldMenuState s;
    s.composer = slot == SlotComposer;
    s.selection = selA != selB;
    s.canUndo = SendMessageW(h, EM_CANUNDO, 0, 0) != 0;
    s.clipboardUsable = !readOnly && (IsClipboardFormatAvailable(CF_UNICODETEXT) ||
                                      (s.composer && (IsClipboardFormatAvailable(CF_BITMAP) ||
                                                      IsClipboardFormatAvailable(CF_DIB))));
    s.empty = GetWindowTextLengthW(h) == 0;
    std::vector<MenuItem> items;
    for (FieldMenuAction a : fieldMenuRows(s)) {
        MenuItem& item = items.emplace_back();
        item.label = fieldMenuLabel(a);
        switch (a) {
        case FieldMenuAction::Format:
            item.action = [] {
                std::vector<MenuItem> formats;
                for (const TextFormat& tf : kTextFormats) {
                    MenuItem& row = formats.emplace_back();
                    row.label = tf.label;
                    row.action = [&tf] { formatComposer(tf); };
                }
                openMenuAtCursor(std::move(formats));
            };
            break;
        // Each action sends the standard edit message to the field itself, so a menu Paste still
        // passes through the composer's hook and can attach a picture.
        case FieldMenuAction::Undo: item.action = [h] { SendMessageW(h, EM_UNDO, 0, 0); }; break;
        case FieldMenuAction::Cut: item.action = [h] { SendMessageW(h, WM_CUT, 0, 0); }; break;
        case FieldMenuAction::Copy: item.action = [h] { SendMessageW(h, WM_COPY, 0, 0); }; break;
        case FieldMenuAction::Paste: item.action = [h] { SendMessageW(h, WM_PASTE, 0, 0); }; break;
        case FieldMenuAction::Delete: item.action = [h] { SendMessageW(h, WM_CLEAR, 0, 0); }; break;
        case FieldMenuAction::SelectAll: item.action = [h] { SendMessageW(h, EM_SETSEL, 0, -1); }; break;
        case FieldMenuAction::InsertEmoji:
            item.action = [] {
                if (composerHooks.openEmojiPanel) composerHooks.openEmojiPanel();
            };
            break;
        }
    }
    openMenuAtCursor(std::move(items));
}

/*
 * Keeps one native edit control per slot, made in the parent on first use and subclassed by
 * fieldProc, which gives the feature hook, the shared shortcuts and its own Tab, Enter and Ctrl+A
 * handling their turn before the edit class, then paints cue text and colour emoji over each
 * paint. Per frame, beginEditFrame clears placements, field records each window's rectangle while
 * painting, and syncEditSlots then creates, moves, shows or hides the windows. Text goes both
 * ways: editSlotChanged copies edits into the slot store, syncEditSlots reloads a window whose
 * store text differs from gMirror, and gLoading keeps such reloads from being copied back.
 */
#include "ui/edit_slots.h"

#include <map>

#include "ui/animation.h"
#include "ui/draw.h"
#include "ui/emoji_render_win.h"
#include "ui/emoji_text.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/modal.h"
#include "ui/paint_win.h"
#include "base/slot_text.h"
#include "ui/text_win.h"
#include "ui/theme.h"
#include "ui/units.h"
#include "ui/widgets.h"

EditSlot editSlots[kEditSlotCount];
std::vector<int> tabOrder;
std::function<bool(HWND, UINT, WPARAM, LPARAM)> fieldShortcut;
std::function<bool(int, HWND, UINT, WPARAM, LPARAM, LRESULT&)> fieldHook;
std::function<void(int, HWND)> fieldCreated;

namespace {

// Digits fields get ES_NUMBER; the two multi-line styles differ in ES_WANTRETURN versus
// ES_READONLY, as chosen in ensureField.
enum Style { Single, Password, Digits, Multi, ReadOnlyMulti };

struct SlotDef {
    Style style;
    int limit;
    const wchar_t* cue;
    int font;
};

constexpr wchar_t kPasswordChar = 0x25CF;

// The password character the field's font can draw: the black circle, else a bullet, else an
// asterisk (a shipped face without the circle would otherwise show boxes).
wchar_t maskChar(int font) {
    // Cached per font role together with the handle it was chosen for, so a new handle after a DPI
    // change chooses again and an unchanged font skips the glyph lookup.
    static wchar_t chosen[kFontCount] = {};
    static HFONT chosenFor[kFontCount] = {};
    HFONT f = fontHandle(font);
    if (font < 0 || font >= kFontCount) return kPasswordChar;
    if (chosenFor[font] == f && chosen[font]) return chosen[font];
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, f);
    wchar_t result = L'*';
    // With GGI_MARK_NONEXISTING_GLYPHS a missing character comes back as 0xFFFF; the first of the
    // two candidates the font has wins, and the asterisk stays when it has neither.
    for (wchar_t c : {kPasswordChar, wchar_t(0x2022)}) {
        WORD glyph = 0xFFFF;
        if (GetGlyphIndicesW(dc, &c, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == 1 && glyph != 0xFFFF) {
            result = c;
            break;
        }
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    chosenFor[font] = f;
    chosen[font] = result;
    return result;
}

// Per slot: style, length limit, cue banner and font.
constexpr SlotDef kSlots[kEditSlotCount] = {
#define PZ_SLOT_DEF(name, style, limit, cue, font) {style, limit, cue, font},
    PZ_SLOT_LIST(PZ_SLOT_DEF)
#undef PZ_SLOT_DEF
};

constexpr int kComposer = SlotComposer;

// What each window held when its text was last mirrored, so texts changed by the logic are
// copied back into the window.
std::string gMirror[kEditSlotCount];
bool gLoading = false;  // SetWindowTextW of our own: no EN_CHANGE mirroring
// One brush per background colour, made on first use by editSlotColours and kept for later frames.
std::map<Colour, HBRUSH> gBrushes;
HWND gParent = nullptr;  // the window the fields are made in, on first use

// Sized from GetWindowTextLengthW plus one for the terminator, then cut to the count actually
// copied; an empty or failing read gives an empty string.
std::wstring windowText(HWND hwnd) {
    const int n = GetWindowTextLengthW(hwnd);
    std::wstring w(size_t(n > 0 ? n : 0) + 1, L'\0');
    const int got = GetWindowTextW(hwnd, w.data(), int(w.size()));
    w.resize(size_t(got > 0 ? got : 0));
    return w;
}

// gMirror is set once the window holds the text, so the next syncEditSlots finds store and window
// in agreement; an EN_CHANGE sent during SetWindowTextW finds gLoading set and editSlotChanged
// ignores it.
void loadWindow(int slot, const std::string& text) {
    gLoading = true;
    SetWindowTextW(editSlots[slot].hwnd, wideText(text).c_str());
    gLoading = false;
    gMirror[slot] = text;
}

void moveFocus(int slot, bool back) {
    int at = -1;
    for (size_t i = 0; i < tabOrder.size(); ++i)
        if (tabOrder[i] == slot) at = int(i);
    // Uses the slot's last position in this frame's tab order; a slot not placed this frame does
    // nothing.
    if (at < 0 || tabOrder.empty()) return;
    const int n = int(tabOrder.size());
    // Wraps both ways: with three fields and the slot first, Shift+Tab gives (0 - 1) % 3 = -1,
    // then (-1 + 3) % 3 = 2, the last field.
    const int next = tabOrder[size_t(((back ? at - 1 : at + 1) % n + n) % n)];
    HWND h = ensureField(next);
    if (!h) return;
    SetFocus(h);
    // The newly focused field's whole text is selected.
    SendMessageW(h, EM_SETSEL, 0, -1);
}

// An empty field shows its hint in grey where its text would start, focused or not. Drawn here
// rather than by the common controls' edit class, which would load that whole library (its
// classes and their pictures, 2 MB under Wine) for the hint alone.
void paintFieldCue(HWND hwnd, const wchar_t* cue, const EditSlot& e) {
    // Only an empty field with a non-empty cue draws; the hint is clipped to the edit's formatting
    // rectangle, and the caret is hidden meanwhile so the text is not drawn across it.
    if (!cue || !*cue || GetWindowTextLengthW(hwnd) != 0) return;
    RECT format{};
    SendMessageW(hwnd, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    HideCaret(hwnd);
    HDC dc = GetDC(hwnd);
    HFONT old = static_cast<HFONT>(SelectObject(dc, fontHandle(e.font)));
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    // The background matches the one editSlotColours gives the field, so the hint's cells blend
    // in.
    SetBkColor(dc, e.background ? e.background : bgSidebar);
    IntersectClipRect(dc, format.left, format.top, format.right, format.bottom);
    TextOutW(dc, format.left, format.top, cue, int(wcslen(cue)));
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    ShowCaret(hwnd);
}

// After the system has drawn a field, its emoji sequences are painted over as colour images,
// so fields show the same emoji as the rest of the interface.
void paintFieldEmoji(HWND hwnd, const EditSlot& e) {
    // Masked password fields are skipped because their window text is not what they show. The
    // first loop only checks whether any emoji starts, so a text without one costs no device
    // context.
    if (e.password && !e.revealed) return;
    const std::wstring w = windowText(hwnd);
    const std::u16string_view u(reinterpret_cast<const char16_t*>(w.data()), w.size());
    bool any = false;
    for (size_t i = 0; i < u.size() && !any; ++i) any = emojiLength(u, i) > 0;
    if (!any) return;
    HDC dc = GetDC(hwnd);
    HFONT old = static_cast<HFONT>(SelectObject(dc, fontHandle(e.font)));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    RECT client;
    GetClientRect(hwnd, &client);
    HideCaret(hwnd);
    {
        Gdiplus::Graphics g(dc);
        g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        HBRUSH bg = CreateSolidBrush(e.background ? e.background : bgSidebar);
        for (size_t i = 0; i < u.size();) {
            const size_t n = emojiLength(u, i);
            if (n == 0) {
                ++i;
                continue;
            }
            // EM_POSFROMCHAR gives the sequence's top-left in client pixels as two signed 16-bit
            // halves; a result of -1 or a point outside the client area, such as a scrolled-away
            // character, is skipped.
            const LRESULT pos = SendMessageW(hwnd, EM_POSFROMCHAR, WPARAM(i), 0);
            const int x = short(LOWORD(pos)), y = short(HIWORD(pos));
            const std::wstring_view seq(w.data() + i, n);
            SIZE drawn{};
            GetTextExtentPoint32W(dc, seq.data(), int(n), &drawn);
            if (pos != -1 && x >= 0 && x < client.right && y >= 0 && y < client.bottom) {
                if (Gdiplus::Bitmap* img = emojiImage(seq, int(tm.tmHeight))) {
                    // The area the system drew the sequence in, as wide as its measured extent and
                    // one line high, is filled with the field background, and the image is then
                    // drawn as a square of the line height.
                    RECT cover{x, y, x + drawn.cx, y + tm.tmHeight};
                    FillRect(dc, &cover, bg);
                    g.DrawImage(img, x, y, int(tm.tmHeight), int(tm.tmHeight));
                }
            }
            // Advances by the whole sequence length, so its units are not examined again.
            i += n;
        }
        DeleteObject(bg);
    }
    ShowCaret(hwnd);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
}

// The edit class's own procedure of each slot. Fields are subclassed by replacing their
// procedure: the common-controls subclass looks its data up as a window property on every
// message, a request to the window server under Wine, and a frame sends the composer several.
WNDPROC gOriginal[kEditSlotCount] = {};

LRESULT CALLBACK fieldProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // The slot comes from the control id; a window with no recorded original procedure falls to
    // DefWindowProcW.
    const int slot = GetDlgCtrlID(hwnd) - kEditIdBase;
    if (slot < 0 || slot >= kEditSlotCount || !gOriginal[slot]) return DefWindowProcW(hwnd, msg, wp, lp);
    EditSlot& e = editSlots[slot];
    const bool keyOrChar = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN || msg == WM_CHAR;
    LRESULT hooked = 0;
    // Messages other than keys and characters go to fieldHook first; keys and characters go to
    // fieldShortcut first and then to fieldHook, so the shared shortcuts come before a feature's
    // handling.
    if (!keyOrChar && fieldHook && fieldHook(slot, hwnd, msg, wp, lp, hooked)) return hooked;
    switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (fieldShortcut && fieldShortcut(hwnd, msg, wp, lp)) return 0;
        if (fieldHook && fieldHook(slot, hwnd, msg, wp, lp, hooked)) return hooked;
        // A WM_SYSKEYDOWN that neither shortcuts nor hook took goes straight to the edit class;
        // only plain key-downs get the Tab, Enter and Ctrl+A handling.
        if (msg != WM_KEYDOWN) break;
        if (wp == VK_TAB) {
            // GetKeyState is negative while the key is down, so Shift+Tab goes back.
            moveFocus(slot, GetKeyState(VK_SHIFT) < 0);
            return 0;
        }
        // Enter in a one-line field is consumed even with no onEnter, so the edit class never sees
        // it; invalidate repaints whatever the action changed.
        if (wp == VK_RETURN && !e.multiline) {
            if (e.onEnter) {
                const auto enter = e.onEnter;  // the action may re-place the fields
                enter();
                invalidate();
            }
            return 0;
        }
        if (wp == 'A' && GetKeyState(VK_CONTROL) < 0) {
            SendMessageW(hwnd, EM_SETSEL, 0, -1);
            return 0;
        }
        break;
    case WM_CHAR:
        // Tab, Enter in one-line fields, Escape and Ctrl+A were handled as keys; no beep.
        if (wp == L'\t' || wp == 0x1B || wp == 0x01 || (wp == L'\r' && !e.multiline)) return 0;
        if (fieldShortcut && fieldShortcut(hwnd, msg, wp, lp)) return 0;
        if (fieldHook && fieldHook(slot, hwnd, msg, wp, lp, hooked)) return hooked;
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        invalidate();  // the focus ring follows
        break;
    case WM_PAINT: {
        // The edit class paints first, and the cue and the emoji are then drawn over its result.
        const LRESULT r = CallWindowProcW(gOriginal[slot], hwnd, msg, wp, lp);
        paintFieldCue(hwnd, kSlots[slot].cue, e);
        paintFieldEmoji(hwnd, e);
        return r;
    }
    default:
        break;
    }
    return CallWindowProcW(gOriginal[slot], hwnd, msg, wp, lp);
}

// The field lies vertically inside the current clip (a scrolled list may have moved it out).
bool insideClip(const Rect& r) {
    RECT clip;
    if (!currentTarget) return true;
    const int kind = GetClipBox(currentTarget->dc, &clip);
    // With no paint target the field counts as inside; a failed clip query counts as inside, an
    // empty clip as outside. Only top and bottom are compared.
    if (kind == ERROR || kind == NULLREGION) return kind == ERROR;
    return r.top >= clip.top && r.bottom <= clip.bottom;
}

// Fixed per-widget constant mixed into the focus animation key.
constexpr uint64_t kFieldFamily = 0x6669656C64000000ULL;

}  // namespace

const wchar_t* fieldCue(int slot) {
    // A slot out of range or without a cue gives an empty string, never null.
    return slot >= 0 && slot < kEditSlotCount && kSlots[slot].cue ? kSlots[slot].cue : L"";
}

LRESULT callFieldDefault(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    const int slot = GetDlgCtrlID(hwnd) - kEditIdBase;
    // Lets a hook run the edit class's own handling, with the same fallback fieldProc uses when
    // the slot has no original procedure.
    if (slot < 0 || slot >= kEditSlotCount || !gOriginal[slot]) return DefWindowProcW(hwnd, msg, wp, lp);
    return CallWindowProcW(gOriginal[slot], hwnd, msg, wp, lp);
}

void createEditSlots(HWND parent) {
    // Only resets each slot's state from the table; windows are made later by ensureField.
    gParent = parent;
    for (int i = 0; i < kEditSlotCount; ++i) {
        const SlotDef& def = kSlots[i];
        EditSlot& e = editSlots[i];
        e = {};
        e.multiline = def.style == Multi || def.style == ReadOnlyMulti;
        e.password = def.style == Password;
        e.font = def.font;
        gMirror[i].clear();
        gOriginal[i] = nullptr;
    }
}

HWND ensureField(int slot) {
    if (slot < 0 || slot >= kEditSlotCount) return nullptr;
    EditSlot& e = editSlots[slot];
    // An existing window is returned as it is; before createEditSlots there is no parent, and null
    // comes back.
    if (e.hwnd || !gParent) return e.hwnd;
    const SlotDef& def = kSlots[slot];
    DWORD style = WS_CHILD | WS_TABSTOP;
    switch (def.style) {
    case Single: style |= ES_AUTOHSCROLL; break;
    case Password: style |= ES_AUTOHSCROLL | ES_PASSWORD; break;
    case Digits: style |= ES_AUTOHSCROLL | ES_NUMBER; break;
    case Multi: style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL; break;
    case ReadOnlyMulti: style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | WS_VSCROLL; break;
    }
    if (slot == kComposer) style &= ~DWORD(WS_VSCROLL);  // the composer grows instead
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(gParent, GWLP_HINSTANCE));
    e.hwnd = CreateWindowExW(0, L"EDIT", L"", style, 0, 0, 10, 10, gParent,
                             reinterpret_cast<HMENU>(INT_PTR(kEditIdBase + slot)), instance, nullptr);
    if (!e.hwnd) return nullptr;
    // The window's procedure is swapped for fieldProc right after creation, and the edit class's
    // own is kept in gOriginal, which fieldProc calls for everything it does not handle itself.
    gOriginal[slot] = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(e.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&fieldProc)));
    SendMessageW(e.hwnd, EM_LIMITTEXT, WPARAM(def.limit), 0);
    // A revealed password gets 0 as its character, which shows the text in clear.
    if (e.password) SendMessageW(e.hwnd, EM_SETPASSWORDCHAR, e.revealed ? 0 : maskChar(e.font), 0);
    SendMessageW(e.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(fontHandle(def.font)), FALSE);
    // The mirror starts empty, so an empty store text needs no load, while a non-empty one is
    // loaded and recorded.
    gMirror[slot].clear();
    if (!slotText(slot).empty()) loadWindow(slot, slotText(slot));
    if (fieldCreated) fieldCreated(slot, e.hwnd);
    return e.hwnd;
}

void refontEditSlots() {
    for (EditSlot& e : editSlots) {
        if (!e.hwnd) continue;
        // TRUE redraws with the new font; the mask character is chosen again because maskChar's
        // cache keys on the font handle.
        SendMessageW(e.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(fontHandle(e.font)), TRUE);
        if (e.password && !e.revealed) SendMessageW(e.hwnd, EM_SETPASSWORDCHAR, maskChar(e.font), 0);
    }
}

void beginEditFrame() {
    // Must run before a frame's painters, so the placed flags and tabOrder describe only that
    // frame, as syncEditSlots and Tab moving expect.
    for (EditSlot& e : editSlots) e.placed = false;
    tabOrder.clear();
}

void placeEditSlot(int slot, const Rect& inner, std::function<void()> onEnter) {
    if (slot < 0 || slot >= kEditSlotCount) return;
    EditSlot& e = editSlots[slot];
    e.placed = true;
    e.placedRect = inner;
    e.onEnter = std::move(onEnter);
    // A slot placed twice in a frame appears twice in tabOrder, and the later rectangle and
    // onEnter win.
    tabOrder.push_back(slot);
}

void syncEditSlots() {
    for (int i = 0; i < kEditSlotCount; ++i) {
        EditSlot& e = editSlots[i];
        // A field's window is made the first time a frame places it; it starts with the
        // store's text.
        if (!e.hwnd && (!e.placed || !ensureField(i))) continue;
        // Runs for every window made, shown or not, so a hidden field also picks up store changes.
        if (slotText(i) != gMirror[i]) loadWindow(i, slotText(i));
        // A placed field is moved and shown when it was hidden or its rectangle changed; an
        // unchanged one gets no call.
        if (e.placed && (!e.shown || !(e.placedRect == e.shownRect))) {
            const Rect& r = e.placedRect;
            SetWindowPos(e.hwnd, HWND_TOP, r.left, r.top, r.width(), r.height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
            e.shown = true;
            e.shownRect = r;
            InvalidateRect(e.hwnd, nullptr, TRUE);
        } else if (!e.placed && e.shown) {
            // When the hidden field had the focus, the main window takes it, so typing does not go
            // to a hidden field.
            const bool hadFocus = GetFocus() == e.hwnd;
            ShowWindow(e.hwnd, SW_HIDE);
            e.shown = false;
            if (hadFocus && mainWindow) SetFocus(mainWindow);
        }
    }
    // The focus request stays pending across frames until its field has been shown.
    if (focusRequest >= 0 && focusRequest < kEditSlotCount && editSlots[focusRequest].shown) {
        SetFocus(editSlots[focusRequest].hwnd);
        focusRequest = -1;
    }
}

HBRUSH editSlotColours(HWND child, HDC dc) {
    const int slot = editSlotOf(child);
    if (slot < 0) return nullptr;
    const Colour bg = editSlots[slot].background ? editSlots[slot].background : bgSidebar;
    SetTextColor(dc, text);
    SetBkColor(dc, bg);
    // All fields with the same background share one brush, created once per colour.
    HBRUSH& brush = gBrushes[bg];
    if (!brush) brush = CreateSolidBrush(bg);
    return brush;
}

int editSlotOf(HWND child) {
    if (!child) return -1;
    const int id = GetDlgCtrlID(child) - kEditIdBase;
    // The id alone is not enough: the handle must also be the slot's own window, so another
    // control with a matching id gives -1.
    return id >= 0 && id < kEditSlotCount && editSlots[id].hwnd == child ? id : -1;
}

int editSlotChanged(HWND child) {
    const int slot = editSlotOf(child);
    // Changes caused by loadWindow are not written back to the store they came from; the slot is
    // still returned.
    if (slot < 0 || gLoading) return slot;
    gMirror[slot] = utf8Text(windowText(child));
    setSlotText(slot, gMirror[slot]);
    return slot;
}

bool slotHasFocus(int slot) {
    return slot >= 0 && slot < kEditSlotCount && editSlots[slot].hwnd && focusedWindow() == editSlots[slot].hwnd;
}

void focusSlot(int slot) {
    focusRequest = slot;
    invalidate();
}

std::string fieldText(int slot) {
    // Before the window exists, or for a slot out of range, the answer is the store's text.
    if (slot < 0 || slot >= kEditSlotCount || !editSlots[slot].hwnd) return slotText(slot);
    return utf8Text(windowText(editSlots[slot].hwnd));
}

void setFieldText(int slot, std::string_view utf8) {
    std::string crlf;
    crlf.reserve(utf8.size());
    // An LF already preceded by CR is left alone, so a CR LF pair stays as it is while a bare
    // "a\nb" becomes "a\r\nb".
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\n' && (i == 0 || utf8[i - 1] != '\r')) crlf += '\r';
        crlf += utf8[i];
    }
    setSlotText(slot, crlf);
    // The store always receives the text; the window is loaded at once only when it exists, and
    // otherwise ensureField loads it when the window is made.
    if (slot >= 0 && slot < kEditSlotCount && editSlots[slot].hwnd) loadWindow(slot, crlf);
}

void clearFields(std::initializer_list<int> slots) {
    for (int s : slots) setFieldText(s, {});
}

void setRevealed(int slot, bool revealed) {
    if (slot < 0 || slot >= kEditSlotCount) return;
    EditSlot& e = editSlots[slot];
    e.revealed = revealed;
    if (!e.hwnd) return;
    // The whole field is invalidated so the new character shows at once.
    SendMessageW(e.hwnd, EM_SETPASSWORDCHAR, revealed ? 0 : maskChar(e.font), 0);
    InvalidateRect(e.hwnd, nullptr, TRUE);
}

void field(int slot, const Rect& r, std::function<void()> onEnter, Colour background, int rightPadding) {
    if (slot < 0 || slot >= kEditSlotCount) return;
    EditSlot& e = editSlots[slot];
    // The native window is used only when modalUnder is not set and the rectangle lies vertically
    // within the clip; otherwise the focus fraction is forced to 0 and the text is drawn instead.
    const bool native = !modalUnder && insideClip(r);
    const uint64_t key = rectIdKey(r, kFieldFamily ^ uint64_t(slot));
    // The focus fraction f moves over 140 toward 1 while the field has focus and toward 0
    // otherwise; it drives the ring's opacity (up to 45), the background blend and the outline
    // colour.
    float f = animate(key, slotHasFocus(slot) ? 1.0f : 0.0f, 140);
    if (!native) f = 0;
    const Colour bg = background ? background : blend(bgSidebar, bgContent, f);
    if (f > 0.01f) {
        const Rect ring{r.left - px(3), r.top - px(3), r.right + px(3), r.bottom + px(3)};
        fillRoundRect(ring, 12 * uiScale, accent, int(f * 45));
    }
    fillRoundRect(r, 9 * uiScale, bg);
    strokeRoundRect(r, 9 * uiScale, blend(border, accent, f), 1);
    // The window is repainted only when its background changed, so its own painting and the cue
    // pick up the new colour.
    if (e.background != bg) {
        e.background = bg;
        if (e.shown && e.hwnd) InvalidateRect(e.hwnd, nullptr, TRUE);
    }

    const int lineH = measureText(e.font, std::wstring_view(L"Ag")).height;
    Rect inner;
    if (slot == SlotTerms) {
        inner = {r.left + px(12), r.top + px(10), r.right - px(12), r.bottom - px(10)};
    } else if (slot == kComposer) {
        // The composer's inner rectangle grows upward from a fixed bottom by one line per text
        // line, from 1 to 8: with a 20 px line and 3 lines it spans the 60 px above r.bottom -
        // px(13). Before its window exists it counts as one line.
        int lines = e.hwnd ? int(SendMessageW(e.hwnd, EM_GETLINECOUNT, 0, 0)) : 1;
        lines = lines < 1 ? 1 : lines > 8 ? 8 : lines;
        const int bottom = r.bottom - px(13);
        inner = {r.left + px(14), bottom - lineH * lines, r.right - px(14) - rightPadding, bottom};
    } else if (e.multiline) {
        inner = {r.left + px(12), r.top + px(10), r.right - px(12) - rightPadding, r.bottom - px(10)};
    } else {
        // A one-line field centres a single line: in a 40 px rectangle with an 18 px line, top is
        // 11 px down.
        const int top = r.top + (r.height() - lineH) / 2;
        inner = {r.left + px(12), top, r.right - px(12) - rightPadding, top + lineH};
    }

    if (!native) {
        // Beneath a dialog or outside the clip the window stays hidden; its text is drawn.
        std::wstring shown = wideText(slotText(slot));
        // A masked password shows one mask character per UTF-16 unit of its text.
        if (e.password && !e.revealed) shown.assign(shown.size(), maskChar(e.font));
        drawText(std::wstring_view(shown), inner, e.font, text,
                 e.multiline ? TextWrapped : (TextSingleLine | TextEndEllipsis));
        return;
    }
    placeEditSlot(slot, inner, std::move(onEnter));
    // A click anywhere in the field's rectangle, padding included, makes the window when needed
    // and focuses it.
    addRegion(r, [slot] {
        if (HWND h = ensureField(slot)) SetFocus(h);
    });
}

void eyeButton(const Rect& fieldRect, std::initializer_list<int> slots) {
    if (slots.size() == 0) return;
    const int first = *slots.begin();
    if (first < 0 || first >= kEditSlotCount) return;
    // The first slot's state decides for all: every listed slot is set to that state's opposite,
    // so slots in mixed states end up equal after one click.
    const bool revealed = editSlots[first].revealed;
    const int size = px(30);
    const int left = fieldRect.right - px(38);
    const int top = fieldRect.top + (fieldRect.height() - size) / 2;
    std::vector<int> list(slots);
    iconButton({left, top, left + size, top + size}, revealed ? IcEyeOff : IcEye,
               [list, revealed] {
                   for (int s : list) setRevealed(s, !revealed);
                   invalidate();
               },
               false, 0, revealed ? "Hide password" : "Show password", 17);
}

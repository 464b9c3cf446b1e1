// The composer under Wine: its band painted off screen in each state (empty, replying,
// editing, not allowed to post, slowmode, someone typing, emoji suggestions, a selection) at
// 96 and 144 dpi, saved as PNGs with the native field drawn in; Enter and Shift+Enter sent to
// the real field; two pictures pasted in one second saved as two PNG files of their own.
#include <gtest/gtest.h>

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "base/slot_text.h"
#include "chat/chat_body.h"
#include "chat/composer_hooks.h"
#include "chat/composer_state.h"
#include "chat/composer_win.h"
#include "chat/emoji_table.h"
#include "chat/msg_store.h"
#include "net/perm_bits.h"
#include "state/client_state.h"
#include "state/state_hooks.h"
#include "state/typing.h"
#include "tests/windows/test_windows.h"
#include "tests/windows/win_support.h"
#include "ui/draw.h"
#include "ui/edit_slots.h"
#include "ui/emoji_render_win.h"
#include "ui/fonts.h"
#include "ui/images.h"
#include "ui/modal.h"
#include "ui/paint_win.h"
#include "ui/pointer.h"
#include "ui/theme.h"
#include "ui/units.h"

namespace {

// Ids shared by the fixture and the tests: kMe is the signed-in user, kHall the guild, and
// kGeneral, kNews, kSlow and kDm the four channels buildFixture creates, one for each band state
// (postable, read-only, slowmode, conversation).
constexpr int64_t kMe = 1, kHall = 10, kGeneral = 20, kNews = 21, kSlow = 22, kDm = 23;
// The parent window's size in unscaled units; width() and height() pass these through px, so at
// scale 1.5 the window is 1350 by 630.
constexpr int kWidth = 900, kHeight = 420;

// The frame the parent's WM_PAINT copies to the screen; frame() points it at the fixture's buffer
// after each render, and TearDown clears it before that buffer is freed.
BackBuffer* shownBuffer = nullptr;

// Window procedure of the test's parent: field edits go to the composer, the edit slots colour
// their own fields, and painting copies the last off-screen frame so the display shows it with the
// native field on top.
LRESULT CALLBACK parentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_COMMAND:
        // EN_CHANGE carries the field's handle in lp; only a change in the composer slot reaches
        // composerTextChanged, but changes in any other slot are also handled here and not passed
        // on.
        if (HIWORD(wp) == EN_CHANGE) {
            if (editSlotChanged(reinterpret_cast<HWND>(lp)) == SlotComposer) composerTextChanged();
            return 0;
        }
        break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        // A null brush means the control is not one of the slots, so the message goes on to
        // default handling.
        if (HBRUSH brush = editSlotColours(reinterpret_cast<HWND>(lp), reinterpret_cast<HDC>(wp)))
            return reinterpret_cast<LRESULT>(brush);
        break;
    // Claiming the background is erased keeps the default erase from filling the window before
    // WM_PAINT copies the frame over it.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // Before the first frame and after TearDown shownBuffer is null, so nothing is copied.
        if (shownBuffer && shownBuffer->dc) BitBlt(dc, 0, 0, shownBuffer->width, shownBuffer->height, shownBuffer->dc, 0, 0, SRCCOPY);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default: break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// Drains every queued message of this thread without waiting, so posted notifications, paints and
// field updates have run before a test inspects state.
void pumpAll() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

// Adds a user who is online, with the same text as name and display name.
void addUser(int64_t id, const char* name) {
    User u;
    u.name = u.display = name;
    u.status = "online";
    clientState.users[id] = u;
}

// A channel in the Hall guild with the given permission bits; its type stays at the default.
Channel channel(const char* name, int64_t perms) {
    Channel c;
    c.guild = kHall;
    c.name = name;
    c.perms = perms;
    return c;
}

// Resets the whole client state to a fixed scene: Ann signed in and viewing general in Hall, which
// Bob owns, with Cara as a third user. Each call starts from an empty clientState, so a test may
// change it freely and rebuild.
void buildFixture() {
    clientState = {};
    clientState.me.uid = kMe;
    clientState.me.name = clientState.me.display = "Ann";
    addUser(kMe, "Ann");
    addUser(2, "Bob");
    addUser(3, "Cara");
    Guild hall;
    hall.name = "Hall";
    hall.owner = 2;
    clientState.guilds[kHall] = hall;
    // general allows posting and attaching, which gives the composer its Attach button.
    clientState.channels[kGeneral] = channel("general", PermSendMessages | PermAttachFiles);
    // news has no permissions and is read-only: the channel where the composer is locked.
    Channel news = channel("news", 0);
    news.readOnly = true;
    clientState.channels[kNews] = news;
    // slow allows posting but not attaching, with a slowmode of 30; the test expects no Attach
    // button there.
    Channel slow = channel("slow", PermSendMessages);
    slow.slow = 30;
    clientState.channels[kSlow] = slow;
    // A conversation with Bob; its slowmode is set only so the test can show that no slowmode note
    // appears in a conversation.
    Channel dm;
    dm.type = ChannelDm;
    dm.peer = 2;
    dm.slow = 30;  // never shown in a conversation
    clientState.channels[kDm] = dm;
    clientState.currentGuild = kHall;
    clientState.currentChannel = kGeneral;
}

// The layer callback renderFrame draws: a new edit-slot frame, the content background, the current
// channel's chat body, then the paints deferred to lie on top, such as popups.
void composerLayers(const Rect& client) {
    beginEditFrame();
    fillRect(client, bgContent);
    paintChatBody(client, clientState.currentChannel);
    runDeferredPaints();
}

// One parent window and its native fields serve the whole suite; each test gets its own hit
// regions, back buffer, and records of the toasts and attached paths the hooks report.
struct Composer : ::testing::Test {
    static HWND parent;
    UiContext ui;
    BackBuffer buffer;
    std::vector<Toast> toasts;
    std::vector<std::wstring> attached;

    // The order matters: the theme and fonts exist before createEditSlots makes the native fields,
    // and the composer hooks are installed before any key reaches the field.
    static void SetUpTestSuite() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = parentProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"ComposerTestMain";
        RegisterClassW(&wc);
        parent = CreateWindowExW(0, wc.lpszClassName, L"Parlenza", WS_POPUP | WS_CLIPCHILDREN, 0, 0, kWidth, kHeight,
                                 nullptr, nullptr, wc.hInstance, nullptr);
        mainWindow = parent;
        applyTheme(0, 0, -1, -1);
        loadFontFolder(PZ_FONTS_DIR);
        setEmojiFontFolder(PZ_FONTS_DIR);
        chooseFaces();
        createFonts();
        createEditSlots(parent);
        registerOverlayClass();
        installComposerHooks();
        ShowWindow(parent, SW_SHOW);
        pumpAll();
    }
    static void TearDownTestSuite() {
        DestroyWindow(parent);
        mainWindow = nullptr;
    }

    // Each test starts at scale 1 with motion reduced, so drawn positions are final, with a
    // rebuilt fixture, an empty composer and field, and hooks that record into this test's
    // vectors.
    void SetUp() override {
        setScale(1.0f);
        reduceMotion = true;
        mainSurface = &ui;
        buildFixture();
        composerState = {};
        composerAutocomplete = {};
        composerHooks = {};
        // The lambda captures this; TearDown resets composerHooks, and SetUp resets it first, so
        // no test is left holding another's fixture.
        composerHooks.attachFiles = [this](const std::vector<std::wstring>& paths) {
            attached.insert(attached.end(), paths.begin(), paths.end());
        };
        stateHooks.toast = [this](const Toast& t) { toasts.push_back(t); };
        setFieldText(SlotComposer, "");
        focusRequest = -1;
    }
    void TearDown() override {
        closeOverlays(kOverlayAll);
        setFieldText(SlotComposer, "");
        // Cleared before freeBackBuffer so a paint handled later cannot copy from a freed buffer.
        shownBuffer = nullptr;
        freeBackBuffer(buffer);
        stateHooks.toast = {};
        composerHooks = {};
        mainSurface = nullptr;
        setScale(1.0f);
    }
    // Fonts are rebuilt and the native fields refonted, or text measurements and field heights
    // would stay at the old scale.
    static void setScale(float s) {
        uiScale = s;
        createFonts();
        refontEditSlots();
    }
    int width() const { return px(kWidth); }
    int height() const { return px(kHeight); }
    // One frame, then the fields shown where it placed them.
    void frame() {
        // The window is resized before rendering so the native fields are placed in a parent of
        // the frame's size.
        SetWindowPos(parent, nullptr, 0, 0, width(), height(), SWP_NOZORDER | SWP_NOACTIVATE);
        renderFrame(ui, buffer, width(), height(), composerLayers);
        // Moves and shows the native fields at the rects this frame recorded; pumpAll then lets
        // them and the parent repaint.
        syncEditSlots();
        shownBuffer = &buffer;
        pumpAll();
    }
    // Where the box is for a composer of one line: 16 in from the sides, 24 above the bottom.
    Rect box() const {
        // The one-line box is the larger of 50 and 26 plus a body line's height. If "Ag" measures
        // 20 high at scale 1, max(50, 46) is 50, so in a 420-high window the box spans 346 to 396.
        const int h = std::max(px(50), px(26) + measureText(fontBody, std::wstring_view(L"Ag")).height);
        return {px(16), height() - px(24) - h, width() - px(16), height() - px(24)};
    }
    // A 34-unit square whose left edge is fromRight in from the box's right edge and whose bottom
    // is 8 above the box's; button(44) is Send.
    Rect button(int fromRight) const {
        const Rect b = box();
        return {b.right - px(fromRight), b.bottom - px(42), b.right - px(fromRight) + px(34), b.bottom - px(8)};
    }
    // Counts buffer pixels in the area whose red, green and blue each differ from c by less than
    // tolerance; the area is clipped to the buffer, so parts outside it count nothing.
    int pixelsNear(Colour c, const Rect& area, int tolerance = 16) const {
        int n = 0;
        for (int y = std::max(area.top, 0); y < std::min(area.bottom, buffer.height); ++y)
            for (int x = std::max(area.left, 0); x < std::min(area.right, buffer.width); ++x) {
                const COLORREF p = GetPixel(buffer.dc, x, y);
                n += std::abs(GetRValue(p) - redOf(c)) < tolerance && std::abs(GetGValue(p) - greenOf(c)) < tolerance &&
                     std::abs(GetBValue(p) - blueOf(c)) < tolerance;
            }
        return n;
    }
    // Pixels of the native field on the display.
    int fieldPixelsNear(Colour c) const {
        HDC dc = GetDC(field());
        RECT client;
        GetClientRect(field(), &client);
        int n = 0;
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x) {
                const COLORREF p = GetPixel(dc, x, y);
                n += std::abs(GetRValue(p) - redOf(c)) < 30 && std::abs(GetGValue(p) - greenOf(c)) < 30 &&
                     std::abs(GetBValue(p) - blueOf(c)) < 30;
            }
        ReleaseDC(field(), dc);
        return n;
    }
    // Only an exact rect match counts, so this checks the layout to the pixel as well as the
    // region's presence.
    bool hasRegion(const Rect& r) const {
        for (const HitRegion& h : ui.regions)
            if (h.rect == r) return true;
        return false;
    }
    // A press and release at the centre through the pointer module, with no move before it, so it
    // goes through the same hit regions a user's click would.
    void click(const Rect& r) {
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        pointerDown(ui, x, y);
        pointerUp(ui, x, y);
    }
    // The window as it is on the display, the native field included.
    void save(const std::wstring& name) {
        // Forces the parent and its child field to repaint now, so the capture holds the field's
        // current text.
        RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        pumpAll();
        HDC screen = GetDC(parent);
        EXPECT_TRUE(savePartAsPng(screen, {0, 0, width(), height()}, std::wstring(PZ_ARTIFACTS_DIR) + L"\\composer-" +
                                                                          name + L".png"));
        ReleaseDC(parent, screen);
    }
    HWND field() const { return ensureField(SlotComposer); }
    // Sends the keystroke straight to the field; Shift is "held" only by changing this thread's
    // keyboard state, which key-state queries read, and released again afterwards.
    void key(WPARAM vk, bool shift = false) {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        SendMessageW(field(), WM_KEYDOWN, vk, 1);
        // Sent messages skip TranslateMessage, so the character Enter would produce is sent by
        // hand; other keys get only down and up.
        if (vk == VK_RETURN) SendMessageW(field(), WM_CHAR, L'\r', 1);
        // The release lParam: a repeat count of 1 with the previous-state and transition bits set,
        // as a real key release carries.
        SendMessageW(field(), WM_KEYUP, vk, 0xC0000001);
        keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
    }
    // Up to 511 UTF-16 units of the field's text, with line breaks as \r\n.
    std::wstring fieldText16() const {
        wchar_t buf[512] = {};
        GetWindowTextW(field(), buf, 512);
        return buf;
    }
};
HWND Composer::parent = nullptr;

TEST_F(Composer, BandStatesAtBothScales) {
    // Every state is drawn at 96 and 144 dpi; state is rebuilt at the top of each pass so the
    // second starts from the same scene.
    for (float scale : {1.0f, 1.5f}) {
        const std::wstring dpi = scale == 1.0f ? L"96" : L"144";
        SCOPED_TRACE(scale);
        setScale(scale);
        buildFixture();
        composerState = {};
        setFieldText(SlotComposer, "");

        // Empty: the box in its place, the field inside it clear of the buttons, Send muted.
        frame();
        const Rect b = box();
        const EditSlot& e = editSlots[SlotComposer];
        ASSERT_TRUE(e.shown);
        // The field starts 48 in from the box, past Attach, and ends 14 plus 118 short of its
        // right edge, clear of the three right-hand buttons.
        EXPECT_EQ(e.shownRect.left, b.left + px(48));  // after the Attach button
        EXPECT_EQ(e.shownRect.right, b.right - px(14) - px(118));
        EXPECT_EQ(e.shownRect.bottom, b.bottom - px(13));
        // Most of a thin band just inside the box's top must be card colour, and a band just below
        // the box none of it at tolerance 3, so the box is drawn where box() says.
        EXPECT_GT(pixelsNear(bgCard, {b.left + px(60), b.top + px(3), b.right - px(140), b.top + px(6)}), b.width() / 2);
        EXPECT_EQ(pixelsNear(bgCard, {b.left + px(60), b.bottom + px(4), b.right - px(140), b.bottom + px(20)}, 3), 0);
        // The three right-hand buttons at 118, 80 and 44; the next line checks Attach on the left.
        for (int fromRight : {118, 80, 44}) EXPECT_TRUE(hasRegion(button(fromRight))) << fromRight;
        EXPECT_TRUE(hasRegion({b.left + px(8), b.bottom - px(42), b.left + px(42), b.bottom - px(8)}));
        EXPECT_EQ(pixelsNear(accentHover, button(44), 24), 0);
        save(L"empty-" + dpi);
        // Checked after save, whose repaint makes sure the field's cue is on the display.
        EXPECT_GT(fieldPixelsNear(textMuted), 20);  // the "Message" cue

        // Text lights Send up.
        setFieldText(SlotComposer, "hello there");
        frame();
        EXPECT_GT(pixelsNear(accentHover, button(44), 24), 10);

        // Replying: a tinted strip over the box naming the author, with Cancel.
        setFieldText(SlotComposer, "");
        // Id 999 is not in any store, so the strip names "a message" as its author.
        composerState.replyTarget = 999;  // not stored: "a message"
        frame();
        // The strip's colour is the content background blended 10% toward the accent.
        const Colour tint = blend(bgContent, accent, 0.10f);
        const Rect strip{b.left + px(10), b.top - px(30), b.right - px(50), b.top - px(2)};
        EXPECT_GT(pixelsNear(tint, strip, 6), strip.width() * strip.height() / 2);
        EXPECT_GT(pixelsNear(accentHover, strip, 40), 20);
        // Cancel is a 26-unit square centred 16 above the box's top, 8 in from its right edge.
        const int cy = b.top - px(16);
        const Rect cancel{b.right - px(34), cy - px(13), b.right - px(8), cy + px(13)};
        ASSERT_TRUE(hasRegion(cancel));
        save(L"reply-" + dpi);
        click(cancel);
        EXPECT_EQ(composerState.replyTarget, 0);

        // Editing: the same strip; Cancel leaves edit mode and clears the text.
        composerState.editingMessage = 5;
        setFieldText(SlotComposer, "old words");
        frame();
        EXPECT_GT(pixelsNear(tint, strip, 6), strip.width() * strip.height() / 2);
        save(L"edit-" + dpi);
        click(cancel);
        EXPECT_EQ(composerState.editingMessage, 0);
        EXPECT_EQ(slotText(SlotComposer), "");

        // Not allowed to post: no field, the lock box in the sidebar colour with its text.
        clientState.currentChannel = kNews;
        frame();
        EXPECT_FALSE(editSlots[SlotComposer].shown);
        const Rect locked{b.left + px(4), b.top + px(4), b.right - px(4), b.bottom - px(4)};
        EXPECT_GT(pixelsNear(bgSidebar, locked, 4), locked.width() * locked.height() / 2);
        EXPECT_GT(pixelsNear(textMuted, locked, 30), 30);
        EXPECT_FALSE(hasRegion(button(44)));
        save(L"locked-" + dpi);

        // Slowmode: a note in the right half of the typing band, not in a conversation.
        const Rect rightBand{width() / 2, b.bottom, b.right, height()};
        clientState.currentChannel = kSlow;
        frame();
        EXPECT_GT(pixelsNear(textMuted, rightBand, 30), 20);
        EXPECT_FALSE(hasRegion({b.left + px(8), b.bottom - px(42), b.left + px(42), b.bottom - px(8)}));  // no attach
        // Someone typing: dots and names at the left of the band.
        const Rect leftBand{b.left, b.bottom, width() / 2, height()};
        // Before any typing is noted, the left half of the band has no dim text.
        EXPECT_EQ(pixelsNear(textDim, leftBand, 30), 0);
        // Bob and Ann are both noted as typing; the check is only that dots and names appear.
        noteTyping(kSlow, 2, tickMs());
        noteTyping(kSlow, kMe, tickMs());
        frame();
        EXPECT_GT(pixelsNear(textDim, leftBand, 30), 20);
        save(L"slowmode-typing-" + dpi);
        // Typing is cleared so the conversation check sees only the absence of the slowmode note.
        clientState.typing.clear();
        clientState.currentChannel = kDm;
        frame();
        EXPECT_EQ(pixelsNear(textMuted, rightBand, 30), 0);
        clientState.currentChannel = kGeneral;
    }
}

TEST_F(Composer, SuggestionsAndToolbarFloatAboveTheBox) {
    for (float scale : {1.0f, 1.5f}) {
        const std::wstring dpi = scale == 1.0f ? L"96" : L"144";
        SCOPED_TRACE(scale);
        setScale(scale);
        // "so :smi" is seven units long, so the caret at 7 sits right after ":smi".
        setFieldText(SlotComposer, "so :smi");
        frame();
        // Suggestions follow the focused field's caret, so the field is focused and the caret
        // placed before the second frame.
        SetFocus(field());
        SendMessageW(field(), EM_SETSEL, 7, 7);
        frame();
        ASSERT_TRUE(composerAutocomplete.open());
        const int count = int(composerAutocomplete.results.size());
        std::vector<Rect> rows;
        for (const HitRegion& h : ui.regions)
            if (h.rect.height() == px(36) && h.rect.bottom <= box().top) rows.push_back(h.rect);
        ASSERT_EQ(int(rows.size()), count);
        // The popup sits above the box, its selected row tinted.
        EXPECT_LT(rows.back().bottom, box().top);
        // The first, selected row is tinted 16% toward the accent, over at least four rows' width
        // of pixels.
        EXPECT_GT(pixelsNear(blend(bgContent, accent, 0.16f), rows[0], 6), rows[0].width() * 4);
        save(L"suggestions-" + dpi);
        // A click on the second row puts that emoji in place of ":smi".
        const std::string second = emojiTable[size_t(composerAutocomplete.results[1])].emoji;
        click(rows[1]);
        EXPECT_EQ(slotText(SlotComposer), "so " + second + " ");

        // A selection: the toolbar's seven buttons; Bold wraps the selected word.
        setFieldText(SlotComposer, "say hello");
        frame();
        SetFocus(field());
        // Selects "hello", units 4 to 9 of "say hello".
        SendMessageW(field(), EM_SETSEL, 4, 9);
        frame();
        std::vector<Rect> tools;
        // Toolbar buttons are 34-unit squares above the field; Attach and Send are also 34 square,
        // but their bottoms lie below the field's top, so they are left out.
        for (const HitRegion& h : ui.regions)
            if (h.rect.width() == px(34) && h.rect.height() == px(34) &&
                h.rect.bottom < editSlots[SlotComposer].shownRect.top)
                tools.push_back(h.rect);
        ASSERT_EQ(tools.size(), 7u);
        EXPECT_LT(tools[0].bottom, editSlots[SlotComposer].shownRect.top);
        save(L"toolbar-" + dpi);
        // The first button is Bold.
        click(tools[0]);
        EXPECT_EQ(slotText(SlotComposer), "say **hello**");
        setFieldText(SlotComposer, "");
    }
}

TEST_F(Composer, EnterSendsAndShiftEnterBreaksTheLine) {
    frame();
    SetFocus(field());
    setFieldText(SlotComposer, "a");
    SendMessageW(field(), EM_SETSEL, 1, 1);
    // Shift+Enter puts a line break in the field and sends nothing, so no toast follows.
    key(VK_RETURN, true);
    EXPECT_EQ(fieldText16(), L"a\r\n");
    EXPECT_TRUE(toasts.empty());
    // Typed after the line break, where the caret is.
    SendMessageW(field(), WM_CHAR, L'b', 1);
    // Enter alone sends (offline here: refused with the toast, the text kept, no line break).
    key(VK_RETURN);
    EXPECT_EQ(fieldText16(), L"a\r\nb");
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].title, "Not sent");

    // Enter while suggestions are open still sends; Tab inserts the selected one.
    setFieldText(SlotComposer, "x :heart");
    SendMessageW(field(), EM_SETSEL, 8, 8);
    frame();
    ASSERT_TRUE(composerAutocomplete.open());
    // Enter still sends, and is refused offline with a second toast, instead of picking a
    // suggestion.
    key(VK_RETURN);
    EXPECT_EQ(toasts.size(), 2u);
    frame();
    ASSERT_TRUE(composerAutocomplete.open());
    // Tab inserts the selected suggestion, expected to be the emoji findEmoji gives for "heart".
    key(VK_TAB);
    EXPECT_EQ(slotText(SlotComposer), std::string("x ") + emojiTable[size_t(findEmoji("heart"))].emoji + " ");
}

TEST_F(Composer, UpEditsTheLastOwnMessageOnlyWhenEmptyAndEscLeaves) {
    // The general store is cleared and filled oldest first: two of Ann's messages, then Bob's.
    MsgStore& store = msgStore(kGeneral);
    store.messages.clear();
    for (auto [id, author, content] : {std::tuple{int64_t(40), kMe, "first"}, {int64_t(41), kMe, "line one\nline two"},
                                       {int64_t(42), int64_t(2), "not mine"}}) {
        Msg m;
        m.id = id;
        m.author = author;
        m.content = content;
        store.messages.push_back(m);
    }
    frame();
    SetFocus(field());
    // With text, Up is the caret's.
    setFieldText(SlotComposer, "ab");
    SendMessageW(field(), EM_SETSEL, 2, 2);
    key(VK_UP);
    EXPECT_EQ(composerState.editingMessage, 0);
    // Empty: the newest own message, its line break as the field's, the caret at the end.
    setFieldText(SlotComposer, "");
    // In an empty field Up picks 41, the newest of Ann's, passing over Bob's newer 42.
    key(VK_UP);
    EXPECT_EQ(composerState.editingMessage, 41);
    // The stored \n becomes \r\n, so the text is 8 + 2 + 8 = 18 units and the caret sits at 18.
    EXPECT_EQ(fieldText16(), L"line one\r\nline two");
    DWORD a = 0, b = 0;
    SendMessageW(field(), EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 18u);
    EXPECT_EQ(b, 18u);
    frame();
    save(L"edit-up-96");
    // Esc leaves edit mode with the text cleared; a second Esc drops the reply target.
    key(VK_ESCAPE);
    EXPECT_EQ(composerState.editingMessage, 0);
    EXPECT_EQ(slotText(SlotComposer), "");
    // A reply target set directly, with no strip drawn, so Esc is tested on state alone.
    composerState.replyTarget = 42;
    key(VK_ESCAPE);
    EXPECT_EQ(composerState.replyTarget, 0);
    // Empties the stores so the messages here do not reach other tests.
    clearMsgStores();
}

// A solid picture of one colour on the clipboard as a bitmap (and nothing else).
void putBitmap(HWND owner, COLORREF colour) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bm = CreateCompatibleBitmap(screen, 40, 30);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bm);
    HBRUSH brush = CreateSolidBrush(colour);
    RECT r{0, 0, 40, 30};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    SelectObject(dc, old);
    DeleteDC(dc);
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    SetClipboardData(CF_BITMAP, bm);
    CloseClipboard();
}

// Reads the file whole, checks the PNG signature's letters at bytes 1 to 3, decodes it, and
// returns the centre pixel (20, 15) of a 40 by 30 picture; a missing, non-PNG or undecodable file
// gives CLR_INVALID.
COLORREF centreOf(const std::wstring& path) {
    std::string bytes;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f) return CLR_INVALID;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    fclose(f);
    if (bytes.size() < 8 || bytes.compare(1, 3, "PNG") != 0) return CLR_INVALID;
    auto bitmap = decodeImage(bytes);
    if (!bitmap) return CLR_INVALID;
    Gdiplus::Color c;
    bitmap->GetPixel(20, 15, &c);
    return RGB(c.GetR(), c.GetG(), c.GetB());
}

TEST_F(Composer, TwoPastedPicturesInOneSecondBecomeTwoFiles) {
    frame();
    std::vector<std::wstring> stems;
    // Pasted within one second when possible: wait for a fresh second first.
    SYSTEMTIME st;
    // Spins until the local second changes, so both pastes very likely fall in one second, the
    // case that gives the second file the "-2" stem.
    GetLocalTime(&st);
    const WORD second = st.wSecond;
    do GetLocalTime(&st);
    while (st.wSecond == second);
    putBitmap(parent, RGB(200, 30, 40));
    // With a bitmap on the clipboard the paste becomes a saved file handed to attachFiles, not
    // text.
    SendMessageW(field(), WM_PASTE, 0, 0);
    putBitmap(parent, RGB(20, 160, 60));
    SendMessageW(field(), WM_PASTE, 0, 0);
    ASSERT_EQ(attached.size(), 2u);
    const std::filesystem::path a(attached[0]), b(attached[1]);
    // The files are written to a folder named Parlenza.
    EXPECT_EQ(a.parent_path().filename(), "Parlenza");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.stem().wstring() + L"-2", b.stem().wstring());  // the same second
    EXPECT_EQ(centreOf(attached[0]), RGB(200, 30, 40));
    EXPECT_EQ(centreOf(attached[1]), RGB(20, 160, 60));
    EXPECT_EQ(fieldText16(), L"");  // nothing pasted as text

    // Text on the clipboard still pastes as text.
    ASSERT_TRUE(OpenClipboard(parent));
    EmptyClipboard();
    // Six UTF-16 units: "words" and its terminating zero.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 6 * sizeof(wchar_t));
    wcscpy(static_cast<wchar_t*>(GlobalLock(mem)), L"words");
    GlobalUnlock(mem);
    SetClipboardData(CF_UNICODETEXT, mem);
    CloseClipboard();
    SendMessageW(field(), WM_PASTE, 0, 0);
    EXPECT_EQ(fieldText16(), L"words");
    EXPECT_EQ(attached.size(), 2u);
    std::error_code ec;
    // The error_code overloads keep a failed cleanup from throwing after the checks have run.
    std::filesystem::remove(a, ec);
    std::filesystem::remove(b, ec);
}

}  // namespace

// Runs the tests through runGdiplusTests from the test support, not a plain RUN_ALL_TESTS.
int main(int argc, char** argv) { return runGdiplusTests(argc, argv); }

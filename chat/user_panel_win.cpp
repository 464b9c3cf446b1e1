// The user panel at the bottom of the sidebar: the own avatar, name and status (which open the
// status menu) and the microphone, headphone and settings buttons.
#include <windows.h>

#include "base/settings.h"
#include "chat/nav_hooks.h"
#include "chat/nav_menus.h"
#include "chat/nav_paint.h"
#include "chat/sidebar_win.h"
#include "state/client_state.h"
#include "ui/animation.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "ui/ui_context.h"
#include "ui/units.h"
#include "ui/widgets.h"

namespace {

// Without the voice feature the toggles change the saved settings only.
void toggleMute() {
    if (toggleSelfMute) return toggleSelfMute();
    settings.mute = !settings.mute;
    saveSettings();
}

void toggleDeafen() {
    if (toggleSelfDeafen) return toggleSelfDeafen();
    settings.deaf = !settings.deaf;
    saveSettings();
}

}  // namespace

void paintUserPanel(const Rect& area) {
    const Colour background = blend(bgSidebar, bgRail, 0.55f);
    fillRect(area, background);
    hline(area.left, area.right, area.top, divider);

    const int buttonsLeft = area.right - px(8) - 3 * px(32);
    const Rect hover{area.left + px(6), area.top + px(8), buttonsLeft - px(4), area.top + px(50)};
    const float h = hoverAmount(hover);
    if (h > 0.01f) fillRoundRect(hover, 9 * uiScale, bgHover, int(255 * h));
    addRegion(hover, [hover] { statusMenu(hover); });

    const Me& me = clientState.me;
    const bool speaking = !settings.mute && !settings.deaf && callHook(selfSpeaking);
    drawAvatar(hover.left + px(4), area.top + px(13), px(32), me.uid, displayName(me.uid), me.status, background,
               speaking);
    const int textLeft = hover.left + px(44), textRight = hover.right - px(4);
    drawText(std::string_view(displayName(me.uid)), {textLeft, area.top + px(10), textRight, area.top + px(30)},
             fontLabel, text, TextLine);
    const std::string status = me.custom.empty() ? statusLabel(me.status) : me.custom;
    drawText(std::string_view(status), {textLeft, area.top + px(28), textRight, area.top + px(46)}, fontCaption,
             textMuted, TextLine);

    const bool muted = settings.mute, deaf = settings.deaf;
    const int top = area.top + px(13);
    Rect b{buttonsLeft, top, buttonsLeft + px(32), top + px(32)};
    iconButton(b, muted || deaf ? IcMicOff : IcMic, toggleMute, false, muted || deaf ? colDanger : 0,
               muted ? "Unmute" : "Mute", 18);
    b = offsetRect(b, px(32), 0);
    iconButton(b, deaf ? IcHeadphoneOff : IcHeadphones, toggleDeafen, false, deaf ? colDanger : 0,
               deaf ? "Undeafen" : "Deafen", 18);
    b = offsetRect(b, px(32), 0);
    iconButton(b, IcSettings, [] { callHook(openUserSettings, false); }, false, 0, "User settings", 18);
}

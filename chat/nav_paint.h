// The painters of the frame around the conversation: the server rail, the sidebar (channel
// list or conversations, voice strip, user panel), the chat area's header, the member list and
// the server card, and the four context menus. Windows only; each reads the client state,
// draws into the back buffer and registers its regions.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/colour.h"
#include "ui/rect.h"

// The rail, 72 wide, at the left of `area` (the window below any banner).
void paintRail(const Rect& area);
// The sidebar, 240 wide: header, channel or conversation list, voice strip, user panel.
void paintSidebar(const Rect& area);
// The chat area: the header, then (in later work) messages and composer; the member list at the
// right when shown.
void paintChat(const Rect& area);
void paintMembers(const Rect& r, int64_t serverId);
// The server card popover's painter and its opener (screen coordinates of its anchor).
void openServerCard(int64_t serverId, const Rect& screenAnchor);

// The context menus, opened at the pointer (the status menu above the user panel).
void channelMenu(int64_t channelId);
void guildMenu(int64_t serverId);
void statusMenu(const Rect& anchor);
void memberMenu(int64_t serverId, int64_t userId);

// A user's avatar: the picture when there is one, else a disc in the user's colour with the
// first letter of the name; with a status, its dot at the lower right on `background`; with
// `speaking`, a green ring around it.
void drawAvatar(int x, int y, int size, int64_t userId, std::string_view name, std::string_view status,
                Colour background, bool speaking);

// Sets the hooks of the client state that the navigation answers (a channel opened is
// acknowledged, ...). Called once at start.
void installNavHooks();

// Game Mode: lower priority, "dnd" shown to others, notifications muted. The saved status is
// kept so turning it off restores what the user chose.
#pragma once

struct GameModeNotice {
    const char* title;
    const char* body;
};

// The setting (saved), the status and the "presence" sent. Portable; the window adds the
// process priority, the working-set trim and the toast.
GameModeNotice applyGameMode(bool on);

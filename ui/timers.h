// Timer ids of the main window.
#pragma once

enum : unsigned {
    TIMER_FRAME = 1,      // 16 ms while something animates
    TIMER_IDLE = 2,       // 30 s automatic idle check
    TIMER_TYPING = 3,     // 500 ms, expires typing indicators
    TIMER_PULSE = 4,      // 120 ms repaint pulse
    TIMER_UPLOAD = 5,     // 15 ms upload pump
    TIMER_TOOLTIP = 6,    // 450 ms one shot
    TIMER_RING = 7,       // 2.5 s ring repetition
    TIMER_USERNAME = 8,   // 450 ms one shot username check
    TIMER_DESKTOAST = 9,  // 16 ms desktop toasts
    TIMER_GIFSEARCH = 10, // 450 ms one shot GIF search
    TIMER_BUFFER = 11,    // 1 s one shot: a still window's back buffer goes
};

constexpr unsigned kFrameMs = 16;
constexpr unsigned kIdleCheckMs = 30000;
constexpr unsigned kUsernameCheckMs = 450;
constexpr unsigned kBufferIdleMs = 1000;

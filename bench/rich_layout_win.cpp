// A screenful of message text laid out with GDI under Wine: 30 messages of mixed markup at
// 1320 px, every layout built anew each round (as after a resize). Prints the median and 95th
// percentile per screenful, and the first round alone (fonts and metrics not yet cached).
// Usage: rich_layout_win_bench.exe [FONTS_FOLDER] [ROUNDS]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "chat/rich_text_win.h"
#include "chat/utf16.h"
#include "state/client_state.h"
#include "ui/fonts.h"
#include "ui/units.h"

namespace {

std::vector<std::u16string> screenful() {
    const char* samples[] = {
        "sounds good, see you at ten",
        "**Release notes** for today: the _new_ build is up at https://example.org/builds/latest, "
        "please try it and report anything odd to @user42 or in the thread",
        "> quoting the earlier message here\nand answering below it with `inline code` and ~~old~~ text",
        "```\nfor (int i = 0; i < n; ++i) {\n    total += values[i];\n}\n```",
        "\xF0\x9F\x98\x80 \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD nice one!",
        "# Weekly plan\n- finish the review\n- ship **on Friday**\n- ||surprise party|| at six",
    };
    std::vector<std::u16string> out;
    for (int i = 0; i < 30; ++i) out.push_back(utf8ToUtf16(samples[i % std::size(samples)]));
    return out;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc > 1) loadFontFolder(argv[1]);
    const int rounds = argc > 2 ? std::max(1, _wtoi(argv[2])) : 200;
    chooseFaces();
    uiScale = 1.0f;
    clientState.me.uid = 1;
    clientState.me.name = "me";
    for (int64_t id = 2; id < 200; ++id) clientState.users[id].name = "user" + std::to_string(id);
    touchUserDirectory();

    const std::vector<std::u16string> messages = screenful();
    std::vector<double> times;
    int height = 0;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        height = 0;
        for (const auto& m : messages) height += buildLayout(m, 1320, isJumbo(0, m))->height;
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("screenful layout with GDI: 30 messages at 1320 px (%d px of text), %d rounds\n", height, rounds);
    std::printf("  first %.2f ms  median %.3f ms  p95 %.3f ms\n", times[0], percentile(times, 0.5),
                percentile(times, 0.95));
    return 0;
}

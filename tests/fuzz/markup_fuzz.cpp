// Message markup on arbitrary bytes read as content. With an empty user directory the only
// mention is "@everyone", written as it stands, so the runs of a block never hold more text
// than the block; invite codes are 4 to 32 ASCII letters or digits, or nothing. The text is
// also laid out with the fixed-advance measurer at a width and scale taken from the input: the
// height is never negative, every fragment lies below the top and above the height, and inside
// the width whenever the width holds the widest glyph after the deepest line start.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "chat/markup.h"
#include "chat/rich_text.h"
#include "chat/utf16.h"
#include "state/client_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    clientState = {};
    const std::string_view content(reinterpret_cast<const char*>(data), size);

    int32_t counter = 0;
    for (const MarkupBlock& block : splitBlocks(utf8ToUtf16(content))) {
        std::vector<MarkupRun> runs;
        parseInline(block.text, 0, -1, counter, runs);
        size_t shown = 0;
        for (const MarkupRun& r : runs) {
            if (r.text.empty() || r.spoiler >= counter) __builtin_trap();
            shown += r.text.size();
        }
        if (shown > block.text.size()) __builtin_trap();
    }

    const std::string code = inviteCode(content);
    if (!code.empty() && (code.size() < 4 || code.size() > 32)) __builtin_trap();
    for (char c : code)
        if (!std::isalnum(static_cast<unsigned char>(c))) __builtin_trap();

    if (plainPreview(content).size() > content.size() + 7 * (content.size() / 4 + 1)) __builtin_trap();
    expandShortcodes(content);
    mentionsMe(content, 5, true, 1, 2);

    FixedMeasurer measurer;
    const uint8_t shape = size ? data[size - 1] : 0;
    measurer.scale = shape & 1 ? 1.5f : 1.0f;
    const bool jumbo = shape & 2;
    const int width = size >= 2 ? int(data[size - 2] | (shape & 0x0C) << 6) * 2 - 100 : 300;
    const auto layout = buildLayout(utf8ToUtf16(content), width, jumbo, measurer);
    if (layout->height < 0) __builtin_trap();
    const bool roomy = width >= int(100 * measurer.scale);  // line start 18 + jumbo emoji 48, and more
    for (const Fragment& f : layout->fragments) {
        if (f.text.empty() || f.w < 0 || f.h <= 0) __builtin_trap();
        if (f.y < 0 || f.y + f.h > layout->height) __builtin_trap();
        if (roomy && (f.x < 0 || f.x + f.w > width)) __builtin_trap();
        if (f.linkIndex >= int(layout->links.size())) __builtin_trap();
    }
    return 0;
}

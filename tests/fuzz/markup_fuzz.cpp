// Message markup on arbitrary bytes read as content. With an empty user directory the only
// mention is "@everyone", written as it stands, so the runs of a block never hold more text
// than the block; invite codes are 4 to 32 ASCII letters or digits, or nothing.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "chat/markup.h"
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
    return 0;
}

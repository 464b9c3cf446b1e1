// Emoji sequences and icon paths on arbitrary input: emojiLength walks the bytes read as UTF-16
// and every length stays inside the text and the bound; the path parser never yields more
// segments than there are characters, and every figure starts with a move.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "ui/emoji_text.h"
#include "ui/icons.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text(size / 2, u'\0');
    if (!text.empty()) std::memcpy(text.data(), data, text.size() * 2);
    for (size_t i = 0; i < text.size();) {
        const size_t n = emojiLength(text, i);
        if (n > kEmojiMaxUnits || n > text.size() - i) __builtin_trap();
        i += n ? n : 1;
    }
    if (emojiLength(text, text.size()) != 0) __builtin_trap();

    const std::string_view path(reinterpret_cast<const char*>(data), size);
    const auto segs = parseIconPath(path);
    if (segs.size() > path.size()) __builtin_trap();
    bool open = false;
    for (const PathSegment& s : segs) {
        if (s.kind != PathSegment::Move && !open) __builtin_trap();
        open = s.kind != PathSegment::Close;
    }
    return 0;
}

/*
 * Checks and shapes message text. validMessageText walks the bytes as strict UTF-8, messageContent
 * trims the text, bounds its length and then applies that check, and mentionsEveryone looks for
 * the mention. fillNotice expands a join or leave template. None of these functions keeps any
 * state.
 */
#include "server/messages/content.h"

#include "base/text.h"

bool validMessageText(std::string_view t) {
    for (size_t i = 0; i < t.size();) {
        const unsigned char b = static_cast<unsigned char>(t[i]);
        if (b == 0) return false;
        if (b < 0x80) {
            ++i;
            continue;
        }
        // The lead byte fixes the length: C2–DF gives 2, E0–EF gives 3 and F0–F4 gives 4. C0, C1,
        // F5–FF and stray continuation bytes 80–BF get 0 and fail, which rules out overlong
        // two-byte forms at once.
        const size_t len = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
        if (len == 0 || i + len > t.size()) return false;
        // 0x7F >> len keeps the lead byte's payload bits; for len 3 the mask is 0x0F, so E2
        // contributes 2.
        uint32_t cp = b & (0x7F >> len);
        for (size_t k = 1; k < len; ++k) {
            const unsigned char c = static_cast<unsigned char>(t[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Three-byte values below U+0800 are overlong and D800–DFFF are surrogates; four-byte
        // values below U+10000 are overlong and those above U+10FFFF are out of range. For
        // example, E0 80 80 decodes to 0 and fails.
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += len;
    }
    return true;
}

std::optional<std::string> messageContent(std::string_view raw) {
    const std::string_view t = trimSpace(raw);
    // The length limit applies after trimming, so surrounding whitespace does not count toward the
    // 8000 bytes.
    if (t.empty() || t.size() > kMaxMessageBytes || !validMessageText(t)) return std::nullopt;
    return std::string(t);
}

bool mentionsEveryone(std::string_view text) { return text.find("@everyone") != std::string_view::npos; }

std::string fillNotice(std::string_view tmpl, bool join, std::string_view user, std::string_view server,
                       int64_t count) {
    if (tmpl.empty()) tmpl = join ? kDefaultJoinNotice : kDefaultLeaveNotice;
    const std::string countText = std::to_string(count);
    const std::pair<std::string_view, std::string_view> fields[] = {
        {"{user}", user}, {"{server}", server}, {"{count}", countText}};
    std::string out;
    for (size_t i = 0; i < tmpl.size();) {
        bool replaced = false;
        for (const auto& [key, value] : fields)
            if (tmpl.substr(i, key.size()) == key) {
                out += value;
                i += key.size();
                replaced = true;
                break;
            }
        if (!replaced) out += tmpl[i++];
    }
    return out;
}

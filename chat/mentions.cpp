// Whether a received message notifies the signed-in user.
#include "chat/markup.h"

#include <cwctype>

#include "chat/utf16.h"
#include "state/client_state.h"

namespace {

// Lowers every unit with towlower, ASCII included, unlike lowerName's direct ASCII fold.
std::u16string lowered(std::string_view text) {
    std::u16string s = utf8ToUtf16(text);
    for (char16_t& c : s) c = static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
    return s;
}

} // namespace

bool mentionsMe(std::string_view content, int64_t authorId, bool everyoneAllowed, int64_t replyId,
                int64_t replyAuthorId) {
    const Me& me = clientState.me;
    // The user's own messages never notify them.
    if (authorId == me.uid) return false;
    if (!me.name.empty()) {
        const std::u16string text = lowered(content);
        const std::u16string needle = u"@" + lowered(me.name);
        // The search restarts one unit after each hit, so "@bob" in "@bobby @bob" rejects the
        // first hit and finds the second.
        for (size_t at = text.find(needle); at != std::u16string::npos; at = text.find(needle, at + 1)) {
            const size_t after = at + needle.size();
            if (after == text.size()) return true;
            const char16_t c = text[after];
            // A hit counts only at the end of the text or before a unit that cannot continue a
            // name. So "@bob," notifies but "@bob.x" and "@bob_2" do not.
            if (c != u'.' && c != u'_' && !std::iswalnum(static_cast<wint_t>(c))) return true;
        }
        // @everyone is checked only when allowed and only when the signed-in name is non-empty.
        if (everyoneAllowed && text.find(u"@everyone") != std::u16string::npos) return true;
    }
    // A reply to one of the user's messages notifies them even without a mention.
    return replyId != 0 && replyAuthorId == me.uid;
}

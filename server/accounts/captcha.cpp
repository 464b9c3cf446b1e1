/*
 * Keeps robot-check answers in memory and judges them. newCaptcha prunes expired entries and
 * evicts the oldest while the store is full. It then draws a random answer from the alphabet and
 * stores it with its expiry under a random hex id. checkCaptcha removes the id whatever the
 * outcome. order lists ids oldest first and may still hold ids already removed from byId; pruning
 * and eviction pop those without effect.
 */
#include "server/accounts/captcha.h"

#include "server/secrets.h"

namespace {

// Drops spaces and tabs and upper-cases ASCII letters, so " ab c" compares as "ABC".
std::string normalized(std::string_view answer) {
    std::string out;
    for (char c : answer) {
        if (c == ' ' || c == '\t') continue;
        out += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    return out;
}

}  // namespace

Captcha newCaptcha(CaptchaStore& store, int64_t now, int lifetime) {
    pruneCaptchas(store, now);
    // Removes the oldest ids until the store is below maxEntries. Popping an id that is already
    // gone frees no room, so the loop simply continues.
    while (store.byId.size() >= store.maxEntries && !store.order.empty()) {
        store.byId.erase(store.order.front());
        store.order.pop_front();
    }
    std::string answer;
    for (int i = 0; i < kCaptchaLength; ++i) answer += kCaptchaAlphabet[randomBelow(uint32_t(kCaptchaAlphabet.size()))];
    Captcha c;
    c.id = toHex(randomBytes(16));
    c.png = drawCaptcha(answer);
    store.byId[c.id] = {answer, now + lifetime};
    store.order.push_back(c.id);
    return c;
}

CaptchaResult checkCaptcha(CaptchaStore& store, std::string_view id, std::string_view answer,
                           int64_t now, bool enforce) {
    const std::string typed = normalized(answer);
    auto it = store.byId.find(std::string(id));
    std::string expected;
    bool live = false;
    if (it != store.byId.end()) {
        live = it->second.expires > now;
        expected = std::move(it->second.answer);
        // The entry is removed before the answer is judged, so even an empty or wrong answer uses
        // the id up.
        store.byId.erase(it);  // the id in `order` goes when it reaches the front
    }
    // Empty is checked before anything else. With enforcement off, any non-empty answer passes,
    // even for an unknown or expired id.
    if (typed.empty()) return CaptchaResult::Empty;
    if (!enforce) return CaptchaResult::Ok;
    if (!live) return CaptchaResult::Unknown;
    return constantTimeEqual(typed, expected) ? CaptchaResult::Ok : CaptchaResult::Wrong;
}

void pruneCaptchas(CaptchaStore& store, int64_t now) {
    // Stops at the first entry that is still live. Entries expiring behind it wait until it has
    // gone or has been checked.
    while (!store.order.empty()) {
        auto it = store.byId.find(store.order.front());
        if (it != store.byId.end() && it->second.expires > now) break;
        if (it != store.byId.end()) store.byId.erase(it);
        store.order.pop_front();
    }
}

// Robot checks: a short random text drawn distorted on noise as a PNG. Each picture's id
// answers once and expires after a set time.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

constexpr int kCaptchaWidth = 220;
constexpr int kCaptchaHeight = 76;
// Letters and digits that cannot be mistaken for one another.
constexpr std::string_view kCaptchaAlphabet = "ACDEFHJKLMNPRTUVWXY34679";
constexpr int kCaptchaLength = 5;

struct CaptchaStore {
    struct Entry {
        std::string answer;
        int64_t expires = 0;
    };
    std::unordered_map<std::string, Entry> byId;
    std::deque<std::string> order;  // ids oldest first, for pruning
    size_t maxEntries = 20000;
};

struct Captcha {
    std::string id;
    std::string png;
};

enum class CaptchaResult { Ok, Empty, Wrong, Unknown };

// A new picture valid for `lifetime` seconds.
Captcha newCaptcha(CaptchaStore& store, int64_t now, int lifetime);
// Checks and always uses up the id. The answer is compared ignoring case and spaces. When
// `enforce` is false any non-empty answer passes (development only).
CaptchaResult checkCaptcha(CaptchaStore& store, std::string_view id, std::string_view answer,
                           int64_t now, bool enforce);
void pruneCaptchas(CaptchaStore& store, int64_t now);

// Draws `text` (characters of the alphabet) as a kCaptchaWidth x kCaptchaHeight PNG.
std::string drawCaptcha(std::string_view text);

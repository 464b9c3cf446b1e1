// Base64 decoding: the standard vectors, text that is not canonical Base64, the size bound, and
// the committed flag sprite, which must decode to a 512 x 384 PNG.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/base64.h"

extern const std::string_view flagSpriteBase64;

namespace {

TEST(Base64, DecodesTheStandardVectors) {
    const struct {
        std::string_view text, bytes;
    } cases[] = {
        {"", ""},         {"Zg==", "f"},         {"Zm8=", "fo"},         {"Zm9v", "foo"},
        {"Zm9vYg==", "foob"}, {"Zm9vYmE=", "fooba"}, {"Zm9vYmFy", "foobar"},
        {"/+8=", "\xFF\xEF"},                                 // the last two letters, high bytes
        {"AAD/", std::string_view("\0\0\xFF", 3)},           // zero bytes kept
    };
    for (const auto& c : cases) {
        const auto got = base64Decode(c.text, 64);
        ASSERT_TRUE(got) << c.text;
        EXPECT_EQ(*got, c.bytes) << c.text;
    }
}

TEST(Base64, RefusesTextThatIsNotCanonical) {
    const std::string_view bad[] = {
        "Zm9", "Zm9vY", "Zg===",               // length not a multiple of 4
        "Zm9v\n", "Zm 9v", " Zm9v",             // whitespace
        "Zm9-", "Zm9_",                         // the URL-safe alphabet
        "Zm.v", "Zm9v\xC3\xA9" "AA", std::string_view("Zm\0v", 4),
        "=Zm9", "Zm=v", "Z===", "====", "Zg==Zm9v", "Zm9vYg=a",  // padding out of place
        "Zh==", "Zm9=",                         // non-zero bits under the padding
    };
    for (const auto text : bad) EXPECT_FALSE(base64Decode(text, 64)) << text;
}

TEST(Base64, RefusesOutputAboveTheBound) {
    EXPECT_TRUE(base64Decode("Zm9vYmFy", 6));
    EXPECT_FALSE(base64Decode("Zm9vYmFy", 5));
    EXPECT_TRUE(base64Decode("Zm8=", 2));
    EXPECT_FALSE(base64Decode("Zm8=", 1));
    EXPECT_FALSE(base64Decode(std::string(4000, 'A'), 2999));
}

TEST(Base64, TheFlagSpriteIsA512By384Png) {
    const auto png = base64Decode(flagSpriteBase64, 4u << 20);
    ASSERT_TRUE(png);
    ASSERT_GT(png->size(), 33u);
    EXPECT_EQ(png->substr(0, 16), std::string_view("\x89PNG\r\n\x1a\n\0\0\0\x0DIHDR", 16));
    auto be32 = [&](size_t at) {
        std::uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = v << 8 | std::uint8_t((*png)[at + i]);
        return v;
    };
    EXPECT_EQ(be32(16), 512u);
    EXPECT_EQ(be32(20), 384u);
}

}  // namespace

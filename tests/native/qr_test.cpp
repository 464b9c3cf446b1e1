// The QR encoder: version choice at every capacity edge, the format and version information it
// writes, and interoperability: the same symbol as a second encoder (python3-qrcode) given our
// version and mask, the same mask choice, and a standard reader (zbarimg) decoding the bytes back.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/qr_image.h"
#include "tests/support/temp_dir.h"
#include "ui/qr.h"

namespace {

// A text of `length` bytes that varies with the length, so no two edges share content.
std::string filler(size_t length) {
    std::string s(length, '\0');
    for (size_t i = 0; i < length; ++i) s[i] = char((i * 37 + length * 11 + 5) & 0xFF);
    return s;
}

bool darkAt(const QrCode& q, int x, int y) { return q.modules[size_t(y * q.size + x)] != 0; }

// The remainder of `bits` (with `width` bits) divided by the generator `gen` of degree `degree`.
uint32_t bchRemainder(uint32_t bits, int width, uint32_t gen, int degree) {
    for (int i = width - 1; i >= degree; --i)
        if (bits >> i & 1) bits ^= gen << (i - degree);
    return bits;
}

TEST(QrEncoder, SmallestVersionAtEveryCapacityEdgeAndNothingPast213Bytes) {
    const struct {
        size_t length;
        int version;
    } cases[] = {{0, 1},   {14, 1},  {15, 2},  {26, 2},  {27, 3},  {42, 3},  {43, 4},  {62, 4},
                 {63, 5},  {84, 5},  {85, 6},  {106, 6}, {107, 7}, {122, 7}, {123, 8}, {152, 8},
                 {153, 9}, {180, 9}, {181, 10}, {213, 10}, {214, 0}, {5000, 0}};
    for (const auto& c : cases) {
        const QrCode q = encodeQr(filler(c.length));
        EXPECT_EQ(q.version, c.version) << c.length << " bytes";
        const int size = c.version ? 17 + 4 * c.version : 0;
        EXPECT_EQ(q.size, size) << c.length << " bytes";
        EXPECT_EQ(q.modules.size(), size_t(size * size)) << c.length << " bytes";
    }
}

TEST(QrEncoder, FormatInformationNamesLevelMAndTheMaskInBothCopies) {
    for (size_t length : {0, 20, 100, 213})
        for (int mask = 0; mask < 8; ++mask) {
            const QrCode q = encodeQrWithMask(filler(length), mask);
            ASSERT_EQ(q.mask, mask);
            const int n = q.size;
            // Bit 14 first: the copy around the top-left finder, and the one split between the others.
            uint32_t first = 0, second = 0;
            const int firstXY[15][2] = {{0, 8}, {1, 8}, {2, 8}, {3, 8}, {4, 8}, {5, 8}, {7, 8}, {8, 8},
                                        {8, 7}, {8, 5}, {8, 4}, {8, 3}, {8, 2}, {8, 1}, {8, 0}};
            for (int i = 0; i < 15; ++i) {
                first = first << 1 | darkAt(q, firstXY[i][0], firstXY[i][1]);
                second = second << 1 | (i < 7 ? darkAt(q, 8, n - 1 - i) : darkAt(q, n - 15 + i, 8));
            }
            EXPECT_EQ(first, second) << length << " bytes, mask " << mask;
            const uint32_t plain = first ^ 0x5412;
            EXPECT_EQ(plain >> 10, uint32_t(mask)) << "level M is 00, then the mask";
            EXPECT_EQ(bchRemainder(plain, 15, 0x537, 10), 0u);
            EXPECT_TRUE(darkAt(q, 8, n - 8)) << "the single dark module";
        }
}

// The 18 bits of the block beside the top-right finder and of its mirror beside the bottom-left.
std::pair<uint32_t, uint32_t> versionBlocks(const QrCode& q) {
    uint32_t a = 0, b = 0;
    for (int i = 17; i >= 0; --i) {
        const int far = q.size - 11 + i % 3, near = i / 3;
        a = a << 1 | darkAt(q, far, near);
        b = b << 1 | darkAt(q, near, far);
    }
    return {a, b};
}

TEST(QrEncoder, VersionInformationFromVersion7Only) {
    for (size_t length : {0, 50, 106, 107, 152, 213}) {
        const std::string text = filler(length);
        const QrCode q = encodeQr(text);
        const auto [a, b] = versionBlocks(q);
        bool changesWithMask = false;
        for (int mask = 0; mask < 8; ++mask) changesWithMask |= versionBlocks(encodeQrWithMask(text, mask)).first != a;
        if (q.version >= 7) {
            EXPECT_EQ(a, b) << length;
            EXPECT_EQ(int(a >> 12), q.version) << length;
            EXPECT_EQ(bchRemainder(a, 18, 0x1F25, 12), 0u) << length;
            EXPECT_FALSE(changesWithMask) << length;
        } else {
            // The same places hold masked data, so they differ between masks.
            EXPECT_TRUE(changesWithMask) << length;
        }
    }
}

TEST(QrEncoder, SameTextSameSymbol) {
    const std::string uri = "otpauth://totp/Parlenza:alice%40example.com?secret=JBSWY3DPEHPK3PXP&issuer=Parlenza";
    const QrCode a = encodeQr(uri), b = encodeQr(uri);
    EXPECT_EQ(a.modules, b.modules);
    EXPECT_EQ(a.mask, b.mask);
    std::string other = uri;
    other.back() = 'b';
    EXPECT_NE(encodeQr(other).modules, a.modules);
    EXPECT_EQ(encodeQrWithMask(uri, 8).size, 0);
    EXPECT_EQ(encodeQrWithMask(uri, -1).size, 0);
}

std::string hex(std::string_view bytes) {
    if (bytes.empty()) return "-";
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
    return out;
}

// The texts of the interoperability table.
std::vector<std::string> interopTexts() {
    std::vector<std::string> texts = {
        "",
        "A",
        "otpauth://totp/Parlenza:alice%40example.com?secret=JBSWY3DPEHPK3PXP&issuer=Parlenza&digits=6",
        "Grüße aus Köln — 東京 🙂 ünïcødé",
        std::string("zero\0bytes\0inside\r\n", 20),
        "tie 21",  // masks 3 and 6 score the same: the lower number wins
    };
    std::string low, high;
    for (int i = 0; i < 128; ++i) low += char(i), high += char(128 + i);
    texts.push_back(low);
    texts.push_back(high);
    for (size_t edge : {14, 15, 26, 27, 42, 43, 62, 63, 84, 85, 106, 107, 122, 123, 152, 153, 180, 181, 213})
        texts.push_back(filler(edge));
    return texts;
}

struct Reference {
    std::string bits;  // the other encoder's modules, row by row
    int bestMask = -1;
};

// One run of the other encoder for the whole table; empty when it is not installed.
std::vector<Reference> referenceSymbols(const std::vector<QrCode>& codes, const std::vector<std::string>& texts,
                                        const TempDir& dir, bool& missing) {
    {
        std::ofstream in(dir / "cases.txt");
        for (size_t i = 0; i < codes.size(); ++i)
            in << codes[i].version << ' ' << codes[i].mask << ' ' << hex(texts[i]) << '\n';
    }
    const std::string cmd = std::string(PZ_PYTHON) + " " + PZ_QR_REFERENCE + " < " + (dir / "cases.txt") + " > " +
                            (dir / "reference.txt");
    const int status = std::system(cmd.c_str());
    missing = WIFEXITED(status) && WEXITSTATUS(status) == 3;
    std::vector<Reference> out;
    if (status != 0) return out;
    std::ifstream f(dir / "reference.txt");
    Reference r;
    while (f >> r.bits >> r.bestMask) out.push_back(r);
    return out;
}

std::string bitsOf(const QrCode& q) {
    std::string s;
    for (uint8_t m : q.modules) s += m ? '1' : '0';
    return s;
}

TEST(QrInterop, SameSymbolAndMaskAsAnotherEncoder) {
    TempDir dir;
    const std::vector<std::string> texts = interopTexts();
    std::vector<QrCode> codes;
    std::vector<std::string> caseTexts, labels;
    for (const std::string& t : texts) {
        codes.push_back(encodeQr(t));
        caseTexts.push_back(t);
        labels.push_back(std::to_string(t.size()) + " bytes");
    }
    // Every mask pattern, in a small and a large symbol, whatever the scoring would choose.
    for (const std::string& t : {texts[2], filler(200)})
        for (int mask = 0; mask < 8; ++mask) {
            codes.push_back(encodeQrWithMask(t, mask));
            caseTexts.push_back(t);
            labels.push_back(std::to_string(t.size()) + " bytes, mask " + std::to_string(mask));
        }
    for (const QrCode& q : codes) ASSERT_GT(q.size, 0);

    bool missing = false;
    const std::vector<Reference> ref = referenceSymbols(codes, caseTexts, dir, missing);
    if (missing) GTEST_SKIP() << "python3-qrcode is not installed (apt-get install python3-qrcode)";
    ASSERT_EQ(ref.size(), codes.size()) << "the reference encoder failed";
    for (size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(bitsOf(codes[i]), ref[i].bits) << labels[i] << ", version " << codes[i].version;
        if (i < texts.size()) EXPECT_EQ(codes[i].mask, ref[i].bestMask) << labels[i] << ": mask choice";
    }
}

bool writePng(const std::string& path, const QrImage& img) {
    png_image p{};
    p.version = PNG_IMAGE_VERSION;
    p.format = PNG_FORMAT_GRAY;
    p.width = png_uint_32(img.side);
    p.height = png_uint_32(img.side);
    return png_image_write_to_file(&p, path.c_str(), 0, img.pixels.data(), 0, nullptr) != 0;
}

std::string readAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(QrInterop, StandardReaderDecodesTheBytesBack) {
    if (std::system("command -v zbarimg >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "zbarimg is not installed (apt-get install zbar-tools)";
    TempDir dir;
    const std::vector<std::string> texts = interopTexts();
    for (size_t i = 0; i < texts.size(); ++i) {
        const QrCode q = encodeQr(texts[i]);
        const std::string png = dir / ("symbol" + std::to_string(i) + ".png");
        ASSERT_TRUE(writePng(png, qrImage(q, 4)));
        const std::string out = dir / "decoded.bin", err = dir / "zbarimg.err";
        // -Sbinary gives the bytes as they are (and nothing after them) instead of text in a
        // guessed character set.
        const int status = std::system(("zbarimg --raw -q -Sbinary " + png + " > " + out + " 2> " + err).c_str());
        ASSERT_EQ(status, 0) << "no symbol read for " << texts[i].size() << " bytes: " << readAll(err);
        EXPECT_EQ(readAll(out), texts[i]) << texts[i].size() << " bytes, version " << q.version;
    }
}

}  // namespace

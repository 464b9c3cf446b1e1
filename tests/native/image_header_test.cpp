// The image gate against pictures made by ImageMagick: it must read the same size as `identify`
// for every format the decoders accept, and refuse other formats, cut headers and giant sizes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/image_header.h"
#include "ui/png_decode.h"

namespace {

namespace fs = std::filesystem;

// Runs a shell command and gathers everything it prints on standard output. A nonzero exit status
// from pclose replaces the text with "FAILED", so a failing tool cannot match an expected empty
// string or size line.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        if (pclose(p) != 0) out = "FAILED";
    }
    return out;
}

// Reads the whole file as raw bytes; binary mode keeps CR and LF bytes as written. A file that
// cannot be opened yields an empty string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One row of the size table: which file to make, how to make it, and which format the gate must
// report for it.
struct Made {
    const char* name;     // file name; its extension picks the format
    const char* options;  // ImageMagick options
    ImageFormat format;
};

class ImageGate : public ::testing::Test {
protected:
    // The process id in the folder name keeps test binaries running at the same time apart. Each
    // test creates the folder in SetUp and removes it with all its files in TearDown.
    fs::path dir = fs::temp_directory_path() / ("pz_gate_" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    // Has `convert` render the source with the given options into the file, then returns its
    // bytes. The 2>&1 sends warnings into the captured text, so any message from ImageMagick fails
    // the EXPECT_EQ.
    std::string make(const std::string& name, const std::string& options, const std::string& source) {
        const fs::path p = dir / name;
        const std::string out = run("convert " + source + " " + options + " '" + p.string() + "' 2>&1");
        EXPECT_EQ(out, "") << name;
        return readFile(p);
    }
};

// Every row starts from the same 37x23 gradient, so `identify` must print "37 23\n", and the
// gate's numbers are turned into that same text to compare.
TEST_F(ImageGate, ReadsTheSizeIdentifyReads) {
    const Made made[] = {
        {"plain.png", "", ImageFormat::Png},
        {"interlaced.png", "-interlace PNG", ImageFormat::Png},
        {"baseline.jpg", "-quality 80", ImageFormat::Jpeg},
        {"progressive.jpg", "-interlace JPEG", ImageFormat::Jpeg},
        // An EXIF block (APP1) before the frame header.
        {"exif.jpg", "-set exif:ImageDescription gate -set comment hello", ImageFormat::Jpeg},
        {"anim.gif", "", ImageFormat::Gif},
        {"plain.bmp", "", ImageFormat::Bmp},
        {"old.bmp", "-define bmp:format=bmp2", ImageFormat::Bmp},
        {"topdown.bmp", "-define bmp:top-down=true", ImageFormat::Bmp},
    };
    for (const Made& m : made) {
        const std::string bytes = make(m.name, m.options, "-size 37x23 gradient:red-blue");
        // The "[0]" suffix makes `identify` print only the first frame, so a multi-frame GIF still
        // gives one line.
        const std::string seen = run("identify -format '%w %h\n' '" + (dir / m.name).string() + "[0]'");
        auto h = gateImage(bytes);
        ASSERT_TRUE(h) << m.name;
        EXPECT_EQ(h->format, m.format) << m.name;
        EXPECT_EQ(std::to_string(h->width) + " " + std::to_string(h->height) + "\n", seen) << m.name;
    }
}

TEST_F(ImageGate, TopDownBitmapsReportAPositiveHeight) {
    // A BMP whose header holds height -23 (rows stored top-down), written by hand so the test
    // does not depend on the encoder's choice.
    std::string bmp = make("base.bmp", "-define bmp:format=bmp3", "-size 5x23 xc:red");
    // The BMP info-header height is the int32 at bytes 22 to 25, after the 14-byte file header and
    // the 4-byte size and width fields. The file must reach byte 25 before it is overwritten.
    ASSERT_GE(bmp.size(), 26u);
    const std::int32_t negative = -23;
    std::memcpy(&bmp[22], &negative, 4);
    auto h = gateImage(bmp);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->width, 5);
    EXPECT_EQ(h->height, 23);
}

// TIFF, ICO and WebP pictures are well formed but outside the accepted formats, so the gate must
// refuse them.
TEST_F(ImageGate, RefusesOtherFormatsCutHeadersAndGiantSizes) {
    for (const char* name : {"x.tiff", "x.ico", "x.webp"}) {
        EXPECT_FALSE(gateImage(make(name, "", "-size 16x16 xc:green"))) << name;
    }
    const std::string png = make("cut.png", "", "-size 40x30 xc:green");
    const std::string jpg = make("cut.jpg", "-set comment padding", "-size 40x30 xc:green");
    // In a PNG the width sits at bytes 16 to 19 and the height at 20 to 23. Any prefix of 23 bytes
    // or fewer lacks at least the last height byte.
    for (std::size_t n : {0, 1, 8, 16, 23}) EXPECT_FALSE(gateImage(png.substr(0, n))) << "png " << n;
    // The comment segment pushes the JPEG frame header further in, so each of these prefixes ends
    // before the size is reached.
    for (std::size_t n : {0, 2, 3, 10, 20}) EXPECT_FALSE(gateImage(jpg.substr(0, n))) << "jpg " << n;
    EXPECT_TRUE(gateImage(png));

    // The same PNG claiming 60000 x 60000, 16385 x 1 and 8192 x 8193 (over 64 M pixels).
    auto withSize = [&](std::uint32_t w, std::uint32_t h) {
        std::string s = png;
        for (int i = 0; i < 4; ++i) {
            s[16 + i] = char(w >> (24 - 8 * i));
            s[20 + i] = char(h >> (24 - 8 * i));
        }
        return s;
    };
    EXPECT_FALSE(gateImage(withSize(60000, 60000)));
    // 16385 x 1 has few pixels but is refused, so there is a limit on each side as well as on the
    // total.
    EXPECT_FALSE(gateImage(withSize(16385, 1)));
    // 8192 x 8193 = 67,117,056 pixels, just over 64 M = 67,108,864. By contrast, 16384 x 4096
    // below equals 64 M exactly and passes.
    EXPECT_FALSE(gateImage(withSize(8192, 8193)));
    EXPECT_FALSE(gateImage(withSize(0, 10)));
    EXPECT_TRUE(gateImage(withSize(16384, 4096)));
    // readImageHeader reports the 60000 width that gateImage refused, so the size limits are
    // applied by the gate and not by the header reader.
    auto big = readImageHeader(withSize(60000, 60000));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->width, 60000);
}

}  // namespace

// PNG decoding gives the pixels ImageMagick reads, for every colour type and layout, and
// refuses what the gate refuses or what does not decode.
TEST_F(ImageGate, PngDecodesToThePixelsImageMagickReads) {
    const struct {
        const char* name;
        const char* options;
        int tolerance;  // 16-bit channels round to 8 bits one way or the other
    } made[] = {
        {"rgba.png", "-alpha set -channel A -fx 'i/w' +channel png32:", 0},
        {"rgb.png", "png24:", 0},
        {"palette.png", "-colors 16 png8:", 0},
        {"grey.png", "-colorspace Gray -depth 8 png:", 0},
        {"grey-alpha.png", "-colorspace Gray -alpha set -channel A -fx 'j/h' +channel -depth 8 png:", 0},
        {"interlaced.png", "-interlace PNG png32:", 0},
        {"deep.png", "-depth 16 png64:", 1},
    };
    for (const auto& m : made) {
        const fs::path p = dir / m.name;
        const std::string format = m.options;
        // The last word of the options, such as "png32:", is the output format prefix. When there
        // is no space, as in "png24:", the whole string is the prefix.
        const std::string prefix = format.substr(format.rfind(' ') == std::string::npos ? 0 : format.rfind(' ') + 1);
        const std::string options = format.substr(0, format.size() - prefix.size());
        // The prefix is glued to the output path, for example "png32:/tmp/...", so ImageMagick
        // writes that exact PNG layout.
        EXPECT_EQ(run("convert -size 19x7 gradient:orange-navy " + options + " '" + prefix + p.string() + "' 2>&1"), "")
            << m.name;
        const std::string bytes = readFile(p);
        const fs::path raw = dir / (std::string(m.name) + ".rgba");
        // ImageMagick turns its own reading of the file into plain 8-bit R, G, B, A bytes, which
        // serve as the expected pixels.
        EXPECT_EQ(run("convert '" + p.string() + "' -depth 8 'rgba:" + raw.string() + "' 2>&1"), "") << m.name;
        const std::string expected = readFile(raw);
        DecodedPixels d;
        ASSERT_TRUE(decodePng(bytes, d)) << m.name;
        ASSERT_EQ(d.width, 19);
        ASSERT_EQ(d.height, 7);
        // Four bytes per decoded pixel; a size mismatch stops the row before indexing past the
        // expected bytes.
        ASSERT_EQ(expected.size(), d.bgra.size() * 4) << m.name;
        int worst = 0;
        for (size_t i = 0; i < d.bgra.size(); ++i) {
            const uint32_t px = d.bgra[i];
            // Each bgra word is unpacked as 0xAARRGGBB and reordered to R, G, B, A to line up with
            // the raw file.
            const int got[4] = {int(px >> 16 & 0xFF), int(px >> 8 & 0xFF), int(px & 0xFF), int(px >> 24)};
            // worst keeps the largest absolute difference over every channel of every pixel.
            for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(got[c] - int(uint8_t(expected[i * 4 + c]))));
        }
        EXPECT_LE(worst, m.tolerance) << m.name;
    }
    const std::string png = readFile(dir / "rgba.png");
    DecodedPixels d;
    EXPECT_FALSE(decodePng(png.substr(0, png.size() / 2), d)) << "cut";
    std::string broken = png;
    // The first 60 bytes hold the signature and IHDR, which stay intact, so the refusal has to
    // come from decoding.
    for (size_t i = 60; i < broken.size() - 20; ++i) broken[i] = char(broken[i] ^ 0x5A);  // the compressed data
    EXPECT_FALSE(decodePng(broken, d)) << "corrupt";
    // JPEG bytes passed straight to the PNG decoder.
    EXPECT_FALSE(decodePng(make("not.jpg", "", "-size 8x8 xc:red"), d)) << "another format";
}

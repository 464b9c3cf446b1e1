// Pictures under Wine: square pictures for upload, the gate in front of GDI+, GIF playback and
// Game Mode, and avatars fed by the file store through a scripted responder (chunked answers,
// four downloads at a time, a dropped connection mid-download). The avatars are saved in the
// artifacts folder.
#include <gtest/gtest.h>

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "base/image_header.h"
#include "base/settings.h"
#include "chat/image_store_win.h"
#include "chat/nav_paint.h"
#include "requests/file_transfer.h"
#include "state/client_state.h"
#include "tests/windows/test_windows.h"
#include "tests/windows/win_support.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/images.h"
#include "ui/paint_win.h"
#include "ui/picture.h"
#include "ui/picture_win.h"
#include "ui/theme.h"
#include "ui/units.h"

namespace {

using Gdiplus::Color;

// A w x h picture: `fill` everywhere, then `inner` over the rectangle (ix, iy, iw, ih).
std::unique_ptr<Gdiplus::Bitmap> canvas(int w, int h, Color fill, Color inner = {}, int ix = 0, int iy = 0, int iw = 0,
                                        int ih = 0) {
    auto b = std::make_unique<Gdiplus::Bitmap>(w, h, PixelFormat32bppARGB);
    Gdiplus::Graphics g(b.get());
    Gdiplus::SolidBrush back(fill), front(inner);
    g.FillRectangle(&back, 0, 0, w, h);
    if (iw > 0) g.FillRectangle(&front, ix, iy, iw, ih);
    return b;
}

std::unique_ptr<Gdiplus::Bitmap> decode(const std::string& bytes) {
    auto b = decodeImage(bytes);
    EXPECT_TRUE(b) << "undecodable " << bytes.size() << " bytes";
    return b;
}

bool looksLike(Color got, Color want, int tolerance = 24) {
    return std::abs(got.GetR() - want.GetR()) <= tolerance && std::abs(got.GetG() - want.GetG()) <= tolerance &&
           std::abs(got.GetB() - want.GetB()) <= tolerance;
}

Color pixel(Gdiplus::Bitmap& b, int x, int y) {
    Color c;
    b.GetPixel(x, y, &c);
    return c;
}

Color pixel(const BackBuffer& b, int x, int y) {
    const COLORREF c = GetPixel(b.dc, x, y);
    return Color(GetRValue(c), GetGValue(c), GetBValue(c));
}

std::string readFile(const std::wstring& path) {
    std::ifstream f(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

const Color kRed(255, 220, 30, 30), kGreen(255, 30, 200, 60), kBlue(255, 30, 60, 230);

TEST(SquareImages, TheCentreScaledTo256AndNeverEnlarged) {
    // 1000 x 600: red margins of 200 around a green centre with a blue stripe at its left edge.
    auto wide = canvas(1000, 600, kRed, kGreen, 200, 0, 600, 600);
    {
        Gdiplus::Graphics g(wide.get());
        Gdiplus::SolidBrush blue(kBlue);
        g.FillRectangle(&blue, 200, 0, 60, 600);
    }
    // Through a file, as the settings screens pass it.
    CLSID pngClsid;
    ASSERT_TRUE(pngEncoder(pngClsid));
    const std::wstring path = std::wstring(PZ_ARTIFACTS_DIR) + L"\\square_source.png";
    ASSERT_EQ(wide->Save(path.c_str(), &pngClsid, nullptr), Gdiplus::Ok);
    const std::string square = prepareSquareImage(path);
    ASSERT_EQ(gateImage(square)->format, ImageFormat::Png);
    auto out = decode(square);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetWidth(), 256u);
    EXPECT_EQ(out->GetHeight(), 256u);
    // The stripe is 60 / 600 of the square: about 25 px at the left, and no red anywhere.
    EXPECT_TRUE(looksLike(pixel(*out, 8, 128), kBlue));
    EXPECT_TRUE(looksLike(pixel(*out, 40, 128), kGreen));
    EXPECT_TRUE(looksLike(pixel(*out, 254, 5), kGreen));
    EXPECT_TRUE(looksLike(pixel(*out, 254, 250), kGreen));

    auto small = canvas(100, 80, kGreen);
    auto smallOut = decode(prepareSquareImage(small.get()));
    ASSERT_TRUE(smallOut);
    EXPECT_EQ(smallOut->GetWidth(), 80u);
    EXPECT_EQ(smallOut->GetHeight(), 80u);

    EXPECT_TRUE(prepareSquareImage(std::wstring(L"Z:\\no\\such\\picture.png")).empty());
    EXPECT_TRUE(prepareSquareImage(static_cast<Gdiplus::Image*>(nullptr)).empty());
}

TEST(SquareImages, ANoisyPhotoGoesAsJpeg) {
    Gdiplus::Bitmap photo(1200, 900, PixelFormat32bppARGB);
    Gdiplus::BitmapData data;
    Gdiplus::Rect all(0, 0, 1200, 900);
    ASSERT_EQ(photo.LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data), Gdiplus::Ok);
    // Random 4 x 4 blocks: fine grain that survives the scaling to 256 (a block per output pixel).
    // Its alpha varies too: an opaque 256 x 256 PNG stays under 240 KiB even when every pixel
    // is noise, since the constant alpha channel compresses.
    std::vector<uint32_t> blocks(300 * 225);
    uint32_t seed = 12345;
    for (uint32_t& b : blocks) {
        seed = seed * 1664525u + 1013904223u;
        b = seed | 0x40000000u;
    }
    for (int y = 0; y < 900; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(data.Scan0) + y * data.Stride);
        for (int x = 0; x < 1200; ++x) row[x] = blocks[y / 4 * 300 + x / 4];
    }
    photo.UnlockBits(&data);
    const std::string png = encodeImage(&photo, L"image/png", 0);
    ASSERT_GT(png.size(), 245760u);
    const std::string square = prepareSquareImage(&photo);
    ASSERT_TRUE(gateImage(square));
    std::printf("noisy photo: %zu bytes of PNG at full size, %zu bytes prepared\n", png.size(), square.size());
    EXPECT_EQ(gateImage(square)->format, ImageFormat::Jpeg);
    EXPECT_EQ(gateImage(square)->width, 256);
    EXPECT_LT(square.size(), 245760u);

    // A smooth picture of the same size stays PNG.
    auto flat = canvas(1200, 900, kBlue);
    EXPECT_EQ(gateImage(prepareSquareImage(flat.get()))->format, ImageFormat::Png);
    // Unknown encoders give nothing.
    EXPECT_TRUE(encodeImage(flat.get(), L"image/x-none", 0).empty());
}

TEST(Gate, DecodersRefuseWhatTheGateRefuses) {
    auto tiny = canvas(4, 3, kGreen);
    const std::string png = encodeImage(tiny.get(), L"image/png", 0);
    ASSERT_TRUE(decodeImage(png));
    ASSERT_TRUE(decodePicture(png));
    EXPECT_EQ(pictureWidth(*decodePicture(png)), 4);

    // The same PNG claiming 60000 x 60000, and other bytes GDI+ would read.
    std::string huge = png;
    for (int at : {16, 20}) {
        huge[at] = 0, huge[at + 1] = 0, huge[at + 2] = char(0xEA), huge[at + 3] = char(0x60);
    }
    const std::string tiff("II*\0\x08\0\0\0\0\0\0\0\0\0\0\0", 16);
    const std::string ico("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0", 14);
    for (const std::string& bytes : {huge, tiff, ico, png.substr(0, 20), std::string()}) {
        EXPECT_FALSE(gateImage(bytes));
        EXPECT_FALSE(decodeImage(bytes)) << bytes.size();
        EXPECT_FALSE(decodePicture(bytes)) << bytes.size();
    }
}

// A PNG decoded without the system's codecs (the robot check) holds the pixels the system's
// decoder gives, alpha included, so the sign-in screen looks as before.
TEST(Gate, PngPicturesMatchTheSystemDecoder) {
    Gdiplus::Bitmap source(23, 9, PixelFormat32bppARGB);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 23; ++x)
            source.SetPixel(x, y, Gdiplus::Color(BYTE(255 - y * 28), BYTE(x * 11), BYTE(200 - x * 7), BYTE(y * 30)));
    const std::string png = encodeImage(&source, L"image/png", 0);
    const auto picture = decodePicture(png);
    const auto system = decodeImage(png);
    ASSERT_TRUE(picture);
    ASSERT_TRUE(system);
    ASSERT_EQ(pictureWidth(*picture), 23);
    ASSERT_EQ(pictureHeight(*picture), 9);
    int differing = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 23; ++x) {
            Gdiplus::Color a, b;
            pictureBitmap(*picture)->GetPixel(x, y, &a);
            system->GetPixel(x, y, &b);
            differing += a.GetValue() != b.GetValue();
        }
    EXPECT_EQ(differing, 0);
}

struct Gifs : ::testing::Test {
    std::vector<std::unique_ptr<Gdiplus::Bitmap>> loaded;
    void TearDown() override {
        settings = Settings{};
        animating = false;
        for (auto& b : loaded) forgetGif(b.get());
    }
    Gdiplus::Bitmap* load(const wchar_t* name) {
        loaded.push_back(decodeImage(readFile(std::wstring(PZ_TEST_IMAGES_DIR) + L"\\" + name)));
        return loaded.back().get();
    }
};

TEST_F(Gifs, FramesFollowTheClock) {
    // Red for 10 and blue for 50 hundredths of a second.
    Gdiplus::Bitmap* gif = load(L"red10_blue50.gif");
    ASSERT_TRUE(gif);
    const struct { uint64_t t; uint32_t frame; Color colour; } steps[] = {
        {50, 0, kRed}, {150, 1, kBlue}, {599, 1, kBlue}, {600, 0, kRed}, {6000 + 120, 1, kBlue},
    };
    for (const auto& s : steps) {
        animating = false;
        playGifAt(gif, s.t);
        EXPECT_EQ(gifCurrentFrame(gif), s.frame) << s.t;
        EXPECT_TRUE(looksLike(pixel(*gif, 2, 2), s.colour)) << s.t;
        EXPECT_TRUE(animating);
    }

    // Delays of 0 play at 100 ms a frame.
    Gdiplus::Bitmap* fast = load(L"zero_delays.gif");
    ASSERT_TRUE(fast);
    for (const auto& [t, frame] : {std::pair<uint64_t, uint32_t>{50, 0}, {150, 1}, {250, 0}}) {
        playGifAt(fast, t);
        EXPECT_EQ(gifCurrentFrame(fast), frame) << t;
    }

    // A still picture never asks for frames.
    auto still = canvas(4, 4, kGreen);
    animating = false;
    playGifAt(still.get(), 100);
    EXPECT_FALSE(animating);
    forgetGif(still.get());
}

TEST_F(Gifs, GameModeKeepsTheCurrentFrame) {
    Gdiplus::Bitmap* gif = load(L"red10_blue50.gif");
    ASSERT_TRUE(gif);
    playGifAt(gif, 150);
    ASSERT_EQ(gifCurrentFrame(gif), 1u);
    settings.game = true;
    animating = false;
    for (uint64_t t : {0, 50, 650, 1000}) {
        playGifAt(gif, t);
        EXPECT_EQ(gifCurrentFrame(gif), 1u) << t;
        EXPECT_TRUE(looksLike(pixel(*gif, 2, 2), kBlue));
    }
    EXPECT_FALSE(animating);
}

// The server's side of downloads, played by the test: answers to "file_get" wait in a queue
// until delivered, in chunks of `chunk` bytes.
struct Responder {
    std::map<std::string, std::string> files;
    std::deque<Pkt> asked;
    size_t chunk = 200;
    int largestRunning = 0;

    void install() {
        fileStore.send = [this](const Pkt& p) {
            ASSERT_EQ(p.type, "file_get");
            asked.push_back(p);
        };
    }
    // Answers what was asked so far; true when something was answered.
    bool deliver() {
        std::deque<Pkt> now;
        now.swap(asked);
        for (const Pkt& get : now) {
            const std::string& fid = get.get("fid");
            auto it = files.find(fid);
            if (it == files.end()) {
                onFileErr(fileStore, Pkt("file_err").set("fid", fid));
                continue;
            }
            const int64_t off = toInt(get.get("off"));
            const std::string d = it->second.substr(size_t(std::min<int64_t>(off, int64_t(it->second.size()))), chunk);
            onFileData(fileStore, Pkt("file_data").set("fid", fid).set("off", off)
                                      .set("size", int64_t(it->second.size())).set("d", d));
        }
        return !now.empty();
    }
};

struct Avatars : ::testing::Test {
    static constexpr int kCount = 30, kSize = 48, kPitch = 56;
    BackBuffer buffer;
    Responder server;

    static void SetUpTestSuite() {
        loadFontFolder(PZ_FONTS_DIR);
        chooseFaces();
    }
    void SetUp() override {
        uiScale = 1;
        createFonts();
        applyTheme(0, 0, -1, -1);
        clearState();
        clientState.me = {};
        clientState.me.uid = 1;
        fileStore.entries.clear();
        server.install();
        for (int i = 0; i < kCount; ++i) {
            const int64_t uid = 100 + i;
            User& u = clientState.users[uid];
            u.name = "user" + std::to_string(i);
            u.avatar = "av" + std::to_string(i);
            // A different colour for each, so a picture drawn for the wrong user shows.
            auto b = canvas(64, 64, Color(255, BYTE(40 + i * 7), BYTE(250 - i * 7), BYTE(i % 2 ? 200 : 40)));
            server.files[u.avatar] = encodeImage(b.get(), L"image/png", 0);
        }
        ensureBackBuffer(buffer, 6 * kPitch, 6 * kPitch);
    }
    void TearDown() override {
        freeBackBuffer(buffer);
        fileStore.send = nullptr;
        clearState();
    }
    static Color colourOf(int i) { return Color(255, BYTE(40 + i * 7), BYTE(250 - i * 7), BYTE(i % 2 ? 200 : 40)); }

    // One frame: every avatar in a grid of six.
    void frame() {
        TargetScope scope(buffer);
        fillRect({0, 0, buffer.width, buffer.height}, bgContent);
        for (int i = 0; i < kCount + 3; ++i) {
            const int64_t uid = 100 + i;
            drawAvatar(i % 6 * kPitch + 4, i / 6 * kPitch + 4, kSize, uid, displayName(uid), "online", bgContent, false);
        }
        currentTarget->g->Flush(Gdiplus::FlushIntentionSync);
        server.largestRunning = std::max(server.largestRunning, imageDownloadsRunning(fileStore));
    }
    Color centre(int i) { return pixel(buffer, i % 6 * kPitch + 4 + kSize / 2, i / 6 * kPitch + 4 + kSize / 2); }
    bool allDrawn() {
        for (int i = 0; i < kCount; ++i) {
            if (!looksLike(centre(i), colourOf(i), 12)) return false;
        }
        return true;
    }
};

TEST_F(Avatars, ThirtyPicturesFourAtATime) {
    // Three more users: no avatar, an undecodable one, one the server does not have.
    clientState.users[130] = User{};
    clientState.users[130].name = "nobody";
    clientState.users[131].name = "broken";
    clientState.users[131].avatar = "junk";
    server.files["junk"] = std::string(300, 'j');
    clientState.users[132].name = "gone";
    clientState.users[132].avatar = "missing";

    int frames = 0;
    for (; frames < 400 && !allDrawn(); ++frames) {
        frame();
        server.deliver();
    }
    EXPECT_TRUE(allDrawn()) << "after " << frames << " frames";
    EXPECT_EQ(server.largestRunning, 4);
    for (int i = 0; i < kCount; ++i) EXPECT_TRUE(looksLike(centre(i), colourOf(i), 12)) << i;
    EXPECT_EQ(fileStore.entries.at("junk").state, FileFailed);
    EXPECT_EQ(fileStore.entries.at("missing").state, FileFailed);
    // The fallbacks: discs in the colour of user id mod 6 ... (130 % 6 = 4: #F6C544).
    EXPECT_TRUE(looksLike(pixel(buffer, 0 * kPitch + 4 + 6, 5 * kPitch + 4 + kSize / 2), Color(0xF6, 0xC5, 0x44), 30));
    EXPECT_TRUE(looksLike(pixel(buffer, 1 * kPitch + 4 + 6, 5 * kPitch + 4 + kSize / 2), Color(0x3D, 0x8B, 0xFF), 30));
    EXPECT_TRUE(savePartAsPng(buffer.dc, {0, 0, buffer.width, buffer.height},
                              std::wstring(PZ_ARTIFACTS_DIR) + L"\\avatars_pictures.png"));
}

TEST_F(Avatars, ADroppedConnectionMidDownloadStillEndsWithThePicture) {
    server.chunk = 40;  // several chunks each
    downloadsOnNetState(fileStore, true, 1);
    for (int i = 0; i < 3; ++i) {
        frame();
        server.deliver();
    }
    ASSERT_EQ(imageDownloadsRunning(fileStore), 4);
    ASSERT_GT(fileStore.entries.at("av0").received, 0);

    // The connection drops: the questions in flight are lost with it.
    server.asked.clear();
    downloadsOnNetState(fileStore, false, 1);
    frame();  // offline: asked, but nothing goes out
    server.asked.clear();
    downloadsOnNetState(fileStore, true, 2);
    EXPECT_EQ(imageDownloadsRunning(fileStore), 0);

    int frames = 0;
    for (; frames < 1000 && !allDrawn(); ++frames) {
        frame();
        server.deliver();
    }
    EXPECT_TRUE(allDrawn()) << "after " << frames << " frames";
    EXPECT_LE(server.largestRunning, 4);
}

// The rail draws a server's icon in its rounded square, and the initials for one without.
TEST_F(Avatars, TheRailShowsServerIcons) {
    clientState.guilds[10].name = "Pictures";
    clientState.guilds[10].icon = "av3";
    clientState.guilds[20].name = "Initials Only";
    UiContext ui;
    BackBuffer rail;
    auto column = [&] {
        std::vector<int> rows;
        for (int y = 0; y < rail.height; ++y) {
            if (looksLike(pixel(rail, 36, y), colourOf(3), 12)) rows.push_back(y);
        }
        return rows;
    };
    for (int i = 0; i < 20 && column().empty(); ++i) {
        renderFrame(ui, rail, 72, 320, [](const Rect& client) { paintRail(client); });
        server.deliver();
    }
    const std::vector<int> rows = column();
    ASSERT_FALSE(rows.empty()) << "no icon drawn";
    EXPECT_EQ(rows.back() - rows.front() + 1, 48);  // the whole 48 px square, nothing else
    // The corners are cut: radius 0.3 x 48.
    EXPECT_FALSE(looksLike(pixel(rail, 12, rows.front()), colourOf(3), 12));
    EXPECT_TRUE(looksLike(pixel(rail, 12 + 24, rows.front() + 1), colourOf(3), 12));
    EXPECT_TRUE(savePartAsPng(rail.dc, {0, 0, rail.width, rail.height},
                              std::wstring(PZ_ARTIFACTS_DIR) + L"\\rail_icons.png"));
    freeBackBuffer(rail);
}

}  // namespace

int main(int argc, char** argv) { return runGdiplusTests(argc, argv); }

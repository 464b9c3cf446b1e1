// Pictures against the real server under Wine: thirty profile pictures uploaded as blobs, then
// drawn as avatars while the store fetches them four at a time; a large banner whose download
// loses its connection halfway still ends as the picture once the client is back.
// Argument: the fixture server's folder.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/files.h"
#include "chat/image_store_win.h"
#include "chat/nav_paint.h"
#include "dispatch/dispatch.h"
#include "net/net.h"
#include "requests/file_transfer.h"
#include "requests/requests.h"
#include "session/auth.h"
#include "state/client_state.h"
#include "tests/support/client_flows.h"
#include "tests/windows/test_windows.h"
#include "tests/windows/win_support.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/images.h"
#include "ui/paint_win.h"
#include "ui/theme.h"
#include "ui/units.h"

namespace {

using Gdiplus::Color;

Color colourOf(int i) { return Color(255, BYTE(40 + i * 7), BYTE(250 - i * 7), BYTE(i % 2 ? 200 : 40)); }

std::string squarePicture(Color c) {
    Gdiplus::Bitmap b(64, 64, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&b);
        Gdiplus::SolidBrush brush(c);
        g.FillRectangle(&brush, 0, 0, 64, 64);
    }
    return prepareSquareImage(&b);
}

// A picture of random pixels, several download chunks long.
std::string noisyPicture(int side) {
    Gdiplus::Bitmap b(side, side, PixelFormat32bppARGB);
    Gdiplus::BitmapData data;
    Gdiplus::Rect all(0, 0, side, side);
    b.LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data);
    uint32_t seed = 99;
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(data.Scan0) + y * data.Stride);
        for (int x = 0; x < side; ++x) row[x] = (seed = seed * 1664525u + 1013904223u) | 0xFF000000u;
    }
    b.UnlockBits(&data);
    return encodeImage(&b, L"image/png", 0);
}

bool looksLike(COLORREF got, Color want) {
    return std::abs(int(GetRValue(got)) - want.GetR()) <= 12 && std::abs(int(GetGValue(got)) - want.GetG()) <= 12 &&
           std::abs(int(GetBValue(got)) - want.GetB()) <= 12;
}

struct ServerPictures : ::testing::Test {
    TempAppData appData;
    MessageWindow window;
    MailBox mail{gServer.dir + "/data/mail", {}};
    BackBuffer buffer;
    int largestRunning = 0;

    static void SetUpTestSuite() {
        loadFontFolder(PZ_FONTS_DIR);
        chooseFaces();
    }
    void SetUp() override {
        uiScale = 1;
        createFonts();
        applyTheme(0, 0, -1, -1);
        ASSERT_TRUE(aimAtFixtureServer(appData, window.hwnd));
        fileStore.entries.clear();
        Net::start();
        ensureBackBuffer(buffer, 6 * 56, 5 * 56);
    }
    void TearDown() override {
        Net::stop();
        Net::setWindow(nullptr);
        freeBackBuffer(buffer);
    }
    bool pump(const std::function<bool()>& done, int timeoutMs = 20000) {
        return window.pumpUntil(done, handleNetMessage, timeoutMs);
    }
    std::string mailCode(const std::string& to) { return codeIn(mail.next(to)); }

    // Uploads the pictures one after another, as the settings screens do (the server lets an
    // account run only a few at once); the file ids in order.
    std::vector<std::string> upload(const std::vector<std::string>& pictures, const char* name, int32_t kind) {
        std::vector<std::string> fids;
        for (const std::string& picture : pictures) {
            std::string fid;
            uploadBlob(picture, name, kind, [&fid](const std::string& f) { fid = f; });
            EXPECT_TRUE(pump([&] { return !fid.empty(); }, 30000)) << "upload " << fids.size();
            fids.push_back(fid);
        }
        EXPECT_TRUE(blobUploads.running.empty());
        return fids;
    }
    // One frame of thirty avatars, then what the connection brought.
    void frame() {
        {
            TargetScope scope(buffer);
            fillRect({0, 0, buffer.width, buffer.height}, bgContent);
            for (int i = 0; i < 30; ++i) {
                const int64_t uid = 900000 + i;
                drawAvatar(i % 6 * 56 + 4, i / 6 * 56 + 4, 48, uid, displayName(uid), "", bgContent, false);
            }
            currentTarget->g->Flush(Gdiplus::FlushIntentionSync);
        }
        largestRunning = std::max(largestRunning, imageDownloadsRunning(fileStore));
        pump([] { return false; }, 10);
    }
    bool allDrawn() {
        for (int i = 0; i < 30; ++i) {
            if (!looksLike(GetPixel(buffer.dc, i % 6 * 56 + 28, i / 6 * 56 + 28), colourOf(i))) return false;
        }
        return true;
    }
};

TEST_F(ServerPictures, ThirtyAvatarsFetchedFourAtATime) {
    signUpThroughForms(*this, "pics" + std::to_string(GetTickCount64() % 100000000));
    std::vector<std::string> pictures;
    for (int i = 0; i < 30; ++i) pictures.push_back(squarePicture(colourOf(i)));
    const std::vector<std::string> fids = upload(pictures, "avatar.png", UploadAvatar);
    ASSERT_EQ(std::set<std::string>(fids.begin(), fids.end()).size(), 30u);

    // The last one becomes the account's own picture, and the server says so.
    setAvatar(fids.back());
    ASSERT_TRUE(pump([&] { return clientState.me.avatar == fids.back(); })) << clientState.me.avatar;

    // Thirty people showing those pictures.
    for (int i = 0; i < 30; ++i) {
        User& u = clientState.users[900000 + i];
        u.name = "person" + std::to_string(i);
        u.avatar = fids[i];
    }
    int frames = 0;
    for (; frames < 3000 && !allDrawn(); ++frames) frame();
    EXPECT_TRUE(allDrawn()) << "after " << frames << " frames";
    EXPECT_EQ(largestRunning, 4);
    for (const auto& fid : fids) EXPECT_EQ(fileStore.entries.at(fid).state, FileReady) << fid;
    EXPECT_TRUE(savePartAsPng(buffer.dc, {0, 0, buffer.width, buffer.height},
                              std::wstring(PZ_ARTIFACTS_DIR) + L"\\avatars_from_server.png"));
}

TEST_F(ServerPictures, ADroppedConnectionMidDownloadStillEndsWithThePicture) {
    signUpThroughForms(*this, "drop" + std::to_string(GetTickCount64() % 100000000));
    const std::string banner = noisyPicture(900);
    ASSERT_GT(banner.size(), 4u * 262144);  // several chunks
    const std::vector<std::string> fids = upload({banner}, "banner", UploadBanner);
    const std::string& fid = fids.at(0);
    ASSERT_FALSE(fid.empty());

    EXPECT_EQ(imageFor(fid), nullptr);  // asked for now
    ASSERT_TRUE(pump([&] { return fileStore.entries.at(fid).received > 0; }));
    ASSERT_EQ(fileStore.entries.at(fid).state, FileDownloading) << "the download ended before the drop";

    // The connection drops with chunks still to come; the session resumes on the next one.
    Net::stop();
    clearState();
    Net::start();
    ASSERT_TRUE(pump([] { return authStep == AuthStep::SignedIn && Net::state() == Connected; }));
    Gdiplus::Bitmap* picture = nullptr;
    ASSERT_TRUE(pump([&] { return (picture = imageFor(fid)) != nullptr; }, 60000))
        << "state " << fileStore.entries.at(fid).state << ", " << fileStore.entries.at(fid).received << " of "
        << fileStore.entries.at(fid).size;
    EXPECT_EQ(picture->GetWidth(), 900u);
    EXPECT_EQ(fileStore.entries.at(fid).bytes, banner);
}

}  // namespace

int main(int argc, char** argv) { return runFixtureTests(argc, argv); }

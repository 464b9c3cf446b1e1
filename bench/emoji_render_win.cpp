// First-draw time of colour emoji under Wine: 200 distinct sequences of the emoji table drawn
// at 22 px and at 64 px into an empty cache, then the working set. With a second argument the
// 64 px images are also saved there as one PNG sheet, to compare renderers by eye. Usage:
// emoji_render_bench.exe FONTS_FOLDER [SHEET.png]
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "chat/emoji_table.h"
#include "ui/emoji_render_win.h"

namespace {

double workingSetMb() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return double(counters.WorkingSetSize) / (1 << 20);
}

// Twenty to a row on the dark theme's background.
void saveSheet(const std::vector<std::wstring>& sequences, const wchar_t* path) {
    const int size = 64, perRow = 20, rows = int(sequences.size() + perRow - 1) / perRow;
    Gdiplus::Bitmap sheet(perRow * size, rows * size, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&sheet);
        g.Clear(Gdiplus::Color(255, 49, 51, 56));
        for (size_t k = 0; k < sequences.size(); ++k)
            if (Gdiplus::Bitmap* b = emojiImage(sequences[k], size))
                g.DrawImage(b, int(k % perRow) * size, int(k / perRow) * size, size, size);
    }
    UINT count = 0, bytes = 0;
    Gdiplus::GetImageEncodersSize(&count, &bytes);
    std::vector<BYTE> buffer(bytes);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return;
    for (UINT i = 0; i < count; ++i)
        if (std::wstring(codecs[i].MimeType) == L"image/png") sheet.Save(path, &codecs[i].Clsid, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    if (argc > 1) setEmojiFontFolder(argv[1]);

    std::vector<std::wstring> sequences;
    for (const EmojiEntry& e : emojiTable) {
        if (sequences.size() == 200) break;
        wchar_t wide[32] = {};
        if (MultiByteToWideChar(CP_UTF8, 0, e.emoji, -1, wide, 32) > 1) sequences.push_back(wide);
    }
    const double atStart = workingSetMb();
    // The first image also starts the renderer: timed apart from the rest.
    auto begin = std::chrono::steady_clock::now();
    emojiImage(L"\U0001F600", 40);
    const double startMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    std::printf("renderer start and first emoji: %.1f ms\n", startMs);
    for (int size : {22, 64}) {
        int drawn = 0;
        begin = std::chrono::steady_clock::now();
        for (const std::wstring& s : sequences) drawn += emojiImage(s, size) != nullptr;
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        std::printf("%zu distinct emoji at %d px: %.1f ms (%.2f ms each, %d drawn)\n", sequences.size(), size, ms,
                    ms / double(sequences.size()), drawn);
    }
    std::printf("working set: %.1f MB before the first emoji, %.1f MB after\n", atStart, workingSetMb());
    if (argc > 2) saveSheet(sequences, argv[2]);
    Gdiplus::GdiplusShutdown(token);
    return 0;
}

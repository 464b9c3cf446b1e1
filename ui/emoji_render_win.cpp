// Colour emoji drawn by Direct2D and DirectWrite into a WIC bitmap, then copied into a GDI+
// bitmap that the painters draw. Where "Segoe UI Emoji" is missing (as under Wine) the COLR
// font shipped in the fonts folder is loaded into a custom font collection instead.
#include "ui/emoji_render_win.h"

#include <d2d1.h>
#include <dwrite.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <compare>
#include <memory>
#include <vector>

#include "ui/emoji_cache.h"
#include "ui/emoji_text.h"
#include "ui/theme.h"

using Microsoft::WRL::ComPtr;

namespace {

constexpr int kMaxEmojiPx = 1024;

struct EmojiKey {
    std::wstring text;
    int size = 0;
    auto operator<=>(const EmojiKey&) const = default;
};

// A collection of one font file, for CreateCustomFontCollection: the key is the file's path.
struct FileEnumerator final : IDWriteFontFileEnumerator {
    ULONG refs = 1;
    ComPtr<IDWriteFactory> factory;
    std::wstring path;
    ComPtr<IDWriteFontFile> current;
    bool done = false;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDWriteFontFileEnumerator)) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs;
        if (!left) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE MoveNext(BOOL* hasCurrent) override {
        *hasCurrent = FALSE;
        current.Reset();
        if (done) return S_OK;
        done = true;
        const HRESULT hr = factory->CreateFontFileReference(path.c_str(), nullptr, &current);
        if (FAILED(hr)) return hr;
        *hasCurrent = TRUE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCurrentFontFile(IDWriteFontFile** file) override {
        *file = current.Get();
        if (!current) return E_FAIL;
        current->AddRef();
        return S_OK;
    }
};

// Registered once with the factory and kept for the life of the process.
struct FileCollectionLoader final : IDWriteFontCollectionLoader {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDWriteFontCollectionLoader)) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateEnumeratorFromKey(IDWriteFactory* factory, const void* key, UINT32 keySize,
                                                      IDWriteFontFileEnumerator** out) override {
        auto* e = new FileEnumerator;
        e->factory = factory;
        e->path.assign(static_cast<const wchar_t*>(key), keySize / sizeof(wchar_t));
        *out = e;
        return S_OK;
    }
};

FileCollectionLoader gLoader;

struct Renderer {
    bool tried = false, ready = false;
    ComPtr<ID2D1Factory> d2d;
    ComPtr<IDWriteFactory> dwrite;
    ComPtr<IWICImagingFactory> wic;
    ComPtr<IDWriteFontCollection> collection;  // null: the system's
    std::wstring family;
};

Renderer gRenderer;
std::wstring gFontFolder;
LruCache<EmojiKey, std::unique_ptr<Gdiplus::Bitmap>> gCache;

std::wstring defaultFontFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash) + L"\\fonts";
}

std::wstring firstFamilyName(IDWriteFontCollection* fonts) {
    ComPtr<IDWriteFontFamily> fam;
    ComPtr<IDWriteLocalizedStrings> names;
    UINT32 length = 0;
    if (fonts->GetFontFamilyCount() == 0 || FAILED(fonts->GetFontFamily(0, &fam)) ||
        FAILED(fam->GetFamilyNames(&names)) || names->GetCount() == 0 || FAILED(names->GetStringLength(0, &length)))
        return {};
    std::wstring name(length + 1, L'\0');
    if (FAILED(names->GetString(0, name.data(), length + 1))) return {};
    name.resize(length);
    return name;
}

// The first .ttf in the folder whose fonts have colour glyphs, as a collection of its own.
bool loadShippedFont(Renderer& r) {
    const std::wstring folder = gFontFolder.empty() ? defaultFontFolder() : gFontFolder;
    if (folder.empty()) return false;
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((folder + L"\\*.ttf").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return false;
    std::vector<std::wstring> files;
    do files.push_back(folder + L"\\" + fd.cFileName);
    while (FindNextFileW(find, &fd));
    FindClose(find);

    for (const std::wstring& path : files) {
        ComPtr<IDWriteFontCollection> fonts;
        if (FAILED(r.dwrite->CreateCustomFontCollection(&gLoader, path.c_str(),
                                                         UINT32((path.size() + 1) * sizeof(wchar_t)), &fonts)))
            continue;
        ComPtr<IDWriteFontFamily> fam;
        ComPtr<IDWriteFont> font;
        ComPtr<IDWriteFontFace> face;
        if (fonts->GetFontFamilyCount() == 0 || FAILED(fonts->GetFontFamily(0, &fam)) ||
            FAILED(fam->GetFont(0, &font)) || FAILED(font->CreateFontFace(&face)))
            continue;
        // Only a font with a COLR table draws in colour; the other shipped faces are not it.
        const void* table = nullptr;
        UINT32 size = 0;
        void* context = nullptr;
        BOOL exists = FALSE;
        if (FAILED(face->TryGetFontTable(DWRITE_MAKE_OPENTYPE_TAG('C', 'O', 'L', 'R'), &table, &size, &context,
                                         &exists)))
            continue;
        if (exists) face->ReleaseFontTable(context);
        if (!exists) continue;
        r.family = firstFamilyName(fonts.Get());
        if (r.family.empty()) continue;
        r.collection = fonts;
        return true;
    }
    return false;
}

void startRenderer(Renderer& r) {
    r.tried = true;
    // WIC is a COM class; this thread may already have joined an apartment, which is fine.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, r.d2d.GetAddressOf())) ||
        FAILED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                   reinterpret_cast<IUnknown**>(r.dwrite.GetAddressOf()))) ||
        FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&r.wic))))
        return;

    ComPtr<IDWriteFontCollection> system;
    UINT32 index = 0;
    BOOL exists = FALSE;
    if (SUCCEEDED(r.dwrite->GetSystemFontCollection(&system)) &&
        SUCCEEDED(system->FindFamilyName(L"Segoe UI Emoji", &index, &exists)) && exists) {
        r.family = L"Segoe UI Emoji";
        r.ready = true;
        return;
    }
    if (FAILED(r.dwrite->RegisterFontCollectionLoader(&gLoader))) return;
    r.ready = loadShippedFont(r);
}

std::unique_ptr<Gdiplus::Bitmap> render(Renderer& r, std::wstring_view sequence, int n) {
    // A variation selector would leave a blank gap beside the glyph under some renderers, and
    // asks for nothing that drawing with an emoji face does not already give.
    const std::u16string stripped =
        stripVariationSelectors(std::u16string_view(reinterpret_cast<const char16_t*>(sequence.data()), sequence.size()));
    if (stripped.empty()) return nullptr;

    ComPtr<IWICBitmap> pixels;
    ComPtr<ID2D1RenderTarget> target;
    ComPtr<IDWriteTextFormat> format;
    ComPtr<ID2D1SolidColorBrush> brush;
    const D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
        D2D1_RENDER_TARGET_TYPE_DEFAULT, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED),
        96.f, 96.f);
    if (FAILED(r.wic->CreateBitmap(UINT(n), UINT(n), GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad, &pixels)) ||
        FAILED(r.d2d->CreateWicBitmapRenderTarget(pixels.Get(), props, &target)) ||
        FAILED(r.dwrite->CreateTextFormat(r.family.c_str(), r.collection.Get(), DWRITE_FONT_WEIGHT_NORMAL,
                                          DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, 0.74f * float(n),
                                          L"en-us", &format)))
        return nullptr;
    format->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_CENTER);
    format->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
    format->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
    target->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
    // Monochrome glyphs take the theme's text colour.
    const Colour ink = ::text;
    if (FAILED(target->CreateSolidColorBrush(
            D2D1::ColorF(float(redOf(ink)) / 255.f, float(greenOf(ink)) / 255.f, float(blueOf(ink)) / 255.f), &brush)))
        return nullptr;

    target->BeginDraw();
    target->Clear(D2D1::ColorF(0, 0, 0, 0));
    target->DrawText(reinterpret_cast<const wchar_t*>(stripped.data()), UINT32(stripped.size()), format.Get(),
                     D2D1::RectF(0, 0, float(n), float(n)), brush.Get(), D2D1_DRAW_TEXT_OPTIONS_ENABLE_COLOR_FONT);
    if (FAILED(target->EndDraw())) return nullptr;

    auto out = std::make_unique<Gdiplus::Bitmap>(n, n, PixelFormat32bppPARGB);
    if (out->GetLastStatus() != Gdiplus::Ok) return nullptr;
    Gdiplus::Rect all(0, 0, n, n);
    Gdiplus::BitmapData data;
    if (out->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppPARGB, &data) != Gdiplus::Ok) return nullptr;
    // Both are premultiplied B, G, R, A bytes; only the row strides may differ.
    const HRESULT copied =
        data.Stride > 0 ? pixels->CopyPixels(nullptr, UINT(data.Stride), UINT(data.Stride) * UINT(n),
                                             static_cast<BYTE*>(data.Scan0))
                        : E_FAIL;
    out->UnlockBits(&data);
    return SUCCEEDED(copied) ? std::move(out) : nullptr;
}

bool acceptable(std::wstring_view sequence, int n) {
    return !sequence.empty() && sequence.size() <= kEmojiMaxUnits && n >= 1 && n <= kMaxEmojiPx;
}

}  // namespace

void setEmojiFontFolder(std::wstring folder) { gFontFolder = std::move(folder); }

void setEmojiCacheBound(size_t entries) { lruSetCapacity(gCache, entries); }

bool emojiCached(std::wstring_view sequence, int sizePx) {
    return gCache.index.count(EmojiKey{std::wstring(sequence), sizePx}) > 0;
}

Gdiplus::Bitmap* emojiImage(std::wstring_view sequence, int sizePx) {
    if (!acceptable(sequence, sizePx)) return nullptr;
    EmojiKey key{std::wstring(sequence), sizePx};
    if (auto* hit = lruFind(gCache, key)) return hit->get();
    if (!gRenderer.tried) startRenderer(gRenderer);
    // A failure is cached too, so that a sequence that cannot be drawn is not tried every frame.
    auto image = gRenderer.ready ? render(gRenderer, sequence, sizePx) : nullptr;
    return lruInsert(gCache, std::move(key), std::move(image)).get();
}

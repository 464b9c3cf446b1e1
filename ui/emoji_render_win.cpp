// Colour emoji drawn by Direct2D and DirectWrite into a WIC bitmap, then copied into a GDI+
// bitmap that the painters draw. Where "Segoe UI Emoji" is missing (as under Wine) the COLR
// font shipped in the fonts folder is loaded into a custom font collection instead.
#include "ui/emoji_render_win.h"

#include <d2d1.h>
#include <dwrite_2.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <compare>
#include <memory>
#include <vector>

#include "base/exe_path.h"
#include "ui/emoji_cache.h"
#include "ui/emoji_ligatures.h"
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
    // The shipped font, drawn glyph by glyph with its own ligatures (see drawShaped).
    ComPtr<IDWriteFontFace> face;
    ComPtr<IDWriteFactory2> colourLayers;
    LigatureTable ligatures;
};

Renderer gRenderer;
std::wstring gFontFolder;
LruCache<EmojiKey, std::unique_ptr<Gdiplus::Bitmap>> gCache;

std::wstring defaultFontFolder() {
    const std::wstring path = exePath();
    return path.empty() ? std::wstring() : folderOf(path) + L"\\fonts";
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
        if (SUCCEEDED(r.dwrite.As(&r.colourLayers)) &&
            SUCCEEDED(face->TryGetFontTable(DWRITE_MAKE_OPENTYPE_TAG('G', 'S', 'U', 'B'), &table, &size, &context,
                                            &exists)) &&
            exists) {
            readGsubLigatures(std::string_view(static_cast<const char*>(table), size), r.ligatures);
            face->ReleaseFontTable(context);
            r.face = face;
        }
        return true;
    }
    return false;
}

// Direct2D and DirectWrite are loaded with the first emoji rather than with the program: they
// bring in much of the graphics stack, which a window without emoji never needs. From the
// system folder only.
template <typename Fn>
Fn systemFunction(const wchar_t* dll, const char* name) {
    HMODULE module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

void startRenderer(Renderer& r) {
    r.tried = true;
    using D2DCreate = HRESULT(WINAPI*)(D2D1_FACTORY_TYPE, REFIID, const D2D1_FACTORY_OPTIONS*, void**);
    using DWriteCreate = HRESULT(WINAPI*)(DWRITE_FACTORY_TYPE, REFIID, IUnknown**);
    const auto d2dCreate = systemFunction<D2DCreate>(L"d2d1.dll", "D2D1CreateFactory");
    const auto dwriteCreate = systemFunction<DWriteCreate>(L"dwrite.dll", "DWriteCreateFactory");
    if (!d2dCreate || !dwriteCreate) return;
    // WIC is a COM class; this thread may already have joined an apartment, which is fine.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(d2dCreate(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr,
                         reinterpret_cast<void**>(r.d2d.GetAddressOf()))) ||
        FAILED(dwriteCreate(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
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

// Glyphs of the shipped font for the text, with the font's ligatures applied.
std::vector<std::uint16_t> shape(Renderer& r, std::u16string_view text) {
    std::vector<UINT32> codePoints;
    for (size_t k = 0; k < text.size(); ++k) {
        const char32_t u = text[k];
        if (u >= 0xD800 && u < 0xDC00 && k + 1 < text.size() && text[k + 1] >= 0xDC00 && text[k + 1] < 0xE000)
            codePoints.push_back(0x10000 + ((u - 0xD800) << 10) + (text[++k] - 0xDC00));
        else
            codePoints.push_back(u);
    }
    codePoints.push_back(0xFE0F);  // its glyph, to drop where no ligature took it in
    std::vector<UINT16> mapped(codePoints.size());
    if (FAILED(r.face->GetGlyphIndices(codePoints.data(), UINT32(codePoints.size()), mapped.data()))) return {};
    const std::uint16_t selector = mapped.back();
    mapped.pop_back();
    std::vector<std::uint16_t> glyphs = applyLigatures(r.ligatures, {mapped.begin(), mapped.end()});
    std::erase(glyphs, selector);
    return glyphs;
}

// The sequence as glyphs of the shipped font with its ligatures applied here, since some
// renderers (Wine's) do not join sequences with U+200D; each colour layer drawn in its colour.
// Fonts list some sequences with U+FE0F and some without, so both forms are tried.
bool drawShaped(Renderer& r, ID2D1RenderTarget* target, ID2D1SolidColorBrush* ink, std::u16string_view text, int n) {
    std::vector<std::uint16_t> glyphs = shape(r, text);
    if (std::vector<std::uint16_t> plain = shape(r, stripVariationSelectors(text)); plain.size() < glyphs.size())
        glyphs = std::move(plain);
    if (glyphs.empty()) return false;

    DWRITE_FONT_METRICS font;
    r.face->GetMetrics(&font);
    std::vector<DWRITE_GLYPH_METRICS> metrics(glyphs.size());
    if (font.designUnitsPerEm == 0 ||
        FAILED(r.face->GetDesignGlyphMetrics(glyphs.data(), UINT32(glyphs.size()), metrics.data(), FALSE)))
        return false;
    const float em = 0.74f * float(n), scale = em / float(font.designUnitsPerEm);
    std::vector<FLOAT> advances;
    float width = 0;
    for (const DWRITE_GLYPH_METRICS& m : metrics) width += advances.emplace_back(float(m.advanceWidth) * scale);
    const float x = (float(n) - width) / 2;
    const float y = (float(n) - float(font.ascent + font.descent) * scale) / 2 + float(font.ascent) * scale;

    DWRITE_GLYPH_RUN run{};
    run.fontFace = r.face.Get();
    run.fontEmSize = em;
    run.glyphCount = UINT32(glyphs.size());
    run.glyphIndices = glyphs.data();
    run.glyphAdvances = advances.data();
    ComPtr<IDWriteColorGlyphRunEnumerator> layers;
    const HRESULT hr = r.colourLayers->TranslateColorGlyphRun(x, y, &run, nullptr, DWRITE_MEASURING_MODE_NATURAL,
                                                              nullptr, 0, &layers);
    if (hr == DWRITE_E_NOCOLOR) {
        target->DrawGlyphRun(D2D1::Point2F(x, y), &run, ink);
        return true;
    }
    if (FAILED(hr)) return false;
    ComPtr<ID2D1SolidColorBrush> layerBrush;
    if (FAILED(target->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0), &layerBrush))) return false;
    BOOL more = FALSE;
    while (SUCCEEDED(layers->MoveNext(&more)) && more) {
        const DWRITE_COLOR_GLYPH_RUN* layer = nullptr;
        if (FAILED(layers->GetCurrentRun(&layer))) return false;
        ID2D1SolidColorBrush* brush = ink;
        if (layer->paletteIndex != 0xFFFF) {  // 0xFFFF: the text colour
            layerBrush->SetColor(reinterpret_cast<const D2D1_COLOR_F*>(&layer->runColor));
            brush = layerBrush.Get();
        }
        target->DrawGlyphRun(D2D1::Point2F(layer->baselineOriginX, layer->baselineOriginY), &layer->glyphRun, brush);
    }
    return true;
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
    if (r.face) {
        const std::u16string_view whole(reinterpret_cast<const char16_t*>(sequence.data()), sequence.size());
        if (!drawShaped(r, target.Get(), brush.Get(), whole, n)) {
            target->EndDraw();
            return nullptr;
        }
    } else {
        target->DrawText(reinterpret_cast<const wchar_t*>(stripped.data()), UINT32(stripped.size()), format.Get(),
                         D2D1::RectF(0, 0, float(n), float(n)), brush.Get(), D2D1_DRAW_TEXT_OPTIONS_ENABLE_COLOR_FONT);
    }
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

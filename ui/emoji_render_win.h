// Colour emoji as images: one emoji sequence drawn with GDI and GDI+ into a square bitmap, kept
// in a bounded cache. UI thread only.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstddef>
#include <string>
#include <string_view>

// The folder holding the shipped colour-emoji font (a .ttf with COLR glyphs), used where
// "Segoe UI Emoji" is not installed. By default the "fonts" folder beside the executable; set
// it before the first emojiImage.
void setEmojiFontFolder(std::wstring folder);

// The sequence drawn centred in a sizePx x sizePx 32bpp premultiplied ARGB bitmap. Null when
// it cannot be drawn (callers then draw the text in their own font), when the text is empty
// or longer than any emoji sequence, or when sizePx is outside 1..1024. The bitmap belongs to
// the cache: it stays valid until as many other sequences as the bound have been drawn.
Gdiplus::Bitmap* emojiImage(std::wstring_view text, int sizePx);

// The bound of the cache (512 unless set; at least one entry is kept), and whether an image
// (or a failure) for the sequence at that size is cached now.
void setEmojiCacheBound(size_t entries);
bool emojiCached(std::wstring_view text, int sizePx);

// Raster images: decoding from memory and the country-flag sprite.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <string_view>

// A GDI+ bitmap from bytes in memory (PNG, JPEG, GIF, BMP ...), null when undecodable.
std::unique_ptr<Gdiplus::Bitmap> decodeImage(std::string_view bytes);

// Flag `index` of the sprite (the order of the country table), scaled into (x, y, w, h) of the
// current target with rounded corners and a faint outline. index < 0 or a sprite that failed
// to decode: a small card-coloured rounded rectangle.
void drawFlag(int index, float x, float y, float w, float h);

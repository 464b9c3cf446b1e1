// Raster images: decoding from memory and the country-flag sprite.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// A GDI+ bitmap from bytes in memory (PNG, JPEG, GIF, BMP), null when undecodable. Only what
// passes the header gate (base/image_header.h) reaches GDI+.
std::unique_ptr<Gdiplus::Bitmap> decodeImage(std::string_view bytes);

// The bitmap in "image/png" or "image/jpeg" (quality 0 ... 100, JPEG only); empty on failure.
std::string encodeImage(Gdiplus::Image* bitmap, const wchar_t* mimeType, int quality);

// A square picture for upload (profile picture, server and role icons): the centred square of
// the file scaled down to at most 256 x 256 (never up), as PNG, or as JPEG (quality 88) when the
// PNG would be over 240 KiB. Empty on failure.
std::string prepareSquareImage(const std::wstring& path);
// The same from a decoded bitmap.
std::string prepareSquareImage(Gdiplus::Image* source);

// Advances an animated bitmap to the frame for the current time (sets `animating`); in Game
// Mode animated pictures stay on their current frame.
void playGif(Gdiplus::Image* bitmap);
void playGifAt(Gdiplus::Image* bitmap, uint64_t nowMs);
// The frame shown now (0 for a still picture or one never played).
uint32_t gifCurrentFrame(Gdiplus::Image* bitmap);
// Drops what playback knows of a bitmap about to be destroyed (its address may be reused).
void forgetGif(Gdiplus::Image* bitmap);

// The bitmap stretched into (x, y, size, size) of the current target, clipped to a rounded
// square of `radius`, or to a circle when radius < 0.
void drawImageRounded(Gdiplus::Image* bitmap, float x, float y, float size, float radius);

// Flag `index` of the sprite (the order of the country table), scaled into (x, y, w, h) of the
// current target with rounded corners and a faint outline. index < 0 or a sprite that failed
// to decode: a small card-coloured rounded rectangle.
void drawFlag(int index, float x, float y, float w, float h);

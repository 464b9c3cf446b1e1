// Small drawings that repeat frame after frame unchanged (an avatar with its presence dot)
// rendered once with their coverage and then only blended in: a blend of a 40 px square costs a
// small part of the GDI+ circles and GDI text it replaces.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

// Draws the sprite named `key` with its top-left at (x, y) of the current target, rendering it
// first when it is not cached. `render(ox, oy)` draws with the usual primitives into the w x h
// box whose top-left is (ox, oy), over a background it must not paint: at (0, 0) of the sprite,
// or at (x, y) of the target when drawn directly (a key seen for the first time, as a value that
// animates changes its key every frame and would only fill the cache; a box too large to keep). The key must name everything the
// drawing depends on (sizes, colours, texts, the scale). At most a few hundred sprites are
// kept (4 MB at most); the least recently drawn go first.
void drawSprite(std::string_view key, int x, int y, int w, int h, const std::function<void(int ox, int oy)>& render);

// Forgets every sprite (tests; after a change of fonts).
void clearSprites();
// How many sprites are kept now.
size_t spritesCached();
// Off: every drawing is rendered directly (tests and benchmarks compare the two).
void setSpritesEnabled(bool on);

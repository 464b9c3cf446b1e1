// Avatars: the picture, or the fallback disc with the initial; the presence dot and the
// speaking ring.
#include "chat/nav_paint.h"

void drawAvatar(int x, int y, int size, int64_t userId, std::string_view name, std::string_view status,
                Colour background, bool speaking) {}

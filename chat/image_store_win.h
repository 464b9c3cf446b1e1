// The pictures of the file store: a file id's bitmap when it has arrived and decoded, the
// download started when it was never asked for.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <string_view>

// Null while the picture is missing, downloading or failed (callers draw their placeholder and
// ask again on a later frame).
Gdiplus::Bitmap* imageFor(std::string_view fid);

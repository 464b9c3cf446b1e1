// The GDI+ bitmap behind a decoded picture, for painters on Windows.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "ui/picture.h"

Gdiplus::Bitmap* pictureBitmap(const Picture& p);

// A decoded image (GDI+ on Windows). Natively only the dimensions are read, which is what the
// portable code and its tests need.
#pragma once

#include <memory>
#include <string_view>

struct Picture;

// Null when the bytes are not a decodable PNG or JPEG image.
std::shared_ptr<Picture> decodePicture(std::string_view bytes);
int pictureWidth(const Picture& p);
int pictureHeight(const Picture& p);

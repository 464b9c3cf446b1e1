#include "base/image_header.h"
#include "ui/picture.h"

struct Picture {
    int width = 0, height = 0;
};

std::shared_ptr<Picture> decodePicture(std::string_view b) {
    // Only the header is read: the size of a PNG or JPEG the gate lets through.
    const std::optional<ImageHeader> header = gateImage(b);
    if (!header || (header->format != ImageFormat::Png && header->format != ImageFormat::Jpeg)) return nullptr;
    auto p = std::make_shared<Picture>();
    p->width = int(header->width);
    p->height = int(header->height);
    return p;
}

int pictureWidth(const Picture& p) { return p.width; }
int pictureHeight(const Picture& p) { return p.height; }

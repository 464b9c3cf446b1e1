// An image attachment shown large: the picture fitted above a caption with its name, pixel size
// and byte size, and "Save".
#include <algorithm>
#include <string>

#include "dialogs/dialog_frame.h"
#include "dialogs/dialog_paint_win.h"
#include "dialogs/dialog_texts.h"
#include "dialogs/dialogs.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/modal.h"
#include "ui/paint_win.h"
#include "ui/picture.h"
#include "ui/picture_win.h"
#include "ui/theme.h"
#include "ui/units.h"
#include "ui/widgets.h"

namespace {

// Kind 13, which dialogSize sizes as the whole client less 40 on each side.
constexpr int kImageViewer = 13;

}  // namespace

void openImageViewer(std::shared_ptr<Picture> image, const std::string& name, int width, int height, int64_t bytes,
                     const std::string& fileId) {
    openModal(kImageViewer);
    // openModal can leave another dialog in front; only when this kind actually opened are the
    // image fields overwritten.
    if (modal.modalKind != kImageViewer) return;
    // The modal keeps a share of the picture, so the picture outlives the caller's pointer.
    modal.image = std::move(image);
    modal.imageName = name;
    modal.imageWidth = width;
    modal.imageHeight = height;
    modal.imageBytes = bytes;
    modal.imageId = fileId;
}

void paintImageViewer(const Rect& dialog) {
    const int pad = px(24), caption = px(56);
    // The picture keeps its aspect ratio inside the area above the caption, centred.
    const Rect area{dialog.left + pad, dialog.top + px(64), dialog.right - pad, dialog.bottom - caption - px(8)};
    Gdiplus::Bitmap* bitmap = modal.image ? pictureBitmap(*modal.image) : nullptr;
    // Nothing is drawn without a bitmap, a GDI+ target and a non-empty area; the caption and Save
    // still show.
    if (bitmap && currentTarget && currentTarget->g && area.width() > 0 && area.height() > 0) {
        const double iw = double(bitmap->GetWidth()), ih = double(bitmap->GetHeight());
        if (iw > 0 && ih > 0) {
            // Fits by the smaller ratio and enlarges small pictures too: an 800×400 area and a
            // 1600×600 image give scale 0.5, drawn 800×300 and 50 down.
            const double scale = std::min(double(area.width()) / iw, double(area.height()) / ih);
            const int w = std::max(1, int(iw * scale)), h = std::max(1, int(ih * scale));
            const int x = area.left + (area.width() - w) / 2, y = area.top + (area.height() - h) / 2;
            Gdiplus::Graphics& g = *currentTarget->g;
            // The shared Graphics gets its interpolation mode back, so later drawing is unchanged.
            const auto mode = g.GetInterpolationMode();
            g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
            g.DrawImage(bitmap, Gdiplus::Rect(x, y, w, h));
            g.SetInterpolationMode(mode);
        }
    }

    // The caption band is the bottom 56 pixels, with the text on the left and Save, 96 wide, on
    // the right.
    const int top = dialog.bottom - caption;
    const Rect save{dialog.right - pad - px(96), top + px(8), dialog.right - pad, top + px(44)};
    const std::string line = modal.imageName + "  \xE2\x80\xA2  " + std::to_string(modal.imageWidth) + " x " +
                             std::to_string(modal.imageHeight) + "  \xE2\x80\xA2  " + byteSizeText(modal.imageBytes);
    drawText(line, {dialog.left + pad, top + px(8), save.left - px(12), top + px(44)}, fontSmall, textDim, TextLine);
    // Save does nothing when no saveAttachment hook is set.
    button(save, "Save", BtnSecondary, [] {
        if (dialogHooks.saveAttachment) dialogHooks.saveAttachment(modal.imageId, modal.imageName);
    }, IcDownload);
}

// The dialog frame: the dimmed backdrop, the dialog's card rising into place, its close button
// and the content of the open kind. A confirmation over another dialog shows that dialog
// beneath it, drawn but inert.
#include <windows.h>

#include <utility>

#include "dialogs/dialog_frame.h"
#include "dialogs/dialog_paint_win.h"
#include "dialogs/dialog_size.h"
#include "state/client_state.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/modal.h"
#include "ui/theme.h"
#include "ui/ui_context.h"
#include "ui/units.h"
#include "ui/widgets.h"

namespace {

constexpr Colour kBackdrop = colourFromHex(0x050608);
constexpr int kBackdropAlpha = 165;
constexpr int kImageViewer = 13;

// Kinds that lay out their whole card themselves from the frame's rectangle.
bool ownLayout(int kind) { return kind == 4 || kind == 11 || kind == 12 || kind == 16 || kind == 18; }

Rect openDialogRect(const Rect& client, float rise) {
    const int kind = modal.modalKind;
    DialogExtras x;
    x.error = !modal.error.empty();
    if (kind == kModalConfirm) {
        const std::wstring description = wideText(modal.confirmText);
        if (!description.empty())
            x.textHeight = measureWrapped(description, fontSmall, dialogWidth(kind, client.width()) - px(48));
        x.preview = modal.confirmPreview;
        x.password = modal.confirmNeedsPassword;
        x.twoFactor = modal.confirmNeedsPassword && clientState.me.totp;
    }
    x.creatingCategory = kind == 2 && modal.channelType == 4;
    return placeDialog(client, dialogSize(kind, client.width(), client.height(), x), rise);
}

void paintOpenDialog(const Rect& client) {
    const int kind = modal.modalKind;
    fillRoundRect(client, 0, kBackdrop, kBackdropAlpha);
    if (modalLocked()) {
        // Only the dialog's own buttons answer it; the backdrop just keeps everything beneath
        // from reacting.
        addRegion(client, {});
    } else {
        addRegion(client, [] { closeModal(); });
        currentUi->arrowRegion = int(currentUi->regions.size()) - 1;
    }

    const float rise = dialogRise(GetTickCount(), modal.openTick, reduceMotion);
    if (rise < 1) animating = true;
    const Rect d = openDialogRect(client, rise);
    const float radius = 18 * uiScale;
    dropShadow(d, radius, 30 * uiScale, 140);
    fillRoundRect(d, radius, kind == kImageViewer ? bgRail : bgContent);
    strokeRoundRect(d, radius, divider, 1);
    addRegion(d, {});  // clicks inside the card never reach the backdrop

    if (!ownLayout(kind)) dialogCursor = {d.left + px(24), d.top + px(24), d.width() - px(48)};
    switch (kind) {
    case 1: paintAddServerDialog(d); break;
    case 2: paintCreateChannelDialog(d); break;
    case 3: paintInviteDialog(d); break;
    case kModalConfirm: paintConfirmDialog(d); break;
    case 6: paintTotpSetupDialog(d); break;
    case kModalRecoveryCodes: paintRecoveryCodesDialog(d); break;
    case 10: paintStatusDialog(d); break;
    case kImageViewer: paintImageViewer(d); break;
    case 15: paintBanDialog(d); break;
    case kModalServerIdentity: paintTrustDialog(d); break;
    case kModalTerms: paintTermsDialog(d); break;
    default: break;
    }

    if (!modalLocked()) {
        const Rect close{d.right - px(48), d.top + px(16), d.right - px(16), d.top + px(48)};
        iconButton(close, IcX, [] { closeModal(); }, false, 0, "Close");
    }
}

}  // namespace

Rect dialogRect(const Rect& client) {
    return openDialogRect(client, dialogRise(GetTickCount(), modal.openTick, reduceMotion));
}

void paintModal(const Rect& client) {
    if (modal.modalKind == 0 || !currentUi) return;
    if (modal.modalKind == kModalConfirm && !modalStack.empty()) {
        // The covered dialog first, as it stands, under the flag that keeps fields drawn as text
        // and hover off; then its regions go, so only the confirmation reacts.
        ModalState open = std::move(modal);
        modal = std::move(modalStack.back());
        const size_t firstRegion = currentUi->regions.size();
        const int arrow = currentUi->arrowRegion;
        modalUnder = true;
        paintOpenDialog(client);
        modalUnder = false;
        currentUi->regions.resize(firstRegion);
        currentUi->arrowRegion = arrow;
        modalStack.back() = std::move(modal);
        modal = std::move(open);
    }
    paintOpenDialog(client);
}

// The single dialog slot over the main frame. The core knows only which dialog is open and
// since when; the dialogs add their own fields to ModalState as they come.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/qr.h"

struct Picture;

struct ModalState {
    int modalKind = 0;      // 0 = no dialog
    uint32_t openTick = 0;  // ms; painters animate the dialog's appearance from here
    std::string error;      // the error line, empty when none
    // The confirmation (kind 5).
    std::string confirmTitle, confirmText, confirmButton;
    bool confirmDanger = false, confirmNeedsPassword = false;
    std::function<void()> confirmAction;
    // A message deletion shows the message beneath the question.
    bool confirmPreview = false;
    std::string previewContent;
    int previewFiles = 0;
    // Create or join a server (kind 1): 0 create, 1 join.
    int serverMode = 0;
    // Create a channel (kind 2): 0 text, 2 voice, 4 category, under `parentId`.
    int channelType = 0;
    int64_t parentId = 0;
    // The server and member of the invite (kind 3), create-channel and ban (kind 15) dialogs.
    int64_t guildId = 0, userId = 0;
    std::string inviteCode;
    // Two-factor setup (kind 6): the key as received and its QR symbol.
    std::string totpSecret;
    QrCode qr;
    // Recovery codes (kind 7).
    std::vector<std::string> recoveryCodes;
    // Status (kind 10): the chosen status name.
    std::string status;
    // Image viewer (kind 13): the picture, its file name, pixel size and byte size, and the
    // attachment it came from (for "Save").
    std::shared_ptr<Picture> image;
    std::string imageName, imageId;
    int imageWidth = 0, imageHeight = 0;
    int64_t imageBytes = 0;
    // The terms document (kind 9) opened from the registration form offers "I agree".
    bool termsFromRegister = false;
    // The server-identity question was answered by one of its buttons.
    bool trustAnswered = false;
};

// Dialog kinds the core treats specially.
constexpr int kModalUserSettings = 4;
constexpr int kModalConfirm = 5;
constexpr int kModalRecoveryCodes = 7;   // cannot be dismissed
constexpr int kModalServerIdentity = 8;  // cannot be dismissed, not even with Escape
constexpr int kModalTerms = 9;
constexpr int kModalUpdate = 18;         // cannot be dismissed while the update is required

extern ModalState modal;
extern bool modalUpdateRequired;            // the offered update is mandatory (kind 18 locks)
extern std::vector<ModalState> modalStack;  // dialogs covered by a confirmation
extern int focusRequest;                    // edit slot to focus after the frame, -1 for none
// A dialog that must be answered and was set aside for the recovery codes, or a required update
// asked for while they are open: it comes back when the codes are closed.
extern std::optional<ModalState> modalAfterCodes;

// The state parts of opening and closing (the window side adds closing popups, the cross-fade,
// focus and repaint). Opening resets the record, clears the dialog's fields and asks the focus
// for its first field.
void openModalState(int kind, uint32_t now);
// A confirmation over another dialog saves that dialog; without one it opens as usual.
void openConfirmState(uint32_t now);
// Closing a confirmation returns to the dialog it covered, without its opening animation;
// anything else empties the slot. `composerOpen`: focus goes back to the composer.
void closeModalState(uint32_t now, bool composerOpen);
// Escape closes the open dialog, except the server-identity question.
bool escapeClosesModal();

// A dialog that must be answered: recovery codes, the server identity, a required update.
// Nothing beneath it reacts and no other dialog replaces it.
bool modalLocked();

// What opening and closing needs from the window (popups closed, the cross-fade, focus,
// repaint) and from the connection (an unanswered identity question is answered "no"). The
// shell sets them; empty ones are skipped.
struct ModalHooks {
    std::function<uint32_t()> now;
    std::function<void()> beforeOpen;
    std::function<void()> beforeClose;
    std::function<void()> afterChange;
    std::function<void()> refuseTrust;
    std::function<bool()> composerOpen;
};
extern ModalHooks modalHooks;

// Opens a dialog of a kind (refused while a locked one is open). Two exceptions keep the
// recovery codes from being lost: they always open, and a dialog that must be answered which
// they replace, or a required update asked for while they are open, waits for them to close.
void openModal(int kind);
// The confirmation over the open dialog; its fields are set by the caller afterwards.
void openConfirm();
// Closes the open dialog (a confirmation returns to the dialog it covered). Closing the
// server-identity question without an answer refuses the server.
void closeModal();

// The single dialog slot over the main frame. The core knows only which dialog is open and
// since when; the dialogs add their own fields to ModalState as they come.
#pragma once

#include <cstdint>
#include <vector>

struct ModalState {
    int modalKind = 0;      // 0 = no dialog
    uint32_t openTick = 0;  // ms; painters animate the dialog's appearance from here
};

// Dialog kinds the core treats specially.
constexpr int kModalUserSettings = 4;
constexpr int kModalConfirm = 5;
constexpr int kModalServerIdentity = 8;  // cannot be dismissed with Escape

extern ModalState modal;
extern std::vector<ModalState> modalStack;  // dialogs covered by a confirmation
extern int focusRequest;                    // edit slot to focus after the frame, -1 for none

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

// The terms document in its read-only field, with "I agree" when the registration form opened it.
#include "dialogs/dialog_frame.h"
#include "dialogs/dialog_paint_win.h"
#include "dialogs/dialogs.h"
#include "dialogs/terms_text.h"

#include <functional>

#include "base/slot_text.h"
#include "ui/edit_slots.h"
#include "ui/modal.h"
#include "ui/units.h"
#include "ui/widgets.h"

namespace {

constexpr int kTermsSlot = SlotTerms;
std::function<void()> gOnAgree;  // set while the registration form asked
bool gTermsLoaded = false;       // the document fills its field on the first opening

}  // namespace

void loadTermsDocument() {
    setFieldText(kTermsSlot, termsDocument());
    gTermsLoaded = true;
}

void openTerms(std::function<void()> onAgree) {
    openModal(kModalTerms);
    if (modal.modalKind != kModalTerms) return;  // a dialog that must be answered stays
    if (!gTermsLoaded) loadTermsDocument();
    modal.termsFromRegister = bool(onAgree);
    gOnAgree = std::move(onAgree);
    // Each opening starts at the top of the document.
    if (HWND doc = editSlots[kTermsSlot].hwnd) SendMessageW(doc, WM_VSCROLL, SB_TOP, 0);
}

void paintTermsDialog(const Rect& dialog) {
    dialogTitle("Terms of Service and Privacy Policy");
    DialogCursor& c = dialogCursor;
    const int top = dialogButtonTop(dialog);
    field(kTermsSlot, {c.x, c.y, c.x + c.width, top - px(20)}, {});
    c.y = top - px(20);
    if (modal.termsFromRegister) {
        modalButtons(dialog, top, "I agree", BtnPrimary, [] {
            if (gOnAgree) gOnAgree();
            closeModal();
        }, "Close");
    } else {
        modalButtons(dialog, top, "Close", BtnSecondary, [] { closeModal(); }, "");
    }
}

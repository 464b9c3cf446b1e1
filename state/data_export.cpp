/*
 * Routes the data export through the interface's save dialog and writeFileAtomic, and reports the
 * outcome with a toast.
 */
#include "state/data_export.h"

#include "base/files.h"
#include "state/state_hooks.h"

void saveDataExport(const std::string& text) {
    askCloseModal();
    if (!stateHooks.chooseExportFile) return;
    const auto path = stateHooks.chooseExportFile(kExportFileName);
    if (!path) return;
    if (!writeFileAtomic(*path, "\xEF\xBB\xBF" + text)) {
        askErrorToast("Couldn't write that file.");
        return;
    }
    // u8string gives the path as UTF-8 on every platform, and its bytes are copied unchanged into
    // the char string the toast holds.
    const std::u8string shown = path->u8string();
    askToast({"Saved", std::string(shown.begin(), shown.end()), kColourSuccess, 24, 4500});
}

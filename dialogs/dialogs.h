// Opening the dialogs that other parts of the program ask for.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/rect.h"

struct Picture;

// The server-identity question, when the connection asks whether to trust a new server.
void openTrustQuestion();
// The terms document; with `onAgree` (the registration form) it also offers "I agree", which
// runs it and closes the dialog.
void openTerms(std::function<void()> onAgree = {});
// Puts the terms document into its read-only field, once the fields exist.
void loadTermsDocument();
// Asks whether to forget the pinned server identity; "Reset" deletes it and reconnects, so the
// new fingerprint is asked about.
void confirmResetServerTrust();

// Create a server or join one with an invite; the new server's name field starts with
// `serverName`.
void openAddServer(std::string_view serverName);
// Create a channel (type 0 text, 2 voice) or a category (4) in a server, under `parent`.
void openCreateChannel(int64_t guildId, int type, int64_t parent);
// The invite just made: its code to copy, and "Post it in" a channel.
void openInvite(int64_t guildId, const std::string& code);
// Two-factor setup: the QR code of `uri`, the key written out, the code field.
void openTotpSetup(const std::string& secret, const std::string& uri);
// The recovery codes after two-factor was turned on; must be answered with "Done".
void openRecoveryCodes(const std::vector<std::string>& codes);
// The status and custom status dialog.
void openCustomStatus();
// Ban a member with a reason.
void openBanDialog(int64_t guildId, int64_t userId);
// An image attachment shown large, with its file name, pixel size and byte size; "Save" hands
// the attachment's id and name to dialogHooks.saveAttachment.
void openImageViewer(std::shared_ptr<Picture> image, const std::string& name, int width, int height, int64_t bytes,
                     const std::string& fileId);

// What the dialogs ask of later parts of the program; empty ones are skipped.
struct DialogHooks {
    // Saves an attachment's bytes as received (the download path).
    std::function<void(const std::string& fileId, const std::string& name)> saveAttachment;
    // Paints the message of a deletion's confirmation into its preview box; without it the
    // plain text and the file count are shown.
    std::function<void(const Rect& box)> paintMessagePreview;
};
extern DialogHooks dialogHooks;

// Sets the hooks of the client state and the sign-in flow that the dialogs answer (the dialog
// in front, its error line, closing the ban dialog, the invite dialog, two-factor setup and
// recovery codes, ...). Called once at start.
void installDialogHooks();

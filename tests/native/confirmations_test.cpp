// Every confirmation: its texts, flags and the request it sends; the texts of the small dialogs;
// the dialog slot keeping recovery codes and a required update.
#include <optional>

#include "base/slot_text.h"
#include "state/records.h"
#include "dialogs/confirmations.h"
#include "dialogs/dialog_texts.h"
#include "tests/native/state_fixture.h"
#include "ui/modal.h"
#include "ui/widgets.h"

namespace {

// Fixture that stands in for the network and the browser: confirmationHooks.send appends each
// outgoing packet to sent, signedOutEverywhere bumps signedOut, and openLink appends the address
// to opened, so tests can check side effects without any connection.
struct Confirmations : StateTest {
    std::vector<Pkt> sent;
    int signedOut = 0;
    std::vector<std::string> opened;

    // The modal state and the hooks are globals that outlive a test, so all of them are reset here
    // before the hooks are pointed at this fixture's members.
    void SetUp() override {
        StateTest::SetUp();
        modal = {};
        modalStack.clear();
        // Clearing what waits behind the recovery codes matters for the CodesSlot tests: a
        // leftover queued update would surface when the codes close.
        modalAfterCodes.reset();
        modalUpdateRequired = false;
        confirmationHooks = {};
        confirmationHooks.send = [this](const Pkt& p) { sent.push_back(p); };
        confirmationHooks.signedOutEverywhere = [this] { ++signedOut; };
        confirmationHooks.openLink = [this](std::string_view a) { opened.emplace_back(a); };
        // These records give the confirmations their names: guild 1 gives "Harbour" and user 7
        // gives "bob". Channels 100 and 101 come out as "c100" and "c101" in the expected titles.
        for (const auto& r : {guild(1, "Harbour"), channel(100, 1, "category"), channel(101, 1, "text", 0, 100),
                              user(7, "bob")})
            applyRecord(r);
        // The name is set on the role record before it is applied, so confirmDeleteRole(5) can
        // title its dialog "Delete Mods?".
        Pkt::Record mods = role(5, 1, 0, 3);
        mods["name"] = "Mods";
        applyRecord(mods);
    }
    // The hooks are cleared before the base teardown so no lambda capturing this fixture can be
    // called once it is gone.
    void TearDown() override {
        modal = {};
        modalStack.clear();
        modalAfterCodes.reset();
        modalUpdateRequired = false;
        confirmationHooks = {};
        StateTest::TearDown();
    }
};

// Table-driven check over the confirmations. Each one must fill the confirm dialog with its exact
// texts and flags, send exactly one packet of its type with one record, and then close. The second
// delete-server and delete-channel cases show that the extra argument switches to a shorter text,
// and for the channel also a shorter button.
TEST_F(Confirmations, EachAsksItsQuestionAndSendsItsRequestThenCloses) {
    const struct {
        std::function<void()> open;
        const char *title, *text, *button;
        bool danger, password;
        const char* type;
        // The single record the request must carry, compared as a whole. The password cases expect
        // "password" and "code" from the dialog slots, and the others expect only their ids.
        Pkt::Record fields;
    } cases[] = {
        {[] { confirmDeleteServer(1); }, "Delete Harbour?",
         "This permanently deletes the server, its channels, files and all messages for everyone. This can't be undone.",
         "Delete server", true, false, "guild_delete", {{"gid", "1"}}},
        {[] { confirmDeleteServer(1, true); }, "Delete Harbour?",
         "This permanently deletes the server, its channels, files and all messages for everyone.", "Delete server", true,
         false, "guild_delete", {{"gid", "1"}}},
        {[] { confirmLeaveServer(1); }, "Leave Harbour?", "You'll need a new invite to join again.", "Leave server", true,
         false, "guild_leave", {{"gid", "1"}}},
        {[] { confirmDeleteCategory(100); }, "Delete c100?", "Channels inside it stay, just without a category.",
         "Delete category", true, false, "channel_delete", {{"cid", "100"}}},
        {[] { confirmDeleteChannel(101); }, "Delete c101?",
         "All messages and files in this channel will be deleted for everyone.", "Delete channel", true, false,
         "channel_delete", {{"cid", "101"}}},
        {[] { confirmDeleteChannel(101, true); }, "Delete c101?", "This can't be undone.", "Delete", true, false,
         "channel_delete", {{"cid", "101"}}},
        {[] { confirmKick(1, 7); }, "Kick bob?", "They can rejoin with a new invite.", "Kick", true, false, "kick",
         {{"gid", "1"}, {"uid", "7"}}},
        {[] { confirmTransferOwnership(1, 7); }, "Transfer ownership?",
         "bob becomes the owner. Only they can transfer it back.", "Transfer", true, false, "transfer",
         {{"gid", "1"}, {"uid", "7"}}},
        {[] { confirmBlock(7); }, "Block bob?", "They won't be able to message you or send friend requests.", "Block",
         true, false, "block", {{"uid", "7"}}},
        {[] { confirmRemoveFriend(7); }, "Remove bob?", "You'll no longer be friends. You can add them again later.",
         "Remove friend", true, false, "friend_remove", {{"uid", "7"}}},
        {[] { confirmDeleteRole(5); }, "Delete Mods?", "Members lose this role and its permissions.", "Delete role", true,
         false, "role_delete", {{"rid", "5"}}},
        {[] { confirmMakeOfficial(1); }, "Make this the official server?",
         "Every existing account joins it now, and every new account joins it on sign-up. People can still leave.",
         "Make official", false, false, "guild_official", {{"gid", "1"}, {"on", "1"}}},
        {[] { confirmDeleteMessage(101, 900, "hello", 0); }, "Delete message?",
         "This removes it and its files for everyone. Tip: hold Shift to delete without asking.", "Delete", true, false,
         "msg_delete", {{"mid", "900"}}},
        {[] { confirmDeleteAccount(); }, "Delete your account?",
         "This permanently deletes your account, your direct messages, your files and every message you've sent. It "
         "can't be undone.",
         "Delete account", true, true, "delete_account", {{"password", "pw"}, {"code", "123456"}}},
        {[] { confirmDownloadData(); }, "Download your data", "Confirm it's you to download a copy of your Parlenza data.",
         "Download", false, true, "export", {{"password", "pw"}, {"code", "123456"}}},
        {[] { confirmSignOutEverywhere(); }, "Sign out everywhere?",
         "Every device, including this one, will need to sign in again.", "Sign out everywhere", true, false, "logout",
         {{"all", "1"}}},
        {[] { confirmDisableTwoFactor(); }, "Turn off two-factor authentication?",
         "Your account will only be protected by your password.", "Turn off", true, true, "totp_disable",
         {{"password", "pw"}, {"code", "123456"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Cleared per case so the size check below counts only this case's request.
        sent.clear();
        c.open();
        ASSERT_EQ(modal.modalKind, kModalConfirm);
        EXPECT_EQ(modal.confirmTitle, c.title);
        EXPECT_EQ(modal.confirmText, c.text);
        EXPECT_EQ(modal.confirmButton, c.button);
        EXPECT_EQ(modal.confirmDanger, c.danger);
        EXPECT_EQ(modal.confirmNeedsPassword, c.password);
        // Both slots are filled for every case, even those without a password field. The cases
        // whose records lack "password" and "code" show that the slots are read only when the
        // confirmation needs them.
        setSlotText(SlotDialogPassword, "pw");
        setSlotText(SlotDialogCode, "123456");
        confirmSubmit();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].type, c.type);
        ASSERT_EQ(sent[0].records.size(), 1u);
        EXPECT_EQ(sent[0].records[0], c.fields);
        // A modalKind of 0 means no dialog is showing.
        EXPECT_EQ(modal.modalKind, 0) << "closes after sending";
    }
    // Of the seventeen cases only confirmSignOutEverywhere reaches the signedOutEverywhere hook,
    // besides sending its "logout" request with all=1.
    EXPECT_EQ(signedOut, 1);  // only signing out everywhere signs out here too
}

// The password slot is left empty: submit sets the dialog's error, sends nothing and keeps the
// confirmation open so the user can retry.
TEST_F(Confirmations, APasswordConfirmationWithoutPasswordSendsNothing) {
    confirmDeleteAccount();
    confirmSubmit();
    EXPECT_EQ(modal.error, "Enter your password.");
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(modal.modalKind, kModalConfirm);
}

// A confirmation opened over kind 11 stacks on top of it. Closing it pops back to kind 11 instead
// of closing everything, and cancelling sends no request.
TEST_F(Confirmations, CancellingReturnsToTheDialogBeneath) {
    openModal(11);
    confirmDeleteServer(1, true);
    ASSERT_EQ(modal.modalKind, kModalConfirm);
    closeModal();  // "Cancel"
    EXPECT_EQ(modal.modalKind, 11);
    EXPECT_TRUE(sent.empty());
}

// With empty content and two files the preview is just "[2 files]". Text and files are joined by
// two spaces, and the word follows the count: one file gives "[1 file]", and zero files gives the
// text alone.
TEST_F(Confirmations, MessageDeletionKeepsItsPreview) {
    confirmDeleteMessage(101, 900, "", 2);
    EXPECT_TRUE(modal.confirmPreview);
    EXPECT_EQ(messagePreviewLine(modal.previewContent, modal.previewFiles), "[2 files]");
    EXPECT_EQ(messagePreviewLine("hi", 1), "hi  [1 file]");
    EXPECT_EQ(messagePreviewLine("hi", 0), "hi");
}

// Submitting the link confirmation passes the address unchanged to the openLink hook and closes
// the dialog.
TEST_F(Confirmations, OnlyWebAddressesAreOpened) {
    confirmOpenLink("https://example.org/a?b=1");
    EXPECT_EQ(modal.confirmTitle, "Leaving Parlenza");
    EXPECT_EQ(modal.confirmText, "This link opens in your browser:\n\nhttps://example.org/a?b=1\n\nOnly continue if you trust it.");
    EXPECT_EQ(modal.confirmButton, "Visit site");
    EXPECT_FALSE(modal.confirmDanger);
    confirmSubmit();
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/a?b=1"});
    EXPECT_EQ(modal.modalKind, 0);

    // Only http and https with a host count as web addresses, and the scheme's case does not
    // matter. Other schemes, drive paths, a bare scheme, or an address holding a space or line
    // feed are all refused.
    const struct { const char* address; bool web; } cases[] = {
        {"https://example.org", true}, {"HTTP://Example.org/x", true}, {"http://", false},
        {"file:///C:/Windows/System32/calc.exe", false}, {"C:\\Windows\\notepad.exe", false},
        {"javascript:alert(1)", false}, {"https://a.org/ x", false}, {"https://a.org\n", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isWebAddress(c.address), c.web) << c.address;
}

// keyLines splits a key into groups of four joined by spaces, four groups per line: 20 characters
// make one full line and "QRST". A short tail stays as its own group ("EF"), and an empty key
// gives no lines.
TEST(DialogTexts, KeyGroupsAndRecoveryCodes) {
    EXPECT_EQ(keyLines("ABCDEFGHIJKLMNOPQRST"), (std::vector<std::string>{"ABCD EFGH IJKL MNOP", "QRST"}));
    EXPECT_EQ(keyLines("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567"),
              (std::vector<std::string>{"ABCD EFGH IJKL MNOP", "QRST UVWX YZ23 4567"}));
    EXPECT_EQ(keyLines("ABCDEF"), (std::vector<std::string>{"ABCD EF"}));
    EXPECT_TRUE(keyLines("").empty());
    // The clipboard form joins codes with CR LF and has no trailing break. The file form adds a
    // heading line and a blank line, and ends every code with CR LF.
    EXPECT_EQ(recoveryCodesClipboard({"aaaaa-bbbbb", "ccccc-ddddd"}), "aaaaa-bbbbb\r\nccccc-ddddd");
    EXPECT_EQ(recoveryCodesFile({"aaaaa-bbbbb", "ccccc-ddddd"}),
              "Parlenza recovery codes\r\n\r\naaaaa-bbbbb\r\nccccc-ddddd\r\n");
}

// Recovery codes are shown once: nothing may take their place, and what they push aside waits.
struct CodesSlot : Confirmations {};

// Here a required update already holds the slot, and the recovery codes open over it. Neither the
// codes nor the required update can be closed with Escape.
TEST_F(CodesSlot, ARequiredUpdateWaitsForTheCodes) {
    // The codes arrive while a required update holds the slot: they come first, the update after.
    openModal(kModalUpdate);
    // The flag is set after the update dialog opens, so the update is already showing when the
    // codes arrive.
    modalUpdateRequired = true;
    openModal(kModalRecoveryCodes);
    ASSERT_EQ(modal.modalKind, kModalRecoveryCodes);
    EXPECT_FALSE(escapeClosesModal());
    closeModal();  // "Done"
    EXPECT_EQ(modal.modalKind, kModalUpdate);
    EXPECT_FALSE(escapeClosesModal());

    // An update required while the codes are open waits for them too.
    modal = {};
    // Second scenario, the other way round: the update flag is cleared so the codes open first.
    modalUpdateRequired = false;
    openModal(kModalRecoveryCodes);
    modalUpdateRequired = true;
    // A required update opened while the codes show is held back and the codes stay in front.
    openModal(kModalUpdate);
    EXPECT_EQ(modal.modalKind, kModalRecoveryCodes);
    // Plain dialogs and confirmations are refused while the codes show, not queued: closing the
    // codes below brings up only the update.
    openModal(1);  // anything else is refused
    openConfirm();
    EXPECT_EQ(modal.modalKind, kModalRecoveryCodes);
    closeModal();
    EXPECT_EQ(modal.modalKind, kModalUpdate);
    closeModal();  // nothing else was waiting
    EXPECT_EQ(modal.modalKind, 0);
}

}  // namespace

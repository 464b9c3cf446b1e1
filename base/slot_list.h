// The native text fields of the main window, in index order, as one list: the name of each
// slot, its style, its length limit, its cue banner and its font role. base/slot_text.h makes
// the `Slot` names and the count from it; ui/edit_slots_win.cpp makes the field table, which
// is the only place the other columns are read.
#pragma once

#define PZ_SLOT_LIST(X)                                                                    \
    X(SlotLoginId, Single, 256, nullptr, fontBody)              /* sign in: name or e-mail */ \
    X(SlotLoginPassword, Password, 256, nullptr, fontBody)                                  \
    X(SlotRegEmail, Single, 256, nullptr, fontBody)               /* registration */        \
    X(SlotRegUsername, Single, 256, nullptr, fontBody)                                      \
    X(SlotRegPhone, Digits, 14, L"777 123 456", fontBody)                                   \
    X(SlotRegPassword, Password, 256, nullptr, fontBody)                                    \
    X(SlotRegConfirm, Password, 256, nullptr, fontBody)                                     \
    X(SlotTwoFactorCode, Single, 12, L"123456", fontHeading)           /* two-factor sign-in */  \
    X(SlotComposer, Multi, 4000, L"Message", fontBody)                                      \
    X(SlotFriendName, Single, 256, L"Enter a username", fontBody) /* friends: add by name */ \
    X(SlotDialog, Single, 256, L"", fontBody)                     /* dialogs */             \
    X(SlotDialogPassword, Password, 256, nullptr, fontBody)                                 \
    X(SlotDialogCode, Password, 256, nullptr, fontBody)                                     \
    X(SlotDisplayName, Single, 32, nullptr, fontBody)             /* user settings */       \
    X(SlotNewEmail, Single, 256, nullptr, fontBody)                                         \
    X(SlotEmailPassword, Password, 256, nullptr, fontBody)                                  \
    X(SlotCurrentPassword, Password, 256, nullptr, fontBody)                                \
    X(SlotNewPassword, Password, 256, nullptr, fontBody)                                    \
    X(SlotNewPasswordConfirm, Password, 256, nullptr, fontBody)                             \
    X(SlotEmailTotp, Single, 256, nullptr, fontBody)                                        \
    X(SlotPronouns, Single, 40, nullptr, fontBody)                                          \
    X(SlotBio, Multi, 190, nullptr, fontBody)                                               \
    X(SlotGuildName, Single, 256, nullptr, fontBody)              /* server settings */     \
    X(SlotGuildDesc, Multi, 300, nullptr, fontBody)                                         \
    X(SlotRoleName, Single, 32, nullptr, fontBody)                                          \
    X(SlotChannelName, Single, 32, nullptr, fontBody)             /* channel settings */    \
    X(SlotChannelTopic, Multi, 1024, nullptr, fontBody)                                     \
    X(SlotTerms, ReadOnlyMulti, 100000, nullptr, fontBody)        /* the terms document */  \
    X(SlotVerifyCode, Digits, 6, L"6-digit code", fontHeading)    /* e-mail verification */ \
    X(SlotResetEmail, Single, 256, L"you@example.com", fontBody)  /* password reset */      \
    X(SlotResetCode, Digits, 6, L"6-digit code", fontHeading)                               \
    X(SlotResetPassword, Password, 256, nullptr, fontBody)                                  \
    X(SlotResetConfirm, Password, 256, nullptr, fontBody)                                   \
    X(SlotEmailCode, Digits, 6, L"6-digit code", fontBody)        /* new e-mail's code */   \
    X(SlotCaptcha, Single, 8, L"Characters in the picture", fontBody) /* robot check */     \
    X(SlotReserved, Single, 8, nullptr, fontBody)                 /* no screen places it */ \
    X(SlotWelcomeText, Single, 256, L"Welcome {user} to {server}! You're member #{count}.", fontBody) \
    X(SlotLeaveText, Single, 256, L"{user} left the server.", fontBody)                     \
    X(SlotSettingsSearch, Single, 256, L"Search settings", fontBody)

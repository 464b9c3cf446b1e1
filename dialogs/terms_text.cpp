/*
 * Keeps the terms of service and privacy policy as one constant compiled into the program and
 * hands it out through termsDocument. The terms dialog copies it into its read-only field the
 * first time it opens. The numbered sections cover who may use the program, what the server stores
 * and logs, what stays on the user's computer, the user's choices, conduct, warranty and changes.
 * They make statements about how both server and client behave.
 */
#include "dialogs/terms_text.h"

namespace {

// A raw literal, so quotes and line breaks are kept as written with no escapes. Lines end in LF
// only, the heading starts straight after the opening delimiter, and the last line ends in a
// newline. Edits go between the delimiters, and no line may contain the closing sequence of a
// parenthesis followed by a quote.
constexpr std::string_view kTerms = R"(PARLENZA TERMS OF SERVICE AND PRIVACY POLICY

Parlenza is a chat program. It connects to one Parlenza server, which someone runs on their own computer or hosting. Whoever runs the server you connect to (the operator) holds your data and decides how the server is run. These terms describe what Parlenza and the Parlenza server program do; the operator may add rules of their own.

1. WHO MAY USE IT
You must be at least 16 years old to create an account. Give a working e-mail address: the server sends codes to it to confirm the address and to reset your password.

2. WHAT THE SERVER STORES ABOUT YOUR ACCOUNT
- Your username, e-mail address and, if you give one, your phone number.
- Your password, only as an Argon2id hash. The password itself is never stored, so nobody can read it back.
- If you turn on two-factor authentication, its secret key, and your recovery codes as hashes.
- Your sign-in sessions. Session tokens are stored hashed.
- One-time codes sent by e-mail, stored hashed until they are used or expire. The e-mails themselves are written as files in the server's data folder, from where the operator's mail system delivers them.
- Your profile: display name, status, custom status, bio, pronouns, picture and banner, and when the account was created.

3. WHAT YOU CREATE
Your messages, the files you upload, the servers, channels, roles and invites you make, your friends, friend requests and blocks, and your presence (online, idle and so on) are kept on the server so that Parlenza can show them to you and to the people you talk with. They are kept until you or someone with the right permission deletes them, or until the server they belong to is deleted.
Voice and screen sharing pass through the server live; the server does not record them.
When you search for GIFs, the server passes your search words to its GIF provider.

4. LOGS
The server's log records each connection's network address and program version, sign-ins, and account events such as a changed password or e-mail address. It records no passwords, codes or message contents.

5. WHAT STAYS ON YOUR COMPUTER
Parlenza keeps its settings, the identity of the server you trusted, and the connection route that worked last in your user data folder. If you choose "Keep me signed in", it also keeps your session token there, encrypted by Windows for your Windows account.

6. YOUR CHOICES
You can download a copy of your data from the settings at any time.
You can delete your account from the settings. This deletes your account, your direct messages, your files and every message you have sent. Servers you own pass to the member who joined next, or are deleted when no one else is in them.

7. NO ADS, NO TRACKING
Parlenza shows no advertising, contains no tracking or analytics, and sells no data. Your data goes to the server you connect to and nowhere else, except the GIF searches described above.

8. BEHAVE
Do not use Parlenza to break the law, to harass people, to share content you have no right to share, or to disturb the server. The operator and the people who manage each community may remove content, kick or ban members, and close accounts that break these rules.

9. NO WARRANTY
Parlenza is provided as it is, without any warranty. Keep your own copies of anything important.

10. CHANGES
If these terms change, the new version is shown here. Questions about your data go to the operator of your server.
)";

}  // namespace

// substr(0) returns the whole text without copying. The view points into static storage, so
// callers may keep it for the life of the program.
std::string_view termsDocument() { return kTerms.substr(0); }

// Opening the dialogs that other parts of the program ask for.
#pragma once

// The server-identity question, when the connection asks whether to trust a new server.
void openTrustQuestion();
// The terms document; from the registration form it also offers "I agree".
void openTerms(bool fromRegister);
// Puts the terms document into its read-only field, once the fields exist.
void loadTermsDocument();
// Asks whether to forget the pinned server identity; "Reset" deletes it and reconnects, so the
// new fingerprint is asked about.
void confirmResetServerTrust();

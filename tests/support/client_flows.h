// Scenarios of the client against the real server, written once and run natively (under the
// sanitizers) and under Wine. A harness H provides:
//   bool pump(std::function<bool()> done)  - runs the window's side until done (or a time-out)
//   std::string mailCode(const std::string& to) - the code of the newest unseen mail to `to`
//   int serverPort()                        - the server's packet port
//   void reconnect()                        - drops the connection and the client state, then
//                                             connects again (the session stays in memory)
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "session/auth.h"
#include "state/client_state.h"
#include "state/permissions.h"
#include "requests/requests.h"
#include "state/state_hooks.h"
#include "tests/support/account_steps.h"
#include "tests/support/tls_client.h"
#include "base/slot_text.h"

inline const char* kTestPassword = "Correct-Horse-42";

// Registers `name` through the registration and verification forms and lands signed in.
template <class H>
void signUpThroughForms(H& h, const std::string& name) {
    ASSERT_TRUE(h.pump([] { return authStep == AuthStep::SignIn; }));
    setAuthStep(AuthStep::Register);
    setSlotText(SlotRegEmail, " " + name + "@example.org ");
    setSlotText(SlotRegUsername, name);
    setSlotText(SlotRegPassword, kTestPassword);
    setSlotText(SlotRegConfirm, kTestPassword);
    setSlotText(SlotCaptcha, "abcd");
    submitRegister(true, true);
    ASSERT_TRUE(authBusy) << authError;
    ASSERT_TRUE(h.pump([] { return authStep == AuthStep::VerifyEmail; })) << authError;
    EXPECT_EQ(authInfo, "We sent a 6-digit code to " + name + "@example.org.");
    std::string code;
    ASSERT_TRUE(h.pump([&] { return !(code = h.mailCode(name + "@example.org")).empty(); }));
    setSlotText(SlotVerifyCode, code);
    submitVerifyEmail();
    ASSERT_TRUE(h.pump([] { return authStep == AuthStep::SignedIn; })) << authError;
    EXPECT_EQ(clientState.me.name, name);
    EXPECT_GT(clientState.me.uid, 0);
    EXPECT_FALSE(sessionToken.empty());
    EXPECT_EQ(slotText(SlotRegPassword), "");  // password fields are cleared
}

// A second account driven packet by packet, as another person's client would; ends signed in.
template <class H>
bool signUpDirectly(H& h, TlsClient& c, const std::string& name) {
    if (!c.connect(h.serverPort())) return false;
    c.send(pkt("hello", {{"client", "Parlenza/2.0"}, {"ver", "9"}}));
    if (nextPkt(c).type != "hello_ok") return false;
    c.send(registerPkt(name, name + "@example.org", kTestPassword));
    const Pkt verify = nextPkt(c);
    if (verify.type != "need_verify") return false;
    std::string code;
    if (!h.pump([&] { return !(code = h.mailCode(name + "@example.org")).empty(); })) return false;
    c.send(pkt("verify_email", {{"ticket", verify.get("ticket")}, {"code", code}}));
    return nextPkt(c).type == "auth_ok" && nextPkt(c).type == "ready";
}

// The part of the client state a user sees, as text, to compare two moments.
inline std::string visibleState() {
    std::ostringstream o;
    for (const auto& [gid, g] : clientState.guilds) {
        o << "guild " << g.name << " owner=" << (g.owner == clientState.me.uid) << "\n";
        for (const auto& [cid, c] : clientState.channels)
            if (c.guild == gid)
                o << "  channel " << c.name << " type=" << int(c.type) << " priv=" << c.priv << " perms=" << channelPerms(cid)
                  << " roles=" << c.roles.size() << "\n";
        for (int64_t rid : serverRoles(gid, true)) {
            const Role& r = clientState.roles.at(rid);
            o << "  role " << r.name << " perms=" << r.perms << " def=" << r.isDefault << "\n";
        }
        for (const auto& [uid, m] : clientState.members[gid])
            o << "  member " << displayName(uid) << " roles=" << m.roles.size() << "\n";
    }
    for (const auto& [uid, st] : clientState.relationships) o << "relation " << displayName(uid) << " " << st << "\n";
    for (const auto& [cid, c] : clientState.channels)
        if (c.guild == 0) o << "dm with " << displayName(c.peer) << " perms=" << channelPerms(cid) << "\n";
    return o.str();
}

// A community built by the signed-in client with a second account, then rebuilt from a fresh
// "ready" after reconnecting: the two pictures must be the same.
template <class H>
void communityRoundTrip(H& h, const std::string& tag) {
    const std::string mine = "cap" + tag, theirs = "mate" + tag;
    signUpThroughForms(h, mine);
    const int64_t me = clientState.me.uid;
    std::string inviteCode;
    stateHooks.openInviteModal = [&](int64_t, const std::string& code) { inviteCode = code; };

    guildCreate("Harbour");
    ASSERT_TRUE(h.pump([] { return clientState.currentGuild != 0; }));
    const int64_t g = clientState.currentGuild;
    EXPECT_TRUE(isOwner(g));
    EXPECT_EQ(guildPerms(g, me), AllPermissions);

    roleCreate(g);
    ASSERT_TRUE(h.pump([&] { return serverRoles(g, false).size() == 1; }));
    const int64_t role = serverRoles(g, false).front();
    Role crew = clientState.roles.at(role);
    crew.name = "crew";
    crew.perms = PermSendMessages | PermAddReactions;
    roleUpdate(role, crew);
    ASSERT_TRUE(h.pump([&] { return clientState.roles.at(role).name == "crew"; }));

    channelCreate(g, "deck", 0, 0);
    ASSERT_TRUE(h.pump([&] {
        for (const auto& [cid, c] : clientState.channels)
            if (c.guild == g && c.name == "deck") return true;
        return false;
    }));
    int64_t deck = 0;
    for (const auto& [cid, c] : clientState.channels)
        if (c.guild == g && c.name == "deck") deck = cid;
    Channel priv = clientState.channels.at(deck);
    priv.priv = true;
    priv.roles = {role};
    channelUpdate(deck, priv);
    ASSERT_TRUE(h.pump([&] { return clientState.channels.at(deck).priv; }));

    inviteCreate(g);
    ASSERT_TRUE(h.pump([&] { return !inviteCode.empty(); }));

    TlsClient other;
    ASSERT_TRUE(signUpDirectly(h, other, theirs));
    other.send(pkt("guild_join", {{"code", inviteCode}}));
    ASSERT_TRUE(h.pump([&] { return clientState.members[g].size() == 2; }));
    int64_t mate = 0;
    for (const auto& [uid, m] : clientState.members[g])
        if (uid != me) mate = uid;
    EXPECT_EQ(displayName(mate), theirs);

    memberRoles(g, mate, role, true);
    ASSERT_TRUE(h.pump([&] { return clientState.members[g][mate].roles.size() == 1; }));

    other.send(pkt("friend_add", {{"username", mine}}));
    ASSERT_TRUE(h.pump([&] { return clientState.relationships[mate] == "incoming"; }));
    friendAccept(mate);
    ASSERT_TRUE(h.pump([&] { return clientState.relationships[mate] == "friend"; }));

    openDm(mate, false);
    ASSERT_TRUE(h.pump([&] { return dmChannelWith(mate) != 0; }));
    EXPECT_EQ(channelPerms(dmChannelWith(mate)), DmPermissions);

    // The same picture after the connection drops and "ready" rebuilds everything.
    const std::string before = visibleState();
    EXPECT_NE(before.find("channel deck type=0 priv=1"), std::string::npos) << before;
    EXPECT_NE(before.find("member " + theirs + " roles=1"), std::string::npos) << before;
    h.reconnect();
    ASSERT_TRUE(h.pump([&] { return visibleState() == before; })) << visibleState() << "\nexpected:\n" << before;

    // Removing the member reaches the client state too.
    kick(g, mate);
    ASSERT_TRUE(h.pump([&] { return clientState.members[g].count(mate) == 0; }));
    stateHooks.openInviteModal = nullptr;
}

// Two-factor turned on from the settings requests, then a sign-in that needs it: a wrong code
// keeps the step, a recovery code gets in. H also provides totpCode(secret).
template <class H>
void twoFactorSignIn(H& h, const std::string& name) {
    signUpThroughForms(h, name);
    std::string secret;
    authHooks.openTotpSetup = [&](const std::string& s, const std::string& uri) {
        secret = s;
        EXPECT_EQ(uri.rfind("otpauth://totp/", 0), 0u);
    };
    std::vector<std::string> recovery;
    authHooks.openRecoveryCodes = [&](const std::vector<std::string>& codes) { recovery = codes; };
    totpBegin();
    ASSERT_TRUE(h.pump([&] { return !secret.empty(); }));
    waitForFreshTotpStep();
    totpEnable(h.totpCode(secret));
    ASSERT_TRUE(h.pump([&] { return !recovery.empty(); }));
    EXPECT_EQ(recovery.size(), 10u);
    EXPECT_TRUE(clientState.me.totp);
    authHooks.openTotpSetup = nullptr;
    authHooks.openRecoveryCodes = nullptr;
    logout(false);

    ASSERT_TRUE(h.pump([] { return !captchaId.empty(); }));
    setSlotText(SlotLoginId, name);
    setSlotText(SlotLoginPassword, kTestPassword);
    setSlotText(SlotCaptcha, "abcd");
    submitLogin();
    ASSERT_TRUE(h.pump([] { return authStep == AuthStep::TwoFactor; })) << authError;
    setSlotText(SlotTwoFactorCode, "000000");
    submitTwoFactor();
    ASSERT_TRUE(h.pump([] { return !authBusy; }));
    EXPECT_EQ(authStep, AuthStep::TwoFactor);  // a wrong code does not send the user back
    EXPECT_FALSE(authError.empty());
    EXPECT_EQ(authError.find("again"), std::string::npos) << authError;
    setSlotText(SlotTwoFactorCode, recovery[0]);
    submitTwoFactor();
    ASSERT_TRUE(h.pump([] { return authStep == AuthStep::SignedIn; })) << authError;
}

// "Forgot password?", the mailed code, a mismatch caught locally, the new password in use.
template <class H>
void passwordReset(H& h, const std::string& name) {
    const std::string email = name + "@example.org";
    signUpThroughForms(h, name);
    logout(false);
    setSlotText(SlotLoginId, email);
    forgotPassword();
    EXPECT_EQ(authStep, AuthStep::ResetPassword);
    EXPECT_EQ(slotText(SlotResetEmail), email);
    submitReset();
    ASSERT_TRUE(h.pump([] { return resetCodeSent; })) << authError;
    EXPECT_EQ(authInfo, "If " + email + " belongs to an account, a code is on its way. Check spam too.");
    std::string code;
    ASSERT_TRUE(h.pump([&] { return !(code = h.mailCode(email)).empty(); }));
    setSlotText(SlotResetCode, code);
    setSlotText(SlotResetPassword, "Another-Horse-77");
    setSlotText(SlotResetConfirm, "Another-Horse-78");
    submitReset();
    EXPECT_EQ(authError, "The passwords don't match.");
    setSlotText(SlotResetConfirm, "Another-Horse-77");
    submitReset();
    ASSERT_TRUE(h.pump([] { return authStep == AuthStep::SignIn; })) << authError;
    EXPECT_FALSE(authInfo.empty());
    EXPECT_FALSE(resetCodeSent);

    setSlotText(SlotLoginId, name);
    setSlotText(SlotLoginPassword, "Another-Horse-77");
    setSlotText(SlotCaptcha, "abcd");
    submitLogin();
    ASSERT_TRUE(h.pump([] { return authStep == AuthStep::SignedIn; })) << authError;
}

// The own profile, presence and account.
#include "base/settings.h"
#include "net/net.h"
#include "state/client_state.h"
#include "requests/requests.h"
#include "state/state_hooks.h"

Pkt profilePkt(const ProfileEdit& edit) {
    Pkt p("profile");
    p.set("display", edit.display).set("pronouns", edit.pronouns).set("bio", edit.bio);
    // bcolor carries bannerColour as given, so -1 goes out when no colour is chosen.
    p.set("banner", edit.banner).set("bcolor", edit.bannerColour);
    return p;
}
void saveProfile(const ProfileEdit& edit) { Net::send(profilePkt(edit)); }

// The file id key is sent even when empty: that is the removal.
Pkt setAvatarPkt(const std::string& fileId) { return Pkt("set_avatar").set("fid", fileId); }
void setAvatar(const std::string& fileId) { Net::send(setAvatarPkt(fileId)); }

Pkt setBannerImagePkt(const std::string& fileId) { return Pkt("set_banner_img").set("fid", fileId); }
void setBannerImage(const std::string& fileId) { Net::send(setBannerImagePkt(fileId)); }

Pkt badgesSetPkt(int64_t hidden) { return Pkt("badges_set").set("hidden", hidden); }
void toggleBadge(int64_t bit) {
    // XOR flips only that bit: hidden 0b0110 with bit 0b0100 becomes 0b0010, and the whole set is
    // sent, not the bit.
    clientState.me.hiddenBadges ^= bit;
    Net::send(badgesSetPkt(clientState.me.hiddenBadges));
    askRepaint();
}

Pkt presencePkt(const std::string& status, const std::string& custom) {
    return Pkt("presence").set("status", status).set("custom", custom);
}
void setStatus(const std::string& status, const std::string& custom) {
    clientState.me.status = status;
    clientState.me.custom = custom;
    // In Game Mode the status is still shown and sent, only the saved setting stays unchanged.
    if (!settings.game) {  // Game Mode's "dnd" is not the user's choice to restore later
        settings.status = status;
        saveSettings();
    }
    // The packet goes out after the local change, in Game Mode as well.
    Net::send(presencePkt(status, custom));
    askRepaint();
}

Pkt exportPkt(const std::string& password, const std::string& code) {
    return Pkt("export").set("password", password).set("code", code);
}
void requestExport(const std::string& password, const std::string& code) { Net::send(exportPkt(password, code)); }

Pkt deleteAccountPkt(const std::string& password, const std::string& code) {
    return Pkt("delete_account").set("password", password).set("code", code);
}
// Only the request is sent; no local state changes here.
void deleteAccount(const std::string& password, const std::string& code) { Net::send(deleteAccountPkt(password, code)); }

// Entity records as the server writes them and the client reads them: the kind under "k" and
// the field names of each kind. Both sides spell them through these names only.
#pragma once

namespace rec {

// The kind of entity, under `kind`.
inline constexpr const char* kind = "k";
inline constexpr const char* kindUser = "u";
inline constexpr const char* kindGuild = "g";
inline constexpr const char* kindChannel = "c";
inline constexpr const char* kindRole = "r";
inline constexpr const char* kindMember = "m";
inline constexpr const char* kindRelation = "f";
inline constexpr const char* kindVoice = "v";

// Ids: a user ("u", "f", "v", and the member's user), a server, a channel, a role.
inline constexpr const char* uid = "uid";
inline constexpr const char* gid = "gid";
inline constexpr const char* cid = "cid";
inline constexpr const char* rid = "rid";

// User ("u"); the last five only in the own account's record, except status and custom.
inline constexpr const char* name = "name";
inline constexpr const char* display = "display";
inline constexpr const char* avatar = "avatar";
inline constexpr const char* activity = "act";
inline constexpr const char* bannerImage = "bimg";
inline constexpr const char* badges = "badges";
inline constexpr const char* bannerColour = "bcol";  // absent: no custom colour
inline constexpr const char* status = "status";
inline constexpr const char* custom = "custom";
inline constexpr const char* earned = "earned";
inline constexpr const char* hiddenBadges = "bh";
inline constexpr const char* founder = "founder";

// Server ("g").
inline constexpr const char* owner = "owner";
inline constexpr const char* desc = "desc";
inline constexpr const char* icon = "icon";          // also the role's icon number
inline constexpr const char* badge = "badge";
inline constexpr const char* official = "def";
inline constexpr const char* autoRoles = "ar";
inline constexpr const char* joinOn = "jon";
inline constexpr const char* joinChannel = "jcid";
inline constexpr const char* joinMessage = "jmsg";
inline constexpr const char* leaveOn = "lon";
inline constexpr const char* leaveChannel = "lcid";
inline constexpr const char* leaveMessage = "lmsg";
inline constexpr const char* created = "created";

// Role ("r").
inline constexpr const char* color = "color";
inline constexpr const char* perms = "perms";        // also the channel's effective mask
inline constexpr const char* pos = "pos";            // also the channel's position
inline constexpr const char* hoist = "hoist";
inline constexpr const char* isDefault = "def";

// Member ("m").
inline constexpr const char* roles = "roles";        // also the channel's allowed roles
inline constexpr const char* joined = "joined";

// Channel ("c") and its types.
inline constexpr const char* type = "type";
inline constexpr const char* peer = "peer";
inline constexpr const char* topic = "topic";
inline constexpr const char* slow = "slow";
inline constexpr const char* parent = "parent";
inline constexpr const char* priv = "priv";
inline constexpr const char* readOnly = "ro";
inline constexpr const char* last = "last";
inline constexpr const char* ack = "ack";
inline constexpr const char* typeText = "text";
inline constexpr const char* typeVoice = "voice";
inline constexpr const char* typeCategory = "category";
inline constexpr const char* typeDm = "dm";

// Relationship ("f").
inline constexpr const char* state = "state";

// Voice state ("v"): "on" = "0" is a leave.
inline constexpr const char* on = "on";
inline constexpr const char* mute = "mute";
inline constexpr const char* deaf = "deaf";
inline constexpr const char* serverMute = "smute";
inline constexpr const char* stream = "stream";

}  // namespace rec

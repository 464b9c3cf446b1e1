// Requests of the user's actions. Each xxxPkt builds the packet (tests call these), and the
// function of the same name without "Pkt" sends it. Nothing waits for an answer: results come
// back as "ok"/"error" with the request type as "ctx", and as entity updates.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/pkt.h"
#include "state/entities.h"

enum MoveDir : int { MoveUp = -1, MoveDown = 1 };

// Servers.
Pkt guildCreatePkt(std::string_view name);  // trimmed
void guildCreate(std::string_view name);
Pkt guildJoinPkt(std::string_view code);    // trimmed
void guildJoin(std::string_view code);
Pkt guildUpdatePkt(int64_t guildId, const std::string& name, const std::string& desc);
void guildUpdate(int64_t guildId, const std::string& name, const std::string& desc);
// The new icon's file id, empty to remove it; name and description stay as they are.
Pkt guildIconPkt(int64_t guildId, const std::string& fileId);
void guildIcon(int64_t guildId, const std::string& fileId);
// The welcome page's fields of `edited`: auto roles, join and leave messages.
Pkt guildWelcomePkt(int64_t guildId, const Guild& edited);
void guildWelcome(int64_t guildId, const Guild& edited);
Pkt guildBadgePkt(int64_t guildId, int64_t badge);
void guildBadge(int64_t guildId, int64_t badge);
// Makes the server official, or ends that when it already is (which needs no confirmation).
Pkt guildOfficialPkt(int64_t guildId);
void toggleOfficial(int64_t guildId);  // closes the confirmation after making it official
Pkt guildLeavePkt(int64_t guildId);
void guildLeave(int64_t guildId);
Pkt guildDeletePkt(int64_t guildId);
void guildDelete(int64_t guildId);
Pkt transferPkt(int64_t guildId, int64_t userId);
void transfer(int64_t guildId, int64_t userId);  // closes the confirmation

// Channels. A channel's type for creation: ChannelText, ChannelVoice or ChannelCategory.
Pkt channelCreatePkt(int64_t guildId, const std::string& name, int type, int64_t parent);
void channelCreate(int64_t guildId, const std::string& name, int type, int64_t parent);
// Name, topic, slowmode, privacy with its roles, parent and announcement flag of `edited`.
Pkt channelUpdatePkt(int64_t channelId, const Channel& edited);
void channelUpdate(int64_t channelId, const Channel& edited);
Pkt channelMovePkt(int64_t channelId, MoveDir dir);
void channelMove(int64_t channelId, MoveDir dir);
// Every channel of the server in display order, each with its (new) parent: "cid:parent,...".
Pkt channelOrderPkt(int64_t guildId, const std::vector<std::pair<int64_t, int64_t>>& channelsWithParents);
void channelOrder(int64_t guildId, const std::vector<std::pair<int64_t, int64_t>>& channelsWithParents);
Pkt channelDeletePkt(int64_t channelId);
void channelDelete(int64_t channelId);

// Roles and members.
Pkt roleCreatePkt(int64_t guildId);
void roleCreate(int64_t guildId);
// Name, colour, permissions, hoist and icon of `edited`.
Pkt roleUpdatePkt(int64_t roleId, const Role& edited);
void roleUpdate(int64_t roleId, const Role& edited);
Pkt roleMovePkt(int64_t roleId, MoveDir dir);
void roleMove(int64_t roleId, MoveDir dir);
Pkt roleOrderPkt(int64_t guildId, const std::vector<int64_t>& roleIds);
void roleOrder(int64_t guildId, const std::vector<int64_t>& roleIds);
Pkt roleDeletePkt(int64_t roleId);
void roleDelete(int64_t roleId);
// The member's whole new role list: its roles with `roleId` ticked or unticked, ascending.
Pkt memberRolesPkt(int64_t guildId, int64_t userId, int64_t roleId, bool ticked);
void memberRoles(int64_t guildId, int64_t userId, int64_t roleId, bool ticked);
Pkt kickPkt(int64_t guildId, int64_t userId);
void kick(int64_t guildId, int64_t userId);  // closes the confirmation
Pkt banPkt(int64_t guildId, int64_t userId, const std::string& reason);
void ban(int64_t guildId, int64_t userId, const std::string& reason);
Pkt unbanPkt(int64_t guildId, int64_t userId);
void unban(int64_t guildId, int64_t userId);

// Invites and the settings lists.
Pkt inviteCreatePkt(int64_t guildId);
void inviteCreate(int64_t guildId);
Pkt inviteRevokePkt(const std::string& code);
void inviteRevoke(const std::string& code);
Pkt invitesListPkt(int64_t guildId);
void invitesList(int64_t guildId);
Pkt bansListPkt(int64_t guildId);
void bansList(int64_t guildId);
Pkt invitesGetPkt(int64_t guildId);  // the refresh after a revoke
void invitesGet(int64_t guildId);

// Friends, direct messages and profiles.
Pkt friendAddPkt(std::string_view username);  // trimmed
void friendAdd(std::string_view username);
Pkt friendAcceptPkt(int64_t userId);
void friendAccept(int64_t userId);
Pkt friendRemovePkt(int64_t userId);
void friendRemove(int64_t userId);
Pkt blockPkt(int64_t userId);
void block(int64_t userId);  // closes the confirmation
// The DM channel with that user, 0 when none exists yet.
int64_t dmChannelWith(int64_t userId);
Pkt dmOpenPkt(int64_t userId, bool call);
// Opens the existing conversation locally (and starts the call), else asks the server for one.
void openDm(int64_t userId, bool call);
// Nothing for the signed-in user's own card.
std::optional<Pkt> profileGetPkt(int64_t userId, int64_t guildId);
void profileGet(int64_t userId, int64_t guildId);

// Own profile, presence and account.
struct ProfileEdit {
    std::string display, pronouns, bio;
    int64_t banner = 0;         // preset index
    int64_t bannerColour = -1;  // 0xRRGGBB, -1 for none
};
Pkt profilePkt(const ProfileEdit& edit);
void saveProfile(const ProfileEdit& edit);
Pkt setAvatarPkt(const std::string& fileId);  // empty removes it
void setAvatar(const std::string& fileId);
Pkt setBannerImagePkt(const std::string& fileId);  // empty removes it
void setBannerImage(const std::string& fileId);
Pkt badgesSetPkt(int64_t hidden);
// Hides or shows one badge: the own hidden set changes at once and is sent whole.
void toggleBadge(int64_t bit);
Pkt presencePkt(const std::string& status, const std::string& custom);
// The own status and custom text change at once; outside Game Mode the status is also the
// saved one.
void setStatus(const std::string& status, const std::string& custom);
Pkt exportPkt(const std::string& password, const std::string& code);
void requestExport(const std::string& password, const std::string& code);
Pkt deleteAccountPkt(const std::string& password, const std::string& code);
void deleteAccount(const std::string& password, const std::string& code);

// Messages. The nonce is the clock in ms as text, strictly increasing within the process.
int64_t nextNonce(int64_t nowMs);
int64_t nextNonce();
Pkt msgSendPkt(int64_t channelId, const std::string& content, int64_t nonce, int64_t replyTo);  // replyTo 0: none
void msgSend(int64_t channelId, const std::string& content, int64_t replyTo);
Pkt msgEditPkt(int64_t messageId, const std::string& content);
void msgEdit(int64_t messageId, const std::string& content);
Pkt msgDeletePkt(int64_t messageId);
void msgDelete(int64_t messageId);
Pkt pinMessagePkt(int64_t messageId, bool on);
void pinMessage(int64_t messageId, bool on);
Pkt reactPkt(int64_t messageId, const std::string& emoji, bool on);
void react(int64_t messageId, const std::string& emoji, bool on);
Pkt pinsGetPkt(int64_t channelId);
void pinsGet(int64_t channelId);
Pkt historyRequestPkt(int64_t channelId, int64_t before);  // before 0: the newest page
void historyRequest(int64_t channelId, int64_t before);
Pkt typingNoticePkt(int64_t channelId);
void typingNotice(int64_t channelId);
Pkt inviteInfoPkt(const std::string& code);
void inviteInfo(const std::string& code);

// Shared by the client state tests: a clean state and hooks that record what the interface
// was asked to do, plus helpers to write records and packets briefly.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "net/pkt.h"
#include "session/auth_state.h"
#include "state/client_state.h"
#include "state/state_hooks.h"

// The own account's uid, set by SetUp, so any record with uid 100 in the tests is the own user's
// record.
constexpr int64_t kMe = 100;

// Copies the records in the order given, so a record listed first, such as the server-naming
// record in the replaceGuild tests, stays first.
inline Pkt packet(const char* type, std::initializer_list<Pkt::Record> records) {
    Pkt p(type);
    p.records.assign(records.begin(), records.end());
    return p;
}

// A folder of its own under the system's temporary folder, removed at the end.
struct ScratchDir {
    std::filesystem::path path;
    ScratchDir() {
        std::random_device rd;
        // Two random_device draws in the name make a clash between test processes sharing the
        // temporary folder unlikely; create_directories throws if the folder cannot be made.
        path = std::filesystem::temp_directory_path() / ("pz-state-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Points APPDATA at p for the rest of the process; _wputenv_s takes the wide form so paths outside
// the narrow code page survive, and setenv's final 1 overwrites any value already set.
inline void setAppData(const std::filesystem::path& p) {
#ifdef _WIN32
    _wputenv_s(L"APPDATA", p.wstring().c_str());
#else
    ::setenv("APPDATA", p.string().c_str(), 1);
#endif
}

// Each vector collects one hook's arguments in call order, so a test can compare a whole sequence
// of calls at once, including calls made with 0.
struct StateTest : ::testing::Test {
    std::vector<Toast> toasts;
    std::vector<int64_t> opened;         // channels the interface was told were opened
    std::vector<bool> voiceTeardowns;    // withSound of each local voice teardown
    std::vector<int64_t> joinedVoice;
    int modalsClosed = 0;

    void SetUp() override {
        // clientState, stateHooks and authHooks are shared globals; resetting all three first
        // keeps one test's records and hooks out of the next.
        clientState = {};
        stateHooks = {};
        authHooks = {};
        clientState.me.uid = kMe;
        clientState.me.name = "me";
        // The lambdas capture this, so TearDown clears stateHooks again to leave no hook pointing
        // at a destroyed fixture.
        stateHooks.toast = [this](const Toast& t) { toasts.push_back(t); };
        stateHooks.channelOpened = [this](int64_t c) { opened.push_back(c); };
        stateHooks.voiceTornDown = [this](bool withSound) { voiceTeardowns.push_back(withSound); };
        stateHooks.joinVoice = [this](int64_t c) { joinedVoice.push_back(c); };
        stateHooks.closeModal = [this] { ++modalsClosed; };
    }
    void TearDown() override {
        clientState = {};
        stateHooks = {};
        authHooks = {};
    }

    // Entity records, complete enough for the rules under test.
    static Pkt::Record guild(int64_t gid, const char* name, int64_t owner = 1) {
        // Every field travels as text, so numbers go through std::to_string; owner defaults to 1.
        return {{"k", "g"}, {"gid", std::to_string(gid)}, {"name", name}, {"owner", std::to_string(owner)}};
    }
    // By default a text channel at pos 0 with parent 0, which the ordering tests treat as not
    // under a category; the name comes from the id, so channel(11, 1) is named "c11".
    static Pkt::Record channel(int64_t cid, int64_t gid, const char* type = "text", int64_t pos = 0, int64_t parent = 0) {
        return {{"k", "c"}, {"cid", std::to_string(cid)}, {"gid", std::to_string(gid)}, {"type", type},
                {"pos", std::to_string(pos)}, {"parent", std::to_string(parent)}, {"name", "c" + std::to_string(cid)}};
    }
    static Pkt::Record dm(int64_t cid, int64_t peer) {
        // DM records carry a peer and no gid.
        return {{"k", "c"}, {"cid", std::to_string(cid)}, {"type", "dm"}, {"peer", std::to_string(peer)}};
    }
    static Pkt::Record role(int64_t rid, int64_t gid, int64_t perms, int64_t pos, bool isDefault = false) {
        return {{"k", "r"}, {"rid", std::to_string(rid)}, {"gid", std::to_string(gid)}, {"perms", std::to_string(perms)},
                {"pos", std::to_string(pos)}, {"def", isDefault ? "1" : "0"}};
    }
    // roles is a comma-separated id list as text, such as "4,5"; the empty default means no roles.
    static Pkt::Record member(int64_t gid, int64_t uid, const char* roles = "") {
        return {{"k", "m"}, {"gid", std::to_string(gid)}, {"uid", std::to_string(uid)}, {"roles", roles}};
    }
    static Pkt::Record user(int64_t uid, const char* name) {
        return {{"k", "u"}, {"uid", std::to_string(uid)}, {"name", name}, {"status", "online"}};
    }
    // on is "1" for being in the channel; "0" is a leave, as the voice and removal tests use it.
    static Pkt::Record voice(int64_t uid, int64_t cid, const char* on = "1") {
        return {{"k", "v"}, {"uid", std::to_string(uid)}, {"cid", std::to_string(cid)}, {"on", on}};
    }
};

// Shared by the navigation tests: a clean client state, settings saved to a folder of their own,
// and fresh navigation state.
#pragma once

#include <string>

#include "base/settings.h"
#include "chat/ack.h"
#include "chat/nav_state.h"
#include "state/records.h"
#include "tests/native/state_fixture.h"

struct NavTest : StateTest {
    ScratchDir appData;  // muting saves the settings

    void SetUp() override {
        StateTest::SetUp();
        setAppData(appData.path);
        settings = Settings{};
        navState = NavState{};
        newestStoredMessageId = nullptr;
    }
    void TearDown() override {
        StateTest::TearDown();
        settings = Settings{};
        navState = NavState{};
        newestStoredMessageId = nullptr;
    }

    // The record with one more field.
    static Pkt::Record with(Pkt::Record r, const char* key, std::string value) {
        r[key] = std::move(value);
        return r;
    }
};

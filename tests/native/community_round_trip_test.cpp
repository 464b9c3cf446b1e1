// A signed-in account's community state between the real server and the client state.
#include "tests/native/client_fixture.h"

TEST_F(ClientTest, CommunityStateRoundTrips) { communityRoundTrip(*this, "native"); }

// Wires the online clients into the game: the seams' gateway login hook, and the reset of
// the clients' single instances between runs (tests, a new session).
#pragma once

namespace game {

struct GameSeams;

// Points the seams' gateway-login hook at the gateway client.
void FillNetworkSeams(GameSeams& seams);
// Drops the gateway, account and bonus clients; the next use makes them anew from the
// current NetworkConfig.
void ResetNetworkSingletons();

}  // namespace game

// Wires the online clients into the game: the frame driver's gateway login hook, and the
// reset of the clients' single instances between runs (tests, a new session).
#pragma once

namespace game {

// Points the core's gateway-login hook at the gateway client.
void InstallNetworkHooks();
// Drops the gateway, account and bonus clients; the next use makes them anew from the
// current NetworkConfig.
void ResetNetworkSingletons();

}  // namespace game

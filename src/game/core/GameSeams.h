// What the session hands the game from outside each folder, in one object: the platform
// facade's advertisements, the gateway login, the online clients' toast and platform name,
// the login flow's clients, the start-up scene's widget hooks and presses, the pack loaders,
// the analytics table, the first-launch settings and debug keys, and the configured keys,
// addresses and page opener. The program writes its configuration into the current seams;
// a session copies them, adds its wiring, installs the whole and puts the old back as it
// ends. An empty hook logs or does nothing, so every folder runs without the others.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/math/Vector.h"

namespace engine {
class GameObject;
class Pack;
class Transform;
}  // namespace engine

namespace game {

// How the login flow reaches the account client and the mini-game client.
struct LoginClients {
  std::function<void(const std::string&)> setAccountSourceId;   // the account client's source id
  std::function<void(const std::string&)> setMiniGameSourceId;  // the mini-game client's SetSourceID
  std::function<void()> beginNetworkLogin;                      // the account client's network login
  std::function<std::string()> accountUserName;                 // the account client's user name
};

// A run without a player: the start-up controller presses the start button (and the
// download button once the update panel shows), or the skip button.
enum class AutoPress { None, Start, Skip };

struct GameSeams {
  using ShowAdFn = std::function<void(const std::string& occasion, std::function<void()> reward,
                                      const std::string& defaultPlan)>;
  // Given the pack name, instantiate its main object at the placement and call back on the
  // main thread.
  using PackLoader = std::function<void(const std::string& pack, engine::Vector3 pos, engine::Quaternion rot,
                                        engine::Transform* parent, std::function<void(engine::GameObject*)> done)>;
  using PackCallback = std::function<void(std::shared_ptr<engine::Pack>)>;
  // Opens an address; false when it could not.
  using PageOpener = std::function<bool(const std::string& address)>;

  // The platform facade: an advertisement by occasion name.
  ShowAdFn showAd;
  // The gateway client's login at the end of start-up.
  std::function<void()> beginGatewayLogin;
  // The online clients: the toast of failed requests and the platform (channel) name that
  // names the leaderboard season.
  std::function<void(const std::string&)> showToast;
  std::function<std::string()> platformName;
  // The login flow's server clients.
  LoginClients loginClients;

  // The start-up scene: bind a click callback to a button object, show a text on a text
  // object (the plain seams HotFixButton and HotFixLabel are always set), and who presses.
  std::function<void(engine::GameObject&, std::function<void()>)> bindButton;
  std::function<void(engine::GameObject&, const std::string&)> setText;
  AutoPress autoPress = AutoPress::None;

  // The text effect's pack loader (the start-up loader).
  PackLoader packLoader;
  // The main-scene loader's background pack request, for a frame driver that runs it itself.
  std::function<void(const std::string&, PackCallback)> packRequest;
  // The analytics event table's row name at a position, none when there is no row.
  std::function<std::optional<std::string>(int index)> buriedPointName;
  // The hot update's file server; empty: the network configuration's.
  std::string hotFixServerUrl;
  // The 4-character key of scrambled files.
  std::string scrambleKey = "SkyP";

  // Runs right after the first-launch defaults, before anything reads the store.
  std::function<void()> afterDefaults;
  // Debug keys (Q for money, space for a tip and a shake) and the workers' order lines.
  bool debugKeys = false;

  // How the desktop host opens pages when it was given no opener. Empty (pages open
  // nothing) unless the program sets one, so tests never start a browser.
  PageOpener pageOpener;

  // The seams in force.
  static GameSeams& Current();

  // The hooks' calls, each with its line when the hook is empty.
  static void ShowAd(const std::string& occasion, std::function<void()> reward, const std::string& defaultPlan);
  static void BeginGatewayLogin();
  static void ShowToast(const std::string& msg);
  static std::string PlatformName();
};

// Installs a set of seams for its lifetime and puts back the set it replaced. By default
// the set is a copy of the current one, to change in place. Guards stack: one that ends
// while a later one is still open (a session replaced by the next) leaves the later in force.
class ScopedSeams {
 public:
  ScopedSeams() : ScopedSeams(GameSeams::Current()) {}
  explicit ScopedSeams(GameSeams seams);
  ~ScopedSeams();
  ScopedSeams(const ScopedSeams&) = delete;
  ScopedSeams& operator=(const ScopedSeams&) = delete;

  GameSeams& seams() { return seams_; }

 private:
  friend struct GameSeams;
  GameSeams seams_;
  ScopedSeams* below_;            // the guard that was in force when this one began
  ScopedSeams* above_ = nullptr;  // the guard that began on top of this one, while open
};

}  // namespace game

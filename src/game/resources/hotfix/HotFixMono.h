// The start-up scene's controller: finds the start and update panels, binds the start,
// download and skip buttons to the pointer (and to the plain seams tests press), and runs
// the hot update's text, byte and pack requests and its timed waits. Nothing runs until a
// button is pressed (or the seams' autoPress presses it). While the check runs, and after it has stopped, the update panel
// offers the way into the game with the packs already installed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/core/LifeToken.h"
#include "game/resources/ABHandleBase.h"

namespace game::hotfix {

class HotFixMono final : public engine::Component {
 public:
  using TextCallback = std::function<void(const std::optional<std::string>& text)>;
  using BytesCallback = std::function<void(const std::optional<std::string>& bytes, const std::string& name)>;

  HotFixMono() : Component(kUpdate) {}
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<HotFixMono>(); }

  engine::GameObjectRef panelStart, panelHotFix;
  engine::GameObjectRef m_btnHotfixStart, m_btnDownload, m_btnStart;

  // A text read of a path or address (a plain path is read as a file): the text from the
  // fourth byte on, none on a failure (after a log line), an empty text or the text "Error".
  void GetText(const std::string& path, TextCallback callback);
  // The bytes of a path or address, none (after a log line) on a failure.
  void GetPathByte(const std::string& path, const std::string& name, BytesCallback callback);
  // A download of a path or address streamed into file, at most maxBytes (0: the client's
  // cap), ended by a stall rather than a total time. progress gets the bytes in the file so
  // far; done gets an empty text on success, else why it failed (a part cut off by the
  // network is kept in file for the next attempt to resume).
  using FileCallback = std::function<void(const std::string& error)>;
  using ProgressCallback = std::function<void(std::uint64_t done)>;
  void DownloadToFile(const std::string& path, const std::filesystem::path& file, std::uint64_t maxBytes,
                      ProgressCallback progress, FileCallback done);
  // Ends every download still running without calling its callbacks; what arrived stays
  // in its file for the next attempt to resume.
  void CancelDownloads();
  // Fills the update panel's progress bar ("Progress/Fill"), 0 to 1.
  void SetProgress(float fraction);
  float progress() const { return progress_; }
  // The pack request of the start-up pack loader.
  void GetResPack(const std::string& path, ABHandleBase::PackCallback callback);
  // Runs the action after whole seconds of game time; a missing action starts nothing.
  void WaitCall(std::function<void()> action, int seconds);
  // Hides the start panel and shows the update panel with the size (bytes) as text.
  void ShowPanelHotFix(std::int64_t size);
  // The update panel while the check runs: a line saying so and the skip button only.
  void ShowChecking();
  // The update panel after a step failed for good: retry (the download button) or go in.
  void ShowStopped();
  // The update panel's text for a size in bytes.
  static std::string SizeText(std::int64_t size);

  // Button handlers.
  void HotFixStart();
  void HotFixDowmload();
  void StartGame();

  // The update panel's current text.
  std::string hotFixText() const;

  void Start() override;

 private:
  void Bind(const engine::GameObjectRef& button, std::function<void()> onClick);
  float progress_ = 0;
  void SetPanelText(const std::string& text);
  // Shows or hides a button and sets the text of its "Label" child.
  static void SetButton(const engine::GameObjectRef& button, bool shown, const std::string& label);
  // The skip button stands in the middle while it is the only one.
  void PlaceSkip(bool alone);
  std::optional<engine::Vector2> skipHome_;
  std::vector<std::uint64_t> downloads_;  // requests of DownloadToFile not yet answered
  // Answers for a controller that has gone find this expired and are dropped.
  engine::LifeToken life_;
};

}  // namespace game::hotfix

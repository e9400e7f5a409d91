// "Collect all" on a long message list: 164 good-business messages (two hours away with no
// collection), pressed once, until the list has refilled and the stored list is saved.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "game/session/GameSession.h"
#include "game/core/MainManager.h"
#include "game/ui/PanelMessage.h"
#include "game/ui/UIManager.h"

namespace {

// Each pass builds a new save folder and session with the timer paused, so only the click and the
// one frame after it are timed.
void BM_CollectAll(benchmark::State& state) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Error, true);
  const int n = static_cast<int>(state.range(0));
  const auto dir = std::filesystem::temp_directory_path() / ("skyperch-bench-collect-" + std::to_string(n));
  std::size_t left = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
      // The inner block closes the stream, which flushes the file, before the session below is
      // created on the same folder.
      std::ofstream out(dir / "msgData.json");
      out << R"({"list":[)";
      for (int i = 0; i < n; ++i) {
        out << (i ? "," : "") << R"({"Type":1,"Icon":0,"MsgNum1":9,"MsgNum2":0,"Broken":0,"Busy":9,"Money":90,"num":0})";
      }
      out << "]}";
    }
    engine::EngineOptions eo;
    eo.persistentDir = dir;
    game::GameOptions go;
    go.settings.push_back({"MyBest", false, 1, {}});
    go.settings.push_back({"CurLevel", false, 12, {}});
    {
      game::GameSession session(std::move(eo), go);
      session.LoadMainScene();
      session.RunSeconds(1.3);
      game::UIManager& ui = game::UIManager::Instance();
      ui.OpenPanel("PanelMessage", game::panelLevel::Window);
      session.RunFrames(1);
      engine::GameObject* panel = ui.GetPanelNamed("PanelMessage")->gameObject();
      engine::Button* all = panel->transform().Find("Panel/Window/BtnCollectAll")->gameObject().GetComponent<engine::Button>();
      state.ResumeTiming();
      all->Click();
      session.RunFrames(1);
      // Paused before the count is read and the block ends, so destroying the session is not timed
      // either.
      state.PauseTiming();
      left = game::MainManager::Instance().GetMsgDta().size();
    }
    // The next pass opens with PauseTiming, which needs a running timer, so the timer is started
    // again here.
    state.ResumeTiming();
  }
  std::filesystem::remove_all(dir);
  state.counters["messages_left"] = static_cast<double>(left);
}
// The count is fixed because the library would otherwise repeat passes until enough timed work had
// added up, each with its long untimed set-up.
BENCHMARK(BM_CollectAll)->Arg(164)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

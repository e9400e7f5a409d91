/*
 * Drives the sky materials from the height of the camera rig. Init finds the materials and
 * registers with the hub; the Start step loads the face textures of four stages and shortly after
 * shows the first pair. InStairs and OutStairs messages switch the per-frame Update on and off,
 * and Update passes the rig's height to CheckSky, which picks the texture pair, the blend and the
 * shell's exponents. RemoveAtAll undoes the registrations.
 */
#include "game/presentation/SkyHandle.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Skybox.h"
#include "game/core/MainMono.h"
#include "game/presentation/ToolsManager.h"

namespace game {

SkyHandle::~SkyHandle() { RemoveAtAll(); }

void SkyHandle::Init() {
  // Heights: blending starts at a, and the texture pair changes at b and c. a2b and b2c are the
  // distances between them (4300 - 1290 = 3010, 8600 - 4300 = 4300) and have to change with them.
  a = 1290;
  b = 4300;
  c = 8600;
  a2b = 3010;
  b2c = 4300;
  engine::Engine& e = engine::Engine::Get();
  if (engine::Skybox* sky = engine::Skybox::Find(e.scene())) m_matSky = sky->material;
  MainManager& hub = MainManager::Instance();
  hub.RegisterGameStep(this, &SkyHandle::OnGameStep);
  hub.RegisterGameMessage(this, &SkyHandle::OnGameMessage);
  registered_ = true;
  if (engine::GameObject* shell = e.scene().Find("Main/Aerosphere")) {
    Aerosphere = shell;
    if (auto* r = shell->GetComponent<engine::MeshRenderer>()) {
      // The shell gets a material of its own that this handle shares with the renderer.
      m_matAerosphere = std::make_shared<engine::Material>(r->GetMaterial());
      r->SetMaterial(m_matAerosphere);
    }
  }
}

void SkyHandle::RemoveAtAll() {
  // The destructor comes here too, possibly after an earlier call or after the hub is gone; both
  // cases end here.
  if (!registered_ || !MainManager::HasInstance()) return;
  MainManager& hub = MainManager::Instance();
  hub.UnregisterGameStep(this, &SkyHandle::OnGameStep);
  hub.UnregisterGameMessage(this, &SkyHandle::OnGameMessage);
  if (HasUpdate) hub.UnregisterUpdate(this, &SkyHandle::Update);
  HasUpdate = false;
  registered_ = false;
}

void SkyHandle::OnGameStep(GameStep step) {
  if (step != GameStep::Start) return;
  ToolsManager& tools = ToolsManager::Instance();
  const char letters[] = {'A', 'B', 'C', 'D'};
  for (std::size_t i = 0; i < m_lists.size(); ++i) {
    // Emptied first, so that a second Start does not append to the old faces and shift the slots.
    m_lists[i].clear();
    for (const char* face : SkyTexName1) {
      m_lists[i].push_back(tools.ResourcesLoadTexture(std::string("SkyBox/") + letters[i] + "/" + face));
    }
  }
  tools.DelayCall(0.2f, [this, alive = life_.watch()] {
    if (!alive) return;
    SetSlots(m_lists[0], m_lists[1]);
    if (m_matSky) m_matSky->SetFloat("_Blend", 0);
    if (m_matAerosphere) {
      m_matAerosphere->SetFloat("_FresnelPow", 1.3f);
      m_matAerosphere->SetFloat("_FresnelPow2", 5);
    }
  });
}

void SkyHandle::OnGameMessage(MessageType type, MessagePtr) {
  MainManager& hub = MainManager::Instance();
  // HasUpdate keeps a repeated InStairs from registering Update twice.
  if (type == MessageType::InStairs && !HasUpdate) {
    hub.RegisterUpdate(this, &SkyHandle::Update);
    HasUpdate = true;
  } else if (type == MessageType::OutStairs) {
    hub.UnregisterUpdate(this, &SkyHandle::Update);
    HasUpdate = false;
  }
}

void SkyHandle::Update() {
  // The camera rig stands where the builder stands every frame.
  if (engine::GameObject* rig = Com ? Com->CamerRota.Get() : nullptr) CheckSky(rig->transform().position().y);
}

void SkyHandle::SetSlots(const std::vector<std::shared_ptr<engine::Texture>>& first,
                         const std::vector<std::shared_ptr<engine::Texture>>& second) {
  if (!m_matSky) return;
  for (std::size_t i = 0; i < engine::Skybox::kFaceSlots.size(); ++i) {
    // Slots beyond the end of a list keep the texture they had.
    if (i < first.size()) m_matSky->SetTexture(engine::Skybox::kFaceSlots[i], first[i]);
    if (i < second.size()) m_matSky->SetTexture(engine::Skybox::kFaceSlots2[i], second[i]);
  }
}

void SkyHandle::CheckSky(float h) {
  // Pair 1 is stages A and B, 2 is B and C, 3 is C and D. At h = 5000 the pair is 2, so lists 1
  // and 2 are shown.
  const int pair = h < b ? 1 : (h < c ? 2 : 3);
  // m_intStep starts at 0, which is no pair, so the first call always fills the slots; later calls
  // do so only on a change.
  if (pair != m_intStep) {
    m_intStep = pair;
    SetSlots(m_lists[static_cast<std::size_t>(pair - 1)], m_lists[static_cast<std::size_t>(pair)]);
  }
  if (h >= a && m_matSky) {
    float t;
    if (h < b) {
      // At h = 2795 this is 1505 / 3010 = 0.5. It nears 1 just below b and starts again from 0 at
      // b, where the pair moves on.
      t = (h - a) / a2b;
    } else if (h < c) {
      t = (h - b) / b2c;
    } else {
      // The last blend is complete 900 above c, at 9500; the clamp holds it at 1 from there.
      t = (h - c) / 900.0f;
    }
    m_matSky->SetFloat("_Blend", std::clamp(t, 0.0f, 1.0f));
  }
  if (h >= 5000 && m_matAerosphere) {
    // At h = 5000 the two values are about 1.3 and exactly 5, the ones set at the start, so the
    // shell changes without a jump.
    m_matAerosphere->SetFloat("_FresnelPow", h / 3846.0f);
    m_matAerosphere->SetFloat("_FresnelPow2", h / 1000.0f);
  }
}

}  // namespace game

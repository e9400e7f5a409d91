// What a trigger contact tells the object that moved into (or out of) a trigger zone: the
// zone's tag and its object. Components that want contacts implement TriggerReceiver; the
// physics world finds them on the moving body's object.
#pragma once

#include <string>

#include "engine/scene/Ref.h"

namespace engine {

struct TriggerContact {
  std::string tag;
  GameObjectRef object;  // the zone's object; may read empty once it was destroyed
};

class TriggerReceiver {
 public:
  virtual ~TriggerReceiver() = default;
  virtual void OnTriggerEnter(const TriggerContact& contact) = 0;
  virtual void OnTriggerExit(const TriggerContact& contact) = 0;
};

}  // namespace engine

// Registers the engine's own component kinds with the template registry.
#pragma once

namespace engine {
void RegisterBuiltinComponents();
}

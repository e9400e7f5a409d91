// Keeps the game alive when its X display goes away. Xlib's own handlers end the process
// at once (exit 1) on a lost connection (the window killed, the X server gone) and on any
// protocol error (a destroyed window the GL driver still draws to), so nothing is saved.
// Watching replaces them: the loss is noted, and the game's loop ends the run as a quit.
#pragma once

struct SDL_Window;

namespace engine::device {

// Installs the handlers for the display of this window (an X11 window; others are left
// alone). Returns false when the window is not on X.
bool WatchXDisplay(SDL_Window* window);
// Whether the display connection broke or the window was destroyed under the game.
bool XDisplayLost();

}  // namespace engine::device

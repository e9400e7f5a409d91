# The browser build: Emscripten's own toolchain file, with what every object of the game
# must share. No threads (a page without cross-origin isolation, such as one served over
# plain http on the LAN, cannot start any): the libraries are built the same way, and
# exceptions are caught as on the desktop.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")

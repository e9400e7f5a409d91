# The browser build: Emscripten's own toolchain file, with what every object of the game
# must share. Threads need shared memory, so everything (the libraries too) is built with
# -pthread; exceptions are caught as on the desktop.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(CMAKE_C_FLAGS_INIT "-pthread")
set(CMAKE_CXX_FLAGS_INIT "-pthread -fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-pthread -fexceptions")

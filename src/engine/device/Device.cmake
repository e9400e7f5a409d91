# The SDL2 window, OpenGL 3.3 renderer, SDL input and SDL audio: the devices of a
# windowed run. Everything else in the engine is device-free and lives in skyperch_engine.
# In a browser the same devices run on WebGL2 (OpenGL ES 3.0) with SDL2 and SDL2_ttf built
# for Emscripten; the font is a file in the packed data, not one fontconfig finds.
file(GLOB DEVICE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_library(skyperch_engine_device STATIC ${DEVICE_SOURCES})
target_compile_definitions(skyperch_engine_device PUBLIC SKYPERCH_HAVE_WINDOW=1)
if(EMSCRIPTEN)
  find_path(SDL2_INCLUDE_DIR SDL.h PATH_SUFFIXES SDL2 REQUIRED)
  find_library(SDL2_LIBRARY SDL2 REQUIRED)
  find_library(SDL2_TTF_LIBRARY SDL2_ttf REQUIRED)
  find_package(Freetype REQUIRED)
  get_filename_component(sdl2_parent ${SDL2_INCLUDE_DIR} DIRECTORY)
  target_include_directories(skyperch_engine_device SYSTEM PRIVATE ${sdl2_parent} ${SDL2_INCLUDE_DIR})
  target_link_libraries(skyperch_engine_device
    PUBLIC skyperch_engine
    PRIVATE ${SDL2_TTF_LIBRARY} ${SDL2_LIBRARY} Freetype::Freetype)
  target_link_options(skyperch_engine_device PUBLIC -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
  return()
endif()

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)

target_link_libraries(skyperch_engine_device
  PUBLIC skyperch_engine
  PRIVATE PkgConfig::SDL2 PkgConfig::SDL2_TTF PkgConfig::FONTCONFIG OpenGL::GL)
# Xlib's handlers are replaced so a lost display ends the game as a quit (XDisplayWatch).
pkg_check_modules(X11 IMPORTED_TARGET x11)
if(X11_FOUND AND NOT EMSCRIPTEN)
  target_link_libraries(skyperch_engine_device PRIVATE PkgConfig::X11)
  target_compile_definitions(skyperch_engine_device PRIVATE SKYPERCH_HAVE_X11=1)
endif()

# The installed tree and the Debian package: these tests run `cmake --install` and `cpack`
# on this build, so every installed program must be built first.
add_dependencies(test_install skyperch skyperch-server skyperch-packtool qusdk skyperch_icongen)
target_sources(test_install PRIVATE ${PROJECT_SOURCE_DIR}/src/app/game/Config.cpp)
target_include_directories(test_install PRIVATE ${PROJECT_SOURCE_DIR}/src/app/game)
target_link_libraries(test_install PRIVATE PkgConfig::HTTPLIB)
target_compile_definitions(test_install PRIVATE
  SKYPERCH_BUILD_DIR="${PROJECT_BINARY_DIR}"
  SKYPERCH_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  SKYPERCH_CMAKE="${CMAKE_COMMAND}"
  SKYPERCH_CPACK="${CMAKE_CPACK_COMMAND}"
  SKYPERCH_ICONGEN_BIN="$<TARGET_FILE:skyperch_icongen>"
  SKYPERCH_PROJECT_VERSION="${PROJECT_VERSION}")
target_compile_definitions(test_install PRIVATE
  SKYPERCH_PRIVATE_LIBDIR="${SKYPERCH_INSTALL_PRIVATE_LIBDIR}"
  SKYPERCH_DEBIAN_REVISION="${SKYPERCH_DEBIAN_REVISION}")

# Extra link dependencies of the engine layer. Each backend adds its own lines here.

# Resource packs are zip archives.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(skyperch_engine PRIVATE PkgConfig::LIBZIP)

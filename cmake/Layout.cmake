# The install layout, and the same layout in the build tree, so the programs find their
# data and private libraries by the same relative steps wherever they stand:
#   bin/skyperch, bin/skyperch-server, bin/skyperch-packtool
#   lib/<multiarch triplet>/skyperch/libqusdk.so  (lib/skyperch where there is no triplet)
#   share/skyperch/{Resources,StreamingAssets,pages}
set(SKYPERCH_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/skyperch)
# The private library lives in the architecture's own folder, as Debian keeps arch-dependent
# files of a package (and ldconfig need not know of it).
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(SKYPERCH_INSTALL_PRIVATE_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/skyperch)
else()
  set(SKYPERCH_INSTALL_PRIVATE_LIBDIR lib/skyperch)
endif()

file(RELATIVE_PATH SKYPERCH_DATA_RELDIR
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${SKYPERCH_INSTALL_DATADIR})
file(RELATIVE_PATH SKYPERCH_LIB_RELDIR
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${SKYPERCH_INSTALL_PRIVATE_LIBDIR})

# The build tree's data folder points at the checked-in assets, so edits show at once.
set(build_data ${PROJECT_BINARY_DIR}/${SKYPERCH_INSTALL_DATADIR})
file(MAKE_DIRECTORY ${build_data})
foreach(part IN ITEMS Resources StreamingAssets pages)
  if(NOT EXISTS ${build_data}/${part})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/assets/${part} ${build_data}/${part} SYMBOLIC)
  endif()
endforeach()

# The release: version and date from the Debian changelog.
include(${CMAKE_CURRENT_LIST_DIR}/Release.cmake)

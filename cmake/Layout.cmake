# The install layout, and the same layout in the build tree, so the programs find their
# data and private libraries by the same relative steps wherever they stand:
#   bin/skyperch, bin/skyperch-server, bin/skyperch-packtool
#   <libdir>/skyperch/libqusdk.so
#   share/skyperch/{Resources,StreamingAssets,pages}
set(SKYPERCH_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/skyperch)
set(SKYPERCH_INSTALL_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/skyperch)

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

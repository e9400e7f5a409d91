# The Debian changelog gives the package's version (the project's, checked here, plus a
# Debian revision) and the release date of the metainfo and the man pages.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog changelog_lines)
list(GET changelog_lines 0 changelog_head)
if(NOT changelog_head MATCHES "^skyperch \\(([^-)]+)-([^)]+)\\)")
  message(FATAL_ERROR "packaging/debian/changelog: the first line names no version: ${changelog_head}")
endif()
set(SKYPERCH_DEBIAN_UPSTREAM ${CMAKE_MATCH_1})
set(SKYPERCH_DEBIAN_REVISION ${CMAKE_MATCH_2})
if(NOT SKYPERCH_DEBIAN_UPSTREAM STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/debian/changelog is at ${SKYPERCH_DEBIAN_UPSTREAM}, the project at "
                      "${PROJECT_VERSION}: add an entry for ${PROJECT_VERSION}")
endif()
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^ -- .*>  (.+)$")
    set(changelog_date "${CMAKE_MATCH_1}")
    break()
  endif()
endforeach()
execute_process(COMMAND date -u -d "${changelog_date}" +%s
                OUTPUT_VARIABLE SKYPERCH_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE bad_date)
if(bad_date)
  message(FATAL_ERROR "packaging/debian/changelog: no date in its first entry")
endif()
execute_process(COMMAND date -u -d "@${SKYPERCH_RELEASE_EPOCH}" +%Y-%m-%d
                OUTPUT_VARIABLE SKYPERCH_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE)

# Writes sw.js into OUT with its cache named after the built files, so a new build replaces
# the cached one and an unchanged build keeps it.
set(sum "")
foreach(f IN ITEMS skyperch.js skyperch.wasm skyperch.data index.html)
  if(EXISTS ${OUT}/${f})
    file(SHA1 ${OUT}/${f} h)
    string(APPEND sum ${h})
  endif()
endforeach()
string(SHA1 version "${sum}")
string(SUBSTRING ${version} 0 12 VERSION)
configure_file(${SRC} ${OUT}/sw.js @ONLY)

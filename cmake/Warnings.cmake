# The warnings every target of the project is built with. SKYPERCH_WERROR turns them into
# errors (CI sets it); a player building the game is not stopped by a newer compiler's opinion.
option(SKYPERCH_WERROR "Treat compiler warnings as errors" OFF)

set(cxx "$<COMPILE_LANGUAGE:CXX>")
add_compile_options(-Wall -Wextra -Wshadow -Wformat=2 -Wcast-qual -Wimplicit-fallthrough
  -Wmisleading-indentation
  $<${cxx}:-Wnon-virtual-dtor> $<${cxx}:-Woverloaded-virtual> $<${cxx}:-Wold-style-cast>
  $<${cxx}:-Wsuggest-override>)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC's own: clang (Emscripten's among them) knows the first three not at all.
  # GCC's -Wextra-semi is about stray semicolons in classes; clang's also takes the one
  # Emscripten's EM_JS wants after it.
  add_compile_options(-Wduplicated-cond -Wduplicated-branches -Wlogical-op $<${cxx}:-Wextra-semi>)
  # GCC 12 reports -Wrestrict inside std::string's inlined copies at -O2/-O3 where there is no
  # overlap (a known false positive of that release); it is not ours to silence line by line.
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options($<${cxx}:-Wno-restrict>)
  endif()
  # Sanitizer instrumentation makes GCC's flow analysis see uninitialised reads and mismatched
  # deletes inside the standard library's regex and Boost.Asio's coroutine frames that are not
  # there; the uninstrumented builds keep both checks.
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
    add_compile_options(-Wno-maybe-uninitialized $<${cxx}:-Wno-mismatched-new-delete>)
  endif()
  # Boost.Asio's handlers fence; ThreadSanitizer cannot model fences and GCC says so at each.
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=thread" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
    add_compile_options(-Wno-tsan)
  endif()
endif()
if(SKYPERCH_WERROR)
  add_compile_options(-Werror)
endif()
unset(cxx)

# The intersection search shows one header to the rest of the program:
# occlusion/search/crossings.h. Its other headers (the schedule, the bounds
# of the fast visit) are included only inside src/occlusion/search.
file(GLOB_RECURSE sources
  ${SOURCE}/src/*.h ${SOURCE}/src/*.cpp
  ${SOURCE}/tests/*.h ${SOURCE}/tests/*.cpp
  ${SOURCE}/bench/*.h ${SOURCE}/bench/*.cpp)
set(failures 0)
set(checked 0)
foreach(file ${sources})
  if(file MATCHES "/src/occlusion/search/")
    continue()
  endif()
  file(STRINGS ${file} includes REGEX "^#include \"occlusion/search/")
  foreach(line ${includes})
    math(EXPR checked "${checked} + 1")
    if(NOT line MATCHES "^#include \"occlusion/search/crossings.h\"")
      message(SEND_ERROR "${file} reaches into the search: ${line}")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "no include of the search found: the check looks in the wrong place")
endif()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} include(s) of the search's own headers from outside it")
endif()
message(STATUS "${checked} includes of the search, all through its one header")

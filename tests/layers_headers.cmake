# cmake -DCOMPILER=... -DINCLUDES="a|b|..." -DFOLDER=... -DPROBE=... -P layers_headers.cmake
# Compiles each header of FOLDER alone with the include path INCLUDES (a room's own): every
# header stands on its own, and names no room its room may not use.
string(REPLACE "|" ";" includes "${INCLUDES}")
list(TRANSFORM includes PREPEND "-I")
file(GLOB headers ${FOLDER}/*.hpp)
set(failed)
foreach(header ${headers})
  file(WRITE ${PROBE} "#include \"${header}\"\n")
  execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only ${includes} ${PROBE}
                  RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
  if(NOT result EQUAL 0)
    list(APPEND failed ${header})
    message("${errors}")
  endif()
endforeach()
list(LENGTH headers count)
if(failed)
  string(REPLACE ";" "\n  " failed "${failed}")
  message(FATAL_ERROR "these headers do not compile alone on their room's include path:\n  ${failed}")
endif()
message("${count} headers of ${FOLDER} compile alone")

# The layers held by the build: a file of a room that includes a header of a room it may not
# use does not compile. Each case compiles one include with the include path a room's own files
# get; the rooms' taken includes show that the same command compiles what the layering allows,
# so that a refusal cannot pass while checking nothing.
#   room's library | header it includes | refused or taken
set(layer_cases
  "halvern_platform_root|platform/console/screen.hpp|refused"
  "halvern_platform_console|platform/line/line.hpp|refused"
  "halvern_platform_console|platform/failure.hpp|taken"
  "halvern_platform_line|platform/uart/registers.hpp|refused"
  "halvern_platform_line|platform/com/com_bases.hpp|refused"
  "halvern_platform_network|platform/com/com_bases.hpp|refused"
  "halvern_platform_com|platform/network/telnet_codec.hpp|taken"
  "halvern_platform_reasons|settings/choices.hpp|refused"
  "halvern_platform_reasons|records/record.hpp|refused"
  "halvern_records|platform/failure.hpp|refused"
  "halvern_settings|serial/retry.hpp|refused"
  "halvern_settings|platform/com/com_bases.hpp|taken"
  "halvern_serial|shell/profile.hpp|refused"
  "halvern_serial|records/record.hpp|refused"
  "halvern_serial|settings/choices.hpp|taken"
  "halvern_shell|tools/TRACEL20/profile.hpp|refused"
  "halvern_shell|instruments/instrument.hpp|refused"
  "halvern_shell|serial/retry.hpp|taken"
  "tracel20_tool|tools/KESTRINE/profile.hpp|refused"
  "tracel20_tool|instruments/instrument.hpp|refused"
  "tracel20_tool|shell/profile.hpp|taken"
  "tracel20_tool|records/record.hpp|taken"
  "halvern_instruments|shell/profile.hpp|refused"
  "halvern_instruments|instruments/sim/pty.hpp|refused"
  "halvern_instruments|serial/packed_decimal.hpp|taken"
  "halvern_sim|instruments/instrument.hpp|taken"
  "halvern_export|platform/console/screen.hpp|refused"
  "halvern_export|platform/failure.hpp|taken"
  "halvern_export|serial/packed_decimal.hpp|refused"
  "halvern_export|records/record.hpp|taken")

set(probe_dir ${CMAKE_CURRENT_BINARY_DIR}/layer_probes)
foreach(case ${layer_cases})
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 room)
  list(GET fields 1 header)
  list(GET fields 2 verdict)
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${header})
    message(FATAL_ERROR "tests/layers.cmake: ${header} is gone; choose another header for ${room}")
  endif()
  string(MAKE_C_IDENTIFIER "${room}_${verdict}_${header}" name)
  file(WRITE ${probe_dir}/${name}.cpp "#include \"${header}\"\n")
  add_test(NAME layers_${name}
           COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only
                   "-I$<JOIN:$<TARGET_PROPERTY:${room},INCLUDE_DIRECTORIES>,;-I>"
                   ${probe_dir}/${name}.cpp
           COMMAND_EXPAND_LISTS)
  if(verdict STREQUAL "refused")
    # The header itself is not found (GCC and clang word it so), not some other failure.
    string(REPLACE "." "\\." pattern "${header}")
    set_tests_properties(layers_${name} PROPERTIES PASS_REGULAR_EXPRESSION
                         "${pattern}'?:? (No such file or directory|file not found)")
  endif()
endforeach()

# Every header of every room compiles alone with its room's include path, so that an arrow a
# header names is refused even where none of the room's own files includes that header.
get_property(rooms GLOBAL PROPERTY HALVERN_ROOM_LIST)
foreach(entry ${rooms})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 room)
  list(GET fields 1 folder)
  add_test(NAME layers_headers_of_${room}
           COMMAND ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER}
                   "-DINCLUDES=$<JOIN:$<TARGET_PROPERTY:${room},INCLUDE_DIRECTORIES>,|>"
                   -DFOLDER=${CMAKE_SOURCE_DIR}/${folder} -DPROBE=${probe_dir}/${room}_header.cpp
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/layers_headers.cmake)
endforeach()

# One library per room (a folder of the tree), which links only the rooms it may use.
#
# A room's headers are reached through an include folder of the room's own in the build, which
# holds a link to each header under its usual path (build/rooms/halvern_serial/serial/retry.hpp
# leads to serial/retry.hpp). So "serial/retry.hpp" is found only by a target that links the
# serial library, and an include across an arrow the layering forbids does not compile. The
# repository root is on no include path.
#
#   halvern_room(NAME FOLDER [USES LIBRARY...])
#     NAME     the library: FOLDER's .cpp files (main.cpp aside), or an interface library while
#              it has none
#     FOLDER   the room, relative to the top of the tree (its own files: a sub-folder is a room
#              of its own)
#     USES     the libraries of the rooms below that it may include and call
set(HALVERN_ROOMS ${CMAKE_BINARY_DIR}/rooms)

# The room's include folder: a link for each header, made again where one was added or removed.
function(halvern_room_headers name folder)
  set(linked ${HALVERN_ROOMS}/${name}/${folder})
  file(MAKE_DIRECTORY ${linked})
  file(GLOB links LIST_DIRECTORIES false ${linked}/*)
  foreach(link ${links})
    if(NOT EXISTS ${link})  # its header is gone (EXISTS follows the link)
      file(REMOVE ${link})
    endif()
  endforeach()
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.hpp)
  foreach(header ${headers})
    get_filename_component(file ${header} NAME)
    if(NOT EXISTS ${linked}/${file})
      file(CREATE_LINK ${header} ${linked}/${file} SYMBOLIC)
    endif()
  endforeach()
endfunction()

function(halvern_room name folder)
  cmake_parse_arguments(PARSE_ARGV 2 room "" "" "USES")
  halvern_room_headers(${name} ${folder})
  set_property(GLOBAL APPEND PROPERTY HALVERN_ROOM_LIST "${name}|${folder}")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${HALVERN_ROOMS}/${name})
    target_link_libraries(${name} PUBLIC ${room_USES} PRIVATE halvern_warnings)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${HALVERN_ROOMS}/${name})
    target_link_libraries(${name} INTERFACE ${room_USES})
  endif()
endfunction()

# The tests' own headers under their usual paths ("tests/support/harness.hpp"), for the tests,
# the fuzzers and the benchmarks: a library of headers alone.
function(halvern_test_headers name)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*/*.hpp)
  set(folders)
  foreach(header ${headers})
    file(RELATIVE_PATH path ${CMAKE_SOURCE_DIR} ${header})
    get_filename_component(folder ${path} DIRECTORY)
    list(APPEND folders ${folder})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  foreach(folder ${folders})
    halvern_room_headers(${name} ${folder})
  endforeach()
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE ${HALVERN_ROOMS}/${name})
endfunction()

# Every folder of code under the given tops is a room: a new folder that is none would be built
# by nothing, so the build says where its arrows are to be named.
function(halvern_check_rooms)
  get_property(rooms GLOBAL PROPERTY HALVERN_ROOM_LIST)
  set(known)
  foreach(entry ${rooms})
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 1 folder)
    list(APPEND known ${folder})
  endforeach()
  foreach(top ${ARGN})
    file(GLOB_RECURSE code CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
         ${CMAKE_SOURCE_DIR}/${top}/*.cpp ${CMAKE_SOURCE_DIR}/${top}/*.hpp)
    foreach(file ${code})
      get_filename_component(folder ${file} DIRECTORY)
      if(NOT folder IN_LIST known)
        message(FATAL_ERROR "${folder}/ holds code but is no room: add a halvern_room line for "
                            "it, with the rooms it uses, in CMakeLists.txt")
      endif()
    endforeach()
  endforeach()
endfunction()

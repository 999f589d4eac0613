# Checks every #include of the program folders against the house plan's
# layers, so that no layer includes one above it:
#
#   folder    may include (besides itself)
#   pc        nothing: the C++ standard library only
#   host      pc, and system libraries
#   ui        pc, host interfaces
#   builder   ui, pc, host interfaces
#   tutor     ui, pc, host interfaces
#   sim       ui, pc, host interfaces (and Boost and ERFA, pure numerics)
#
# Of host/, the folders above it include only the interfaces listed in
# host_interfaces (the host, its file, directory and process services and
# its command-line option parser):
# the host's implementation (terminal, graphics, decoding, frames, the
# headless host) stays behind them. The programs' main.cpp files are where a
# concrete host is chosen, so they may include any host/ header. Outside
# host/ the only angle-bracket includes are the C++ standard library's
# headers: no curses, no POSIX (but for <getopt.h>, the command-line parser
# ui/ builds on, which touches nothing).
#
# Usage: cmake -DROOT=DIR [-DEXPECT=FILE] -P check_layers.cmake
# Prints one line per offending include and fails when there is one. With
# EXPECT, succeeds exactly when the offending lines are those of FILE (the
# check's own test, on a small tree with planted faults).
cmake_minimum_required(VERSION 3.20)
if(NOT DEFINED ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=DIR [-DEXPECT=FILE] -P check_layers.cmake")
endif()

set(layers pc host ui builder tutor sim)
set(allowed_pc pc)
set(allowed_host host pc)
set(allowed_ui ui host pc)
set(allowed_builder builder ui host pc)
set(allowed_tutor tutor ui host pc)
set(allowed_sim sim ui host pc)
# The host/ headers that ui/, builder/, tutor/ and sim/ may include.
set(host_interfaces host.h files.h dirs.h process.h long_options.h)
string(REPLACE ";" ", " host_interfaces_text "${host_interfaces}")

# The C++20 standard library's headers, the C ones in their <cname> form.
set(standard_headers
  algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex concepts
  condition_variable coroutine deque exception execution expected filesystem format forward_list
  fstream functional future initializer_list iomanip ios iosfwd iostream istream iterator latch
  limits list locale map memory memory_resource mutex new numbers numeric optional ostream queue
  random ranges ratio regex scoped_allocator semaphore set shared_mutex source_location span
  sstream stack stdexcept stop_token streambuf string string_view syncstream system_error thread
  tuple type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant
  vector version
  cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal cstdarg
  cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype)

set(found "")
foreach(layer ${layers})
  file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp)
  list(SORT sources)
  foreach(source ${sources})
    get_filename_component(name ${source} NAME)
    get_filename_component(folder ${source} DIRECTORY)
    file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${lines})
      if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(target ${CMAKE_MATCH_1})
        # A path relative to the including file, else one from the root.
        if(EXISTS ${ROOT}/${folder}/${target})
          file(REAL_PATH ${ROOT}/${folder}/${target} resolved)
          file(REAL_PATH ${ROOT} root_path)
          file(RELATIVE_PATH target ${root_path} ${resolved})
        endif()
        string(REGEX REPLACE "/.*" "" target_layer "${target}")
        if(NOT target MATCHES "/")
          set(target_layer "")
        endif()
        string(REPLACE ";" ", " allowed_text "${allowed_${layer}}")
        if(NOT target_layer IN_LIST allowed_${layer})
          list(APPEND found "${source}: includes \"${target}\": ${layer} may include ${allowed_text}")
        elseif(NOT layer STREQUAL "host" AND target_layer STREQUAL "host" AND NOT name STREQUAL "main.cpp")
          string(REGEX REPLACE "^host/" "" host_header "${target}")
          if(NOT host_header IN_LIST host_interfaces)
            list(APPEND found "${source}: includes \"${target}\": outside a program's main.cpp only the host interfaces (${host_interfaces_text})")
          endif()
        endif()
      elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
        set(target ${CMAKE_MATCH_1})
        if(NOT layer STREQUAL "host" AND NOT target IN_LIST standard_headers
           AND NOT (layer STREQUAL "ui" AND target STREQUAL "getopt.h")
           AND NOT (layer STREQUAL "sim" AND target MATCHES "^(boost/|erfa(m)?\\.h$)"))
          list(APPEND found "${source}: includes <${target}>: only host/ uses system libraries")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

foreach(line ${found})
  message("${line}")
endforeach()
if(DEFINED EXPECT)
  file(STRINGS ${EXPECT} expected)
  if(NOT found STREQUAL expected)
    message(FATAL_ERROR "the check did not report exactly the faults of ${EXPECT}")
  endif()
elseif(found)
  list(LENGTH found count)
  message(FATAL_ERROR "${count} include(s) break the layers")
endif()

# libFuzzer targets: configure with -DOT_FUZZ=ON and clang. They build the
# pure sources they exercise themselves, instrumented, without the screen and
# file layers.
if(OT_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(WARNING "OT_FUZZ needs clang; the fuzz targets are not built")
  else()
    add_executable(fuzz_structure_file
      ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/fuzz_structure_file.cpp
      ${PROJECT_SOURCE_DIR}/builder/model.cpp
      ${PROJECT_SOURCE_DIR}/builder/record_format.cpp
      ${PROJECT_SOURCE_DIR}/builder/generator.cpp)
    ot_settings(fuzz_structure_file)
    target_compile_options(fuzz_structure_file PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
    target_link_options(fuzz_structure_file PRIVATE -fsanitize=fuzzer,address,undefined)
  endif()
endif()

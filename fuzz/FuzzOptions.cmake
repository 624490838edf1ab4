# With TOLVANE_FUZZ the whole tree is compiled for libFuzzer with
# AddressSanitizer and UBSan (clang and clang++ only); fuzz/ then builds the
# fuzzer programs.
option(TOLVANE_FUZZ "Build libFuzzer programs of the parsers (clang)" OFF)
if(TOLVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT CMAKE_C_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TOLVANE_FUZZ needs CMAKE_C_COMPILER=clang and CMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

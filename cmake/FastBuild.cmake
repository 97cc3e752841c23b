# Unity builds and (optionally) precompiled headers.
#
# Each library and test program is compiled as a few unity batches of
# ROVENZIA_UNITY_BATCH files. Turn them off to check that every file compiles
# on its own:  cmake -DROVENZIA_FAST_BUILD=OFF ...
#
# ROVENZIA_PCH adds three precompiled headers (cmake/Precompiled*.h), each made
# once and reused by every target of the project: GCC accepts a precompiled
# header only when the macros it was made with are defined the same way in the
# file that uses it, so each header is made by a small target whose
# definitions are a subset of those of every target reusing it
# (rovenzia_common plus the Qt modules it names). A target whose definitions
# do not match gets an "invalid precompiled header" warning, an error under
# ROVENZIA_WERROR. Off by default: with debug information each header is
# 160-270 MB, and loading it into every unity batch cost more than the parsing
# it saves (clean build, 8 jobs: 1,953 s of processor time with the headers,
# 1,082 s without).

option(ROVENZIA_FAST_BUILD "Unity builds" ON)
option(ROVENZIA_PCH "Precompiled headers (with ROVENZIA_FAST_BUILD)" OFF)
set(ROVENZIA_UNITY_BATCH 8 CACHE STRING "Source files per unity batch")

# ccache reuses results of files compiled with a precompiled header only with
# this sloppiness (ccache manual, "Precompiled headers"); its settings come
# from the environment, so the launcher sets it for each compile.
if(ROVENZIA_FAST_BUILD AND ROVENZIA_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$")
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

set(_rovenzia_pch_source ${CMAKE_BINARY_DIR}/precompiled.cpp)
file(WRITE ${_rovenzia_pch_source} "// makes the precompiled header of its target\n")

# rovenzia_precompiled_header(<producer> HEADER <file> DEPS <targets>...)
# A target that only makes the precompiled header <file> with the definitions
# and options of DEPS.
function(rovenzia_precompiled_header producer)
  cmake_parse_arguments(ARG "" "HEADER" "DEPS" ${ARGN})
  if(NOT ROVENZIA_FAST_BUILD OR NOT ROVENZIA_PCH)
    return()
  endif()
  add_library(${producer} OBJECT ${_rovenzia_pch_source})
  target_link_libraries(${producer} PRIVATE ${ARG_DEPS})
  target_precompile_headers(${producer} PRIVATE ${ARG_HEADER})
endfunction()

# rovenzia_fast_build(<target> <producer> [NO_UNITY])
# Compiles <target> in unity batches with the precompiled header of <producer>;
# NO_UNITY keeps one object per file.
function(rovenzia_fast_build target producer)
  cmake_parse_arguments(ARG "NO_UNITY" "" "" ${ARGN})
  if(NOT ROVENZIA_FAST_BUILD)
    return()
  endif()
  if(ROVENZIA_PCH)
    target_precompile_headers(${target} REUSE_FROM ${producer})
  endif()
  if(ARG_NO_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ON
    UNITY_BUILD_BATCH_SIZE ${ROVENZIA_UNITY_BATCH})
  # GCC takes the files a unity batch includes for headers and warns about
  # their classes built on types of an anonymous namespace, which in a .cpp
  # file are fine.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

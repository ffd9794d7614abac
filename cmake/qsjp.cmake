# Shared build rules: compile flags, one static library per layer, one test program per layer.

# Sources are UTF-8; the program's texts are GBK bytes. The execution character set is named
# GB18030, the superset that gives every GBK character the same two bytes: the C++20 standard
# headers hold literals (the micro sign in <chrono>) that GBK cannot encode, and would not compile.
# Clang cannot convert literals, so the fuzz build (the only clang build) keeps them as UTF-8.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(QSJP_CHARSET_FLAGS -finput-charset=UTF-8 -fexec-charset=GB18030)
else()
  set(QSJP_CHARSET_FLAGS)
endif()

add_library(qsjp_options INTERFACE)
target_compile_options(qsjp_options INTERFACE -Wall -Wextra ${QSJP_CHARSET_FLAGS})
target_include_directories(qsjp_options INTERFACE ${PROJECT_SOURCE_DIR})
if(QSJP_SANITIZE)
  target_compile_options(qsjp_options INTERFACE -fsanitize=address,undefined
                         -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(qsjp_options INTERFACE -fsanitize=address,undefined)
endif()
# The fuzz build instruments every library for coverage; the targets in fuzz/ add the fuzzer's main.
if(QSJP_FUZZ)
  target_compile_options(qsjp_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                         -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(qsjp_options INTERFACE -fsanitize=address,undefined)
endif()

# qsjp_layer(<name> [DIRS folders...] [DEPS targets...] [LIBS libraries...])
# Builds every .cpp of the current folder (subfolders included), or of the DIRS folders of the
# project, into the static library qsjp_<name>. A layer without sources yet is an interface
# library, so its users link already.
function(qsjp_layer name)
  cmake_parse_arguments(L "" "" "DIRS;DEPS;LIBS" ${ARGN})
  set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(L_DIRS)
    list(TRANSFORM L_DIRS PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE globs)
    list(TRANSFORM globs APPEND /*.cpp)
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${globs})
  set(target qsjp_${name})
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_link_libraries(${target} PUBLIC qsjp_options ${L_DEPS} ${L_LIBS})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE qsjp_options ${L_DEPS} ${L_LIBS})
  endif()
endfunction()

# qsjp_tests(<layer> [DEPS targets...])
# Builds every *_test.cpp of the current folder into one GoogleTest program registered with CTest.
function(qsjp_tests layer)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(target ${layer}_tests)
  add_executable(${target} ${srcs} ${PROJECT_SOURCE_DIR}/tests/support/test_environment.cpp)
  target_link_libraries(${target} PRIVATE qsjp_options ${T_DEPS} GTest::gtest_main GTest::gmock)
  include(GoogleTest)
  gtest_discover_tests(${target} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                       DISCOVERY_TIMEOUT 60)
endfunction()

# qsjp_check_test_sources()
# Stops the configuration when a source under tests/ belongs to no target, so that a folder of
# tests left out of the build fails CI instead of never running.
function(qsjp_collect_sources dir out)
  set(found)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    get_target_property(srcs ${target} SOURCES)
    get_target_property(base ${target} SOURCE_DIR)
    foreach(src IN LISTS srcs)
      cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${base} NORMALIZE OUTPUT_VARIABLE abs)
      list(APPEND found ${abs})
    endforeach()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    qsjp_collect_sources(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(qsjp_check_test_sources)
  qsjp_collect_sources(${PROJECT_SOURCE_DIR} built)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/*.cpp
       ${PROJECT_SOURCE_DIR}/tests/*.c)
  set(missing)
  foreach(src IN LISTS tests)
    if(NOT src IN_LIST built)
      list(APPEND missing ${src})
    endif()
  endforeach()
  if(missing)
    list(JOIN missing "\n  " text)
    message(FATAL_ERROR "Test sources that no target builds (add their folder to the build):\n  ${text}")
  endif()
endfunction()

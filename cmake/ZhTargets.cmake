# Tests never see the real home folder: preferences, caches and the desktop live in the build.
set(ZH_TEST_HOME ${CMAKE_BINARY_DIR}/test-home)
file(MAKE_DIRECTORY ${ZH_TEST_HOME})
set(ZH_TEST_ENVIRONMENT "HOME=${ZH_TEST_HOME};XDG_CONFIG_HOME=${ZH_TEST_HOME}/.config;XDG_CACHE_HOME=${ZH_TEST_HOME}/.cache;XDG_DATA_HOME=${ZH_TEST_HOME}/.local/share")

# zh_add_test(NAME name SOURCES ... LIBS ...): one GoogleTest binary, registered with ctest.
# Tests find Debian's python3 and the source folder through compile definitions.
function(zh_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT ZH_TESTS)
    return()
  endif()
  find_package(GTest REQUIRED)
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(${T_NAME} PRIVATE
    ZH_PYTHON="${ZH_PYTHON}" ZH_SOX="${ZH_SOX}"
    ZH_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ZH_BINARY_DIR="${CMAKE_BINARY_DIR}"
    ZH_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 600 ENVIRONMENT "${ZH_TEST_ENVIRONMENT}")
endfunction()

# zh_add_fuzzer(NAME name SOURCES ... LIBS ... CORPUS dir): a libFuzzer target, built only with ZH_FUZZ.
function(zh_add_fuzzer)
  cmake_parse_arguments(F "" "NAME;CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT ZH_FUZZ)
    return()
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS} -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY ZH_FUZZERS "${F_NAME}|${F_CORPUS}")
endfunction()

# zh_add_bench(NAME name SOURCES ... LIBS ...): a Google Benchmark binary under bench/.
function(zh_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt, in name order.
function(zh_add_subfolders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# zh_glob_library(NAME name FOLDERS f... [EXCLUDE_FOLDERS f...] LIBS l...): a static library from
# every .cpp under the folders (relative to the current folder); an interface library while there are none.
function(zh_glob_library)
  cmake_parse_arguments(L "" "NAME" "FOLDERS;EXCLUDE_FOLDERS;LIBS" ${ARGN})
  set(sources "")
  foreach(folder ${L_FOLDERS})
    if(folder STREQUAL ".")
      file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    else()
      file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    endif()
    list(APPEND sources ${found})
  endforeach()
  foreach(folder ${L_EXCLUDE_FOLDERS})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
  endforeach()
  if(sources)
    add_library(${L_NAME} STATIC ${sources})
    target_link_libraries(${L_NAME} PUBLIC ${L_LIBS})
  else()
    add_library(${L_NAME} INTERFACE)
    target_link_libraries(${L_NAME} INTERFACE ${L_LIBS})
  endif()
endfunction()

# vordane_library(name dir LIBS ...): a static library of every .cpp under dir (globbed, so adding a file
# needs no edit here). Headers are included as "engine/core/x.hpp", "rules/y.hpp" from src/.
function(vordane_library name dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

# vordane_test(name dir LIBS ... [ENV k=v ...] [TIMEOUT s] [GL]): one GoogleTest binary of every .cpp
# under tests/dir, its cases registered with CTest at test time (a binary that needs a display or network
# never runs during the build). Every case gets VORDANE_TEST=1, the headless SDL drivers, the sanitizer
# options of a sanitizer build and each ENV entry. GL marks a binary that opens a GL window: its cases
# preload a library that keeps the system GL driver loaded until the leak check (see
# tests/support/preload/keep_libraries_loaded.cpp), so leak checking stays on for them.
function(vordane_test name dir)
  cmake_parse_arguments(ARG "GL" "TIMEOUT" "LIBS;ENV" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  # Leak checking stays on for every test. Turning it off was the old way around the GL driver's leaks:
  # such an entry now means GL.
  foreach(entry IN LISTS ARG_ENV)
    if(entry MATCHES "detect_leaks=0")
      message(AUTHOR_WARNING "${name}: write GL instead of ENV \"${entry}\"; leak checking stays on")
      list(REMOVE_ITEM ARG_ENV "${entry}")
      set(ARG_GL TRUE)
    endif()
  endforeach()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} vordane_test_support GTest::gtest GTest::gmock)
  set(env "VORDANE_TEST=1" "SDL_VIDEODRIVER=offscreen" "SDL_AUDIODRIVER=dummy" ${VORDANE_SANITIZER_ENV})
  if(ARG_GL)
    list(APPEND env "LD_PRELOAD=$<TARGET_FILE:vordane_keep_libraries_loaded>")
    add_dependencies(${name} vordane_keep_libraries_loaded)
  endif()
  list(APPEND env ${ARG_ENV})
  # Discovery under a sanitizer takes longer than the default five seconds on a busy machine.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  # gtest_discover_tests flattens a list given among its PROPERTIES, so only the first variable would
  # reach the tests. CTest reads this file after the discovered tests and sets the whole list on each.
  set(env_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake")
  file(GENERATE OUTPUT "${env_file}" CONTENT
"if(DEFINED ${name}_TESTS)
  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${env}]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${env_file}")
endfunction()

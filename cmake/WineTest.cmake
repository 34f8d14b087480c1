# Test programs are Win32 console programs run under Wine, once per emulated platform.
# Every run gets a private prefix inside the build tree (see wine-test.sh).
set(GI_TEST_PLATFORMS nt40 win98 CACHE STRING "Wine Windows versions the suite runs under")
set(GI_WINE_ROOT ${CMAKE_BINARY_DIR}/wine)
set(GI_WINE_TEST ${CMAKE_SOURCE_DIR}/cmake/wine-test.sh)

# doctest is header-only; its header is copied so that /usr/include never reaches the cross compiler.
configure_file(/usr/include/doctest/doctest.h ${CMAKE_BINARY_DIR}/include/doctest/doctest.h COPYONLY)

# add_wine_test(NAME name SOURCES ... [LIBS ...] [SETUP script] [ARGS ...] [DEPENDS targets] [TIMEOUT s])
# Builds the test program and registers one CTest test per platform: name.nt40, name.win98.
# SETUP: a shell script run with WINEPREFIX set before the prefix's wineserver starts
# (drive types, registry preparation).
function(add_wine_test)
  cmake_parse_arguments(T "" "NAME;SETUP;TIMEOUT" "SOURCES;LIBS;ARGS;DEPENDS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_BINARY_DIR}/include ${CMAKE_SOURCE_DIR}/tests/support)
  target_compile_definitions(${T_NAME} PRIVATE DOCTEST_CONFIG_NO_MULTITHREADING)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} test_support ${GI_LINK_STATIC})
  if(T_DEPENDS)
    add_dependencies(${T_NAME} ${T_DEPENDS})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  foreach(p ${GI_TEST_PLATFORMS})
    add_test(NAME ${T_NAME}.${p}
             COMMAND ${GI_WINE_TEST} ${p} ${T_NAME}.${p} "${T_SETUP}" $<TARGET_FILE:${T_NAME}> ${T_ARGS})
    set_tests_properties(${T_NAME}.${p} PROPERTIES TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "GI_WINE_ROOT=${GI_WINE_ROOT};GI_BUILD_DIR=${CMAKE_BINARY_DIR};GI_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  endforeach()
endfunction()

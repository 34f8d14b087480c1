# Test programs are Win32 console programs run under Wine, once per emulated platform.
# Every run gets a private prefix inside the build tree (see wine-test.sh).
set(GI_TEST_PLATFORMS nt40 win98 CACHE STRING "Wine Windows versions the suite runs under")
# The whole-system tests and the demo walk also run on today's Windows: Windows 10 in a 64-bit
# prefix, the programs under WoW64 (see wine-prefix.sh).
set(GI_SYSTEM_TEST_PLATFORMS win10-64 CACHE STRING "Further Wine settings of the whole-system tests")
set(GI_WINE_ROOT ${CMAKE_BINARY_DIR}/wine)
set(GI_WINE_TEST ${CMAKE_SOURCE_DIR}/cmake/wine-test.sh)

# doctest is header-only; its header is copied so that /usr/include never reaches the cross compiler.
configure_file(/usr/include/doctest/doctest.h ${CMAKE_BINARY_DIR}/include/doctest/doctest.h COPYONLY)

# add_wine_test(NAME name SOURCES ... [LIBS ...] [SETUP script] [ARGS ...] [DEPENDS targets] [TIMEOUT s]
#               [ENV VAR=value ...] [PROGRAM existing_target] [SCREEN WxHxDEPTH] [WHOLE_SYSTEM])
# Builds the test program and registers one CTest test per platform: name.nt40, name.win98
# (and name.win10-64 for a WHOLE_SYSTEM test).
# SETUP: a shell script run with WINEPREFIX set before the prefix's wineserver starts
# (drive types, registry preparation). SCREEN: the run gets an X server of its own with that
# screen (private-x.sh), for tests that read back the screen or need another depth.
function(add_wine_test)
  cmake_parse_arguments(T "WHOLE_SYSTEM" "NAME;SETUP;TIMEOUT;PROGRAM;SCREEN" "SOURCES;LIBS;ARGS;DEPENDS;ENV" ${ARGN})
  if(T_PROGRAM)
    # Another registration of an already built test program (other arguments or environment).
    set(exe_target ${T_PROGRAM})
  else()
    set(exe_target ${T_NAME})
    add_wine_test_program(${T_NAME} "${T_SOURCES}" "${T_LIBS}" "${T_DEPENDS}")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  math(EXPR inner_timeout "${T_TIMEOUT} - 20")
  set(own_x "")
  if(T_SCREEN)
    set(own_x ${CMAKE_SOURCE_DIR}/cmake/private-x.sh ${T_SCREEN})
  endif()
  set(platforms ${GI_TEST_PLATFORMS})
  if(T_WHOLE_SYSTEM)
    list(APPEND platforms ${GI_SYSTEM_TEST_PLATFORMS})
  endif()
  foreach(p ${platforms})
    add_test(NAME ${T_NAME}.${p}
             COMMAND ${own_x} ${GI_WINE_TEST} ${p} ${T_NAME}.${p} "${T_SETUP}" $<TARGET_FILE:${exe_target}> ${T_ARGS})
    set_tests_properties(${T_NAME}.${p} PROPERTIES TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "GI_WINE_ROOT=${GI_WINE_ROOT};GI_BUILD_DIR=${CMAKE_BINARY_DIR};GI_SOURCE_DIR=${CMAKE_SOURCE_DIR};GI_TEST_TIMEOUT=${inner_timeout};${T_ENV}")
  endforeach()
endfunction()

function(add_wine_test_program name sources libs depends)
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_BINARY_DIR}/include ${CMAKE_SOURCE_DIR}/tests/support)
  target_link_libraries(${name} PRIVATE ${libs} test_support ${GI_LINK_STATIC})
  add_dependencies(${name} holder ${depends})
  # setup's code imports GETINFO.dll at load time: the test build goes beside the program
  # (one copy per folder, made again whenever the library changes).
  if("setup_core" IN_LIST libs)
    string(MAKE_C_IDENTIFIER "${CMAKE_CURRENT_BINARY_DIR}" folder_id)
    set(copy_target getinfo_beside_${folder_id})
    if(NOT TARGET ${copy_target})
      add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/GETINFO.dll
        COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:getinfo_test> ${CMAKE_CURRENT_BINARY_DIR}/GETINFO.dll
        DEPENDS getinfo_test $<TARGET_FILE:getinfo_test>
        VERBATIM)
      add_custom_target(${copy_target} DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/GETINFO.dll)
    endif()
    add_dependencies(${name} ${copy_target})
  endif()
endfunction()

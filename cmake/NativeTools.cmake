# The packager tools are also built for the Linux host (game makers prepare media on Linux).
# They are a separate native CMake project, built from the same sources as the programs.
include(ExternalProject)
set(NATIVE_TOOLS_DIR ${CMAKE_BINARY_DIR}/native)
ExternalProject_Add(native_tools
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/tools/native
  BINARY_DIR ${NATIVE_TOOLS_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DGI_SOURCE_ROOT=${CMAKE_SOURCE_DIR}
  CMAKE_CACHE_ARGS -DCMAKE_TOOLCHAIN_FILE:FILEPATH=
  INSTALL_COMMAND ""
  BUILD_ALWAYS 1
  BUILD_BYPRODUCTS ${NATIVE_TOOLS_DIR}/strtable ${NATIVE_TOOLS_DIR}/installlog ${NATIVE_TOOLS_DIR}/make_setup_icon
                   ${NATIVE_TOOLS_DIR}/medium ${NATIVE_TOOLS_DIR}/medium_test ${NATIVE_TOOLS_DIR}/demoart
                   ${NATIVE_TOOLS_DIR}/binary_resources_test)
set(NATIVE_STRTABLE ${NATIVE_TOOLS_DIR}/strtable)
set(NATIVE_INSTALLLOG ${NATIVE_TOOLS_DIR}/installlog)
set(NATIVE_MAKE_SETUP_ICON ${NATIVE_TOOLS_DIR}/make_setup_icon)
set(NATIVE_MEDIUM ${NATIVE_TOOLS_DIR}/medium)
set(NATIVE_DEMOART ${NATIVE_TOOLS_DIR}/demoart)

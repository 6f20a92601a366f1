# Compiles through ccache where it is installed (scripts/setup web installs
# it), so a clean checkout (CI's) still finds earlier compiles of the same
# sources in ccache's folder, outside the checkout. Paths inside the checkout
# count relative to it, so another clone's compiles match too.
find_program(TWOTONE_CCACHE ccache PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(TWOTONE_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=true
      ${TWOTONE_CCACHE})
endif()

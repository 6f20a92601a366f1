# The browser build (Emscripten). Included from the top-level CMakeLists
# instead of the host's package lookups.
#
# emcc sees only its own system headers, so the host's header-only libraries
# (glm, nlohmann-json) are reached through a folder of links to just their own
# directories: putting the host's whole include folder on the path would mix
# its C library headers into the build.

set(TWOTONE_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${TWOTONE_HOST_HEADERS})

function(twotone_host_header_library target header subdir)
  find_path(_found ${header} PATHS /usr/include /usr/local/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT _found)
    message(STATUS "Browser build: ${header} not found on the host")
    unset(_found CACHE)
    return()
  endif()
  if(NOT EXISTS ${TWOTONE_HOST_HEADERS}/${subdir})
    file(CREATE_LINK ${_found}/${subdir} ${TWOTONE_HOST_HEADERS}/${subdir} SYMBOLIC)
  endif()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} SYSTEM INTERFACE ${TWOTONE_HOST_HEADERS})
  unset(_found CACHE)
endfunction()

twotone_host_header_library(glm::glm glm/glm.hpp glm)
twotone_host_header_library(nlohmann_json::nlohmann_json nlohmann/json.hpp nlohmann)
if(NOT (TARGET glm::glm AND TARGET nlohmann_json::nlohmann_json))
  message(FATAL_ERROR "The browser build needs the glm and nlohmann-json headers (see scripts/setup)")
endif()
# The glTF model parser, a single header.
twotone_host_header_library(tinygltf::tinygltf tiny_gltf.h tiny_gltf.h)
if(NOT TARGET tinygltf::tinygltf)
  message(FATAL_ERROR "The browser build needs the tinygltf header (see scripts/setup)")
endif()
# The renderer's font baking and PNG writing; without them the page draws no scene.
twotone_host_header_library(stb::stb stb/stb_truetype.h stb)

# Emscripten's own OpenAL (Web Audio underneath); its find module names no target.
add_library(OpenAL::OpenAL INTERFACE IMPORTED GLOBAL)
target_link_libraries(OpenAL::OpenAL INTERFACE -lopenal)
set(OpenAL_FOUND TRUE)

# The vibration facade catches bridge failures, so C++ exceptions must work.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

include(${PROJECT_SOURCE_DIR}/cmake/ccache.cmake)

# emcc's JavaScript optimiser, used from -O1 up, needs Debian's node modules.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

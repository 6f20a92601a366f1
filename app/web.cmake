# The browser game: twotone.js + twotone.wasm, with the content folder and
# the HUD's font built into the wasm, and the site made of them and web/.
file(GLOB_RECURSE TWOTONE_CONTENT_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/*)

add_executable(twotone_web web_main.cpp web_gl_context.cpp web_input.cpp web_page_hooks.cpp web_phone.cpp)
target_link_libraries(twotone_web PRIVATE twotone_app twotone_warnings)
set_target_properties(twotone_web PROPERTIES
  OUTPUT_NAME twotone SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  LINK_DEPENDS "${TWOTONE_CONTENT_FILES}")
target_link_options(twotone_web PRIVATE
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB
  "SHELL:--embed-file ${PROJECT_SOURCE_DIR}/content@/content")

# The GLES3 renderer serves WebGL2 as it is; only its EGL parts (offscreen
# contexts for desktop screenshots) stay out.
set(TWOTONE_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
if(TARGET stb::stb AND EXISTS ${TWOTONE_WEB_FONT})
  file(GLOB TWOTONE_GLES_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/render/gles/*.cpp)
  list(FILTER TWOTONE_GLES_SOURCES EXCLUDE REGEX "/(egl_context|offscreen_renderer)\\.cpp$")
  add_library(twotone_gles_web STATIC ${TWOTONE_GLES_SOURCES})
  target_link_libraries(twotone_gles_web PUBLIC twotone_platform stb::stb PRIVATE twotone_warnings)
  target_link_libraries(twotone_web PRIVATE twotone_gles_web)
  target_compile_definitions(twotone_web PRIVATE TWOTONE_HAS_GLES=1)
  # The renderer bakes printable ASCII only, so the page carries just those
  # glyphs (15 KB instead of 700) where fontTools is at hand: outlines,
  # metrics and kerning come out the same. At the same path as on the
  # desktop, so the renderer finds it the same way.
  set(font ${TWOTONE_WEB_FONT})
  find_program(TWOTONE_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(TWOTONE_SYSTEM_PYTHON)
    execute_process(COMMAND ${TWOTONE_SYSTEM_PYTHON} -c "import fontTools.subset"
                    RESULT_VARIABLE no_font_tools OUTPUT_QUIET ERROR_QUIET)
  endif()
  if(TWOTONE_SYSTEM_PYTHON AND NOT no_font_tools)
    set(font ${CMAKE_CURRENT_BINARY_DIR}/hud-font.ttf)
    add_custom_command(OUTPUT ${font}
      COMMAND ${TWOTONE_SYSTEM_PYTHON} -m fontTools.subset ${TWOTONE_WEB_FONT} --unicodes=U+0020-007E
              --layout-features=* --legacy-kern --no-hinting --drop-tables+=FFTM --output-file=${font}
      DEPENDS ${TWOTONE_WEB_FONT} VERBATIM)
    add_custom_target(twotone_web_font DEPENDS ${font})
    add_dependencies(twotone_web twotone_web_font)
  else()
    message(STATUS "Browser build: no fontTools (python3-fonttools); the page carries the whole HUD font")
  endif()
  target_link_options(twotone_web PRIVATE "SHELL:--embed-file ${font}@${TWOTONE_WEB_FONT}")
  set_property(TARGET twotone_web APPEND PROPERTY LINK_DEPENDS ${font})
else()
  message(STATUS "Browser build: no renderer (needs the stb headers and the DejaVu font); the page shows the sky colour")
endif()

# The site: the page (web/) with the program, alone in its own folder (not
# this build folder), with compressed copies; see scripts/web-site.
set(TWOTONE_SITE_DIR ${CMAKE_BINARY_DIR}-site CACHE PATH "Where the browser build writes its site")
file(GLOB_RECURSE TWOTONE_PAGE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*)
find_program(TWOTONE_SITE_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/site.stamp
  COMMAND ${TWOTONE_SITE_PYTHON} ${PROJECT_SOURCE_DIR}/scripts/web-site ${TWOTONE_SITE_DIR}
          ${PROJECT_SOURCE_DIR}/web ${CMAKE_BINARY_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/site.stamp
  DEPENDS twotone_web ${TWOTONE_PAGE_FILES} ${PROJECT_SOURCE_DIR}/scripts/web-site
  VERBATIM)
add_custom_target(twotone_site ALL DEPENDS ${CMAKE_BINARY_DIR}/site.stamp)

# The web page: twotone.js + twotone.wasm with web/ (index.html, its style
# and script) copied beside them, all at the top of the build folder, so the
# folder can be served as it is. The content folder is built into the program.
file(GLOB_RECURSE TWOTONE_CONTENT_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/*)

add_executable(twotone_web web_main.cpp web_input.cpp web_page_hooks.cpp web_phone.cpp)
target_link_libraries(twotone_web PRIVATE twotone_app twotone_warnings)
if(TARGET twotone_gles)
  target_link_libraries(twotone_web PRIVATE twotone_gles)
endif()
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

file(GLOB TWOTONE_PAGE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*)
set(TWOTONE_PAGE_COPIES)
foreach(f ${TWOTONE_PAGE_FILES})
  get_filename_component(name ${f} NAME)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${CMAKE_BINARY_DIR}/${name}
                     DEPENDS ${f} VERBATIM)
  list(APPEND TWOTONE_PAGE_COPIES ${CMAKE_BINARY_DIR}/${name})
endforeach()
add_custom_target(twotone_web_page ALL DEPENDS ${TWOTONE_PAGE_COPIES})
add_dependencies(twotone_web twotone_web_page)

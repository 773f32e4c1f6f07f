# The window's icon is the page's own picture (ui/public/favicon.svg), rendered
# at the icon's size when the program is built, so the window and the page never
# show two different designs. rsvg-convert (librsvg) renders it; a small tool
# turns the PNG into the bytes the shell hands to the window.

find_program(RSVG_CONVERT rsvg-convert REQUIRED)
pkg_check_modules(GDK_PIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)

set(LUMVALE_ICON_SVG ${CMAKE_SOURCE_DIR}/ui/public/favicon.svg)
set(LUMVALE_ICON_PNG ${CMAKE_BINARY_DIR}/icon/window_icon.png)
set(LUMVALE_ICON_TABLE ${CMAKE_BINARY_DIR}/icon/window_icon.cpp)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/icon)

add_executable(embed_window_icon config/tools/embed_window_icon.cpp)
target_include_directories(embed_window_icon PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(embed_window_icon PRIVATE PkgConfig::GDK_PIXBUF)

# The side must match kWindowIconSide; the tool refuses any other size.
add_custom_command(
  OUTPUT ${LUMVALE_ICON_PNG}
  COMMAND ${RSVG_CONVERT} --width 32 --height 32 --format png --output ${LUMVALE_ICON_PNG} ${LUMVALE_ICON_SVG}
  DEPENDS ${LUMVALE_ICON_SVG}
  COMMENT "Rendering the window icon"
  VERBATIM)

add_custom_command(
  OUTPUT ${LUMVALE_ICON_TABLE}
  COMMAND embed_window_icon ${LUMVALE_ICON_PNG} ${LUMVALE_ICON_TABLE}
  DEPENDS embed_window_icon ${LUMVALE_ICON_PNG}
  COMMENT "Embedding the window icon"
  VERBATIM)

target_sources(lumvale_config PRIVATE ${LUMVALE_ICON_TABLE})

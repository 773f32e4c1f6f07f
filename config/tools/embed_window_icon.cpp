// Build-time tool: turns the window icon, rendered from the page's own SVG
// picture into a PNG, into the straight-alpha RGBA bytes the shell hands to
// the window, written as C++ source. One picture then serves the page and the
// window alike.
//
//   embed_window_icon <icon .png> <output .cpp>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "config/app_configuration.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <icon .png> <output .cpp>\n", argv[0]);
    return 2;
  }
  GError* error = nullptr;
  GdkPixbuf* png = gdk_pixbuf_new_from_file(argv[1], &error);
  if (!png) {
    std::fprintf(stderr, "cannot read %s: %s\n", argv[1], error->message);
    g_error_free(error);
    return 1;
  }
  // A picture without transparency still needs its alpha bytes.
  GdkPixbuf* pixbuf = gdk_pixbuf_add_alpha(png, FALSE, 0, 0, 0);
  g_object_unref(png);
  const std::size_t side = lumvale::kWindowIconSide;
  if (gdk_pixbuf_get_width(pixbuf) != static_cast<int>(side) || gdk_pixbuf_get_height(pixbuf) != static_cast<int>(side) ||
      gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || gdk_pixbuf_get_n_channels(pixbuf) != 4) {
    std::fprintf(stderr, "%s is not a %zu x %zu picture of 8-bit RGBA\n", argv[1], side, side);
    g_object_unref(pixbuf);
    return 1;
  }
  // gdk-pixbuf keeps alpha straight, as the window icon wants it; rows may be padded.
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  const std::size_t stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf));

  std::ostringstream src;
  src << "// Generated at build time from the page's icon picture. Do not edit.\n"
      << "#include \"config/app_configuration.h\"\n\nnamespace lumvale {\n\n"
      << "const std::array<std::uint8_t, kWindowIconBytes> kDefaultWindowIcon = {";
  for (std::size_t y = 0; y < side; ++y) {
    for (std::size_t x = 0; x < side * 4; ++x) {
      if (x % 16 == 0) src << "\n   ";
      char byte[8];
      std::snprintf(byte, sizeof byte, " 0x%02x,", pixels[y * stride + x]);
      src << byte;
    }
  }
  src << "\n};\n\n}  // namespace lumvale\n";
  g_object_unref(pixbuf);

  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << src.str();
  return out ? 0 : 1;
}

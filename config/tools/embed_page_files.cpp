// Build-time tool: compresses every file under the page's build output as one
// Brotli stream, lays the keys out in a perfect-hash table and writes the table
// as C++ source.
//
//   embed_page_files <dist dir> <output .cpp>

#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "config/page_hash.h"

namespace fs = std::filesystem;

namespace {

struct File {
  std::string key;
  std::vector<std::uint8_t> stored;
};

std::vector<std::uint8_t> compress(const std::string& plain) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(plain.size()) + 16);
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, plain.size(),
                             reinterpret_cast<const std::uint8_t*>(plain.data()), &size, out.data())) {
    return {};
  }
  out.resize(size);
  return out;
}

std::string cpp_string(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <dist dir> <output .cpp>\n", argv[0]);
    return 2;
  }
  const fs::path dist = argv[1];
  std::vector<File> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dist, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::string plain((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    File f{"/" + fs::relative(it->path(), dist).generic_string(), compress(plain)};
    if (f.stored.empty()) {
      std::fprintf(stderr, "cannot compress %s\n", it->path().c_str());
      return 1;
    }
    files.push_back(std::move(f));
  }
  if (ec || files.empty()) {
    std::fprintf(stderr, "no page files under %s\n", dist.c_str());
    return 1;
  }
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.key < b.key; });

  std::vector<std::string_view> keys;
  for (const File& f : files) keys.push_back(f.key);
  auto layout = lumvale::page_hash::find_layout(keys);
  if (!layout) {
    std::fprintf(stderr, "no perfect hash found for %zu keys\n", keys.size());
    return 1;
  }

  std::ostringstream src;
  src << "// Generated at build time from the page's build output. Do not edit.\n"
      << "#include \"config/embedded_files.h\"\n\nnamespace lumvale {\nnamespace {\n\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    src << "// " << files[i].key << "\nconst std::uint8_t kStored" << i << "[] = {";
    for (std::size_t b = 0; b < files[i].stored.size(); ++b) {
      if (b % 20 == 0) src << "\n   ";
      src << ' ' << static_cast<unsigned>(files[i].stored[b]) << ',';
    }
    src << "\n};\n\n";
  }
  src << "const EmbeddedEntry kEntries[] = {\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    src << "    {" << cpp_string(files[i].key) << ", kStored" << i << ", sizeof kStored" << i << "},\n";
  }
  src << "};\n\nconst std::int32_t kSlots[] = {";
  for (std::int32_t s : layout->slots) src << s << ", ";
  src << "};\n\nconst EmbeddedTable kTable{kEntries, " << files.size() << ", kSlots, " << layout->slots.size()
      << ", " << layout->seed << "ull};\n\n}  // namespace\n\n"
      << "const EmbeddedTable& page_files_table() { return kTable; }\n\n}  // namespace lumvale\n";

  // Rewrite only on change, so an unchanged page does not recompile anything.
  const std::string text = src.str();
  {
    std::ifstream old(argv[2], std::ios::binary);
    std::string before((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    if (before == text) return 0;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << text;
  return out ? 0 : 1;
}

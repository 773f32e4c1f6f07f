// Requests for the page's files against the table built from the page, and
// the request steps' fallbacks on a small table of our own.

#include <brotli/decode.h>
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/app_configuration.h"
#include "config/page_hash.h"
#include "shell/page_request.h"
#include "support/case_names.h"
#include "support/fixtures.h"

namespace lumvale {
namespace {

using shell::answer_page_request;

const EmbeddedFiles kPage{page_files_table()};

// The stored stream decoded in one go, apart from the code under test.
std::string plain_of(std::string_view key) {
  const EmbeddedEntry* entry = kPage.find(key);
  if (!entry) return "<missing " + std::string(key) + ">";
  std::string out(entry->stored_size * 20 + 1024, '\0');
  std::size_t size = out.size();
  if (BrotliDecoderDecompress(entry->stored_size, entry->stored, &size, reinterpret_cast<std::uint8_t*>(out.data())) !=
      BROTLI_DECODER_RESULT_SUCCESS) {
    return "<undecodable>";
  }
  out.resize(size);
  return out;
}

// The script's and the style sheet's names come from the page's build.
std::string key_ending(std::string_view suffix) {
  for (const EmbeddedEntry& e : kPage.iter()) {
    if (e.key.size() > suffix.size() && e.key.substr(e.key.size() - suffix.size()) == suffix &&
        e.key.substr(0, 14) == "/assets/index-") {
      return std::string(e.key);
    }
  }
  return "<no " + std::string(suffix) + ">";
}

// The page build's own output, by the key each file is served under.
std::map<std::string, std::string> built_page_files() {
  namespace fs = std::filesystem;
  const fs::path dist = LUMVALE_PAGE_DIST;
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dist)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    files["/" + fs::relative(e.path(), dist).generic_string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

// The stream decoded into room for exactly `size` bytes: a longer output fails.
std::optional<std::string> decoded(const EmbeddedEntry& entry, std::size_t size) {
  std::string out(size, '\0');
  std::size_t written = size;
  if (BrotliDecoderDecompress(entry.stored_size, entry.stored, &written, reinterpret_cast<std::uint8_t*>(out.data())) !=
      BROTLI_DECODER_RESULT_SUCCESS) {
    return std::nullopt;
  }
  out.resize(written);
  return out;
}

TEST(PageTable, HoldsTheDocumentScriptStyleSheetAndIcon) {
  const auto built = built_page_files();
  std::vector<std::string> built_keys;
  for (const auto& [key, bytes] : built) built_keys.push_back(key);
  std::vector<std::string> keys;
  for (const EmbeddedEntry& e : kPage.iter()) keys.emplace_back(e.key);
  EXPECT_EQ(keys, built_keys);  // in key order
  for (const auto& [key, bytes] : built) {
    const EmbeddedEntry* entry = kPage.find(key);
    ASSERT_TRUE(entry) << key;
    EXPECT_EQ(decoded(*entry, bytes.size()), bytes) << key;
  }

  // What the build makes: the document, one script and one style sheet under
  // hashed names, and the icon.
  std::vector<std::string> scripts, sheets;
  for (const auto& key : built_keys) {
    if (key.starts_with("/assets/index-") && key.ends_with(".js")) scripts.push_back(key);
    if (key.starts_with("/assets/index-") && key.ends_with(".css")) sheets.push_back(key);
  }
  ASSERT_EQ(scripts.size(), 1u);
  ASSERT_EQ(sheets.size(), 1u);
  std::vector<std::string> expected{scripts[0], sheets[0], "/favicon.svg", "/index.html"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(built_keys, expected);
  const std::string& document = built.at("/index.html");
  EXPECT_NE(document.find("<!doctype html>"), std::string::npos);
  // The document names the files by the keys they are stored under.
  EXPECT_NE(document.find(scripts[0]), std::string::npos);
  EXPECT_NE(document.find(sheets[0]), std::string::npos);
  EXPECT_NE(document.find("/favicon.svg"), std::string::npos);
}

struct RequestCase {
  std::string request;    // the path as the web view sends it
  std::string served;     // key whose content is served
  std::string type;
};

void PrintTo(const RequestCase& c, std::ostream* os) {
  test::print_fields(os, "request", c.request, "served", c.served, "type", c.type);
}

class PageRequest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(PageRequest, ServesTheFileWithItsType) {
  const RequestCase& c = GetParam();
  auto file = answer_page_request(kPage, c.request);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->body, plain_of(c.served));
  EXPECT_EQ(file->content_type, c.type);
}

INSTANTIATE_TEST_SUITE_P(
    RealTable, PageRequest,
    ::testing::Values(RequestCase{"/", "/index.html", "text/html"}, RequestCase{"", "/index.html", "text/html"},
                      RequestCase{"/index.html", "/index.html", "text/html"},
                      RequestCase{"/index.html/", "/index.html", "text/html"},
                      RequestCase{"/%69ndex.html", "/index.html", "text/html"},
                      // the ".html" fallback
                      RequestCase{"/index", "/index.html", "text/html"},
                      RequestCase{"/favicon.svg", "/favicon.svg", "image/svg+xml"},
                      // no fallback adds ".svg": the document, by its own markup
                      RequestCase{"/favicon", "/index.html", "text/html"},
                      RequestCase{"/no/such/file.js", "/index.html", "text/html"},
                      RequestCase{"/assets", "/index.html", "text/html"},
                      // escapes that are not two hex digits stay as they are
                      RequestCase{"/%zz%4", "/index.html", "text/html"},
                      RequestCase{"/%ff%fe", "/index.html", "text/html"},
                      RequestCase{key_ending(".js"), key_ending(".js"), "text/javascript"},
                      RequestCase{key_ending(".css"), key_ending(".css"), "text/css"}),
    test::NameBy<&RequestCase::request>{});

TEST(PageTable, GetTakesOnlyExactKeys) {
  EXPECT_TRUE(kPage.get("/index.html"));
  EXPECT_FALSE(kPage.get("index.html"));
  EXPECT_FALSE(kPage.get("/index.html/"));
  EXPECT_FALSE(kPage.get("/INDEX.HTML"));
  EXPECT_FALSE(kPage.get(""));
}

struct DecodeCase {
  std::string in, out;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { test::print_fields(os, "in", c.in, "out", c.out); }

class PercentDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(PercentDecode, DecodesWhatItCan) {
  EXPECT_EQ(shell::percent_decode(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Table, PercentDecode,
                         ::testing::Values(DecodeCase{"/a%20b", "/a b"}, DecodeCase{"/%41%62", "/Ab"},
                                           DecodeCase{"/%zz", "/%zz"}, DecodeCase{"/%4", "/%4"},
                                           DecodeCase{"/%", "/%"}, DecodeCase{"/%c3%a9", "/\u00e9"},
                                           // bytes that are not UTF-8
                                           DecodeCase{"/%80x", "/\uFFFDx"}, DecodeCase{"/%ffa", "/\uFFFDa"}),
                         test::NameBy<&DecodeCase::in>{});

std::vector<std::uint8_t> compress(const std::string& plain) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(plain.size()) + 16);
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, plain.size(),
                                    reinterpret_cast<const std::uint8_t*>(plain.data()), &size, out.data()));
  out.resize(size);
  return out;
}

// A table of our own, laid out by the generator's hash, with damaged streams.
struct SmallTable {
  std::vector<std::string> keys;
  std::vector<std::vector<std::uint8_t>> streams;
  std::vector<EmbeddedEntry> entries;
  page_hash::Layout layout;
  EmbeddedTable table{};

  explicit SmallTable(std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files) {
    for (auto& [k, s] : files) {
      keys.push_back(k);
      streams.push_back(std::move(s));
    }
    std::vector<std::string_view> views(keys.begin(), keys.end());
    layout = *page_hash::find_layout(views);
    for (std::size_t i = 0; i < keys.size(); ++i) entries.push_back({keys[i], streams[i].data(), streams[i].size()});
    table = {entries.data(), entries.size(), layout.slots.data(), layout.slots.size(), layout.seed};
  }
};

TEST(PageTable, ADamagedStreamCountsAsMissing) {
  // Longer than one working buffer, so the decoder goes round its loop.
  std::string script;
  for (int i = 0; script.size() < 20000; ++i) script += "let v" + std::to_string(i * 7919 % 10007) + ";";
  auto good = compress(script);
  auto cut = good;
  cut.resize(cut.size() / 2);
  auto flipped = good;
  flipped[flipped.size() / 3] ^= 0x5a;
  auto trailing = good;
  trailing.push_back(0);

  SmallTable t({{"/index.html", compress("<!DOCTYPE html><p>doc")},
                {"/ok.js", good},
                {"/cut.js", cut},
                {"/flipped.js", flipped},
                {"/trailing.js", trailing},
                {"/empty.js", {}}});
  const EmbeddedFiles files(t.table);

  EXPECT_EQ(files.get("/ok.js"), script);
  for (const char* key : {"/cut.js", "/flipped.js", "/trailing.js", "/empty.js"}) {
    EXPECT_FALSE(files.get(key)) << key;
    auto served = answer_page_request(files, key);
    ASSERT_TRUE(served) << key;
    EXPECT_EQ(served->body, "<!DOCTYPE html><p>doc") << key;
  }
  auto ok = answer_page_request(files, "/ok.js");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->content_type, "text/javascript");
}

TEST(PageTable, NothingToServeWithoutTheDocument) {
  SmallTable t({{"/a.js", compress("x")}});
  EXPECT_FALSE(answer_page_request(EmbeddedFiles(t.table), "/b.js"));
}

struct TypeCase {
  std::string path, content, type;
};

void PrintTo(const TypeCase& c, std::ostream* os) {
  test::print_fields(os, "path", c.path, "content", c.content, "type", c.type);
}

class ContentType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ContentType, SignatureFirstThenExtension) {
  EXPECT_EQ(shell::content_type_for(GetParam().path, GetParam().content), GetParam().type);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ContentType,
    ::testing::Values(
        // svg goes by its extension whatever the content
        TypeCase{"favicon.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>", "image/svg+xml"},
        TypeCase{"a.svg", "<html><body>", "image/svg+xml"},
        // an HTML document is known by its opening markup, also under another name
        TypeCase{"index.html", "\n  <!doctype html>\n<html>", "text/html"},
        TypeCase{"page.js", "<!DOCTYPE html>", "text/html"}, TypeCase{"x", "<HTML>", "text/html"},
        // "<a" must end the tag: "<abbr" is no signature; text then goes by extension
        TypeCase{"index.html", "<abbr>", "text/html"}, TypeCase{"a.js", "<abbr>", "text/javascript"},
        TypeCase{"a.js", "const a = 1;", "text/javascript"}, TypeCase{"a.css", ":root{}", "text/css"},
        TypeCase{"a.txt", "plain words", "text/plain"},
        TypeCase{"a.bin", std::string("\x01\x02\x03", 3), "application/octet-stream"},
        TypeCase{"a.js", "\x89PNG\r\n\x1a\nrest", "image/png"}),
    (test::NameBy<&TypeCase::path, &TypeCase::content>{}));

}  // namespace
}  // namespace lumvale

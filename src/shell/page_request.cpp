/*
 * Maps a request path to an embedded file and picks the content type to serve with it. The path is
 * trimmed and decoded once, and that one form then drives both the table lookup and the choice of
 * type. The type comes mainly from the content's first bytes, with the extension deciding where
 * those bytes show only text or nothing known. Everything works on its arguments alone, with no
 * state kept between requests.
 */
#include "shell/page_request.h"

#include <array>
#include <algorithm>

#include "common/unicode.h"

namespace lumvale::shell {

namespace {

// Returns -1 for a character that is no hex digit, which percent_decode uses to leave the escape
// as written.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view extension_of(std::string_view path) {
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  // A dot in a folder name is no extension: "v1.2/readme" gives an empty result, as its last dot
  // comes before the last slash.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

std::optional<std::string_view> type_by_extension(std::string_view path) {
  struct Row {
    std::string_view ext, type;
  };
  static constexpr std::array<Row, 11> rows = {{
      {"html", "text/html"},
      {"htm", "text/html"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"svg", "image/svg+xml"},
      {"json", "application/json"},
      {"png", "image/png"},
      {"ico", "image/x-icon"},
      {"woff2", "font/woff2"},
      {"wasm", "application/wasm"},
  }};
  const std::string_view ext = extension_of(path);
  for (const Row& r : rows) {
    // Only the path's side is lowered, so the extensions in the table must be written in lower
    // case.
    if (r.ext.size() == ext.size() && std::equal(ext.begin(), ext.end(), r.ext.begin(), [](char a, char b) {
          return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
        })) {
      return r.type;
    }
  }
  return std::nullopt;
}

// The prefix must be in upper case, because only the characters of `s` are raised before the
// comparison.
bool starts_with_ci(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The opening markup by which a document is known as HTML: the tag, then a
// blank or ">".
bool looks_like_html(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\f')) ++i;
  s.remove_prefix(i);
  static constexpr std::string_view tags[] = {"<!DOCTYPE HTML", "<HTML", "<HEAD",  "<SCRIPT", "<IFRAME", "<H1",
                                              "<DIV",           "<FONT", "<TABLE", "<A",      "<STYLE",  "<TITLE",
                                              "<B",             "<BODY", "<BR",    "<P",      "<!--"};
  for (std::string_view tag : tags) {
    // The character after the tag keeps "<B" from matching "<BUTTON>", and a text that ends right
    // at the tag does not match.
    if (starts_with_ci(s, tag) && s.size() > tag.size() && (s[tag.size()] == ' ' || s[tag.size()] == '>')) {
      return true;
    }
  }
  return false;
}

// What the first bytes say; "text/plain" for text with no other signature.
std::optional<std::string_view> type_by_signature(std::string_view s) {
  struct Magic {
    std::string_view bytes, type;
  };
  static constexpr std::array<Magic, 8> magic = {{
      {"\x89PNG\r\n\x1a\n", "image/png"},
      {"GIF87a", "image/gif"},
      {"GIF89a", "image/gif"},
      {"\xff\xd8\xff", "image/jpeg"},
      {"%PDF-", "application/pdf"},
      {"wOFF", "font/woff"},
      {"wOF2", "font/woff2"},
      {std::string_view("\0asm", 4), "application/wasm"},
  }};
  if (s.empty()) return std::nullopt;
  if (looks_like_html(s)) return "text/html";
  for (const Magic& m : magic) {
    if (s.substr(0, m.bytes.size()) == m.bytes) return m.type;
  }
  if (s.substr(0, 5) == "<?xml") return "text/xml";
  // Only the first 512 bytes are examined. Bytes from 0x80 up pass as text, so UTF-8 is not taken
  // for binary.
  for (unsigned char c : s.substr(0, 512)) {
    const bool binary = c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1b;
    if (binary) return std::nullopt;
  }
  return "text/plain";
}

}  // namespace

std::string percent_decode(std::string_view path) {
  std::string bytes;
  bytes.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '%' && i + 2 < path.size()) {
      const int hi = hex_value(path[i + 1]);
      const int lo = hex_value(path[i + 2]);
      if (hi >= 0 && lo >= 0) {
        bytes += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    bytes += path[i];
  }
  // Cleaned only after all escapes are decoded, since one character may be spread over several of
  // them: "%C3%A9" is valid only as a pair.
  return unicode::sanitize_utf8(bytes);
}

std::string request_lookup_path(std::string_view request_path) {
  // Trimmed before decoding, so an escaped slash at the end ("%2F") is not the one removed here.
  // "/docs/" becomes "docs", and "/" becomes empty and so "index.html".
  if (!request_path.empty() && request_path.back() == '/') request_path.remove_suffix(1);
  std::string path = percent_decode(request_path);
  if (path.empty()) return "index.html";
  if (path.front() == '/') path.erase(0, 1);
  return path;
}

std::string content_type_for(std::string_view requested_path, std::string_view content) {
  // Comes before the signature check, which would report an SVG that opens with an XML declaration
  // as "text/xml".
  if (requested_path.ends_with(".svg")) return "image/svg+xml";
  const auto signature = type_by_signature(content);
  // Plain text is too weak a finding to settle the type: a script looks like text, and its ".js"
  // then makes it "text/javascript". Empty content has no signature and also falls to the
  // extension.
  if (signature && *signature != "text/plain") return std::string(*signature);
  if (const auto by_ext = type_by_extension(requested_path)) return std::string(*by_ext);
  return std::string(signature.value_or("application/octet-stream"));
}

std::optional<PageFile> answer_page_request(const EmbeddedFiles& files, std::string_view request_path) {
  const std::string path = request_lookup_path(request_path);
  // For "about" the keys tried are "/about", "/about.html", "/about/index.html" and "/index.html",
  // and the first one present wins.
  const std::string candidates[] = {"/" + path, "/" + path + ".html", "/" + path + "/index.html", "/index.html"};
  for (const std::string& key : candidates) {
    if (auto body = files.get(key)) {
      // Worked out before the body is moved away. It uses the requested path, not the key that
      // matched, so when "app.js" falls back to an HTML document, the signature has to overrule
      // the extension.
      std::string type = content_type_for(path, *body);
      return PageFile{std::move(*body), std::move(type)};
    }
  }
  return std::nullopt;
}

}  // namespace lumvale::shell

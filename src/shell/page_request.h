#pragma once
// How a request of the web view for one of the page's files is answered from
// the embedded table. Pure: no GTK, testable without a display.

#include <optional>
#include <string>
#include <string_view>

#include "config/embedded_files.h"

namespace lumvale::shell {

struct PageFile {
  std::string body;
  std::string content_type;
};

// Decodes %XX escapes; an escape that is not two hex digits stays as it is,
// and bytes that do not form UTF-8 become U+FFFD.
std::string percent_decode(std::string_view path);

// The request's path (still percent-encoded) as the path looked up: one
// trailing "/" and one leading "/" removed, "" meaning "index.html".
std::string request_lookup_path(std::string_view request_path);

// The served file: the path itself, then the ".html", "/index.html" and
// "index.html" fallbacks. Nothing only when even the document is missing.
std::optional<PageFile> answer_page_request(const EmbeddedFiles& files, std::string_view request_path);

// The type of `content` served for `requested_path` (the looked-up path).
std::string content_type_for(std::string_view requested_path, std::string_view content);

}  // namespace lumvale::shell

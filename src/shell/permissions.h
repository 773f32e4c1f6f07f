#pragma once
// Judging the page's calls of the shell's own services against the permission
// list, and the scopes those services check. Pure: no GTK.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "config/app_configuration.h"

namespace lumvale::shell {

// The origin of the program's own page. Fixed: local storage is kept per origin.
inline constexpr const char* kScheme = "lumvale";
inline constexpr const char* kHost = "localhost";

// True for a URI of our own page: our scheme, our host, nothing between them
// (no user, no port). WebKit hands URIs over normalized, scheme in lower case.
bool is_own_uri(std::string_view uri);

// Who sent a call: the window's label and whether the sending page is the
// program's own (our scheme and host) rather than a remote origin.
struct CallOrigin {
  std::string_view window;
  bool own_page;
};

bool is_granted(const PermissionList& list, std::string_view command, const CallOrigin& from);

// The refusal the page's call rejects with.
std::string not_allowed(std::string_view command, const CallOrigin& from);

// '*' matches any run of characters, everything else itself.
bool glob_match(std::string_view pattern, std::string_view text);

// Whether the link opener may hand `url` to the system.
bool opener_allows(const PermissionList& list, std::string_view url);

// Files and folders the page may read: empty at start, widened by each pick in
// the file dialog. Shared by the dialog and the file-system service.
class FsScope {
 public:
  explicit FsScope(const PermissionList& list);
  void allow_file(std::string path);
  void allow_folder(std::string path);
  // An absolute path, without "." or ".." parts, that was picked, or lies
  // below a picked folder.
  bool allows(std::string_view path) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> files_;
  std::vector<std::string> folders_;
  std::vector<std::string> deny_;
};

}  // namespace lumvale::shell

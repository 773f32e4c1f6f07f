#pragma once
// The program's fixed settings, assembled once at start and handed to the shell.
// Every value is a constant of the build; nothing is read at run time.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/embedded_files.h"

namespace lumvale {

struct SemVer {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned patch = 0;
  std::string text() const;
  bool operator==(const SemVer&) const = default;
};

struct WindowConfig {
  std::string label = "main";
  std::string url = "index.html";
  std::string title = "lumvale";
  double width = 800.0;
  double height = 600.0;
  bool maximized = false;
  bool fullscreen = false;
  bool resizable = true;
};

struct SecurityConfig {
  std::optional<std::string> content_security_policy;  // none: no policy header
  std::vector<std::pair<std::string, std::string>> headers;  // extra response headers: none
};

// One grant of shell commands ("plugin:<service>|<command>") to windows.
struct PermissionGrant {
  std::string identifier;
  std::vector<std::string> windows;  // window labels
  bool every_webview = true;         // every web view inside those windows
  bool local_only = true;            // only the program's own page, never a remote origin
  std::vector<std::string> commands;  // resolved from the permission sets below
};

// The resolved permission list: what the page may call of the shell.
struct PermissionList {
  std::vector<PermissionGrant> grants;
  // Links the opener may hand to the system ('*' matches any text).
  std::vector<std::string> opener_allow;
  std::vector<std::string> opener_deny;
  // The file-system scope starts with nothing; the file dialog widens it at run time.
  std::vector<std::string> fs_allow;
  std::vector<std::string> fs_deny;
};

inline constexpr std::size_t kWindowIconSide = 32;
inline constexpr std::size_t kWindowIconBytes = kWindowIconSide * kWindowIconSide * 4;
// Straight-alpha RGBA, rows top to bottom.
extern const std::array<std::uint8_t, kWindowIconBytes> kDefaultWindowIcon;

struct WindowIcon {
  const std::uint8_t* rgba;
  std::size_t width;
  std::size_t height;
};

struct PackageInfo {
  std::string name;
  SemVer version;
};

struct AppConfiguration {
  std::string product_name = "lumvale";
  SemVer version{0, 1, 0};
  std::string identifier = "org.lumvale.viewer";
  std::string frontend_dist = "../dist";
  WindowConfig window;  // the one window, `main`
  SecurityConfig security;
  PermissionList permissions;
  std::map<std::string, std::string> plugin_settings;
  std::vector<std::string> bundle_icons;
  PackageInfo package{"lumvale", {0, 1, 0}};
  WindowIcon default_window_icon{kDefaultWindowIcon.data(), kWindowIconSide, kWindowIconSide};
  EmbeddedFiles page_files{page_files_table()};
};

AppConfiguration build_configuration();

}  // namespace lumvale

/*
 * Assembles the program's fixed settings and turns short permission names into the list of shell
 * commands the page may call. build_configuration() fills a default AppConfiguration; for its
 * single grant it passes kMainGrant to resolve(), which looks each name up in the table of
 * permission_sets() and writes out full command strings. The table is built on first use and then
 * only read. A new permission takes two entries, a set in the table and its name in kMainGrant; a
 * name without a set throws.
 */
#include "config/app_configuration.h"

#include <span>
#include <stdexcept>
#include <string_view>

namespace lumvale {

std::string SemVer::text() const {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

namespace {

// The views point at string literals, which live as long as the program, so nothing here owns
// text.
struct PermissionSet {
  std::string_view name;
  std::string_view service;
  std::vector<std::string_view> commands;
};

// What each permission name stands for. The defaults of the core services
// hold only queries; the window's only change among them is its maximize toggle.
const std::vector<PermissionSet>& permission_sets() {
  // A function-local static is built once, on the first call, and concurrent first calls wait for
  // it. Addresses taken into it, as resolve() does, stay valid.
  static const std::vector<PermissionSet> sets = {
      {"core:app:default", "app", {"version", "name", "identifier"}},
      {"core:event:default", "event", {"listen", "unlisten", "emit", "emit_to"}},
      {"core:image:default", "image", {"new", "from_bytes", "from_path", "rgba", "size"}},
      {"core:menu:default",
       "menu",
       {"new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup", "create_default",
        "set_as_app_menu", "set_as_window_menu", "text", "set_text", "is_enabled", "set_enabled", "set_accelerator",
        "is_checked", "set_checked", "set_icon"}},
      {"core:path:default",
       "path",
       {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename", "is_absolute"}},
      {"core:resources:default", "resources", {"close"}},
      {"core:tray:default",
       "tray",
       {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title", "set_visible",
        "set_temp_dir_path", "set_icon_as_template", "set_show_menu_on_left_click"}},
      {"core:webview:default", "webview", {"get_all_webviews", "webview_position", "webview_size"}},
      {"core:window:default",
       "window",
       {"get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size", "outer_size",
        "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated", "is_resizable",
        "is_maximizable", "is_minimizable", "is_closable", "is_visible", "is_enabled", "title", "current_monitor",
        "primary_monitor", "monitor_from_point", "available_monitors", "cursor_position", "theme",
        "is_always_on_top", "internal_toggle_maximize"}},
      {"opener:default", "opener", {"open_url", "reveal_item_in_dir"}},
      {"dialog:default", "dialog", {"message", "ask", "confirm", "open", "save"}},
      {"fs:default",
       "fs",
       {"read_dir", "read_file", "read_text_file", "read_text_file_lines", "read_text_file_lines_next", "stat",
        "lstat", "fstat", "exists", "open", "read", "seek", "close", "watch", "unwatch"}},
      {"fs:allow-stat", "fs", {"stat"}},
      {"core:window:allow-maximize", "window", {"maximize"}},
      {"core:window:allow-set-size", "window", {"set_size"}},
  };
  return sets;
}

// The page's one grant: the window `main`, the program's own page only.
constexpr std::string_view kMainGrant[] = {
    "core:app:default",    "core:event:default", "core:image:default",     "core:menu:default",
    "core:path:default",   "core:resources:default", "core:tray:default",  "core:webview:default",
    "core:window:default", "opener:default",     "dialog:default",         "fs:default",
    "fs:allow-stat",       "core:window:allow-maximize", "core:window:allow-set-size",
};

// Keeps the order in which commands are first named and drops repeats: fs:default already holds
// stat, so fs:allow-stat adds nothing after it.
std::vector<std::string> resolve(std::span<const std::string_view> names) {
  std::vector<std::string> commands;
  for (std::string_view name : names) {
    const PermissionSet* found = nullptr;
    for (const auto& set : permission_sets()) {
      // No early exit, so if two sets had the same name the later one would win.
      if (set.name == name) found = &set;
    }
    // A misspelled name stops the configuration from being built instead of leaving commands out
    // unnoticed.
    if (!found) throw std::logic_error("unknown permission " + std::string(name));
    for (std::string_view command : found->commands) {
      // core:window:allow-maximize becomes plugin:window|maximize: the service comes from the set,
      // not from the permission name.
      std::string full = "plugin:" + std::string(found->service) + "|" + std::string(command);
      bool seen = false;
      for (const auto& c : commands) seen = seen || c == full;
      if (!seen) commands.push_back(std::move(full));
    }
  }
  return commands;
}

}  // namespace

AppConfiguration build_configuration() {
  AppConfiguration config;
  config.permissions.grants.push_back(PermissionGrant{
      .identifier = "main-window",
      .windows = {"main"},
      .every_webview = true,
      .local_only = true,
      .commands = resolve(kMainGrant),
  });
  // Links of other schemes match no pattern here. The deny list and both file-system lists keep
  // their empty defaults.
  config.permissions.opener_allow = {"mailto:*", "tel:*", "http://*", "https://*"};
  config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                         "icons/icon.ico"};
  return config;
}

}  // namespace lumvale

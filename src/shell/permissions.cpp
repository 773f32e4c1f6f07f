/*
 * Decides what a call from the page may do: which commands it may run, which addresses it may open
 * and which file paths it may touch. The command and address checks are pure functions over a
 * PermissionList, while FsScope keeps state, since files and folders can be added to it later
 * under its mutex. What matches no allowance is refused, and for addresses and paths a matching
 * deny pattern overrides any allowance.
 */
#include "shell/permissions.h"

#include <algorithm>

namespace lumvale::shell {

bool is_own_uri(std::string_view uri) {
  const std::string origin = std::string(kScheme) + "://" + kHost;
  // The origin has to be the whole text or be followed by "/"; otherwise a host that merely begins
  // with kHost would pass.
  return uri.substr(0, origin.size()) == origin && (uri.size() == origin.size() || uri[origin.size()] == '/');
}

// A single grant has to fit in origin, window and command together; parts of different grants do
// not add up. Names are compared whole, without patterns.
bool is_granted(const PermissionList& list, std::string_view command, const CallOrigin& from) {
  for (const PermissionGrant& grant : list.grants) {
    if (grant.local_only && !from.own_page) continue;
    if (std::find(grant.windows.begin(), grant.windows.end(), from.window) == grant.windows.end()) continue;
    if (std::find(grant.commands.begin(), grant.commands.end(), command) != grant.commands.end()) return true;
  }
  return false;
}

std::string not_allowed(std::string_view command, const CallOrigin& from) {
  std::string text = std::string(command) + " not allowed on window " + std::string(from.window);
  if (!from.own_page) text += " from a remote origin";
  return text;
}

// A '*' first takes nothing and grows by one character at each mismatch. For "a*c" and "abcc", 'b'
// fails, so the star takes it; the first 'c' matches but leaves text over, so the star takes that
// too and the last 'c' completes the match. A '*' also runs across "/".
bool glob_match(std::string_view pattern, std::string_view text) {
  // Iterative match with one backtrack point: the last '*' seen.
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// An empty allow list refuses every address.
bool opener_allows(const PermissionList& list, std::string_view url) {
  auto matches = [&](const std::string& pattern) { return glob_match(pattern, url); };
  return std::any_of(list.opener_allow.begin(), list.opener_allow.end(), matches) &&
         std::none_of(list.opener_deny.begin(), list.opener_deny.end(), matches);
}

FsScope::FsScope(const PermissionList& list) : files_(list.fs_allow), deny_(list.fs_deny) {}

void FsScope::allow_file(std::string path) {
  std::lock_guard lock(mutex_);
  files_.push_back(std::move(path));
}

// Trailing slashes go so that allows can expect the separator right after the stored text. The
// size test keeps "/" itself.
void FsScope::allow_folder(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::lock_guard lock(mutex_);
  folders_.push_back(std::move(path));
}

namespace {
// "." and ".." could walk out of a picked folder (through a link), and "//"
// would name a picked file by another text: such paths are refused outright.
bool plain_absolute(std::string_view path) {
  if (path.empty() || path.front() != '/') return false;
  std::size_t start = 1;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    // An empty part is accepted only at the very end: "/a/" passes, "/a//b" does not.
    if (part == "." || part == ".." || (part.empty() && end != path.size())) return false;
    start = end + 1;
  }
  return true;
}
}  // namespace

bool FsScope::allows(std::string_view path) const {
  if (!plain_absolute(path)) return false;
  std::lock_guard lock(mutex_);
  // Deny patterns come first, so they also hold inside a folder added by allow_folder.
  for (const std::string& d : deny_) {
    if (glob_match(d, path)) return false;
  }
  if (std::find(files_.begin(), files_.end(), path) != files_.end()) return true;
  for (const std::string& folder : folders_) {
    if (path == folder) return true;
    // "/docs" covers "/docs/a" but not "/docs2", whose next character is '2'. The root already
    // ends in its separator, so no further slash is expected after it.
    const bool root = folder == "/";
    if (path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
        (root || path[folder.size()] == '/')) {
      return true;
    }
  }
  return false;
}

}  // namespace lumvale::shell

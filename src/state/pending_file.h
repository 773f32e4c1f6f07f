#pragma once
// The path given on the command line, handed to the page at most once.

#include <mutex>
#include <optional>
#include <string>

namespace lumvale {

class PendingFile {
 public:
  explicit PendingFile(std::optional<std::string> path = std::nullopt) : path_(std::move(path)) {}
  std::optional<std::string> take() {
    std::lock_guard lock(mutex_);
    std::optional<std::string> out;
    out.swap(path_);
    return out;
  }

 private:
  std::mutex mutex_;
  std::optional<std::string> path_;
};

}  // namespace lumvale

#pragma once
// The exact-match hash of the embedded page files. The table generator and the
// program share it, so a key lands at run time in the slot the build chose.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace lumvale::page_hash {

// FNV-1a over the key, started from a seed, with a final fold of the high bits.
constexpr std::uint64_t hash(std::string_view key, std::uint64_t seed) {
  std::uint64_t h = 14695981039346656037ull ^ (seed * 0x9E3779B97F4A7C15ull);
  for (char c : key) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h ^ (h >> 29) ^ (h >> 47);
}

struct Layout {
  std::uint64_t seed = 0;
  // slots[i] is the index of the key stored at slot i, or -1.
  std::vector<std::int32_t> slots;
};

// Finds a seed under which every key has a slot of its own. Build-time only.
inline std::optional<Layout> find_layout(const std::vector<std::string_view>& keys) {
  std::size_t size = keys.empty() ? 1 : keys.size();
  for (int grow = 0; grow < 16; ++grow) {
    for (std::uint64_t seed = 0; seed < 200000; ++seed) {
      Layout layout{seed, std::vector<std::int32_t>(size, -1)};
      bool clash = false;
      for (std::size_t i = 0; i < keys.size() && !clash; ++i) {
        auto& slot = layout.slots[hash(keys[i], seed) % size];
        if (slot >= 0) clash = true;
        slot = static_cast<std::int32_t>(i);
      }
      if (!clash) return layout;
    }
    size += size / 2 + 1;
  }
  return std::nullopt;
}

}  // namespace lumvale::page_hash

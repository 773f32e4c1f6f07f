#pragma once
// The page's files, compiled into the program as Brotli streams under their
// URL paths ("/index.html", ...).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lumvale {

struct EmbeddedEntry {
  std::string_view key;
  const std::uint8_t* stored;  // one Brotli stream
  std::size_t stored_size;

  std::span<const std::uint8_t> bytes() const { return {stored, stored_size}; }
};

// A table laid out at build time: `slots` maps a key's hash to its entry.
struct EmbeddedTable {
  const EmbeddedEntry* entries;
  std::size_t entry_count;
  const std::int32_t* slots;
  std::size_t slot_count;
  std::uint64_t seed;
};

class EmbeddedFiles {
 public:
  explicit EmbeddedFiles(const EmbeddedTable& table) : table_(&table) {}

  // The plain content of `key` in a fresh buffer; nothing when the key is not
  // in the table or its stream does not decompress.
  std::optional<std::string> get(std::string_view key) const;
  // Every entry with its stored bytes, in table order.
  std::span<const EmbeddedEntry> iter() const { return {table_->entries, table_->entry_count}; }
  const EmbeddedEntry* find(std::string_view key) const;

 private:
  const EmbeddedTable* table_;
};

// Decompresses one Brotli stream; nothing when it is damaged or cut short.
std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> stored);

// The table generated from the page's build output.
const EmbeddedTable& page_files_table();

}  // namespace lumvale

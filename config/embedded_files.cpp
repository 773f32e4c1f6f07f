/*
 * Finds a page file by its URL path in a table laid out at build time and returns its decompressed
 * content. get() calls find() for the entry and passes the stored bytes to brotli_decompress(),
 * which feeds a streaming decoder in chunks. An unknown key and a damaged stream both come back
 * from get() as nothing.
 */
#include "config/embedded_files.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

#include "config/page_hash.h"

namespace lumvale {

namespace {
constexpr std::size_t kChunk = 4096;

struct DecoderFree {
  void operator()(BrotliDecoderState* s) const { BrotliDecoderDestroyInstance(s); }
};
}  // namespace

const EmbeddedEntry* EmbeddedFiles::find(std::string_view key) const {
  if (table_->slot_count == 0) return nullptr;
  // The modulus and seed must match those find_layout() used, or keys land in wrong slots.
  const std::int32_t index = table_->slots[page_hash::hash(key, table_->seed) % table_->slot_count];
  if (index < 0) return nullptr;
  const EmbeddedEntry& entry = table_->entries[index];
  // An unknown key can also land in a used slot, so the full key decides.
  return entry.key == key ? &entry : nullptr;
}

std::optional<std::string> EmbeddedFiles::get(std::string_view key) const {
  const EmbeddedEntry* entry = find(key);
  if (!entry) return std::nullopt;
  return brotli_decompress(entry->bytes());
}

std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> stored) {
  std::unique_ptr<BrotliDecoderState, DecoderFree> state(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!state) return std::nullopt;
  std::string out;
  out.reserve(stored.size());
  std::uint8_t in_buf[kChunk];
  std::uint8_t out_buf[kChunk];
  std::size_t fed = 0;
  std::size_t avail_in = 0;
  const std::uint8_t* next_in = in_buf;
  for (;;) {
    // Refill only once the decoder has used up its input; earlier would overwrite bytes it has not
    // read.
    if (avail_in == 0 && fed < stored.size()) {
      avail_in = std::min(kChunk, stored.size() - fed);
      std::copy_n(stored.data() + fed, avail_in, in_buf);
      fed += avail_in;
      next_in = in_buf;
    }
    std::size_t avail_out = kChunk;
    std::uint8_t* next_out = out_buf;
    const BrotliDecoderResult rc =
        BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    // Output is kept before looking at rc, since the last call can deliver bytes too.
    out.append(reinterpret_cast<const char*>(out_buf), kChunk - avail_out);
    switch (rc) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Bytes after the end of the stream mean it is not the stream we stored.
        if (avail_in != 0 || fed != stored.size()) return std::nullopt;
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        if (fed == stored.size()) return std::nullopt;  // cut short
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        break;
      default:
        return std::nullopt;
    }
  }
}

}  // namespace lumvale

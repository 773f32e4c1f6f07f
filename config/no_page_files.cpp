// The page table of the programs that never serve the page (the backend's
// tests, the fuzzers, the benchmarks): no files, so building them needs no
// page build.
#include "config/embedded_files.h"

namespace lumvale {

namespace {
const EmbeddedTable kNoFiles{nullptr, 0, nullptr, 0, 0};
}  // namespace

const EmbeddedTable& page_files_table() { return kNoFiles; }

}  // namespace lumvale

#pragma once
// DECIMAL cells as numbers.

#include <cstdint>
#include <optional>

namespace lumvale {

// The double nearest to unscaled / 10^scale; none when it has no such double.
std::optional<double> decimal_to_double(__int128 unscaled, std::uint8_t scale);

}  // namespace lumvale

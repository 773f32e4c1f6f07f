#include "db/decimal.h"

#include <charconv>
#include <system_error>

namespace lumvale {

// The double nearest to unscaled / 10^scale. One division of two exact
// doubles is rounded once; anything larger goes through its decimal text,
// which from_chars rounds correctly.
std::optional<double> decimal_to_double(__int128 unscaled, std::uint8_t scale) {
  constexpr __int128 kExact = __int128{1} << 53;
  if (unscaled > -kExact && unscaled < kExact && scale <= 22) {
    double p = 1;
    for (std::uint8_t i = 0; i < scale; ++i) p *= 10;
    return static_cast<double>(unscaled) / p;
  }
  const bool negative = unscaled < 0;
  unsigned __int128 m = negative ? -static_cast<unsigned __int128>(unscaled) : static_cast<unsigned __int128>(unscaled);
  char digits[48];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + static_cast<int>(m % 10));
    m /= 10;
  } while (m != 0);
  while (n <= scale) digits[n++] = '0';
  char text[64];
  int at = 0;
  if (negative) text[at++] = '-';
  for (int i = n - 1; i >= 0; --i) {
    text[at++] = digits[i];
    if (i == scale && scale != 0) text[at++] = '.';
  }
  double out = 0;
  const auto r = std::from_chars(text, text + at, out);
  if (r.ec != std::errc()) return std::nullopt;
  return out;
}

}  // namespace lumvale

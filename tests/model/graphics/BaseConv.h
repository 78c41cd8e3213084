#pragma once
// Writing a number in another base, the step behind the decimal-digit method of
// decoding a pattern row. The editor decodes with bit operations; the decoder's
// tests keep this method as an independent reference for every byte pair.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace mossgrove {

// n written in the given base (2..32) with digits 0-9 then A-V, no leading zeros.
inline std::string ToBase(std::uint32_t n, int base) {
    if (base < 2 || base > 32) throw std::invalid_argument("ToBase: base must lie in 2..32");
    static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
    std::string text;
    do {
        text.insert(text.begin(), kDigits[n % static_cast<std::uint32_t>(base)]);
        n /= static_cast<std::uint32_t>(base);
    } while (n != 0);
    return text;
}

}  // namespace mossgrove

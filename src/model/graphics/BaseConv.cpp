/*
 * Writes an unsigned 32-bit number as text in a base from 2 to 32.
 */
#include "model/graphics/BaseConv.h"

#include <stdexcept>

namespace mossgrove {

std::string ToBase(std::uint32_t n, int base) {
    if (base < 2 || base > 32) throw std::invalid_argument("ToBase: base must lie in 2..32");
    static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
    std::string text;
    // The do-while gives "0" for 0; digits are prepended, so 26 in base 16 gives "1A".
    do {
        text.insert(text.begin(), kDigits[n % static_cast<std::uint32_t>(base)]);
        n /= static_cast<std::uint32_t>(base);
    } while (n != 0);
    return text;
}

}  // namespace mossgrove

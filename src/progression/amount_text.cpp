#include "progression/amount_text.h"

#include <cstdint>
#include <cstdlib>

std::string AmountText(int amount) {
    // Widened first: the magnitude of INT_MIN does not fit in an int.
    const std::int64_t value = amount;
    std::string digits = std::to_string(std::llabs(value));
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (value < 0) out.push_back('-');
    const size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i >= lead && (i - lead) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

#pragma once
// How cash and prices read on screen: grouped digits with "," between groups, no decimals, a
// leading "-" for negative amounts (1500 -> "1,500", -1200 -> "-1,200"). Independent of the
// device's language settings.
#include <string>

std::string AmountText(int amount);

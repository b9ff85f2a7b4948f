/*
 * Checks that AmountText puts a comma between groups of three digits, keeps a leading minus and
 * prints no decimals, with one parameterised test run per table row.
 */
#include "progression/amount_text.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct AmountCase {
    int amount;
    const char* text;
};
class AmountTextTable : public ::testing::TestWithParam<AmountCase> {};

TEST_P(AmountTextTable, GroupsDigitsWithoutDecimals) { EXPECT_EQ(AmountText(GetParam().amount), GetParam().text); }

// 999 and 1000 sit either side of the first comma; -200 and -100000 would expose a comma placed
// straight after the minus.
INSTANTIATE_TEST_SUITE_P(
    Amounts, AmountTextTable,
    ::testing::Values(AmountCase{0, "0"}, AmountCase{950, "950"}, AmountCase{999, "999"}, AmountCase{1000, "1,000"},
                      AmountCase{1500, "1,500"}, AmountCase{100000, "100,000"}, AmountCase{1000000, "1,000,000"},
                      AmountCase{1234567, "1,234,567"}, AmountCase{-5, "-5"}, AmountCase{-200, "-200"},
                      AmountCase{-1200, "-1,200"}, AmountCase{-100000, "-100,000"},
                      AmountCase{INT_MAX, "2,147,483,647"}, AmountCase{INT_MIN, "-2,147,483,648"}));

}  // namespace

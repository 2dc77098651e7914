// SPDX-FileCopyrightText: 2026 The bitfacts authors
// SPDX-License-Identifier: MIT

#include <climits>
#include <iostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "b2.h"

namespace {

struct Case {
    int n;
    std::string digits;
};

// Names each case by its value in test names and failure messages.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.n;
}

std::string written_by_B2(int n)
{
    std::ostringstream out;
    std::streambuf *saved = std::cout.rdbuf(out.rdbuf());
    B2(n);
    std::cout.rdbuf(saved);
    return out.str();
}

class B2Digits : public testing::TestWithParam<Case> {};

TEST_P(B2Digits, WritesSignAndMagnitudeInBinary)
{
    EXPECT_EQ(written_by_B2(GetParam().n), GetParam().digits);
}

// Positive values and 0 write one digit per significant bit; negative ones a
// single sign before the digits of their magnitude. Building the table may
// throw before main, which ends the test run, as it should.
// NOLINTNEXTLINE(cert-err58-cpp)
const Case cases[] = {
    {0, ""},
    {1, "1"},
    {2, "10"},
    {5, "101"},
    {19, "10011"},
    {INT_MAX, std::string(31, '1')},
    {-1, "-1"},
    {-2, "-10"},
    {-5, "-101"},
    {-19, "-10011"},
    {-INT_MAX, "-" + std::string(31, '1')},
    {INT_MIN, "-1" + std::string(31, '0')},
};

// A case's name is its value, with "minus" for the sign that names may not hold.
std::string value_name(const testing::TestParamInfo<Case> &info)
{
    std::string name = std::to_string(info.param.n);
    return name[0] == '-' ? "minus" + name.substr(1) : name;
}

INSTANTIATE_TEST_SUITE_P(Values, B2Digits, testing::ValuesIn(cases), value_name);

} // namespace

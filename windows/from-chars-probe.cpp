// SPDX-FileCopyrightText: the nyilvantartas authors
// SPDX-License-Identifier: MIT
// Takes libstdc++'s floating_from_chars.o, which the notices do not cover.
#include <charconv>

double nyilvantartas_probe(const char* first, const char* last)
{
    double value = 0;
    std::from_chars(first, last, value);
    return value;
}

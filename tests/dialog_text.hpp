// SPDX-FileCopyrightText: the nyilvantartas authors
// SPDX-License-Identifier: MIT
// The dialog's texts as the tests expect them, with "\n" for a line end
// (nyt::with_eol turns it into the target's).
#pragma once

#include <string>

namespace nyt::text {

// The register's capacity: the largest count accepted.
inline constexpr int kCapacity = 100;

inline const std::string kBanner = "Morvelint!\n";
inline const std::string kAsk = "Hanyan vannak a nyilvantartasban? :";
inline const std::string kNoMan = "Nincs f\xE9rfi\nDB=0\n";

// The count prompt, `times` times over.
inline std::string ask(int times)
{
    std::string text;
    for (int k = 0; k < times; ++k) {
        text += kAsk;
    }
    return text;
}

inline std::string person(int k)
{
    return "A(z) " + std::to_string(k) + ". szemely szem.szama? :";
}

// The person prompts 1 to n.
inline std::string persons(int n)
{
    std::string text;
    for (int k = 1; k <= n; ++k) {
        text += person(k);
    }
    return text;
}

// The report of a register whose first man is at `ordinal`, with `count` men.
inline std::string man(int ordinal, int count)
{
    return "Van f\xE9rfi\nA ferfi sorszama: " + std::to_string(ordinal) +
           "\nDB=" + std::to_string(count) + "\n";
}

}  // namespace nyt::text

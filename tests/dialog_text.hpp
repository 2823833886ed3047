// SPDX-FileCopyrightText: the nyilvantartas authors
// SPDX-License-Identifier: MIT
// The dialog's texts, "\n" for a line end (nyt::with_eol makes it the target's).
#pragma once

#include <string>

namespace nyt::text {

inline constexpr int kCapacity = 100;  // the largest count accepted

inline const std::string kBanner = "Morvelint!\n";
inline const std::string kAsk = "Hanyan vannak a nyilvantartasban? :";
inline const std::string kCount = "DB=";  // begins the report's last line
inline const std::string kNoMan = "Nincs f\xE9rfi\n" + kCount + "0\n";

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

// The report of `count` men, the first at `ordinal`.
inline std::string man(int ordinal, int count)
{
    return "Van f\xE9rfi\nA ferfi sorszama: " + std::to_string(ordinal) + "\n" + kCount +
           std::to_string(count) + "\n";
}

}  // namespace nyt::text

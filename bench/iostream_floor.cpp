// SPDX-FileCopyrightText: the nyilvantartas authors
// SPDX-License-Identifier: MIT
// The least that a C++ program with streams does.
#include <iostream>
#include <string>

int main()
{
    std::string word;
    std::cin >> word;
    std::cout << word;
}

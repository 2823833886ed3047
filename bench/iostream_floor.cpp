// SPDX-FileCopyrightText: the nyilvantartas authors
// SPDX-License-Identifier: MIT
// The least that a C++ program with streams does, the floor that a program
// linked against the shared libstdc++ starts from.
#include <iostream>
#include <string>

int main()
{
    std::string word;
    std::cin >> word;
    std::cout << word;
}

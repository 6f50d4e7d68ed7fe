#pragma once

// The check character of an eight-character organisation code (GB 11714).
// Each character is a digit (its value), an ASCII letter (its code minus 55:
// "A" 10 ... "Z" 35, and a lower-case letter likewise, "a" 42) or "#" (36);
// the values are weighted 3, 7, 9, 10, 5, 8, 4, 2 and summed, and
// c = 11 - sum mod 11 gives the check character: the digit c for 1 to 9,
// "X" for 10, "0" for 11. Bytes outside ASCII are no letters.

#include <string_view>

// True and the check character for a code of exactly eight such bytes;
// false (check untouched) otherwise.
bool IdcCheckCharacter(std::string_view code, char& check);

#pragma once

// Helpers shared by the period kinds; not part of the library's interface.

#include <cstddef>
#include <string_view>

class COleDateTime;

namespace TaskTimeSupport {

// The leading decimal number of a text: digits up to the first other byte;
// an empty text or one that starts with another byte reads 0.
int LeadingNumber(std::string_view text);

// The part of a string form from `offset`, at most `length` bytes long;
// empty where the text is shorter.
std::string_view Part(std::string_view text, std::size_t offset, std::size_t length);

// The calendar fields of a date; false for a date whose status is not valid
// or that lies outside the dates the calendar covers.
bool DateFields(const COleDateTime& date, int& year, int& month, int& day);

// The local calendar date `days` days before now.
void LocalDateBefore(int days, int& year, int& month, int& day);

}  // namespace TaskTimeSupport

#pragma once

// Texts of xsd__string values read in bulk can be handed to the caller
// without a copy: while a TextKeeper lives on a thread, each such text read
// there stays in it (the value points into the kept string) until taken.

#include <deque>
#include <string>

namespace NuvessaText {

class TextKeeper {
public:
    TextKeeper();
    ~TextKeeper();
    TextKeeper(const TextKeeper&) = delete;
    TextKeeper& operator=(const TextKeeper&) = delete;

    // Moves the kept text `value` points to into `out`; false when `value`
    // is none of them.
    bool Take(const char* value, std::string& out);

    std::deque<std::string> texts;

private:
    TextKeeper* m_outer;
};

// The keeper of this thread, or null.
TextKeeper* CurrentKeeper();

}  // namespace NuvessaText

#pragma once

// How the spreadsheet exchange reports its progress and learns that the user
// wants to stop. Each line's exporter implements it over its own progress
// dialog, so the core needs no toolkit.

#include <string>

namespace Xlsx {

class ExchangeProgress {
public:
    virtual ~ExchangeProgress() = default;
    virtual void SetStatus(const std::string& text) = 0;
    virtual void Step() = 0;
    // True once when the user asked to stop.
    virtual bool CheckCancel() = 0;
};

// Reports nothing and never stops.
class NoProgress : public ExchangeProgress {
public:
    void SetStatus(const std::string&) override {}
    void Step() override {}
    bool CheckCancel() override { return false; }
};

}  // namespace Xlsx

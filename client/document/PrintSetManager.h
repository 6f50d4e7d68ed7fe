#pragma once

// The print schemes of an open task as the task document sees them: named
// sets of every table's print layout, one file each in the task folder. The
// analysis room implements it (CPrintSetHelper) and installs the factory;
// the document makes one manager per open task and drops it on closing.

#include <string>

class CQuorbinDoc;

class IPrintSetManager {
public:
    virtual ~IPrintSetManager();
    // Each returns the scheme it made current, or an empty text.
    virtual std::string NewPrintSet() = 0;
    virtual std::string SelectPrintSet() = 0;
    virtual void LoadPrintSet(const std::string& name) = 0;
    // True when the current scheme's file was written.
    virtual bool SavePrintSet() = 0;
    virtual void SavePrintSetAs() = 0;
    virtual const std::string& GetCurrentPrintSet() const = 0;
};

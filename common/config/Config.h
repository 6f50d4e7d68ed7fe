#pragma once

// A settings bag bound to one file: the application settings beside the
// program, the user list and the settings files of a task folder. It adds
// the file name to Properties and nothing else, so a key of the file that no
// caller knows survives every save.

#include <string>

#include "table/Properties.h"

class Config : public Properties {
public:
    using Properties::Load;
    using Properties::Save;

    // Binds the file, removes every entry and, when the name is not empty,
    // loads the file; a missing file leaves the bag empty.
    void Attach(const char* name);
    // Reads the bound file afresh; false (and an empty bag) when no file is
    // bound or it cannot be read.
    bool Load();
    // Replaces the bound file with the entries, through a temporary file;
    // false when no file is bound or it cannot be written (the old file then
    // stays as it was).
    bool Save() const;
    // Save for a file that holds a password: the file is readable by its
    // owner only (mode 0600) before the new entries reach it, and stays so.
    bool SavePrivate() const;

    const std::string& GetFileName() const { return m_strFileName; }

private:
    std::string m_strFileName;
};

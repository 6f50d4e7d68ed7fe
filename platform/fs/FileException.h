#pragma once

// The file exception of the original: a failure to open, create, read or
// write a file that a library lets out to its caller.

#include <stdexcept>
#include <string>

#include "platform/Export.h"

class PLATFORM_API FileException : public std::runtime_error {
public:
    enum Cause { none, genericException, fileNotFound, badPath, accessDenied, sharingViolation,
                 diskFull, endOfFile, invalidFile };

    FileException(Cause cause, std::string fileName, const std::string& what)
        : std::runtime_error(what), m_cause(cause), m_strFileName(std::move(fileName)) {}

    Cause m_cause;
    std::string m_strFileName;
};

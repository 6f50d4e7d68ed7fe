#pragma once

// Parses a file or a stream with the handlers of a register
// (SAXElementHandlerRegister.h, ContentHandlerCommon.h). A parse fails on a
// document that is not well-formed, on bytes its encoding cannot decode and
// on a document a handler refuses; the root handler is then told
// (onParseFailed) so that it hands out nothing, and getLastError gives
// "第<line>行第<column>列: <message>" or the refusal. A document without an
// element of the root's name is no failure: it reads as empty.

#include <cstdint>
#include <iosfwd>
#include <string>

#include "table/GrivaneExport.h"

class SAXElementHandlerRegister;

class GRIVANE_API SAXHelper {
public:
    explicit SAXHelper(SAXElementHandlerRegister* handlers);
    virtual ~SAXHelper();

    [[nodiscard]] bool parse(const char* path);
    // Reads the stream to its end; each chunk counts up to its first zero
    // byte (the clipboard form ends in one).
    [[nodiscard]] bool parse(std::istream& in);

    const std::string& getLastError() const { return m_strLastError; }

private:
    bool Finish(bool ok, const std::string& error);
    void TellInputSize(std::uint64_t bytes);

    SAXElementHandlerRegister* m_pRegister;
    std::string m_strLastError;
};

// The name some callers know the helper by.
using CSaxReaderHelper = SAXHelper;

#pragma once

// The output of the XML writer helper: the bytes go to a std::ostream (not
// owned, never closed) as they are produced; a write the stream refuses is
// reported as failed.

#include <iosfwd>

#include "platform/xml/XmlWriter.h"
#include "table/GrivaneExport.h"

class GRIVANE_API IFileStream : public Xml::XmlOutput {
public:
    explicit IFileStream(std::ostream& out) : m_out(out) {}
    bool Write(const char* data, std::size_t size) override;

private:
    std::ostream& m_out;
};

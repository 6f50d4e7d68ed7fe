#pragma once

// The XML output of the task model and the table library: elements with
// sorted attributes (a std::map gives them in ascending byte order), texts,
// the declaration with the encoding "gb2312", indentation on. Every
// operation reports failure, and after the first one the helper writes
// nothing more (Failed, GetLastError): a text XML 1.0 cannot carry, a
// stream that refuses bytes, no output set.

#include <cstddef>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "table/GrivaneExport.h"

namespace Xml {
class XmlWriter;
}
class IFileStream;

class GRIVANE_API CXmlWriterHelper {
public:
    CXmlWriterHelper();
    virtual ~CXmlWriterHelper();
    CXmlWriterHelper(const CXmlWriterHelper&) = delete;
    CXmlWriterHelper& operator=(const CXmlWriterHelper&) = delete;

    // The text goes to the stream as it is produced, in blocks; the stream
    // must outlive the helper. With crlf each line feed is written as CR LF.
    // Replaces an output set before.
    void SetOutput(std::ostream& out, bool crlf = false);

    [[nodiscard]] bool startDocument();
    [[nodiscard]] bool endDocument();
    [[nodiscard]] bool StartElement(const char* name);
    [[nodiscard]] bool StartElementWithAttributes(const char* name, const std::map<std::string, std::string>& attributes);
    // The same for attributes the caller gives in ascending byte order of
    // their names, without a map (the hot path of a book's cells).
    [[nodiscard]] bool StartElementWithSortedAttributes(
        const char* name, std::initializer_list<std::pair<std::string_view, std::string_view>> attributes);
    // The same for a list whose length varies from element to element.
    [[nodiscard]] bool StartElementWithSortedAttributes(
        const char* name, const std::pair<std::string_view, std::string_view>* attributes, std::size_t count);
    [[nodiscard]] bool EndElement(const char* name);
    [[nodiscard]] bool Characters(const char* text);
    [[nodiscard]] bool Characters(const std::string& text);

    // The writer itself, for serialisers that write whole elements into its
    // block (BookCellWriter.h); null without an output or after a failure.
    Xml::XmlWriter* RawWriter() const { return m_bFailed ? nullptr : m_pWriter.get(); }
    // Takes over the writer's failure after a raw element.
    bool RawResult(bool ok) { return Result(ok); }

    bool Failed() const { return m_bFailed; }
    const std::string& GetLastError() const { return m_strLastError; }
    // Records a failure found by the caller (the first one is kept).
    void Fail(const std::string& message);

private:
    bool Result(bool ok);
    template <typename Attributes>
    bool StartWithAttributes(const char* name, const Attributes& attributes);

    std::unique_ptr<IFileStream> m_pStream;
    std::unique_ptr<Xml::XmlWriter> m_pWriter;
    bool m_bFailed = false;
    std::string m_strLastError;
};

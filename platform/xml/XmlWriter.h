#pragma once

// The XML writer of the system, in the form libxml2's text writer gave: the
// declaration with the given encoding (texts arrive as UTF-8 and leave in
// that encoding; under "gb2312" a character outside GB2312 is written as a
// numeric character reference, see Gb2312Text.h), indented elements,
// escaped texts and attribute values (a carriage return as "&#13;").
//
// Every call reports failure: a text that XML 1.0 cannot carry (see
// IsXmlText), misuse such as ending an element that is not open, and a sink
// that refuses bytes. After the first failure nothing more is written and
// Error() keeps the reason.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Export.h"

namespace Xml {

// Where the writer's bytes go.
class PLATFORM_API XmlOutput {
public:
    virtual ~XmlOutput();
    // False when the bytes could not all be written.
    virtual bool Write(const char* data, std::size_t size) = 0;
};

// True when the UTF-8 text holds only characters that an XML 1.0 document
// can carry: valid UTF-8, no control character but tab, line feed and
// carriage return, no surrogate (which also refuses the bytes the lossless
// GBK decoder keeps from invalid input), no U+FFFE or U+FFFF.
PLATFORM_API bool IsXmlText(std::string_view utf8);

class PLATFORM_API XmlWriter {
public:
    // With crlf every line feed is written as CR LF (the file form of the
    // books). The bytes reach the output in blocks of about a megabyte, the
    // last ones at EndDocument (or, for an unfinished document, when the
    // writer goes).
    XmlWriter(XmlOutput& output, const char* encoding, bool indent, bool crlf = false);
    ~XmlWriter();
    XmlWriter(const XmlWriter&) = delete;
    XmlWriter& operator=(const XmlWriter&) = delete;

    [[nodiscard]] bool StartDocument();
    // Closes what is open and flushes every byte to the output.
    [[nodiscard]] bool EndDocument();
    [[nodiscard]] bool StartElement(std::string_view name);
    // Only between StartElement and the element's first content.
    [[nodiscard]] bool Attribute(std::string_view name, std::string_view value);
    // StartElement and one Attribute for each pair, in the order given (the
    // hot path of large documents).
    [[nodiscard]] bool StartElement(std::string_view name,
                                    const std::pair<std::string_view, std::string_view>* attributes,
                                    std::size_t count);
    [[nodiscard]] bool EndElement();
    [[nodiscard]] bool Characters(std::string_view text);

    // For serialisers of fixed elements (a book's cells), which write whole
    // elements straight into the output block; only where RawCapable (with
    // indentation, in the UTF-8 or "gb2312" form). BeginRaw closes an open
    // start tag as a child element would and gives the indentation of a
    // child; the caller asks for Room, appends ASCII markup and values
    // (RawValue) and hands the end to Commit, then ends with EndRaw, or with
    // CancelRaw when a value was refused (nothing of the element stays).
    // The line end is "\r\n" when CrLf() is set.
    [[nodiscard]] bool BeginRaw(std::size_t& indent);
    // The same for the start tag of an element with children (a book's
    // rows): writes the indentation and "<name" (printable ASCII) and
    // leaves the element open as StartElement does; the caller appends its
    // attributes and ends with EndRaw.
    [[nodiscard]] bool BeginRawStart(std::string_view name);
    char* Room(std::size_t n);
    void Commit(const char* end);
    // BeginRaw and Room in one call, for an element of many: room for n
    // bytes beside twice the indentation, and the line end form in crlf;
    // null where BeginRaw fails (Failed() tells a failed writer from one
    // that is not RawCapable). EndRawAt is Commit and EndRaw.
    char* BeginRawRoom(std::size_t& indent, bool& crlf, std::size_t n);
    [[nodiscard]] bool EndRawAt(const char* end);
    // The text or attribute value at o, escaped and converted as Characters
    // and Attribute write it; o needs room for six bytes a byte of the text
    // and 16 more. The end, or null for a value the document cannot carry.
    char* RawValue(char* o, std::string_view text, bool attribute) const;
    // The same for a text with each of its line feeds written twice (four
    // bytes at most, within the six a byte).
    char* RawTextDoubled(char* o, std::string_view text) const;
    void CancelRaw();
    [[nodiscard]] bool EndRaw();
    bool CrLf() const;
    bool RawCapable() const;

    bool Failed() const { return m_bFailed; }
    const std::string& Error() const { return m_strError; }

    struct Impl;

    // Records a failure found by the caller (the first one is kept).
    void Fail(const std::string& message);

private:
    bool Check(bool ok, const char* what);
    bool BeginRawPiece(std::size_t& indent);
    bool EndRawPiece();

    std::unique_ptr<Impl> m_impl;
    // Where the raw element began, for CancelRaw.
    std::size_t m_nRawMark = 0;
    bool m_bRawClosed = false;
    // The raw piece is a start tag (BeginRawStart).
    bool m_bRawStart = false;
    bool m_bFailed = false;
    std::string m_strError;
};

}  // namespace Xml

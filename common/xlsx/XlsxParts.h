#pragma once

// Inside the workbook reader: the zip package and a pull reader over one XML
// part of it. Not used outside common/xlsx.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/xlsx/WorkbookReader.h"

typedef struct zip zip_t;
typedef struct zip_file zip_file_t;
typedef struct _xmlTextReader* xmlTextReaderPtr;

namespace Xlsx {

// One entry of the package, unpacked as the parse asks for its bytes, so
// that no part is ever held whole.
class PartStream {
public:
    PartStream() = default;
    ~PartStream();
    PartStream(const PartStream&) = delete;
    PartStream& operator=(const PartStream&) = delete;

    // The next bytes: 0 at the end, -1 when the entry is damaged (Error).
    int Read(char* buffer, int size);
    // Reads what the parse left to the end, where libzip checks the size
    // and the checksum; false when the entry is damaged.
    bool Finish();
    const std::string& Error() const { return m_error; }
    std::uint64_t DeclaredSize() const { return m_declared; }

private:
    friend class Package;
    zip_file_t* m_file = nullptr;
    std::string m_name;
    std::string m_error;
    std::uint64_t m_declared = 0;
    std::uint64_t m_done = 0;
    bool m_atEnd = false;
};

class Package {
public:
    // budget: the bytes all parts read from the package may unpack to.
    explicit Package(std::uint64_t budget) : m_limit(budget), m_budget(budget) {}
    ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    bool Open(const std::string& path, std::string& error);
    bool Has(const std::string& name) const;
    // Opens an entry for reading; false with the reason when it is missing,
    // cannot be opened, or its declared size is more than the budget still
    // allows (checked before a byte of it is unpacked).
    bool OpenPart(const std::string& name, PartStream& stream, std::string& error);

private:
    zip_t* m_zip = nullptr;
    std::uint64_t m_limit;
    std::uint64_t m_budget;  // what is left of the limit
};

// A pull reader over one part: elements by local name, attributes by local
// name. The parse never reaches the network and substitutes no entities.
class XmlPart {
public:
    // Reads the stream; name is the part's name in messages.
    XmlPart(PartStream& stream, const std::string& name);
    ~XmlPart();
    XmlPart(const XmlPart&) = delete;
    XmlPart& operator=(const XmlPart&) = delete;

    // Moves to the next node; false at the end or on an error (see Error).
    // The node's kind is kept, as a sheet asks it several times per node.
    bool Next();
    bool IsStart() const { return m_kind == Kind::Start; }  // an element's start tag
    // An element's end tag (or an empty element's start).
    bool IsEnd() const { return m_kind == Kind::End || (m_kind == Kind::Start && m_empty); }
    bool IsEmptyElement() const { return m_kind == Kind::Start && m_empty; }
    bool IsText() const { return m_kind == Kind::Text; }
    int Depth() const;
    // The local name and a text node's value, valid until the next node.
    std::string_view Name() const;
    std::string_view Value() const;
    std::string Attribute(const char* localName) const;
    // The same value without a copy where the parsed element holds it as it
    // is; else copied into scratch. Valid until the next node (or the next
    // use of scratch).
    std::string_view AttributeView(const char* localName, std::string& scratch) const;
    // Several in one walk over the element's attributes: values[i] is what
    // AttributeView(names[i], scratch[i]) gives.
    void AttributeViews(const char* const names[], std::string_view values[], std::string scratch[], int count) const;
    // The attribute "id" of the relationships namespace.
    std::string RelationshipId() const;
    // The declared size of the part being read.
    std::uint64_t PartSize() const { return m_stream.DeclaredSize(); }
    // Non-empty after a parse error.
    const std::string& Error() const { return m_error; }
    void SetError(const std::string& text);

private:
    std::string FindAttribute(bool (*match)(const char* name, const char* prefix, const char* ns, const void* arg),
                              const void* arg) const;

    enum class Kind { None, Start, End, Text };

    PartStream& m_stream;
    xmlTextReaderPtr m_reader = nullptr;
    std::string m_name;
    std::string m_error;
    Kind m_kind = Kind::None;
    bool m_empty = false;
};

// Colours of the file ("FFRRGGBB", an indexed colour) as a COLORREF.
bool ReadColour(const XmlPart& part, COLORREF& colour);

bool ReadStyles(XmlPart& part, std::vector<CellFormat>& formats, std::string& error);
// Reads the sheet's cells; a string cell of the table refers to its entry
// of strings (the workbook's shared strings), which is not copied.
bool ReadSheet(XmlPart& part, const std::vector<std::string>& strings, std::size_t formatCount, Sheet& sheet);

// Whether a cell can hold the text: the spreadsheet program holds at most
// 32,767 characters (UTF-16 units) in a cell, and a longer one marks a
// damaged workbook.
bool FitsInACell(std::string_view text);

// Numbers of the file as strtoll and strtod read them (value set as they
// set it): false for a text that is no number.
bool ReadInt(std::string_view text, long long& value);
bool ReadDouble(std::string_view text, double& value);

// True when the C library writes and reads numbers with a decimal point
// (not the comma of some users' locales): only then do the locale-free
// conversions give the same digits as printf and strtod.
bool DecimalPointIsDot();

}  // namespace Xlsx

#pragma once

// Inside the workbook reader: the zip package and a pull reader over one XML
// part of it. Not used outside common/xlsx.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/xlsx/WorkbookReader.h"

typedef struct zip zip_t;
typedef struct _xmlTextReader* xmlTextReaderPtr;

namespace Xlsx {

class Package {
public:
    Package() = default;
    ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    bool Open(const std::string& path, std::string& error);
    bool Has(const std::string& name) const;
    // The whole entry; false with the reason when it is missing, too big or
    // damaged.
    bool Read(const std::string& name, std::string& bytes, std::string& error) const;

private:
    zip_t* m_zip = nullptr;
};

// A pull reader over one part: elements by local name, attributes by local
// name. The parse never reaches the network and substitutes no entities.
class XmlPart {
public:
    XmlPart(const std::string& bytes, const std::string& name);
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
    // Non-empty after a parse error.
    const std::string& Error() const { return m_error; }
    void SetError(const std::string& text);

private:
    std::string FindAttribute(bool (*match)(const char* name, const char* prefix, const char* ns, const void* arg),
                              const void* arg) const;

    enum class Kind { None, Start, End, Text };

    xmlTextReaderPtr m_reader = nullptr;
    std::string m_name;
    std::string m_error;
    Kind m_kind = Kind::None;
    bool m_empty = false;
};

// Colours of the file ("FFRRGGBB", an indexed colour) as a COLORREF.
bool ReadColour(const XmlPart& part, COLORREF& colour);

bool ReadStyles(const std::string& bytes, std::vector<CellFormat>& formats, std::string& error);
bool ReadSheet(const std::string& bytes, const std::vector<std::string>& sharedStrings, std::size_t formatCount,
               Sheet& sheet);

// Numbers of the file as strtoll and strtod read them (value set as they
// set it): false for a text that is no number.
bool ReadInt(std::string_view text, long long& value);
bool ReadDouble(std::string_view text, double& value);

// True when the C library writes and reads numbers with a decimal point
// (not the comma of some users' locales): only then do the locale-free
// conversions give the same digits as printf and strtod.
bool DecimalPointIsDot();

}  // namespace Xlsx

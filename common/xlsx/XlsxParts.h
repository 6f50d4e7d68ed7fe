#pragma once

// Inside the workbook reader: the zip package and a pull reader over one XML
// part of it. Not used outside common/xlsx.

#include <functional>
#include <memory>
#include <string>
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
    bool Next();
    bool IsStart() const;  // an element's start tag
    bool IsEnd() const;    // an element's end tag (or an empty element's start)
    bool IsEmptyElement() const;
    bool IsText() const;
    int Depth() const;
    std::string Name() const;  // local name
    std::string Attribute(const char* localName) const;
    // The attribute "id" of the relationships namespace.
    std::string RelationshipId() const;
    std::string Value() const;
    // Non-empty after a parse error.
    const std::string& Error() const { return m_error; }
    void SetError(const std::string& text);

private:
    std::string FindAttribute(bool (*match)(const char* name, const char* prefix, const char* ns, const void* arg),
                              const void* arg) const;

    xmlTextReaderPtr m_reader = nullptr;
    std::string m_name;
    std::string m_error;
};

// Colours of the file ("FFRRGGBB", an indexed colour) as a COLORREF.
bool ReadColour(const XmlPart& part, COLORREF& colour);

bool ReadStyles(const std::string& bytes, std::vector<CellFormat>& formats, std::string& error);
bool ReadSheet(const std::string& bytes, const std::vector<std::string>& sharedStrings, std::size_t formatCount,
               Sheet& sheet);

// Numbers of the file: false for a text that is no number.
bool ReadInt(const std::string& text, long long& value);
bool ReadDouble(const std::string& text, double& value);

}  // namespace Xlsx

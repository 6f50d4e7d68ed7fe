/*
 * Reads the entries of a zipped workbook as a stream of XML nodes, and turns attribute text into
 * numbers and colours. Package opens the archive and attaches an entry to a PartStream, charging
 * its size to a budget shared by all parts. XmlPart runs a libxml2 reader that pulls its bytes
 * from that PartStream through a callback, so the stream must outlive the XmlPart. Callers step
 * with Next and ask about the current node. Errors stick: once a stream or a part has one, it
 * gives no more data, so the error is to be checked when Next returns false.
 */
#include "common/xlsx/XlsxParts.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <langinfo.h>
#include <libxml/xmlreader.h>
#include <zip.h>

namespace Xlsx {

namespace {

// The reader calls this while xmlTextReaderRead is running, with the XmlPart given to
// xmlTextReaderSetErrorHandler as arg. Warnings are dropped, because any stored error makes Next
// stop.
void OnXmlError(void* arg, const char* message, xmlParserSeverities severity, xmlTextReaderLocatorPtr locator)
{
    if (severity != XML_PARSER_SEVERITY_ERROR && severity != XML_PARSER_SEVERITY_VALIDITY_ERROR)
        return;
    auto* part = static_cast<XmlPart*>(arg);
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    part->SetError("line " + std::to_string(xmlTextReaderLocatorLineNumber(locator)) + ": " + text);
}

// Fits PartStream::Read to libxml2's read callback, which shares its convention: a count of bytes,
// 0 at the end, -1 on failure.
int ReadPartBytes(void* context, char* buffer, int size)
{
    return static_cast<PartStream*>(context)->Read(buffer, size);
}

}  // namespace

PartStream::~PartStream()
{
    if (m_file)
        zip_fclose(m_file);
}

// After a failure each further call returns -1, and after the end each returns 0 without touching
// libzip again.
int PartStream::Read(char* buffer, int size)
{
    if (!m_file || !m_error.empty())
        return -1;
    if (m_atEnd || size <= 0)
        return 0;
    const zip_int64_t n = zip_fread(m_file, buffer, static_cast<zip_uint64_t>(size));
    if (n < 0) {
        m_error = m_name + ": " + zip_file_strerror(m_file);
        return -1;
    }
    // With 100 bytes declared, reads of 60 and 40 and then 0 succeed. A 0 after only 60 fails, and
    // so does a second read of 50, as 110 exceeds 100.
    m_done += static_cast<std::uint64_t>(n);
    // More bytes than the entry declared show a damaged entry; so does a
    // short one, and libzip checks the CRC once the whole entry was read.
    if (m_done > m_declared || (n == 0 && m_done != m_declared)) {
        m_error = m_name + ": 数据与声明的大小不符";
        return -1;
    }
    m_atEnd = n == 0;
    return static_cast<int>(n);
}

// Reads and drops what is left, since the size and CRC are only checked at the very end of the
// entry, which the XML parser need not reach by itself. On false the reason is in the stream's
// error.
bool PartStream::Finish()
{
    char rest[4096];
    int n = 0;
    while ((n = Read(rest, sizeof rest)) > 0) {
    }
    return n == 0;
}

Package::~Package()
{
    // The archive is opened read-only, so there is nothing to write back and discarding is enough.
    if (m_zip)
        zip_discard(m_zip);
}

bool Package::Open(const std::string& path, std::string& error)
{
    int code = 0;
    m_zip = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (m_zip != nullptr)
        return true;
    // zip_open gives only a code here, as there is no archive to ask for its message. The
    // temporary error object turns it into text and must be released after the text was copied.
    zip_error_t detail;
    zip_error_init_with_code(&detail, code);
    error = zip_error_strerror(&detail);
    zip_error_fini(&detail);
    if (code == ZIP_ER_NOZIP) {
        // Old workbooks and encrypted ones are compound files, not zips.
        if (FILE* file = std::fopen(path.c_str(), "rb")) {
            // Eight bytes must be readable though four are compared; a shorter file keeps libzip's
            // message.
            unsigned char magic[8] = {};
            const bool compound = std::fread(magic, 1, 8, file) == 8 && magic[0] == 0xD0 && magic[1] == 0xCF &&
                                  magic[2] == 0x11 && magic[3] == 0xE0;
            std::fclose(file);
            if (compound)
                error = "不是.xlsx工作簿(旧的.xls格式或已加密的工作簿)";
        }
    }
    return false;
}

bool Package::Has(const std::string& name) const
{
    // Without flags the name must match exactly, including case.
    return zip_name_locate(m_zip, name.c_str(), 0) >= 0;
}

// Needs a successful Open and a fresh stream: the stream's count, end mark and error are not reset
// here.
bool Package::OpenPart(const std::string& name, PartStream& stream, std::string& error)
{
    zip_stat_t info;
    zip_stat_init(&info);
    // An entry whose size is unknown is refused too, because both the budget and the checks in
    // Read depend on it.
    if (zip_stat(m_zip, name.c_str(), 0, &info) != 0 || !(info.valid & ZIP_STAT_SIZE)) {
        error = "缺少" + name;
        return false;
    }
    // The budget covers all parts opened from this package together. With 100 left, a part of 60
    // is opened and leaves 40, and a following part of 50 is refused. PartStream::Read holds the
    // entry to the size charged here.
    if (info.size > m_budget) {
        error = name + "过大(工作簿解压后超过" + std::to_string(m_limit) + "字节的限度)";
        return false;
    }
    zip_file_t* file = zip_fopen(m_zip, name.c_str(), 0);
    if (file == nullptr) {
        error = name + ": " + zip_strerror(m_zip);
        return false;
    }
    // Charged only once the entry is open, so a failed attempt costs nothing. Closing a stream
    // gives nothing back, and opening a part twice counts twice.
    m_budget -= info.size;
    stream.m_file = file;
    stream.m_name = name;
    stream.m_declared = info.size;
    return true;
}

// The reader keeps the address of the stream and, for errors, of this object, so neither may move
// while it lives. No close callback is passed: the stream still owns its entry. XML_PARSE_NONET
// forbids fetching anything over the network.
XmlPart::XmlPart(PartStream& stream, const std::string& name) : m_stream(stream), m_name(name)
{
    m_reader = xmlReaderForIO(ReadPartBytes, nullptr, &stream, name.c_str(), nullptr, XML_PARSE_NONET);
    if (m_reader == nullptr)
        m_error = name + ": cannot parse";
    else
        xmlTextReaderSetErrorHandler(m_reader, OnXmlError, this);
}

XmlPart::~XmlPart()
{
    if (m_reader)
        xmlFreeTextReader(m_reader);
}

void XmlPart::SetError(const std::string& text)
{
    // The first error is kept, as later ones are often just its consequences.
    if (m_error.empty())
        m_error = m_name + " " + text;
}

// Advances one node and returns false at the end as well as on an error; only Error tells them
// apart.
bool XmlPart::Next()
{
    m_kind = Kind::None;
    m_empty = false;
    if (m_reader == nullptr || !m_error.empty())
        return false;
    // This may call OnXmlError, which stores a parse message. The stream's error is therefore
    // assigned directly below, since SetError would keep the parse message.
    const int result = xmlTextReaderRead(m_reader);
    // A damaged entry is told as such, not as the parse error it causes.
    if (!m_stream.Error().empty())
        m_error = m_stream.Error();
    if (result < 0)
        SetError("is not well-formed");
    // The part has ended: the entry must end there too, whole.
    if (result == 0 && m_error.empty() && !m_stream.Finish())
        m_error = m_stream.Error();
    if (result != 1 || !m_error.empty())
        return false;
    // Every kind of text is one to the parts (the reader's own type of a
    // text node would look at its blanks and the xml:space of its elements).
    const xmlNode* node = xmlTextReaderCurrentNode(m_reader);
    if (node && (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)) {
        m_kind = Kind::Text;
        return true;
    }
    switch (xmlTextReaderNodeType(m_reader)) {
    case XML_READER_TYPE_ELEMENT:
        m_kind = Kind::Start;
        // An element written as <a/> is reported once, as a start without an end; callers that
        // track nesting must ask IsEmptyElement.
        m_empty = xmlTextReaderIsEmptyElement(m_reader) == 1;
        break;
    case XML_READER_TYPE_END_ELEMENT:
        m_kind = Kind::End;
        break;
    case XML_READER_TYPE_TEXT: case XML_READER_TYPE_SIGNIFICANT_WHITESPACE: case XML_READER_TYPE_WHITESPACE:
    case XML_READER_TYPE_CDATA:
        m_kind = Kind::Text;
        break;
    // Comments, processing instructions and the like keep Kind::None but still return true, so
    // callers have to test the kind.
    default:
        break;
    }
    return true;
}

int XmlPart::Depth() const
{
    return xmlTextReaderDepth(m_reader);
}

std::string_view XmlPart::Name() const
{
    // The local name leaves out the prefix, so x:font and font look the same to callers.
    const xmlChar* name = xmlTextReaderConstLocalName(m_reader);
    return name ? reinterpret_cast<const char*>(name) : "";
}

// Returns the value of the first attribute that match accepts. A missing attribute and an empty
// one both give an empty string. The prefix and namespace passed to match may be null, the name
// never is.
std::string XmlPart::FindAttribute(bool (*match)(const char* name, const char* prefix, const char* ns, const void* arg),
                                   const void* arg) const
{
    std::string value;
    if (xmlTextReaderMoveToFirstAttribute(m_reader) != 1)
        return value;
    auto text = [](const xmlChar* t) { return reinterpret_cast<const char*>(t); };
    do {
        const char* name = text(xmlTextReaderConstLocalName(m_reader));
        if (name && match(name, text(xmlTextReaderConstPrefix(m_reader)), text(xmlTextReaderConstNamespaceUri(m_reader)),
                          arg)) {
            const xmlChar* found = xmlTextReaderConstValue(m_reader);
            value = found ? text(found) : "";
            break;
        }
    } while (xmlTextReaderMoveToNextAttribute(m_reader) == 1);
    // The loop moved the reader onto an attribute. Without going back, Name and Value would answer
    // for that attribute instead of the element.
    xmlTextReaderMoveToElement(m_reader);
    return value;
}

std::string XmlPart::Attribute(const char* localName) const
{
    // Only attributes without a prefix match, so asking for "id" doesn't find r:id. The lambda
    // captures nothing, as it must become a plain function pointer; the wanted name travels
    // through arg.
    return FindAttribute(
        [](const char* name, const char* prefix, const char*, const void* wanted) {
            return prefix == nullptr && std::strcmp(name, static_cast<const char*>(wanted)) == 0;
        },
        localName);
}

std::string_view XmlPart::AttributeView(const char* localName, std::string& scratch) const
{
    std::string_view value;
    AttributeViews(&localName, &value, &scratch, 1);
    return value;
}

// Fetches several attributes in one walk, mostly without copying. Each view points into the
// reader's node or into scratch at the same index, so use it before the next call of Next and
// before scratch changes. The names must differ: an attribute fills only the first name it equals.
void XmlPart::AttributeViews(const char* const names[], std::string_view values[], std::string scratch[],
                             int count) const
{
    // The element's own attributes, as the reader walks them after the
    // namespace declarations (of which only a default one, "xmlns", has no
    // prefix); a value of one text node is what the reader would give, any
    // other the reader puts together.
    const xmlNode* node = xmlTextReaderCurrentNode(m_reader);
    const bool walk = node && node->type == XML_ELEMENT_NODE;
    // Counts the names still to be found, so the walk can stop early. Asked for r, s and t on an
    // element with just r and s, it goes from 3 to 1 and the view of t stays empty.
    int left = 0;
    for (int i = 0; i < count; ++i) {
        values[i] = {};
        if (walk && std::strcmp(names[i], "xmlns") != 0) {
            ++left;
        } else {
            scratch[i] = Attribute(names[i]);
            values[i] = scratch[i];
        }
    }
    for (const xmlAttr* attribute = walk ? node->properties : nullptr; attribute && left > 0;
         attribute = attribute->next) {
        // The same rule as in Attribute: prefixed attributes don't count.
        if ((attribute->ns && attribute->ns->prefix) || !attribute->name)
            continue;
        const char* name = reinterpret_cast<const char*>(attribute->name);
        for (int i = 0; i < count; ++i) {
            if (std::strcmp(name, names[i]) != 0)
                continue;
            // A value with no child node, several, or an entity reference can't be viewed as one
            // piece, so it is copied into scratch.
            const xmlNode* text = attribute->children;
            if (text && text->type == XML_TEXT_NODE && text->next == nullptr) {
                values[i] = text->content ? reinterpret_cast<const char*>(text->content) : "";
            } else {
                scratch[i] = Attribute(names[i]);
                values[i] = scratch[i];
            }
            --left;
            break;
        }
    }
}

std::string XmlPart::RelationshipId() const
{
    // The transitional and the strict relationships namespace both end so.
    return FindAttribute(
        [](const char* name, const char*, const char* ns, const void*) {
            return ns && std::strcmp(name, "id") == 0 && std::strstr(ns, "relationships") != nullptr;
        },
        nullptr);
}

std::string_view XmlPart::Value() const
{
    // The view belongs to the reader and holds only while it stays on this node.
    const xmlChar* text = xmlTextReaderConstValue(m_reader);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// A sheet holds a number or two per cell: plain forms are read without the
// C library (and without a copy), whose reading of them gives the same
// value; any other text goes through strtoll and strtod as it always did.
bool ReadInt(std::string_view text, long long& value)
{
    // Empty text leaves value as it was, so callers can preset a default for a missing attribute.
    if (text.empty())
        return false;
    const char* const last = text.data() + text.size();
    const auto [stop, code] = std::from_chars(text.data(), last, value);
    if (code == std::errc() && stop == last)
        return true;
    // Reached for forms from_chars refuses, such as "+5", which strtoll reads as 5. It needs a
    // terminated copy, and errno must be cleared first because strtoll sets it only on overflow.
    // "12abc" fails, as the end is not reached.
    const std::string copy(text);
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(copy.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}

bool ReadDouble(std::string_view text, double& value)
{
    if (text.empty())
        return false;
    const char* const last = text.data() + text.size();
    // A local takes the result so that value changes on this path only when the whole text was
    // accepted.
    double read = 0;
    const auto [stop, code] = std::from_chars(text.data(), last, read);
    // from_chars always takes a dot as the decimal point, strtod takes that of the locale. Text
    // with a dot uses the short path only where the two agree.
    if (code == std::errc() && stop == last && std::isfinite(read) &&
        (std::memchr(text.data(), '.', text.size()) == nullptr || DecimalPointIsDot())) {
        value = read;
        return true;
    }
    const std::string copy(text);
    char* end = nullptr;
    value = std::strtod(copy.c_str(), &end);
    // An overflow such as "1e999" becomes infinite in strtod and is refused here, like "inf" and
    // "nan".
    return end && *end == '\0' && std::isfinite(value);
}

bool FitsInACell(std::string_view text)
{
    constexpr std::size_t kMaxCellUnits = 32767;
    // Never more UTF-16 units than UTF-8 bytes.
    if (text.size() <= kMaxCellUnits)
        return true;
    std::size_t units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Continuation bytes add nothing, so each character counts once, at its first byte. 32767
        // Chinese characters of 3 bytes fit exactly, while 16384 emoji of 4 bytes make 32768 units
        // and don't.
        if ((byte & 0xC0) != 0x80)
            units += byte >= 0xF0 ? 2 : 1;  // a 4-byte sequence is a surrogate pair
    }
    return units <= kMaxCellUnits;
}

bool DecimalPointIsDot()
{
    // Asks the locale in force at the time of the call, the same one strtod follows.
    const char* point = nl_langinfo(RADIXCHAR);
    return point && point[0] == '.' && point[1] == '\0';
}

// An rgb attribute wins over indexed, and a malformed one fails without trying indexed. On false
// colour is unchanged, so ReadStyles can ignore the result and keep its default.
bool ReadColour(const XmlPart& part, COLORREF& colour)
{
    const std::string rgb = part.Attribute("rgb");
    if (!rgb.empty()) {
        // Eight digits start with the alpha value, which is dropped.
        const std::string hex = rgb.size() == 8 ? rgb.substr(2) : rgb;
        char* end = nullptr;
        const unsigned long value = std::strtoul(hex.c_str(), &end, 16);
        if (hex.size() != 6 || !end || *end != '\0')
            return false;
        // COLORREF holds red in its lowest byte, the reverse of the text. "FFFF8000" is cut to
        // FF8000 and becomes 0x0080FF.
        colour = static_cast<COLORREF>(((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF));
        return true;
    }
    long long index = 0;
    if (ReadInt(part.Attribute("indexed"), index)) {
        // The default palette of the file format (indexes 0-63); 64 is the
        // system's text colour, 65 its window colour.
        static const unsigned palette[] = {
            0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
            0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
            0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
            0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
            0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
            0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
            0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
            0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};
        // Indexes outside the table, 64 among them, become black, except 65, which is white. Index
        // 10 gives 0xFF0000 and is stored as 0x0000FF, red.
        unsigned value = index == 65 ? 0xFFFFFF : 0;
        if (index >= 0 && index < 64)
            value = palette[index];
        colour = static_cast<COLORREF>(((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF));
        return true;
    }
    // A colour given in another way, such as by theme, ends here.
    return false;
}

}  // namespace Xlsx

#include "asset/commonlib/database/tree/ContentHandlerCatalogImpl.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <utility>

#include "asset/commonlib/database/tree/Catalog.h"
#include "table/GbkKeyLess.h"

namespace Tessilon {

namespace {

bool IsCatalogNameBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void AssignTrimmedCatalogName(const std::string& text, std::string& name)
{
    // Names as the files write them, without blanks around, are taken whole.
    if (text.empty() || (!IsCatalogNameBlank(text.front()) && !IsCatalogNameBlank(text.back()))) {
        name = text;
        return;
    }
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        name.clear();
    else
        name.assign(text, first, text.find_last_not_of(blanks) - first + 1);
}

// The decimal integer of a "Type" attribute; a text that is no number, or
// a number an int cannot hold, gives 0.
int CatalogTypeValue(const std::string& text)
{
    // The file's own form ("2", "-4") read directly; anything else as
    // strtol reads it.
    const std::size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() > sign && text.size() - sign <= 9) {
        int value = 0;
        std::size_t at = sign;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
            value = value * 10 + (text[at] - '0');
        if (at == text.size())
            return sign ? -value : value;
    }
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return 0;
    return static_cast<int>(value);
}

bool FinishCatalogParse(bool parsed, const std::string& readerError, Catalog* root, std::string* error)
{
    if (!parsed)
        root->items.clear();
    if (error)
        *error = parsed ? std::string() : readerError;
    return parsed;
}

// What an element is to the catalogue, told from its name once per event.
enum class CatalogTag { Other, Item, Parameters, Parameter, Key, Value, Include, Equal };

CatalogTag CatalogTagOf(std::string_view name)
{
    switch (name.size()) {
    case 3:
        return name == "Key" ? CatalogTag::Key : CatalogTag::Other;
    case 4:
        return name == "Item" ? CatalogTag::Item : CatalogTag::Other;
    case 5:
        return name == "Value" ? CatalogTag::Value : name == "Equal" ? CatalogTag::Equal : CatalogTag::Other;
    case 7:
        return name == "Catalog" ? CatalogTag::Item : name == "Include" ? CatalogTag::Include : CatalogTag::Other;
    case 9:
        return name == "Parameter" ? CatalogTag::Parameter : CatalogTag::Other;
    case 10:
        return name == "Parameters" ? CatalogTag::Parameters : CatalogTag::Other;
    default:
        return CatalogTag::Other;
    }
}

using CatalogEntry = std::pair<std::string, std::string>;

}  // namespace

// An item's items and parameters are gathered here and handed over at its
// end tag: growing the item's own vectors entry by entry, with a search of
// the item's settings bag for every parameter, cost most of what the read
// adds to the parse. The items go in as one block of the size they need.
// The parameters are kept in the key order of Properties (GbkKeyLess), so
// that a key is found as the bag would find it, and the bag takes them as
// they are; most items carry two (an Include and an Equal element), which
// the first block has room for.
struct ContentHandlerCatalogImpl::OpenItem {
    Catalog* item = nullptr;
    std::vector<std::unique_ptr<Catalog>> items;
    std::vector<CatalogEntry> parameters;

    // Adds the parameter, or gives a key the item has the value when
    // `replace`. The value is a std::string to be taken or a view to copy.
    template <typename Value>
    void Put(std::string_view key, Value&& value, bool replace)
    {
        if (parameters.capacity() == 0)
            parameters.reserve(2);
        // The place is sought from the back: an item has few keys, and a
        // block of them mostly comes in key order.
        auto at = parameters.end();
        while (at != parameters.begin()) {
            const int order = GbkKeyLess::Compare((at - 1)->first, key);
            if (order < 0)
                break;
            if (order == 0) {
                if (replace)
                    (at - 1)->second = std::forward<Value>(value);
                return;
            }
            --at;
        }
        parameters.emplace(at, key, std::forward<Value>(value));
    }
};

ContentHandlerCatalogImpl::ContentHandlerCatalogImpl(Catalog* root)
{
    m_open.emplace_back().item = root;
}

ContentHandlerCatalogImpl::~ContentHandlerCatalogImpl() = default;

void ContentHandlerCatalogImpl::Characters(std::string_view text)
{
    m_strText.append(text);
}

void ContentHandlerCatalogImpl::StartElement(std::string_view qname, std::span<const Xml::SaxAttribute> attributes)
{
    m_strText.clear();

    switch (CatalogTagOf(qname)) {
    case CatalogTag::Item:
        StartItem(attributes);
        break;
    case CatalogTag::Parameters:
        m_blockDepth = m_depth;
        break;
    case CatalogTag::Parameter:
        m_strPendingKey.clear();
        m_strPendingValue.clear();
        break;
    default:
        break;
    }
}

void ContentHandlerCatalogImpl::StartItem(std::span<const Xml::SaxAttribute> attributes)
{
    auto item = std::make_unique<Catalog>();
    // The first attribute of a name counts.
    bool named = false;
    bool typed = false;
    for (const Xml::SaxAttribute& attribute : attributes) {
        if (!named && attribute.localName == "Name") {
            AssignTrimmedCatalogName(attribute.value, item->name);
            named = true;
        } else if (!typed && attribute.localName == "Type") {
            item->type = CatalogTypeValue(attribute.value);
            typed = true;
        }
    }
    Catalog* made = item.get();
    // The root's items go in at once: the root is never finished.
    if (m_depth == 0)
        m_open[0].item->items.push_back(std::move(item));
    else
        m_open[m_depth].items.push_back(std::move(item));
    if (++m_depth == m_open.size())
        m_open.emplace_back();
    m_open[m_depth].item = made;
}

void ContentHandlerCatalogImpl::EndElement(std::string_view qname)
{
    switch (CatalogTagOf(qname)) {
    case CatalogTag::Item:
        if (m_depth > 0)  // the root never leaves the stack
            FinishItem();
        break;
    case CatalogTag::Parameters:
        m_blockDepth = kNoBlock;
        break;
    case CatalogTag::Parameter:
        if (m_blockDepth != kNoBlock)
            AddBlockParameter();
        break;
    case CatalogTag::Key:
        m_strPendingKey = m_strText;
        break;
    case CatalogTag::Value:
        m_strPendingValue = m_strText;
        break;
    case CatalogTag::Include:
        SetParameter("Include");
        break;
    case CatalogTag::Equal:
        SetParameter("Equal");
        break;
    case CatalogTag::Other:
        break;
    }
}

void ContentHandlerCatalogImpl::AddBlockParameter()
{
    if (m_blockDepth == 0) {
        Properties& parameters = m_open[0].item->parameters;
        if (!parameters.Contains(m_strPendingKey))
            parameters[m_strPendingKey] = std::move(m_strPendingValue);
        return;
    }
    // The value is handed over whether or not the item takes it: a second
    // end of the element (a Parameter inside a Parameter) finds none.
    m_open[m_blockDepth].Put(m_strPendingKey, std::move(m_strPendingValue), false);
    m_strPendingValue.clear();
}

void ContentHandlerCatalogImpl::SetParameter(std::string_view key)
{
    // The text is copied, not taken: an element around this one goes on
    // collecting it.
    if (m_depth == 0)
        m_open[0].item->parameters[std::string(key)] = m_strText;
    else
        m_open[m_depth].Put(key, std::string_view(m_strText), true);
}

void ContentHandlerCatalogImpl::FinishItem()
{
    OpenItem& open = m_open[m_depth];
    Catalog* item = open.item;
    if (!open.items.empty()) {
        item->items.assign(std::make_move_iterator(open.items.begin()), std::make_move_iterator(open.items.end()));
        open.items.clear();
    }
    if (!open.parameters.empty()) {
        // Entries in the bag's own order, into an empty bag: it keeps the block.
        item->parameters.SetStrings(std::move(open.parameters));
        open.parameters = {};
    }
    open.item = nullptr;
    --m_depth;
}

bool ContentHandlerCatalogImpl::ParseFile(const std::string& path, Catalog* root, std::string* error)
{
    ContentHandlerCatalogImpl handler(root);
    std::string readerError;
    const bool parsed = Xml::SaxReader::ParseFile(path, handler, &readerError);
    return FinishCatalogParse(parsed, readerError, root, error);
}

bool ContentHandlerCatalogImpl::ParseBytes(std::string_view bytes, Catalog* root, std::string* error)
{
    ContentHandlerCatalogImpl handler(root);
    std::string readerError;
    const bool parsed = Xml::SaxReader::ParseBytes(bytes, handler, &readerError);
    return FinishCatalogParse(parsed, readerError, root, error);
}

}  // namespace Tessilon

#include "asset/commonlib/database/tree/ContentHandlerCatalogImpl.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "asset/commonlib/database/tree/Catalog.h"

namespace Tessilon {

namespace {

void AssignTrimmedCatalogName(const std::string& text, std::string& name)
{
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

}  // namespace

ContentHandlerCatalogImpl::ContentHandlerCatalogImpl(Catalog* root)
{
    m_stack.push_back(root);
}

ContentHandlerCatalogImpl::~ContentHandlerCatalogImpl() = default;

int ContentHandlerCatalogImpl::characters(std::string_view text)
{
    m_strText.append(text);
    return 0;
}

int ContentHandlerCatalogImpl::startElement(std::string_view qname, std::span<const Xml::SaxAttribute> attributes)
{
    m_strText.clear();

    if (qname == "Catalog" || qname == "Item") {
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
        Current()->items.push_back(std::move(item));
        m_stack.push_back(made);
    } else if (qname == "Parameters") {
        m_pBlockItem = Current();
    } else if (qname == "Parameter") {
        m_strPendingKey.clear();
        m_strPendingValue.clear();
    }
    return 0;
}

int ContentHandlerCatalogImpl::endElement(std::string_view qname)
{
    if (qname == "Catalog" || qname == "Item") {
        if (m_stack.size() > 1)  // the root never leaves the stack
            m_stack.pop_back();
    } else if (qname == "Parameters") {
        m_pBlockItem = nullptr;
    } else if (qname == "Parameter") {
        if (m_pBlockItem && !m_pBlockItem->parameters.Contains(m_strPendingKey))
            m_pBlockItem->parameters[m_strPendingKey] = std::move(m_strPendingValue);
    } else if (qname == "Key") {
        m_strPendingKey = m_strText;
    } else if (qname == "Value") {
        m_strPendingValue = m_strText;
    } else if (qname == "Include") {
        Current()->parameters["Include"] = m_strText;
    } else if (qname == "Equal") {
        Current()->parameters["Equal"] = m_strText;
    }
    return 0;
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

#include "asset/commonlib/database/tree/ContentHandlerCatalogImpl.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <utility>

#include "asset/commonlib/database/tree/Catalog.h"
#include "table/GbkKeyLess.h"

namespace Tessilon {

namespace {

// A catalogue file makes a dozen events an item, and the parser's own code
// is most of what runs between them: what the handler does per event is
// kept to a few short functions, and what files seldom need (trimmed names,
// numbers strtol reads, the root's parameters) lies apart, so that the
// parser's loop and the handler stay in the instruction cache together.

bool IsCatalogNameBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

[[gnu::noinline]] void AssignTrimmedCatalogName(const std::string& text, std::string& name)
{
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        name.clear();
    else
        name.assign(text, first, text.find_last_not_of(blanks) - first + 1);
}

void AssignCatalogName(const std::string& text, std::string& name)
{
    // Names as the files write them, without blanks around, are taken whole.
    // One longer than the string's own buffer is made at its length and
    // moved in: copied in, it would get room for twice that buffer (the
    // string's rule for growing), a larger heap block with every such item.
    if (text.empty() || (!IsCatalogNameBlank(text.front()) && !IsCatalogNameBlank(text.back()))) {
        if (text.size() <= name.capacity())
            name = text;
        else
            name = std::string(text);
    } else {
        AssignTrimmedCatalogName(text, name);
    }
}

// The heap gives the blocks of a read (names, parameters, items) one after
// another out of memory that no block used since the last read was freed,
// and each new cache line of them would make the read wait on memory. The
// lines a few blocks on, where the heap most likely carves its next ones,
// are asked for when a block is made, so that they are in cache when they
// are written. A hint only: it reads and writes nothing, and a wrong guess
// (the heap carving elsewhere) costs the hint and no more.
void PrefetchHeapAfter(const void* block)
{
    constexpr std::uintptr_t kAhead = 512;
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(block) + kAhead;
    __builtin_prefetch(reinterpret_cast<const void*>(at), 1);
    __builtin_prefetch(reinterpret_cast<const void*>(at + 64), 1);
}

[[gnu::noinline]] int CatalogTypeByStrtol(const std::string& text)
{
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return 0;
    return static_cast<int>(value);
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
    return CatalogTypeByStrtol(text);
}

bool FinishCatalogParse(bool parsed, const std::string& readerError, Catalog* root, std::string* error)
{
    if (!parsed)
        root->items.clear();
    if (error)
        *error = parsed ? std::string() : readerError;
    return parsed;
}

// What an element is to the catalogue.
enum CatalogTag : unsigned char {
    kTagOther,
    kTagItem,
    kTagParameters,
    kTagParameter,
    kTagKey,
    kTagValue,
    kTagInclude,
    kTagEqual
};

CatalogTag CatalogTagOf(std::string_view name)
{
    switch (name.size()) {
    case 3:
        return name == "Key" ? kTagKey : kTagOther;
    case 4:
        return name == "Item" ? kTagItem : kTagOther;
    case 5:
        return name == "Value" ? kTagValue : name == "Equal" ? kTagEqual : kTagOther;
    case 7:
        return name == "Catalog" ? kTagItem : name == "Include" ? kTagInclude : kTagOther;
    case 9:
        return name == "Parameter" ? kTagParameter : kTagOther;
    case 10:
        return name == "Parameters" ? kTagParameters : kTagOther;
    default:
        return kTagOther;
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
//
// The texts of the Include and Equal elements wait beside the block until
// the item ends: an element's text always wins (a later one over an earlier,
// over a block parameter of its key before or after it), so only the last of
// each is filed, and files write Include before Equal, the reverse of their
// key order, which filed at once would put every Equal in front of its
// Include, moving the entry there.
struct ContentHandlerCatalogImpl::OpenItem {
    Catalog* item = nullptr;
    std::vector<std::unique_ptr<Catalog>> items;
    std::vector<CatalogEntry> parameters;
    // Buffers of the handler's (see m_buffers), kept for the next item at
    // this depth.
    std::string* include = nullptr;
    std::string* equal = nullptr;
    bool hasInclude = false;
    bool hasEqual = false;

    // A parameter of a block (`fromBlock`) is added, the value moved out of
    // `value` when `take` (else copied), unless the item has its key (an
    // Include or Equal element counts); one of an element is added as a
    // copy of `value`, or gives the key the item has that copy. One function
    // for both: a second copy of the search and the insertion would be more
    // code for the cache to hold.
    [[gnu::noinline]] void Put(std::string_view key, std::string& value, bool fromBlock, bool take = false)
    {
        if (fromBlock && ((hasInclude && GbkKeyLess::Compare(key, "Include") == 0) ||
                          (hasEqual && GbkKeyLess::Compare(key, "Equal") == 0)))
            return;
        if (parameters.capacity() == 0)
            MakeRoom();
        // The place is sought from the back: an item has few keys, and a
        // block of them mostly comes in key order.
        auto at = parameters.end();
        while (at != parameters.begin()) {
            const int order = GbkKeyLess::Compare((at - 1)->first, key);
            if (order < 0)
                break;
            if (order == 0) {
                if (!fromBlock)
                    (at - 1)->second = value;
                return;
            }
            --at;
        }
        if (take)
            parameters.emplace(at, key, std::move(value));
        else
            parameters.emplace(at, key, value);
    }

    void MakeRoom()
    {
        parameters.reserve(2);
        PrefetchHeapAfter(parameters.data());
    }

    // Files the elements' texts. An item with both and no block parameters
    // (most items) gets them straight in key order, Equal first.
    void PutElements()
    {
        using namespace std::string_view_literals;
        if (hasEqual && hasInclude && parameters.capacity() == 0) {
            MakeRoom();
            parameters.emplace_back("Equal"sv, *equal);
            parameters.emplace_back("Include"sv, *include);
        } else {
            if (hasEqual)
                Put("Equal", *equal, false);
            if (hasInclude)
                Put("Include", *include, false);
        }
        hasEqual = false;
        hasInclude = false;
    }
};

ContentHandlerCatalogImpl::ContentHandlerCatalogImpl(Catalog* root)
{
    OpenOneLevelMore();
    m_open[0].item = root;
}

ContentHandlerCatalogImpl::~ContentHandlerCatalogImpl() = default;

void ContentHandlerCatalogImpl::Characters(std::string_view text)
{
    if (m_pTextAt != m_pText) [[unlikely]]
        DetachText();
    m_pText->append(text);
}

[[gnu::cold]] void ContentHandlerCatalogImpl::DetachText()
{
    m_pText->assign(*m_pTextAt);
    m_pTextAt = m_pText;
}

void ContentHandlerCatalogImpl::TakeText(std::string*& buffer)
{
    if (m_pTextAt == m_pText) {
        std::swap(buffer, m_pText);
        m_pTextAt = buffer;
    } else if (m_pTextAt != buffer) {
        buffer->assign(*m_pTextAt);
    }
}

// The pending value emptied; when the text is in its buffer, the text keeps
// that buffer and the value takes the text's.
void ContentHandlerCatalogImpl::ClearPendingValue()
{
    if (m_pTextAt == m_pPendingValue) {
        std::swap(m_pText, m_pPendingValue);
        m_pTextAt = m_pText;
    }
    m_pPendingValue->clear();
}

void ContentHandlerCatalogImpl::StartElement(std::string_view qname, std::span<const Xml::SaxAttribute> attributes)
{
    m_pTextAt = m_pText;
    m_pText->clear();

    const CatalogTag tag = CatalogTagOf(qname);
    if (m_tagDepth < kTagLevels)
        m_tags[m_tagDepth] = tag;
    ++m_tagDepth;
    switch (tag) {
    case kTagItem:
        StartItem(attributes);
        break;
    case kTagParameters:
        m_blockDepth = m_depth;
        break;
    case kTagParameter:
        m_pPendingKey->clear();
        m_pPendingValue->clear();
        break;
    default:
        break;
    }
}

void ContentHandlerCatalogImpl::StartItem(std::span<const Xml::SaxAttribute> attributes)
{
    // Default-initialized: each member of an item has an initializer of its
    // own, and make_unique's value-initialization would first clear the
    // whole item for nothing.
    std::unique_ptr<Catalog> item(new Catalog);
    // The first attribute of a name counts.
    bool named = false;
    bool typed = false;
    for (const Xml::SaxAttribute& attribute : attributes) {
        if (!named && attribute.localName == "Name") {
            AssignCatalogName(attribute.value, item->name);
            named = true;
        } else if (!typed && attribute.localName == "Type") {
            item->type = CatalogTypeValue(attribute.value);
            typed = true;
        }
    }
    Catalog* made = item.get();
    // The root's items go in at once: the root is never finished.
    OpenItem& parent = m_open[m_depth];
    (m_depth == 0 ? parent.item->items : parent.items).push_back(std::move(item));
    if (++m_depth == m_open.size())
        OpenOneLevelMore();
    m_open[m_depth].item = made;
}

void ContentHandlerCatalogImpl::OpenOneLevelMore()
{
    OpenItem& open = m_open.emplace_back();
    open.include = &m_elementBuffers.emplace_back();
    open.equal = &m_elementBuffers.emplace_back();
}

void ContentHandlerCatalogImpl::EndElement(std::string_view qname)
{
    // The reader ends every element it started: the tag is the one its
    // start found (told again from the name past the levels kept, or for
    // an end without a start).
    CatalogTag tag;
    if (m_tagDepth > 0 && m_tagDepth <= kTagLevels) [[likely]]
        tag = static_cast<CatalogTag>(m_tags[m_tagDepth - 1]);
    else
        tag = CatalogTagOf(qname);
    if (m_tagDepth > 0)
        --m_tagDepth;
    switch (tag) {
    case kTagItem:
        if (m_depth > 0)  // the root never leaves the stack
            FinishItem();
        break;
    case kTagParameters:
        m_blockDepth = kNoBlock;
        break;
    case kTagParameter:
        if (m_blockDepth != kNoBlock)
            AddBlockParameter();
        break;
    case kTagKey:
        TakeText(m_pPendingKey);
        break;
    case kTagValue:
        TakeText(m_pPendingValue);
        break;
    case kTagInclude:
    case kTagEqual:
        SetParameter(tag);
        break;
    default:
        break;
    }
}

void ContentHandlerCatalogImpl::AddBlockParameter()
{
    if (m_blockDepth == 0) {
        AddRootBlockParameter();
        return;
    }
    // The value is handed over whether or not the item takes it: a second
    // end of the element (a Parameter inside a Parameter) finds none.
    // The text in the value's buffer is copied, not taken: an element
    // around this one may still read it.
    m_open[m_blockDepth].Put(*m_pPendingKey, *m_pPendingValue, true, m_pTextAt != m_pPendingValue);
    ClearPendingValue();
}

void ContentHandlerCatalogImpl::SetParameter(unsigned char tag)
{
    if (m_depth == 0) {
        SetRootParameter(tag == kTagInclude ? "Include" : "Equal");
        return;
    }
    OpenItem& open = m_open[m_depth];
    if (tag == kTagInclude) {
        TakeText(open.include);
        open.hasInclude = true;
    } else {
        TakeText(open.equal);
        open.hasEqual = true;
    }
}

[[gnu::cold]] void ContentHandlerCatalogImpl::AddRootBlockParameter()
{
    Properties& parameters = m_open[0].item->parameters;
    // A value taken is gone; one the root refuses stays.
    if (parameters.Contains(*m_pPendingKey))
        return;
    std::string& value = parameters[*m_pPendingKey];
    if (m_pTextAt == m_pPendingValue)
        value = *m_pPendingValue;
    else
        value = std::move(*m_pPendingValue);
    ClearPendingValue();
}

[[gnu::cold]] void ContentHandlerCatalogImpl::SetRootParameter(std::string_view key)
{
    m_open[0].item->parameters[std::string(key)] = *m_pTextAt;
}

void ContentHandlerCatalogImpl::FinishItem()
{
    OpenItem& open = m_open[m_depth];
    Catalog* item = open.item;
    if (!open.items.empty()) {
        item->items.assign(std::make_move_iterator(open.items.begin()), std::make_move_iterator(open.items.end()));
        PrefetchHeapAfter(item->items.data());
        open.items.clear();
    }
    if (open.hasInclude || open.hasEqual)
        open.PutElements();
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

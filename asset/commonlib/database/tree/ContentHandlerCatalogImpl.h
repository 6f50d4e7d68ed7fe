#pragma once

// Reads a catalogue file into a Catalog tree under the root the caller
// gives (the root stands for the file: its outermost Catalog elements
// become the root's items).
//
//   <Catalog Name=".." Type="-2">         a catalogue; Item is the same
//     <Parameters>
//       <Parameter><Key>k</Key><Value>v</Value></Parameter>
//     </Parameters>
//     <Include>..</Include> <Equal>..</Equal>
//     <Item Name=".." Type="0"> .. </Item>
//   </Catalog>
//
// Texts are used exactly as they stand (no trimming, line feeds kept), so
// the handler is a sink of the reader's own rather than a ContentHandlerImplBase,
// whose text applies the book's line-feed rule (and whose callbacks would
// cost a second call an event). The callbacks never refuse content: errors
// of the XML itself are the reader's.

#include <cstddef>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "asset/commonlib/TessilonExport.h"
#include "platform/xml/SaxReader.h"

namespace Tessilon {

class Catalog;

class TESSILON_API ContentHandlerCatalogImpl final : public Xml::SaxSink {
public:
    explicit ContentHandlerCatalogImpl(Catalog* root);
    ~ContentHandlerCatalogImpl() override;
    ContentHandlerCatalogImpl(const ContentHandlerCatalogImpl&) = delete;
    ContentHandlerCatalogImpl& operator=(const ContentHandlerCatalogImpl&) = delete;

    void StartElement(std::string_view qname, std::span<const Xml::SaxAttribute> attributes) override;
    void EndElement(std::string_view qname) override;
    void Characters(std::string_view text) override;

    // Reads a whole catalogue file (or its bytes) into the root. A file that
    // cannot be read or is no well-formed XML leaves the root without items
    // and gives false with the reader's error text in `error`.
    static bool ParseFile(const std::string& path, Catalog* root, std::string* error = nullptr);
    static bool ParseBytes(std::string_view bytes, Catalog* root, std::string* error = nullptr);

private:
    // An item being read, with what it gathers until its end tag.
    struct OpenItem;

    // The steps of the callbacks, hidden from the library's exports: the
    // callbacks call them directly, not through the symbol table's stubs,
    // which are more code a dozen times an item.
    [[gnu::visibility("hidden")]] void StartItem(std::span<const Xml::SaxAttribute> attributes);
    [[gnu::visibility("hidden")]] void AddBlockParameter();
    [[gnu::visibility("hidden")]] void SetParameter(unsigned char tag);
    [[gnu::visibility("hidden")]] void FinishItem();
    // What the file's own level (the root) gets, and a level of items
    // deeper than any before: rare, kept off the path of the items.
    [[gnu::visibility("hidden")]] void AddRootBlockParameter();
    [[gnu::visibility("hidden")]] void SetRootParameter(std::string_view key);
    [[gnu::visibility("hidden")]] void OpenOneLevelMore();
    // The text's buffer made `buffer`'s, or the text copied there when it
    // is in another's (see m_buffers).
    [[gnu::visibility("hidden")]] void TakeText(std::string*& buffer);
    [[gnu::visibility("hidden")]] void DetachText();
    [[gnu::visibility("hidden")]] void ClearPendingValue();

    // The open items: the root first, the innermost at m_depth. Entries past
    // m_depth are kept for their buffers, which the next item there reuses.
    std::vector<OpenItem> m_open;
    std::size_t m_depth = 0;
    // What each open element is to the catalogue, the outermost first: told
    // from its name at its start tag, so its end tag needs no second look.
    // As deep as the reader lets files nest by default; an element deeper
    // is told again at its end.
    static constexpr std::size_t kTagLevels = Xml::SaxReader::kDefaultMaxDepth;
    unsigned char m_tags[kTagLevels] = {};
    std::size_t m_tagDepth = 0;
    // The text since the last start tag of any element, the key and value of
    // the open Parameter and each open item's Include and Equal texts, in
    // buffers that change hands: the end of a Key, Value, Include or Equal
    // swaps the text's buffer with that element's, so that the text is taken
    // with no copy and stays readable there (m_pTextAt) until the next start
    // tag, or copies itself back when more text comes first. No two of them
    // are ever one buffer. The buffers live as long as the handler.
    std::string m_buffers[3];
    std::deque<std::string> m_elementBuffers;  // two an item level
    std::string* m_pText = &m_buffers[0];
    std::string* m_pTextAt = m_pText;
    // The depth of the item whose Parameters block is open, kNoBlock outside
    // a block. A parameter of the block is added unless the item has its
    // key: so the first of a key in a block wins, and a key the item had
    // before the block (an Include element) keeps its value.
    static constexpr std::size_t kNoBlock = static_cast<std::size_t>(-1);
    std::size_t m_blockDepth = kNoBlock;
    std::string* m_pPendingKey = &m_buffers[1];
    std::string* m_pPendingValue = &m_buffers[2];
};

}  // namespace Tessilon

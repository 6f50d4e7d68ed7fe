#pragma once

// The SAX reader of the system's XML files, over libxml2's push parser.
// Texts reach the sink as UTF-8; documents declared "gb2312" or "GBK" are
// decoded as GB18030. The reader never touches the network, loads no DTD and
// substitutes no entity: a reference to an entity that the document declares
// is a parse error, so nothing is expanded or fetched.
//
// Errors: a document that is not well-formed, bytes that its encoding cannot
// decode, elements nested deeper than the reader's limit, and a stop
// requested by the sink make Feed/Finish give false and leave the message in
// Error() as "第%d行第%d列: %s" (the sink's own text for a stop it
// requested). libxml2's limits on one name, attribute value or text (10 MB)
// stay in force; a document of any length made of smaller parts reads,
// however it is fed. The depth limit keeps the trees that sinks build shallow
// enough to walk and free; no file of the system nests half as deep.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Export.h"

namespace Xml {

// One attribute as the document names it: the local name, the prefix
// (empty when there is none) and the value with its references decoded.
struct SaxAttribute {
    std::string_view localName;
    std::string_view prefix;
    std::string value;
};

class PLATFORM_API SaxSink {
public:
    virtual ~SaxSink();
    // qname is the qualified name (prefix, ":" and local name).
    virtual void StartElement(std::string_view qname, std::span<const SaxAttribute> attributes) = 0;
    virtual void EndElement(std::string_view qname) = 0;
    virtual void Characters(std::string_view text) = 0;
};

class PLATFORM_API SaxReader {
public:
    // Elements nested deeper than this are refused unless SetMaxDepth says
    // otherwise.
    static constexpr int kDefaultMaxDepth = 256;

    explicit SaxReader(SaxSink& sink);
    ~SaxReader();
    SaxReader(const SaxReader&) = delete;
    SaxReader& operator=(const SaxReader&) = delete;

    // Hands the next bytes of the document to the parser; false once the
    // parse has failed.
    [[nodiscard]] bool Feed(const char* data, std::size_t size);
    // Ends the document; false when it is incomplete or the parse failed.
    [[nodiscard]] bool Finish();
    // The deepest nesting of elements accepted (the root element is depth
    // 1); set before the first Feed.
    void SetMaxDepth(int depth);
    // Called by the sink during a callback: the parse ends with this error.
    void Stop(const std::string& message);
    bool Failed() const;
    const std::string& Error() const;

    // Whole documents.
    [[nodiscard]] static bool ParseBytes(std::string_view bytes, SaxSink& sink, std::string* error = nullptr);
    // A file that cannot be opened fails with the error "无法打开文件 <path>".
    [[nodiscard]] static bool ParseFile(const std::string& path, SaxSink& sink, std::string* error = nullptr);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// Makes "gb2312" and "GBK" name GB18030 in libxml2 (done by the reader and
// the writer before their first use; callable any number of times).
PLATFORM_API void RegisterEncodingAliases();

}  // namespace Xml

/*
 * Passes XML output calls on to an Xml::XmlWriter and makes the first failure final. SetOutput
 * must come first, since it builds the stream adapter and the writer on top of it. Each operation
 * then checks for a writer and for an earlier failure, calls the writer and sends its answer
 * through Result. A caller can therefore test just the last call of a sequence and still learn of
 * an early failure.
 */
#include "table/xml/XmlWriterHelper.h"

#include <algorithm>
#include <cassert>
#include <ostream>

#include "platform/xml/XmlWriter.h"
#include "table/xml/FileStream.h"

bool IFileStream::Write(const char* data, std::size_t size)
{
    if (!m_out)
        return false;
    m_out.write(data, static_cast<std::streamsize>(size));
    return static_cast<bool>(m_out);
}

CXmlWriterHelper::CXmlWriterHelper() = default;

CXmlWriterHelper::~CXmlWriterHelper()
{
    // The writer was built on *m_pStream, so it goes first, while the stream still exists.
    m_pWriter.reset();
    m_pStream.reset();
}

// A recorded failure is not cleared here: a helper that has failed once writes nothing to a new
// output either.
void CXmlWriterHelper::SetOutput(std::ostream& out, bool crlf)
{
    m_pWriter.reset();
    m_pStream = std::make_unique<IFileStream>(out);
    m_pWriter = std::make_unique<Xml::XmlWriter>(*m_pStream, "gb2312", true, crlf);
    if (m_pWriter->Failed())
        Fail(m_pWriter->Error());
}

void CXmlWriterHelper::Fail(const std::string& message)
{
    if (!m_bFailed) {
        m_bFailed = true;
        m_strLastError = message;
    }
}

// Gives false even for ok == true when an earlier failure is recorded.
bool CXmlWriterHelper::Result(bool ok)
{
    if (!ok && m_pWriter)
        Fail(m_pWriter->Error());
    return !m_bFailed;
}

bool CXmlWriterHelper::startDocument()
{
    // Without a writer, Fail sets m_bFailed, so the next test returns before the null pointer is
    // used; the same pair guards the other operations.
    if (!m_pWriter)
        Fail("没有设置XML输出");
    if (m_bFailed)
        return false;
    return Result(m_pWriter->StartDocument());
}

bool CXmlWriterHelper::endDocument()
{
    if (!m_pWriter)
        Fail("没有设置XML输出");
    if (m_bFailed)
        return false;
    return Result(m_pWriter->EndDocument());
}

bool CXmlWriterHelper::StartElement(const char* name)
{
    if (!m_pWriter)
        Fail("没有设置XML输出");
    if (m_bFailed)
        return false;
    return Result(m_pWriter->StartElement(name ? name : ""));
}

// Stops at the first attribute the writer refuses; by then the start tag has already been begun.
template <typename Attributes>
bool CXmlWriterHelper::StartWithAttributes(const char* name, const Attributes& attributes)
{
    if (!StartElement(name))
        return false;
    for (const auto& [key, value] : attributes) {
        if (!Result(m_pWriter->Attribute(key, value)))
            return false;
    }
    return true;
}

bool CXmlWriterHelper::StartElementWithAttributes(const char* name, const std::map<std::string, std::string>& attributes)
{
    return StartWithAttributes(name, attributes);
}

bool CXmlWriterHelper::StartElementWithSortedAttributes(
    const char* name, std::initializer_list<std::pair<std::string_view, std::string_view>> attributes)
{
    return StartElementWithSortedAttributes(name, attributes.begin(), attributes.size());
}

bool CXmlWriterHelper::StartElementWithSortedAttributes(
    const char* name, const std::pair<std::string_view, std::string_view>* attributes, std::size_t count)
{
    // The callers' lists are in order; the tests compare the bytes.
    assert(std::is_sorted(attributes, attributes + count,
                          [](const auto& a, const auto& b) { return a.first < b.first; }));
    if (!m_pWriter)
        Fail("没有设置XML输出");
    if (m_bFailed)
        return false;
    return Result(m_pWriter->StartElement(name ? name : "", attributes, count));
}

// The name is ignored because the writer's EndElement takes none; callers must keep their start
// and end calls paired themselves.
bool CXmlWriterHelper::EndElement(const char*)
{
    if (!m_pWriter)
        Fail("没有设置XML输出");
    if (m_bFailed)
        return false;
    return Result(m_pWriter->EndElement());
}

bool CXmlWriterHelper::Characters(const char* text) { return Characters(std::string(text ? text : "")); }

bool CXmlWriterHelper::Characters(const std::string& text)
{
    if (!m_pWriter)
        Fail("没有设置XML输出");
    if (m_bFailed)
        return false;
    return Result(m_pWriter->Characters(text));
}

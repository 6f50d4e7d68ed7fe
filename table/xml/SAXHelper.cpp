/*
 * Feeds a file or a stream in pieces through a reader whose events go to a ContentHandlerCommon
 * over the register's handlers. Both parse overloads tell the root handler the input size, where
 * it is known, before the first piece, and both end in Finish, which stores the error and lets the
 * root drop its results after a failure. The reader and the content handler live in an inner
 * scope, so they are gone before Finish runs.
 */
#include "table/xml/SAXHelper.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <string>

#include "platform/xml/SaxReader.h"
#include "table/xml/ContentHandlerCommon.h"
#include "table/xml/SAXElementHandler.h"
#include "table/xml/SAXElementHandlerRegister.h"

SAXHelper::SAXHelper(SAXElementHandlerRegister* handlers) : m_pRegister(handlers) {}

SAXHelper::~SAXHelper() = default;

bool SAXHelper::Finish(bool ok, const std::string& error)
{
    m_strLastError = ok ? std::string() : error;
    SAXElementHandler* root = m_pRegister ? m_pRegister->getRootElementHandler() : nullptr;
    if (root) {
        if (!ok)
            root->onParseFailed();
        // Cleared after success and failure alike: the root outlives the parse, and a refusal left
        // on it would still be there for the next parse over the same register.
        root->clearRefusal();
    }
    return ok;
}

void SAXHelper::TellInputSize(std::uint64_t bytes)
{
    if (SAXElementHandler* root = m_pRegister ? m_pRegister->getRootElementHandler() : nullptr)
        root->onInputSize(bytes);
}

bool SAXHelper::parse(const char* path)
{
    std::string error;
    bool ok;
    {
        ContentHandlerCommon handler(m_pRegister);
        Xml::SaxReader reader(handler);
        handler.setReader(&reader);
        if (!path) {
            ok = false;
            error = "无法打开文件 ";
        } else {
            // The file is read here rather than by ParseFile so that the
            // handler can stop the same reader.
            std::ifstream in(path, std::ios::binary);
            if (!in) {
                ok = false;
                error = std::string("无法打开文件 ") + path;
            } else {
                std::error_code failed;
                const std::uintmax_t size = std::filesystem::file_size(path, failed);
                if (!failed)
                    TellInputSize(size);
                char buffer[64 * 1024];
                ok = true;
                while (ok && in) {
                    // The last read usually comes up short and sets the stream's fail state, yet
                    // its gcount bytes are still fed before the loop ends. A file of 70000 bytes
                    // arrives as pieces of 65536 and 4464.
                    in.read(buffer, sizeof buffer);
                    ok = reader.Feed(buffer, static_cast<std::size_t>(in.gcount()));
                }
                if (ok && in.bad()) {
                    reader.Stop(std::string("无法读取文件 ") + path);
                    ok = false;
                }
                ok = ok && reader.Finish();
                if (!ok && error.empty())
                    error = reader.Error();
            }
        }
    }
    return Finish(ok, error);
}

bool SAXHelper::parse(std::istream& in)
{
    std::string error;
    bool ok = true;
    {
        // The whole input first, so that the root learns its size before
        // any element is read.
        std::string bytes;
        char buffer[999];
        while (in) {
            in.read(buffer, sizeof buffer);
            const std::size_t n = static_cast<std::size_t>(in.gcount());
            // With 999 bytes read and the first zero at offset 10, the 10 bytes before it are kept
            // and the other 989 dropped; the next chunk is still read and appended.
            const void* zero = std::memchr(buffer, 0, n);
            bytes.append(buffer, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - buffer) : n);
        }
        TellInputSize(bytes.size());
        ContentHandlerCommon handler(m_pRegister);
        Xml::SaxReader reader(handler);
        handler.setReader(&reader);
        constexpr std::size_t kPiece = 64 * 1024;
        for (std::size_t at = 0; ok && at < bytes.size(); at += kPiece)
            ok = reader.Feed(bytes.data() + at, std::min(kPiece, bytes.size() - at));
        ok = ok && reader.Finish();
        if (!ok)
            error = reader.Error();
    }
    return Finish(ok, error);
}

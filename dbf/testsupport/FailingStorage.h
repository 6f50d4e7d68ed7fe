#pragma once

// A storage for the DBF tests: files in memory whose writes to one chosen
// file fail as on a full disk, to show what a failed write leaves behind.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbf/DbfStorage.h"
#include "dbf/MemoryStorage.h"

namespace DbfTest {

using DbfCore::DfMemoryStorage;
using DbfCore::DfStorage;
using DbfCore::DfStream;

// Files in memory; while a path is set, every write to that file fails as
// on a full disk. A file given a size limit takes writes up to the limit
// and fails on what lies beyond it, the bytes before it written, as a disk
// that fills up.
class FailingStorage : public DfStorage {
public:
    void FailWritesTo(std::string path) { m_failing = std::move(path); }
    void LimitSize(std::string path, std::uint64_t bytes)
    {
        m_limited = std::move(path);
        m_limit = bytes;
    }
    DfMemoryStorage& Inner() { return m_inner; }

    std::unique_ptr<DfStream> OpenExclusive(const std::string& path, FileException::Cause& cause) override
    {
        std::unique_ptr<DfStream> stream = m_inner.OpenExclusive(path, cause);
        if (!stream)
            return stream;
        return std::make_unique<Stream>(std::move(stream), *this, path);
    }
    std::string Find(const std::string& path) override { return m_inner.Find(path); }
    bool Replace(const std::string& path, std::string_view bytes, std::string& error) override
    {
        if (path == m_failing) {
            error = "disk full";
            return false;
        }
        return m_inner.Replace(path, bytes, error);
    }
    bool ReplaceTogether(const std::vector<Image>& files, std::string& failed, std::string& error) override
    {
        for (const Image& file : files) {
            if (file.path == m_failing) {
                failed = file.path;
                error = "disk full";
                return false;
            }
        }
        return m_inner.ReplaceTogether(files, failed, error);
    }

private:
    class Stream : public DfStream {
    public:
        Stream(std::unique_ptr<DfStream> inner, FailingStorage& owner, std::string path)
            : m_stream(std::move(inner)), m_owner(owner), m_path(std::move(path))
        {
        }
        std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t size) override
        {
            return m_stream->ReadAt(offset, buffer, size);
        }
        void WriteAt(std::uint64_t offset, const void* data, std::size_t size) override
        {
            Check();
            if (m_path == m_owner.m_limited && offset + size > m_owner.m_limit) {
                if (offset < m_owner.m_limit)
                    m_stream->WriteAt(offset, data, static_cast<std::size_t>(m_owner.m_limit - offset));
                throw FileException(FileException::diskFull, m_path, "disk full");
            }
            m_stream->WriteAt(offset, data, size);
        }
        std::uint64_t GetLength() override { return m_stream->GetLength(); }
        void SetLength(std::uint64_t length) override
        {
            Check();
            m_stream->SetLength(length);
        }
        void Flush() override { m_stream->Flush(); }

    private:
        void Check()
        {
            if (m_path == m_owner.m_failing)
                throw FileException(FileException::diskFull, m_path, "disk full");
        }
        std::unique_ptr<DfStream> m_stream;
        FailingStorage& m_owner;
        std::string m_path;
    };

    DfMemoryStorage m_inner;
    std::string m_failing;
    std::string m_limited;
    std::uint64_t m_limit = 0;
};

}  // namespace DbfTest

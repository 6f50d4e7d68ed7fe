/*
 * Bodies of the progress callback, the archive exception and the memory buffer; the callback's
 * counters belong to one entry, so Init must run before its first block.
 */
#include "platform/zip/ZipCallback.h"

#include "platform/zip/ZipException.h"
#include "platform/zip/ZipMemFile.h"

CZipCallback::~CZipCallback() = default;

void CZipActionCallback::Init(const char* fileInArchive, const char* externalFile)
{
    // Assigning a null pointer to std::string is undefined, so null becomes empty.
    m_szFileInZip = fileInArchive ? fileInArchive : "";
    m_szExternalFile = externalFile ? externalFile : "";
    m_uTotalToProcess = 0;
    m_uProcessed = 0;
}

void CZipActionCallback::SetTotal(std::uint64_t total) { m_uTotalToProcess = total; }

void CZipActionCallback::CallbackEnd() {}

bool CZipActionCallback::operator()(std::uint64_t block)
{
    // Counted before Notify, which thus sees this block included: after 4096, a block of 100 gives
    // 4196.
    m_uProcessed += block;
    return Notify(static_cast<std::int64_t>(block));
}

CZipException::CZipException(Cause cause, const std::string& text, const std::string& fileName)
    : std::runtime_error(text), m_iCause(cause), m_szFileName(fileName)
{
}

CZipMemFile::CZipMemFile(std::size_t growBy) { m_data.reserve(growBy); }

void CZipMemFile::Write(const void* data, std::size_t size) { m_data.append(static_cast<const char*>(data), size); }

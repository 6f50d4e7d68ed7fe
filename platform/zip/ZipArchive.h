#pragma once

// A zip archive over libzip, offering the calls the writers and readers of
// packages make.
//
// Writing: Open with zipCreate makes a new archive in memory; AddNewFile
// lists entries (files are read only when the archive is closed); Close
// writes the whole archive into a temporary file beside the target and
// renames it over the target, which keeps the mode of a file it replaces.
// A failure or a cancel removes the temporary file and leaves a file
// already at the path as it was. The action callback
// is told about each entry while Close writes it.
//
// Names: the caller gives UTF-8 names with "/" between their parts and a
// trailing "/" for a folder entry; they are stored as GBK bytes with flag
// bit 11 clear, as old installations read them. A name holding "\" (which
// readers take as a separator) or that cannot be written in GBK is
// refused.
//
// Reading: Open with zipOpenReadOnly; GetCount, GetFileInfo; ExtractFile
// refuses an unsafe entry before it writes anything (see there).
//
// Every failure throws CZipException.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Export.h"

class CZipActionCallback;
class CZipCallback;
class CZipMemFile;

// What GetFileInfo tells of an entry.
class PLATFORM_API CZipFileHeader {
public:
    // The decoded name (UTF-8): bit 11 set means it was stored as UTF-8,
    // clear means GBK.
    const std::string& GetFileName() const { return m_fileName; }
    bool IsDirectory() const { return m_bDirectory; }
    // A symbolic link stored by a Unix host.
    bool IsSymLink() const { return m_bSymLink; }
    std::uint64_t m_uUncomprSize = 0;
    std::uint64_t m_uComprSize = 0;

private:
    friend class CZipArchive;
    std::string m_fileName;
    bool m_bDirectory = false;
    bool m_bSymLink = false;
};

class PLATFORM_API CZipArchive {
public:
    enum OpenMode { zipOpenReadOnly = 1, zipCreate = 2, zipCreateSpan = 3 };

    CZipArchive();
    ~CZipArchive();
    CZipArchive(const CZipArchive&) = delete;
    CZipArchive& operator=(const CZipArchive&) = delete;

    // zipCreateSpan writes one whole archive too (archives are never
    // spanned). volumeSize is ignored.
    void Open(const std::string& path, int mode = zipCreate, int volumeSize = 0);
    // Written archives: writes and renames; with afterException nonzero the
    // archive is dropped instead and nothing at the path changes. Read
    // archives are closed. Closing a closed archive does nothing.
    void Close(int afterException = 0, bool updateTimeStamp = false);
    bool IsClosed() const;

    // Lists the file (its size now) or, for a folder path, a folder entry
    // under nameInZip; a trailing "/" is added to a folder's name. level -1
    // is zlib's default level (6), 0 stores. Links are refused: a package never
    // carries one. Returns true; failures throw.
    bool AddNewFile(const std::string& path, const std::string& nameInZip, int level = -1, int smartness = 7,
                    unsigned long bufferSize = 65536);
    // The same under a name taken as given, for a peer outside the system
    // that reads other names: "\\" stays a character of the name and a
    // folder entry gets no trailing "/". The name is still stored as GBK.
    bool AddNewFileAsGiven(const std::string& path, const std::string& nameInZip, int level = -1);
    // An entry from memory; the bytes are copied.
    bool AddNewFile(const CZipMemFile& file, const std::string& nameInZip, int level = -1, int smartness = 7,
                    unsigned long bufferSize = 65536);
    // Drops the entry added last (after a failed add). Nothing is
    // half-written here, since bytes are written only by Close.
    void CloseNewFile(bool afterException = false);

    int GetCount(bool onlyFiles = false) const;
    bool GetFileInfo(CZipFileHeader& header, int index) const;
    // Writes entry index into folder: with fullPath under its stored path
    // (folders made as needed), else by its last part alone, or as newName
    // when that is given. Refused with "文件名不安全：%s" before anything is
    // written when the decoded name (both "\" and "/" separate) is empty,
    // starts with "/" or a drive ("C:"), has a ".." part or a control
    // character, or the entry is a link. The file is written under a
    // temporary name and renamed when complete; a read or CRC error removes
    // it. Folders are made without following a link found on the way.
    bool ExtractFile(int index, const std::string& folder, bool fullPath = true, const char* newName = nullptr,
                     unsigned long bufferSize = 65536);
    // Names a folder that nobody sees before the extraction is done and put
    // in place whole (a fresh folder of mkdtemp): extractions into it write
    // each file under its own name, which a failure removes, without the
    // temporary name and the rename. An empty folder clears it.
    void SetPrivateFolder(const std::string& folder);

    // The callback gets the actions of mask; null detaches.
    void SetCallback(CZipActionCallback* callback = nullptr, int mask = 0x7FF);
    void SetSpanCallback(CZipCallback* callback) { m_pSpanCallback = callback; }

    struct Impl;

private:
    std::unique_ptr<Impl> m_pImpl;
    CZipCallback* m_pSpanCallback = nullptr;
};

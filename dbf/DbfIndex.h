#pragma once

// MnDbfIndex: the persistent key index of a keyed table, one CBTree that maps
// each record's key to its record number, kept in memory while the table is
// open and stored in the index file <folder>/<name>.tdx (the tree file of
// CBTree). Key changes reach the file only at Flush and Close.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/BTree.h"
#include "dbf/DbfExport.h"

DBF_CORE_BEGIN

class DfStorage;

class DBF_API MnDbfIndex {
public:
    MnDbfIndex();
    // The index file is read and written through the storage (the file
    // system unless set), which must outlive the index.
    void SetStorage(DfStorage& storage) { m_pStorage = &storage; }
    // Frees the tree without writing it.
    virtual ~MnDbfIndex();
    MnDbfIndex(const MnDbfIndex&) = delete;
    MnDbfIndex& operator=(const MnDbfIndex&) = delete;

    // Starts an empty index for <folder>/<name>.tdx that never allows
    // duplicate keys; the three texts and the last argument have no effect.
    // 0 for a key length outside 1..240, more than 6 owner values or a name
    // that would leave the folder.
    int Create(const std::string& folder, std::string name, const std::string& unused1,
               const std::string& unused2, const std::string& unused3, std::vector<std::uint32_t>& values,
               int keyLength, int unused4);
    // Loads <folder>/<name>.tdx and hands back its owner values; 0 when the
    // file is missing or malformed (the tree is then empty and not set up).
    int Open(const std::string& folder, const std::string& name, const std::string& unused,
             std::vector<std::uint32_t>& values);
    // Both write the tree to the index file; 0 when it cannot be written.
    int Close();
    int Flush();
    void ResetIndex();

    // The current record number becomes the given one whatever the result.
    int AddKey(std::string_view key, int recNo);
    int RemoveKey(std::string_view key);
    int ModifyKey(std::string_view oldKey, std::string_view newKey);
    int Find(std::string_view key);
    int FindFirst(std::string_view prefix, std::string& key);
    int FindNext(std::string& key);
    // CBTree::ForEachEntry; GetRecordNumber stays as it is.
    void ForEachEntry(const std::function<bool(std::string_view key, int recNo)>& visit) const
    {
        m_tree.ForEachEntry(visit);
    }
    int GetKeyCount();
    int GetSubKeyCount(std::string_view prefix);

    // The record number of the key last added or found.
    int GetRecordNumber() const { return m_nCurRecord; }
    const std::string& GetIndexFileName() const { return m_strFileName; }
    int GetPermitRepeat() const { return m_bPermitRepeat; }
    // Grows at every change of which key leads to which record: a key added,
    // removed or renamed, a tree made, loaded or emptied. A reader that keeps
    // the record numbers it found tells by it whether they still hold.
    std::uint64_t GetChangeCount() const { return m_nChanges; }

private:
    static std::string FileNameOf(const std::string& folder, const std::string& name);
    int Save();

    CBTree m_tree;
    DfStorage* m_pStorage;
    std::string m_strFileName;
    int m_bPermitRepeat = 0;
    int m_nCurRecord = 0;
    std::uint64_t m_nChanges = 0;
};

DBF_CORE_END

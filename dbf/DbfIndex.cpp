/*
 * Wraps one key tree with a file name, a current record number and a change counter. Open or
 * Create sets the tree up, key calls then work on it in memory alone, and Save writes it out
 * whole. Calls that may alter the tree raise the counter first, even when they then fail; lookups
 * leave it alone.
 */
#include "dbf/DbfIndex.h"

#include "dbf/DbfStorage.h"
#include "platform/fs/Path.h"

DBF_CORE_BEGIN

MnDbfIndex::MnDbfIndex() : m_pStorage(&DfStorage::Files()) {}
MnDbfIndex::~MnDbfIndex() = default;

std::string MnDbfIndex::FileNameOf(const std::string& folder, const std::string& name)
{
    return Path::Join(folder, name + ".tdx");
}

int MnDbfIndex::Create(const std::string& folder, std::string name, const std::string&, const std::string&,
                       const std::string&, std::vector<std::uint32_t>& values, int keyLength, int)
{
    // Counted before the name check, since a refused name empties the tree as well.
    ++m_nChanges;
    if (!Path::IsSafeName(name)) {
        m_tree.ResetBTree();
        return 0;
    }
    m_strFileName = FileNameOf(folder, name);
    m_bPermitRepeat = 0;
    return m_tree.SetInfo(keyLength, values, 0);
}

int MnDbfIndex::Open(const std::string& folder, const std::string& name, const std::string&,
                     std::vector<std::uint32_t>& values)
{
    ++m_nChanges;
    if (!Path::IsSafeName(name)) {
        m_tree.ResetBTree();
        return 0;
    }
    m_strFileName = FileNameOf(folder, name);
    std::string found = m_pStorage->Find(m_strFileName);
    FileException::Cause cause = FileException::none;
    // A file held by another opener ends like a missing one: the cause is dropped and the caller
    // sees 0.
    std::unique_ptr<DfStream> file = found.empty() ? nullptr : m_pStorage->OpenExclusive(found, cause);
    if (!file) {
        m_tree.ResetBTree();
        return 0;
    }
    // The tree reads the file block by block into its nodes; a read error
    // refuses the index like a damaged one.
    try {
        const CBTree::ImageReader read = [&file](std::uint64_t offset, void* buffer, std::size_t size) {
            return file->ReadAt(offset, buffer, size);
        };
        // The stream closes on return, so the file is locked only while it loads. Save depends on
        // that, since Replace refuses a file that an opener still holds.
        return m_tree.ReadImage(file->GetLength(), read, values, &m_bPermitRepeat);
    } catch (const FileException&) {
        m_tree.ResetBTree();
        return 0;
    }
}

// The whole tree goes to a temporary file that replaces the index file, so
// a failed save leaves the old index.
int MnDbfIndex::Save()
{
    std::string bytes;
    if (m_strFileName.empty() || !m_tree.WriteImage(bytes))
        return 0;
    // Looked up again so that a file whose name differs only in case is replaced under its own
    // spelling: with Stock.tdx on disk, saving stock.tdx puts no second file beside it.
    std::string found = m_pStorage->Find(m_strFileName);
    std::string error;
    return m_pStorage->Replace(found.empty() ? m_strFileName : found, bytes, error) ? 1 : 0;
}

// Saves and does nothing more: the tree and the file name stay, so lookups still work afterwards.
int MnDbfIndex::Close() { return Save(); }
int MnDbfIndex::Flush() { return Save(); }
void MnDbfIndex::ResetIndex()
{
    ++m_nChanges;
    m_tree.ResetBTree();
}

// A change is counted whatever its result: one that fails may have changed
// the tree on its way.
int MnDbfIndex::AddKey(std::string_view key, int recNo)
{
    ++m_nChanges;
    m_nCurRecord = recNo;
    return m_tree.AddKey(key, recNo);
}

int MnDbfIndex::RemoveKey(std::string_view key)
{
    ++m_nChanges;
    return m_tree.DeleteKey(key);
}

int MnDbfIndex::ModifyKey(std::string_view oldKey, std::string_view newKey)
{
    ++m_nChanges;
    return m_tree.ModifyKey(oldKey, newKey);
}

int MnDbfIndex::Find(std::string_view key)
{
    // A local takes the result so that a miss leaves the current record alone: after record 7 was
    // found, a failed Find still leaves GetRecordNumber at 7.
    int recNo = 0;
    if (!m_tree.LookUp(key, recNo))
        return 0;
    m_nCurRecord = recNo;
    return 1;
}

int MnDbfIndex::FindFirst(std::string_view prefix, std::string& key)
{
    int recNo = 0;
    if (!m_tree.FindFirst(prefix, key, recNo))
        return 0;
    m_nCurRecord = recNo;
    return 1;
}

int MnDbfIndex::FindNext(std::string& key)
{
    int recNo = 0;
    if (!m_tree.FindNext(key, recNo))
        return 0;
    m_nCurRecord = recNo;
    return 1;
}

int MnDbfIndex::GetKeyCount() { return m_tree.GetKeyNum(); }
int MnDbfIndex::GetSubKeyCount(std::string_view prefix) { return m_tree.GetKeyCount(prefix); }

DBF_CORE_END

#pragma once

// Unpacking a whole task folder from an archive (a task backup ".abk" or a
// task-parameter file ".apr"): every entry name is checked before anything
// is written, the entries go into a fresh folder beside the destination,
// and only a complete unpack is put in place, so a bad archive, a full disk
// or a cancel leaves the old task folder as it was.

#include <string>

class CZipActionCallback;
class CZipArchive;

namespace TaskArchive {

enum class Layout {
    Ok,
    Empty,      // no entries
    Malformed,  // entry 0 no folder, an unsafe name, a link, an entry outside the root
};

// Checks the entry list of an archive open for reading: entry 0 is a
// folder of one plain name (the root), every other entry is safe (no empty
// name, no absolute or drive name, no ".." part, no control character, no
// link; "\" and "/" both separate) and lies under the root. root gets the
// root's name without separators.
Layout CheckLayout(const CZipArchive& zip, std::string& root);

// A fresh folder (mode 0700) made in parent, so that renames out of it stay
// on one file system; removed with all it holds when the object goes unless
// Release was called.
class FreshFolder {
public:
    // Empty Path() when the folder could not be made; error then says why.
    FreshFolder(const std::string& parent, std::string& error);
    ~FreshFolder();
    FreshFolder(const FreshFolder&) = delete;
    FreshFolder& operator=(const FreshFolder&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    int m_fd = -1;  // held while the folder is in use (TempLeftovers)
};

// Extracts every entry under its stored path into folder, a FreshFolder's,
// which nobody sees before it is put in place whole (the files go in under
// their own names); the callback is attached to the archive meanwhile.
// False with the library's text in error (an unsafe entry, a read error, a
// full disk, a cancelled callback).
bool ExtractAll(CZipArchive& zip, const std::string& folder, CZipActionCallback* callback, std::string& error);

// Puts the unpacked folder fresh in target's place (FolderSwap::Replace);
// the old content goes; fresh must lie in a FreshFolder. False with the reason; target is then as it was.
bool ReplaceFolder(const std::string& fresh, const std::string& target, std::string& error);

// Moves every file and folder of from into target (made when missing),
// replacing files of the same name and keeping target's others. False with
// the reason at the first failure.
bool MergeFolder(const std::string& from, const std::string& target, std::string& error);

// The first file of folder whose name ends in ".kvt" without ASCII case, by
// the byte order of the names; empty when there is none.
std::string FindTaskFile(const std::string& folder);

}  // namespace TaskArchive

/*
 * Lets the template's loader read plain DBF files as if they were keyed tables. OpenSources gives
 * each source table a one-record table in memory, and the loader works with that window alone.
 * Moving through a source moves the file behind it and then copies the file's record into the
 * window, or puts the window past its end when no record fits. m_plain owns the pairs and finds
 * them by the window's address; the loader's source map holds bare pointers into it, so both must
 * be emptied together.
 */
#include "plugins/wennecot/DbfImportConverter.h"

#include <cstring>
#include <exception>

#include "dbf/Database.h"
#include "dbf/DbaseFile.h"
#include "dbf/MemoryStorage.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"

namespace Wennecot {

// A plain DBF file seen by the formula engine as a keyed table: a table in
// memory with the file's fields (names upper-cased, memo fields as blank
// text) and one record, into which the file's current record is copied.
// Past the file's end the window is moved past its record, so its fields
// read as empty.
struct CDataConverter::PlainSource {
    DfDbaseFile file;
    // Must stay declared before window, which is built on it and has to be destroyed first.
    DfMemoryStorage storage;
    MnDatabase window{storage};
    // Negative while no key field is known; key reads then give empty text and positioning finds
    // no record.
    int keyField = -1;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> memoRanges;  // window offset, length

    bool Open(const std::string& path, std::string& failure)
    {
        if (file.OpenDBF(path) != 1) {
            failure = file.GetLastError();
            return false;
        }
        std::vector<DBASE_FIELD> fields;
        std::uint32_t offset = 0;
        for (int i = 0; i < file.GetFieldCount(); ++i) {
            DBASE_FIELD field = file.GetFields()[i];
            const std::string upper = Text::AsciiUpper(std::string(field.Name()));
            std::memset(field.name, 0, sizeof field.name);
            // Copies at most one byte less than the array, so the zeros set above still end a long
            // name.
            std::memcpy(field.name, upper.data(), std::min(upper.size(), sizeof field.name - 1));
            if (field.type == 'M') {
                field.type = 'C';
                memoRanges.emplace_back(offset, field.length);
            }
            // Fields are packed from 0 without the deletion flag that opens a dBASE record.
            // Lengths 6 and 12 give offsets 0 and 6, with ZVWINDOW at 18. Show relies on this
            // layout to copy a record in one piece.
            field.displacement = offset;
            offset += field.length;
            fields.push_back(field);
        }
        // The keyed table needs a key, and the file may have no fitting one, so a one-byte field
        // is added. It comes last to leave the offsets of the file's fields alone.
        DBASE_FIELD row = MakeEmptyField();
        std::memcpy(row.name, "ZVWINDOW", 8);
        row.type = 'C';
        row.length = 1;
        row.displacement = offset;
        fields.push_back(row);
        if (!window.Create("window", "SOURCE", fields.data(), static_cast<long>(fields.size()), {"ZVWINDOW"}) ||
            !window.AddRecord("", ""))
            return Fail(failure);
        window.SetFieldValue(static_cast<int>(fields.size()) - 1, std::string("1"));
        if (!window.Update() || !window.MoveFirst())
            return Fail(failure);
        return true;
    }

    // Returns false in each case, so that Open can fail and set the text in one statement.
    bool Fail(std::string& failure)
    {
        failure = window.GetLastError().empty() ? Format("打开文件%s失败!", file.GetFileName().c_str())
                                                : window.GetLastError();
        return false;
    }

    // The window shows the file's current record.
    void Show()
    {
        // After Hide the window stands past its record, where fields read as empty; it has to be
        // back on the record before the bytes are replaced.
        if (window.IsEOF())
            (void)window.MoveFirst();
        const unsigned char* record = file.GetCurrentRecord(0);
        std::vector<unsigned char>& bytes = window.Fixed();
        if (!record || bytes.empty())
            return;
        // The file's record length counts the deletion flag, which is skipped: 19 bytes give 18 to
        // copy. The window's last byte is kept out of the copy because the key lies behind the
        // file's fields.
        const std::size_t n = std::min(bytes.size() - 1, static_cast<std::size_t>(file.GetRecordLength() - 1));
        std::memcpy(bytes.data(), record + 1, n);
        // Has to follow the copy, which brings in the memo fields' raw bytes from the file.
        for (const auto& [at, length] : memoRanges)
            std::memset(bytes.data() + at, ' ', length);
    }

    // With a single record, one step beyond the last is past the end. The bytes stay, and the next
    // Show brings the window back.
    void Hide()
    {
        (void)window.MoveLast();
        (void)window.MoveNext();
    }
};

// Both are defined here because the map's unique_ptr needs the complete PlainSource to destroy it,
// and the header only declares that type.
CDataConverter::CDataConverter() = default;
CDataConverter::~CDataConverter() = default;

CDataConverter::PlainSource* CDataConverter::Plain(MnDatabase& table)
{
    auto found = m_plain.find(&table);
    return found == m_plain.end() ? nullptr : found->second.get();
}

// Returns 0 when every named source is open. On the first failure it returns 1 with the reason in
// failure and closes all sources in the map, those opened earlier included.
int CDataConverter::OpenSources(ZvTemplate::CTableMapping& table, SourceMap& sources,
                                const std::string& sourceFolder, std::string& failure)
{
    for (const std::string& name : SourceNames(table)) {
        if (sources.count(name))
            continue;
        auto source = std::make_unique<PlainSource>();
        bool opened = false;
        // A name that is no plain file name would leave the chosen folder.
        if (!ZvTemplate::IsPlainFileName(name + ".dbf")) {
            failure = Format("打开文件%s失败!", (sourceFolder + "/" + name + ".dbf").c_str());
        } else {
            // An exception from listing the folder or opening the file becomes the failure text,
            // so it ends like any other file that does not open.
            try {
                // "T1" names the file T01.dbf as it names the task's T01.
                const std::string title =
                    ZvTemplate::ResolveTableName(ZvTemplate::FolderFileTitles(sourceFolder, ".dbf"), name);
                opened = source->Open(ZvTemplate::FindInFolder(sourceFolder, title + ".dbf"), failure);
            } catch (const std::exception& e) {
                failure = e.what();
            }
        }
        if (!opened) {
            CloseSources(sources);
            return 1;
        }
        source->keyField = source->file.GetFieldOrder(m_mainCodeSource);
        // The bare pointer stays good after the move below: the unique_ptr changes hands, but the
        // object it points to keeps its address.
        sources[name] = &source->window;
        m_plain[&source->window] = std::move(source);
    }
    return 0;
}

void CDataConverter::CloseSources(SourceMap& sources)
{
    // Erasing from m_plain destroys the window, so the pointers in sources are dead until the
    // clear that ends this method.
    for (auto& [name, table] : sources)
        if (auto found = m_plain.find(table); found != m_plain.end()) {
            found->second->file.CloseDBF();
            m_plain.erase(found);
        }
    sources.clear();
}

bool CDataConverter::FirstSourceRecord(MnDatabase& table)
{
    PlainSource* plain = Plain(table);
    if (!plain || plain->file.MoveFirst() != 1)
        return false;
    plain->Show();
    return true;
}

bool CDataConverter::NextSourceRecord(MnDatabase& table)
{
    PlainSource* plain = Plain(table);
    // The end is tested apart from the result, since a step may succeed and still land past the
    // last record. On false the window keeps showing the record before.
    if (!plain || plain->file.MoveNext() != 1 || plain->file.IsEOF())
        return false;
    plain->Show();
    return true;
}

std::string CDataConverter::SourceKeyOf(MnDatabase& table)
{
    std::string key;
    PlainSource* plain = Plain(table);
    if (plain && plain->keyField >= 0)
        plain->file.GetFieldValue(plain->keyField, key);
    return key;
}

// Puts a second source on the record of the unit being loaded. If the key field is unknown or
// holds no such key, file and window both go past their end, so that no other unit's values are
// read.
void CDataConverter::PositionSource(MnDatabase& table, const std::string& sourceKey)
{
    PlainSource* plain = Plain(table);
    if (!plain)
        return;
    if (plain->keyField >= 0 &&
        plain->file.FindFirst(std::string(plain->file.GetFields()[plain->keyField].Name()), sourceKey) == 1) {
        plain->Show();
        return;
    }
    (void)plain->file.MoveEnd();
    (void)plain->file.MoveNext();
    plain->Hide();
}

}  // namespace Wennecot

/*
 * Asks the user for a target file and writes grid tables into it, the format being picked from the
 * extension of the chosen name. The workbook and XML branches take the whole list, the two text
 * branches a single table. XML and text are first built whole in memory and then handed to
 * WriteWholeFile, which tells the user of a failure; the workbook goes through CTableBrackmere
 * instead. The unit manager has to be set before saving, as it is passed on to the workbook and
 * text writers.
 */
#include "asset/commonlib/grid/TableToSave.h"

#include <sstream>

#include "asset/commonlib/grid/ShownCellText.h"
#include "asset/commonlib/grid/TableBrackmere.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/xml/XMLZelkorBook.h"

namespace Tessilon {

namespace {

const char* const kSaveFilter = "Excel 文件(*.xlsx)|*.xlsx|文本文件(制表符分割)(*.txt)|*.txt|CSV (逗号分割)(*.csv)|*.csv||";

// The extension after the last point of the file name, as typed.
std::string ExtensionOf(const std::string& path)
{
    // A point in a folder name does not count: "/data.v2/report" has its last slash at 8 and its
    // last point at 5, so the result is empty. "report." gives an empty string too, since substr
    // may start at the very end.
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot + 1);
}

// A comma-separated field as RFC 4180 writes it.
std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        // A quote inside the field is doubled, so a"b comes out as "a""b".
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// Writes the bytes through a temporary file beside the target; false after
// the message of the failure, the old file left as it was.
bool WriteWholeFile(const std::string& path, const std::string& bytes)
{
    // Still false after a failed Save, it means the callback was not reached, and the message then
    // speaks of opening the file rather than of saving it.
    bool begun = false;  // the temporary file was made
    const bool saved = AtomicFile::Save(path, [&](std::ostream& out) {
        begun = true;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // The stream's state is the callback's answer, so a failed write is passed on to Save.
        return static_cast<bool>(out);
    });
    if (!saved)
        MessageBox(begun ? Format("保存文件%s失败!", path.c_str()) : Format("不能打开文件:%s", path.c_str()), {},
                   MB_OK | MB_ICONERROR);
    return saved;
}

}  // namespace

TableToSave::~TableToSave() = default;

int TableToSave::SaveFile(std::vector<CTable*>& tables, int index, IProperties* properties,
                          ZelkorTable::DictionFactory* dictions, IScript* script)
{
    FileDialogRequest request;
    request.open = false;
    request.defaultExt = "xlsx";
    request.filter = kSaveFilter;
    std::string path;
    if (!GetFileName(request, path))
        return 0;
    // The index matters to the text formats alone. Out of range it leaves table null, and SaveText
    // then returns 0 without writing.
    CTable* table = index >= 0 && index < static_cast<int>(tables.size()) ? tables[static_cast<std::size_t>(index)]
                                                                          : nullptr;
    const std::string extension = ExtensionOf(path);
    if (extension == "xlsx" || extension == "xls")
        SaveExcel(path, tables);
    else if (extension == "txt")
        SaveText(path, table, '\t');
    else if (extension == "csv")
        SaveText(path, table, ',');
    else
        SaveXMLFile(path, tables, properties, dictions, script);
    return 1;
}

int TableToSave::SaveXMLFile(const std::string& path, std::vector<CTable*>& tables, IProperties* properties,
                             ZelkorTable::DictionFactory* dictions, IScript* script)
{
    CWaitCursor wait;
    nsXMLZelkorBook::XMLZelkorBook book;
    book.Init(tables, properties, dictions, script);
    std::ostringstream out;
    // Serialising into memory first means that a failure here comes before the target is touched.
    if (!book.WriteXML(&out)) {
        MessageBox(Format("保存文件%s失败!", path.c_str()), {}, MB_OK | MB_ICONERROR);
        return 0;
    }
    return WriteWholeFile(path, out.str()) ? 1 : 0;
}

int TableToSave::SaveExcel(const std::string& path, std::vector<CTable*>& tables)
{
    CTableBrackmere brackmere;
    brackmere.SetUnitManager(m_pUnits);
    brackmere.SaveTablesAsExcelFile(tables, path);
    // The export returns nothing, so this 1 says that it was run, not that a file was written.
    return 1;
}

int TableToSave::SaveText(const std::string& path, CTable* table, char separator)
{
    if (!table)
        return 0;
    CWaitCursor wait;
    return WriteWholeFile(path, TextOf(*table, separator, m_pUnits)) ? 1 : 0;
}

std::string TableToSave::TextOf(const CTable& table, char separator, IUnit* units)
{
    const int rows = table.GetRowCount();
    const int columns = table.GetColumnCount();
    std::string text;
    std::string line;
    for (int row = 0; row < rows; ++row) {
        if (table.IsRowHidden(row))
            continue;
        line.clear();
        for (int column = 0; column < columns; ++column) {
            if (table.IsColHidden(column))
                continue;
            const CCell* cell = table.GetCellPtr(row, column);
            if (cell && cell->IsEffective()) {
                const std::string value = ShownCellText(table, row, column, units);
                line += separator == ',' ? CsvField(value) : value;
            }
            // The test is against the table's last column, not the last shown one: with three
            // columns and the third hidden, a CSV row reads a,b, with a trailing comma.
            if (column != columns - 1)
                line += separator;
        }
        text += Text::Utf8ToGbk(line);
        text += "\r\n";
    }
    return text;
}

}  // namespace Tessilon

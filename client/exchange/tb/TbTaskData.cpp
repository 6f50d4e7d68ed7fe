/*
 * Gives the TB code its view of the open task: paths in the task folder, the main table behind the
 * cover, and fields of the current record. A field read by name is first turned into a field
 * order, so a loop over many records can look the name up once and pass the order.
 */
#include "client/exchange/tb/TbTaskData.h"

#include "client/document/QuorbinDoc.h"
#include "dbf/Database.h"
#include "platform/fs/Path.h"
#include "platform/text/Text.h"
#include "report/database/FhDBFDatabase.h"

std::string TbTaskFile(CQuorbinDoc& document, const char* name)
{
    return Path::Resolve(Path::Join(document.GetTaskDir(), name)).string();
}

MnDatabase* TbCoverDbf(CQuorbinDoc& document)
{
    CFhDBFDatabase* database = document.GetCurrentDatabase();
    TableDBFDatabase* cover = database ? database->GetCoverTableDatabase() : nullptr;
    return cover ? cover->GetMainDatabase() : nullptr;
}

int TbFieldOrder(MnDatabase& table, const std::string& name)
{
    if (name.empty())
        return -1;
    const std::string upper = Text::AsciiUpper(name);
    const int order = table.GetFieldOrderFromName(upper);
    // The ten-byte cut is tried second, so a match of the full name wins over a shortened one.
    return order >= 0 ? order : table.GetFieldOrderFromName(Text::GbkTruncate(upper, 10));
}

std::string TbFieldText(MnDatabase& table, const std::string& name)
{
    return TbFieldText(table, TbFieldOrder(table, name));
}

std::string TbFieldText(MnDatabase& table, int order)
{
    std::string value;
    // The -1 of an unknown name ends here as empty text.
    if (order < 0 || !table.GetFieldValue(order, value))
        return {};
    while (!value.empty() && value.back() == ' ')
        value.pop_back();
    return value;
}

#pragma once

// Fixtures of the template tests: plain dBASE tables and keyed tables made
// with the DBF library.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbf/Database.h"
#include "dbf/DbaseFile.h"
#include "dbf/DbfFieldArray.h"

namespace TemplateTest {

struct FieldSpec {
    const char* name;
    char type;
    int length;
    int decimals;
};

// A plain table with the fields and rows (texts, one per field).
inline bool MakePlainDbf(const std::string& path, const std::vector<FieldSpec>& fields,
                         const std::vector<std::vector<std::string>>& rows)
{
    {
        DfDbaseFile maker(path);
        for (const FieldSpec& f : fields)
            maker.AddField(f.name, f.type, static_cast<unsigned char>(f.length), static_cast<unsigned char>(f.decimals));
        if (maker.Save(0x03) != 1)
            return false;
    }
    DfDbaseFile file;
    if (file.OpenDBF(path) != 1)
        return false;
    for (const auto& row : rows) {
        if (file.AddByBuffer() != 1)
            return false;
        for (std::size_t i = 0; i < row.size() && i < fields.size(); ++i)
            file.SetFieldValue(static_cast<int>(i), row[i]);
    }
    bool ok = file.Flush() == 1;
    file.CloseDBF();
    return ok;
}

// A mapping file of six character fields.
inline bool MakeMappingDbf(const std::string& path, const std::vector<std::vector<std::string>>& rows,
                           int fieldCount = 6)
{
    std::vector<FieldSpec> fields;
    static const char* const names[] = {"KIND", "F1", "F2", "F3", "F4", "F5", "F6", "F7"};
    for (int i = 0; i < fieldCount; ++i)
        fields.push_back({names[i], 'C', 60, 0});
    return MakePlainDbf(path, fields, rows);
}

}  // namespace TemplateTest

#pragma once

// Reading an exported DBF file as other programs do: python's dbfread (the
// Debian build under /usr/bin/python3, code page taken from the file's
// header) and the project's own reader, both giving each record as texts in
// one form so that they compare with the MySQL table: a number with the
// field's places, a date as "YYYYMMDD", a text as it stands (a blank one
// empty), "<null>" for an empty number or date.

#include <string>
#include <vector>

#include <QProcess>
#include <QString>
#include <QStringList>

#include "dbf/DbaseFile.h"
#include "platform/text/Format.h"

namespace DbfPeer {

struct Table {
    std::vector<std::string> fields;  // "NAME type width decimals"
    std::vector<std::vector<std::string>> records;
    std::string error;
};

inline std::vector<std::string> DbfPeerSplit(const std::string& line, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : line) {
        if (c == separator) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

constexpr const char kDbfPeerScript[] = R"(
import sys, dbfread
table = dbfread.DBF(sys.argv[1], char_decode_errors='strict')
print('\x1f'.join('%s %s %d %d' % (f.name, f.type, f.length, f.decimal_count) for f in table.fields))
for record in table:
    row = []
    for f in table.fields:
        v = record[f.name]
        if v is None:
            row.append('<null>')
        elif f.type == 'N':
            row.append('%.*f' % (f.decimal_count, v))
        elif f.type == 'D':
            row.append(v.strftime('%Y%m%d'))
        else:
            row.append(v)
    print('\x1f'.join(row))
)";

// The file as dbfread reads it; error holds its complaint when it fails.
inline Table ReadWithDbfread(const std::string& path)
{
    Table table;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(kDbfPeerScript), QString::fromStdString(path)});
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        table.error = "dbfread: " + python.readAllStandardError().toStdString();
        return table;
    }
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty() && i == lines.size() - 1)
            break;
        std::vector<std::string> parts = DbfPeerSplit(lines[i].toStdString(), '\x1f');
        if (i == 0)
            table.fields = parts;
        else
            table.records.push_back(parts);
    }
    return table;
}

// The file as the project's reader reads it, in the same form.
inline Table ReadWithOwnReader(const std::string& path)
{
    Table table;
    DfDbaseFile file;
    if (!file.OpenDBF(path)) {
        table.error = file.GetLastError();
        return table;
    }
    const CDbfFieldArray& fields = file.GetFields();
    for (int i = 0; i < file.GetFieldCount(); ++i)
        table.fields.push_back(Format("%s %c %d %d", fields[i].name, fields[i].type, fields[i].length,
                                      fields[i].decimals));
    for (int more = file.MoveFirst(); more; more = file.MoveNext()) {
        std::vector<std::string> row;
        for (int i = 0; i < file.GetFieldCount(); ++i) {
            std::string text;
            file.GetFieldValue(i, text);
            if (text.find_first_not_of(' ') == std::string::npos)
                row.push_back(fields[i].type == 'C' ? "" : "<null>");
            else if (fields[i].type == 'N')
                row.push_back(Format("%.*f", fields[i].decimals, std::stod(text)));
            else
                row.push_back(text);
        }
        table.records.push_back(row);
    }
    return table;
}

// Where two tables of texts differ: "record r field f: a | b", one a line.
inline std::string Differences(const std::vector<std::string>& names, const std::vector<std::vector<std::string>>& a,
                               const std::vector<std::vector<std::string>>& b)
{
    std::string out;
    if (a.size() != b.size())
        out += Format("records: %zu | %zu\n", a.size(), b.size());
    for (std::size_t r = 0; r < a.size() && r < b.size(); ++r) {
        for (std::size_t f = 0; f < a[r].size() || f < b[r].size(); ++f) {
            const std::string left = f < a[r].size() ? a[r][f] : "<missing>";
            const std::string right = f < b[r].size() ? b[r][f] : "<missing>";
            if (left != right)
                out += Format("record %zu field %s: %s | %s\n", r + 1, f < names.size() ? names[f].c_str() : "?",
                              left.c_str(), right.c_str());
        }
    }
    return out;
}

}  // namespace DbfPeer

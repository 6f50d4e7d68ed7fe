/*
 * Reads the first line of a GBK text file and splits it at the commas into a set of UTF-8 unit
 * keys, so repeated keys collapse into one.
 */
#include "client/units/AuditErrorUnits.h"

#include <fstream>

#include "platform/fs/Path.h"
#include "platform/text/Text.h"

std::set<std::string> ReadAuditErrorUnits(const std::string& folder)
{
    std::set<std::string> keys;
    const auto path = Path::FindNoCase(folder, "AuditError.txt");
    if (!path)
        return keys;
    std::ifstream in(*path, std::ios::binary);
    std::string line;
    if (!std::getline(in, line))
        return keys;
    // The file is opened in binary mode, so the CR of a CR LF line end is still there.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    const std::string text = Text::GbkToUtf8(line);
    std::size_t start = 0;
    // With "A1,B2," the pieces are "A1", "B2" and an empty one at start 6, the text's size, after
    // which start becomes 7 and the loop ends.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        // The piece after the last comma is empty and names no unit.
        if (comma > start)
            keys.insert(text.substr(start, comma - start));
        start = comma + 1;
    }
    return keys;
}

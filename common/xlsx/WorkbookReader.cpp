// The package of a workbook: its relationships, the workbook part with the
// sheet list, the shared strings and the styles; then each sheet.

#include "common/xlsx/WorkbookReader.h"

#include <map>

#include "common/xlsx/XlsxParts.h"

namespace Xlsx {

namespace {

// A relationship target resolved against the folder of the part that names
// it ("worksheets/sheet1.xml" from "xl/workbook.xml" is
// "xl/worksheets/sheet1.xml").
std::string ResolveTarget(const std::string& base, const std::string& target)
{
    // A leading "/" counts from the package root, and part names here carry none, so
    // "/xl/styles.xml" becomes "xl/styles.xml".
    if (!target.empty() && target[0] == '/')
        return target.substr(1);
    // The folder keeps its trailing slash; a base without a slash gives an empty folder, since
    // npos + 1 is 0.
    std::string folder = base.substr(0, base.rfind('/') + 1);
    std::string rest = target;
    // Each "../" takes one folder off the end: "../media/a.xml" from "xl/worksheets/sheet1.xml"
    // cuts "xl/worksheets/" to "xl/" and gives "xl/media/a.xml". At the root the loop stops, and a
    // "../" still left stays in the name.
    while (rest.compare(0, 3, "../") == 0 && !folder.empty()) {
        rest.erase(0, 3);
        folder.pop_back();
        folder = folder.substr(0, folder.rfind('/') + 1);
    }
    return folder + rest;
}

// The relationships of a part: id -> (type, resolved target).
bool ReadRelationships(Package& package, const std::string& part,
                       std::map<std::string, std::pair<std::string, std::string>>& relations, std::string& error)
{
    // "xl/workbook.xml" has its relationships in "xl/_rels/workbook.xml.rels"; the empty part name
    // stands for the package itself and gives "_rels/.rels".
    const std::size_t slash = part.rfind('/');
    const std::string name = (slash == std::string::npos ? std::string() : part.substr(0, slash + 1)) + "_rels/" +
                             part.substr(slash == std::string::npos ? 0 : slash + 1) + ".rels";
    // A part without relationships is no failure: the map stays as it was and the caller falls
    // back on its default names.
    if (!package.Has(name))
        return true;
    PartStream stream;
    if (!package.OpenPart(name, stream, error))
        return false;
    XmlPart xml(stream, name);
    while (xml.Next()) {
        if (xml.IsStart() && xml.Name() == "Relationship") {
            // The type is a URI of which only the last segment is kept, so callers compare plain
            // words such as "styles". If an Id occurs twice, the later entry wins.
            const std::string type = xml.Attribute("Type");
            relations[xml.Attribute("Id")] = {type.substr(type.rfind('/') + 1),
                                              ResolveTarget(part, xml.Attribute("Target"))};
        }
    }
    error = xml.Error();
    return error.empty();
}

// Appends one string per "si", even an empty one, because cells refer to strings by position. The
// "t" runs of an item are joined, while text inside "rPh" (phonetic hints) is left out.
bool ReadSharedStrings(XmlPart& xml, std::vector<std::string>& strings, std::string& error)
{
    bool inItem = false, inText = false, inPhonetic = false;
    while (xml.Next()) {
        if (xml.IsText()) {
            if (inItem && inText && !inPhonetic)
                strings.back() += xml.Value();
            continue;
        }
        const std::string_view name = xml.Name();
        // False for end tags and for empty elements alike, so "<t/>" clears its flag just as
        // "</t>" does.
        const bool start = xml.IsStart() && !xml.IsEmptyElement();
        if (xml.IsStart() && name == "si") {
            strings.emplace_back();
            inItem = start;
        } else if (name == "t") {
            inText = start;
        } else if (name == "rPh") {
            inPhonetic = start;
        } else if (xml.IsEnd() && name == "si") {
            inItem = false;
        }
    }
    error = xml.Error();
    return error.empty();
}

}  // namespace

const CellFormat& Workbook::FormatOf(const SheetCell& cell) const
{
    // A negative style turns into a huge index here and so gets the first format, as one past the
    // end does; formats must therefore not be empty.
    const auto index = static_cast<std::size_t>(cell.style);
    return index < formats.size() ? formats[index] : formats.front();
}

const std::string& Workbook::TextOf(const SheetCell& cell) const
{
    const auto index = static_cast<std::size_t>(cell.sharedString);
    return cell.sharedString >= 0 && index < strings.size() ? strings[index] : cell.text;
}

// The styles and shared strings are read before any sheet, because ReadSheet checks each cell's
// style and string index against them.
bool ReadWorkbook(const std::string& path, Workbook& workbook, std::string& error, const ReadLimits& limits)
{
    workbook = Workbook{};
    // With no styles part this default format is the only one: ReadSheet then accepts style 0 and
    // refuses style 1.
    workbook.formats.emplace_back();
    Package package(limits.maxUnpackedBytes);
    if (!package.Open(path, error))
        return false;

    std::map<std::string, std::pair<std::string, std::string>> root;
    if (!ReadRelationships(package, "", root, error))
        return false;
    std::string workbookPart = "xl/workbook.xml";
    for (const auto& [id, relation] : root)
        if (relation.first == "officeDocument")
            workbookPart = relation.second;

    std::map<std::string, std::pair<std::string, std::string>> relations;
    if (!ReadRelationships(package, workbookPart, relations, error))
        return false;

    struct SheetEntry {
        std::string name, part;
    };
    std::vector<SheetEntry> entries;
    {
        PartStream stream;
        if (!package.OpenPart(workbookPart, stream, error))
            return false;
        XmlPart xml(stream, workbookPart);
        while (xml.Next()) {
            if (!xml.IsStart())
                continue;
            const std::string_view name = xml.Name();
            if (name == "workbookPr") {
                const std::string date1904 = xml.Attribute("date1904");
                workbook.date1904 = date1904 == "1" || date1904 == "true";
            } else if (name == "sheet") {
                // An unknown relationship id leaves the part name empty; that fails only this
                // sheet, in the last loop, not the workbook.
                const auto relation = relations.find(xml.RelationshipId());
                entries.push_back({xml.Attribute("name"), relation != relations.end() ? relation->second.second : ""});
            }
        }
        if (!xml.Error().empty()) {
            error = xml.Error();
            return false;
        }
    }

    std::string stylesPart = "xl/styles.xml", stringsPart = "xl/sharedStrings.xml";
    for (const auto& [id, relation] : relations) {
        if (relation.first == "styles")
            stylesPart = relation.second;
        else if (relation.first == "sharedStrings")
            stringsPart = relation.second;
    }
    if (package.Has(stylesPart)) {
        PartStream stream;
        if (!package.OpenPart(stylesPart, stream, error))
            return false;
        XmlPart xml(stream, "styles.xml");
        if (!ReadStyles(xml, workbook.formats, error))
            return false;
        workbook.stylesPart = stylesPart;
    }
    // Without this part the strings stay empty, and a sheet whose cell refers to one is refused by
    // ReadSheet.
    if (package.Has(stringsPart)) {
        PartStream stream;
        if (!package.OpenPart(stringsPart, stream, error))
            return false;
        XmlPart xml(stream, "sharedStrings.xml");
        if (!ReadSharedStrings(xml, workbook.strings, error))
            return false;
    }

    for (const SheetEntry& entry : entries) {
        Sheet sheet;
        sheet.name = entry.name;
        sheet.part = entry.part;
        // Kept apart from error, so that a sheet that fails to open does not leave its reason in
        // the result of a successful read.
        std::string reason;
        PartStream stream;
        if (entry.part.empty() || !package.OpenPart(entry.part, stream, reason)) {
            sheet.error = reason.empty() ? "缺少工作表" + entry.name : reason;
        } else {
            XmlPart xml(stream, "worksheet");
            (void)ReadSheet(xml, workbook.strings, workbook.formats.size(), sheet);
        }
        // Failed sheets are added too, which keeps the order and number of the workbook's sheet
        // list.
        workbook.sheets.push_back(std::move(sheet));
    }
    return true;
}

}  // namespace Xlsx

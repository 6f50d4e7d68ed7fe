#include "common/xlsx/TemplateFiller.h"

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "common/xlsx/WorkbookFile.h"
#include "common/xlsx/WorkbookReader.h"

namespace Xlsx {

namespace {

// The start of the next element of the name at or after from ("<c " and
// "<c>" but not "<col"); npos when there is none.
std::size_t FindElement(const std::string& xml, std::string_view name, std::size_t from)
{
    const std::string open = "<" + std::string(name);
    for (std::size_t at = xml.find(open, from); at != std::string::npos; at = xml.find(open, at + 1)) {
        const std::size_t next = at + open.size();
        if (next < xml.size() && (xml[next] == ' ' || xml[next] == '>' || xml[next] == '/' || xml[next] == '\t' ||
                                  xml[next] == '\r' || xml[next] == '\n'))
            return at;
    }
    return std::string::npos;
}

// The end (one past) of the element starting at start: its "/>" or its
// closing tag; npos for a damaged part.
std::size_t ElementEnd(const std::string& xml, std::string_view name, std::size_t start)
{
    const std::size_t close = xml.find('>', start);
    if (close == std::string::npos)
        return std::string::npos;
    if (xml[close - 1] == '/')
        return close + 1;
    const std::string end = "</" + std::string(name) + ">";
    const std::size_t at = xml.find(end, close);
    return at == std::string::npos ? std::string::npos : at + end.size();
}

// An attribute of a start tag; empty when absent.
std::string TagAttribute(std::string_view tag, std::string_view name)
{
    const std::size_t end = tag.find('>');
    for (std::size_t at = tag.find(name); at != std::string_view::npos && at < end; at = tag.find(name, at + 1)) {
        const char before = tag[at - 1];
        std::size_t eq = at + name.size();
        if ((before != ' ' && before != '\t' && before != '\n' && before != '\r') || eq + 1 >= tag.size() ||
            tag[eq] != '=')
            continue;
        const char quote = tag[eq + 1];
        const std::size_t close = tag.find(quote, eq + 2);
        if ((quote != '"' && quote != '\'') || close == std::string_view::npos)
            return {};
        return std::string(tag.substr(eq + 2, close - eq - 2));
    }
    return {};
}

// The start tag with the attribute set to value (added when missing).
std::string WithAttribute(std::string tag, std::string_view name, const std::string& value)
{
    const std::size_t end = tag.find('>');
    for (std::size_t at = tag.find(name); at != std::string::npos && at < end; at = tag.find(name, at + 1)) {
        const char before = tag[at - 1];
        const std::size_t eq = at + name.size();
        if ((before != ' ' && before != '\t' && before != '\n' && before != '\r') || tag[eq] != '=')
            continue;
        const char quote = tag[eq + 1];
        const std::size_t close = tag.find(quote, eq + 2);
        tag.replace(eq + 2, close - eq - 2, value);
        return tag;
    }
    const std::size_t insert = tag[end - 1] == '/' ? end - 1 : end;
    tag.insert(insert, " " + std::string(name) + "=\"" + value + "\"");
    return tag;
}

std::string XmlEscaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // XML holds no other control character.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                out += c;
        }
    }
    return out;
}

// The shortest decimal text that reads back as the same double.
std::string NumberText(double number)
{
    char text[32];
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, number);
        if (std::strtod(text, nullptr) == number)
            break;
    }
    return text;
}

// The cell formats of a styles part: where each xf of cellXfs lies.
struct CellXfs {
    std::size_t open = std::string::npos;   // "<cellXfs"
    std::size_t close = std::string::npos;  // "</cellXfs>"
    std::vector<std::pair<std::size_t, std::size_t>> xfs;
};

CellXfs FindCellXfs(const std::string& styles)
{
    CellXfs found;
    const std::size_t open = FindElement(styles, "cellXfs", 0);
    const std::size_t close = open == std::string::npos ? open : styles.find("</cellXfs>", open);
    if (close == std::string::npos)
        return found;
    for (std::size_t at = FindElement(styles, "xf", open); at != std::string::npos && at < close;
         at = FindElement(styles, "xf", at + 1)) {
        const std::size_t end = ElementEnd(styles, "xf", at);
        if (end == std::string::npos || end > close)
            return found;
        found.xfs.emplace_back(at, end);
        at = end - 1;
    }
    found.open = open;
    found.close = close;
    return found;
}

// The zip package of the parts, each the template's bytes or its new ones.
template <class Parts>
bool PackParts(const Parts& parts, const std::vector<std::string>& contents, const std::vector<bool>& changed,
               std::string& package, std::string& error)
{
    zip_error_t failure;
    zip_error_init(&failure);
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &failure);
    zip_t* archive = memory ? zip_open_from_source(memory, ZIP_TRUNCATE, &failure) : nullptr;
    if (!archive) {
        error = zip_error_strerror(&failure);
        zip_error_fini(&failure);
        if (memory)
            zip_source_free(memory);
        return false;
    }
    zip_error_fini(&failure);
    zip_source_keep(memory);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& bytes = changed[i] ? contents[i] : parts[i].bytes;
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (!source || zip_file_add(archive, parts[i].name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            error = zip_strerror(archive);
            zip_source_free(source);
            zip_discard(archive);
            zip_source_free(memory);
            return false;
        }
    }
    if (zip_close(archive) != 0) {
        error = zip_strerror(archive);
        zip_discard(archive);
        zip_source_free(memory);
        return false;
    }
    bool read = false;
    if (zip_source_open(memory) == 0) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_source_stat(memory, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
            package.resize(stat.size);
            read = zip_source_read(memory, package.data(), stat.size) == static_cast<zip_int64_t>(stat.size);
        }
        zip_source_close(memory);
    }
    zip_source_free(memory);
    if (!read)
        error = "cannot pack the workbook";
    return read;
}

}  // namespace

std::string CellReference(int row, int column)
{
    std::string letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters + std::to_string(row + 1);
}

bool TemplateFiller::Open(const std::string& path, std::string& error)
{
    m_parts.clear();
    m_cells.clear();
    m_cellCount = 0;
    m_stylesPart = -1;
    m_styleCount = 0;
    Workbook book;
    if (!ReadWorkbook(path, book, error))
        return false;
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive) {
        error = "cannot open " + path;
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_file_t* file = zip_stat_index(archive, i, 0, &stat) == 0 ? zip_fopen_index(archive, i, 0) : nullptr;
        if (!file) {
            error = zip_strerror(archive);
            zip_discard(archive);
            return false;
        }
        Part part{stat.name, std::string()};
        char buffer[65536];
        zip_int64_t n = 0;
        while ((n = zip_fread(file, buffer, sizeof buffer)) > 0)
            part.bytes.append(buffer, static_cast<std::size_t>(n));
        const bool damaged = n < 0;
        zip_fclose(file);
        if (damaged) {
            error = "damaged entry " + part.name;
            zip_discard(archive);
            return false;
        }
        m_parts.push_back(std::move(part));
    }
    zip_discard(archive);

    auto partIndex = [this](const std::string& name) -> long {
        for (std::size_t i = 0; i < m_parts.size(); ++i)
            if (m_parts[i].name == name)
                return static_cast<long>(i);
        return -1;
    };
    if (!book.stylesPart.empty()) {
        m_stylesPart = partIndex(book.stylesPart);
        if (m_stylesPart >= 0)
            m_styleCount = static_cast<int>(FindCellXfs(m_parts[m_stylesPart].bytes).xfs.size());
    }
    for (const Sheet& sheet : book.sheets) {
        if (!sheet.error.empty())
            continue;
        m_cellCount += static_cast<std::int64_t>(sheet.rows) * sheet.columns;
        const long part = partIndex(sheet.part);
        if (part < 0)
            continue;
        for (const SheetCell& cell : sheet.cells) {
            if (cell.kind != SheetCell::String)
                continue;
            const std::string& text = book.TextOf(cell);
            if (!text.empty() && text[0] == '#')
                m_cells.push_back({static_cast<std::size_t>(part), CellReference(cell.row, cell.column), cell.style,
                                   text.substr(1)});
        }
    }
    return true;
}

std::string TemplateFiller::FilledStyles(const std::map<int, int>& textStyles) const
{
    std::string styles = m_parts[m_stylesPart].bytes;
    const CellXfs xfs = FindCellXfs(styles);
    // The new formats in the order of their numbers.
    std::map<int, int> byIndex;
    for (const auto& [style, index] : textStyles)
        if (index != style)
            byIndex[index] = style;
    std::string added;
    for (const auto& [index, style] : byIndex) {
        const auto& [start, end] = xfs.xfs[style];
        std::string xf = styles.substr(start, end - start);
        const std::size_t tagEnd = xf.find('>') + 1;
        std::string tag = WithAttribute(xf.substr(0, tagEnd), "numFmtId", "49");
        tag = WithAttribute(tag, "applyNumberFormat", "1");
        added += tag + xf.substr(tagEnd);
    }
    styles.insert(xfs.close, added);
    const std::size_t tagEnd = styles.find('>', xfs.open) + 1;
    const std::string tag = WithAttribute(styles.substr(xfs.open, tagEnd - xfs.open), "count",
                                          std::to_string(xfs.xfs.size() + byIndex.size()));
    return styles.replace(xfs.open, tagEnd - xfs.open, tag);
}

bool TemplateFiller::Fill(const std::string& target, const Callback& answer, std::string& error) const
{
    // Each sheet part's new cells by reference, and the "@" format of each
    // cell format that gets a text.
    std::map<std::size_t, std::map<std::string, std::string>> replaced;
    std::map<int, int> textStyles;
    const std::string* styles = m_stylesPart >= 0 ? &m_parts[m_stylesPart].bytes : nullptr;
    const CellXfs xfs = styles ? FindCellXfs(*styles) : CellXfs{};
    for (const FormulaCell& cell : m_cells) {
        const FillAnswer result = answer(cell.formula);
        const std::string style = cell.style > 0 ? " s=\"" + std::to_string(cell.style) + "\"" : std::string();
        std::string xml;
        switch (result.kind) {
        case FillAnswer::Keep:
            continue;
        case FillAnswer::Empty:
            xml = "<c r=\"" + cell.ref + "\"" + style + " t=\"inlineStr\"><is><t></t></is></c>";
            break;
        case FillAnswer::Number:
            xml = "<c r=\"" + cell.ref + "\"" + style + "><v>" + NumberText(result.number) + "</v></c>";
            break;
        case FillAnswer::Text: {
            std::string textStyle = style;
            if (styles && cell.style >= 0 && static_cast<std::size_t>(cell.style) < xfs.xfs.size()) {
                auto found = textStyles.find(cell.style);
                if (found == textStyles.end()) {
                    const auto& [start, end] = xfs.xfs[cell.style];
                    const bool isText = TagAttribute(std::string_view(*styles).substr(start, end - start),
                                                     "numFmtId") == "49";
                    int added = 0;
                    for (const auto& [from, to] : textStyles)
                        added += from != to ? 1 : 0;
                    found = textStyles.emplace(cell.style, isText ? cell.style : m_styleCount + added).first;
                }
                textStyle = " s=\"" + std::to_string(found->second) + "\"";
            }
            xml = "<c r=\"" + cell.ref + "\"" + textStyle + " t=\"inlineStr\"><is><t xml:space=\"preserve\">" +
                  XmlEscaped(result.text) + "</t></is></c>";
            break;
        }
        }
        replaced[cell.part][cell.ref] = std::move(xml);
    }

    std::vector<std::string> contents(m_parts.size());
    std::vector<bool> changed(m_parts.size(), false);
    for (const auto& [part, cells] : replaced) {
        const std::string& xml = m_parts[part].bytes;
        std::string out;
        std::size_t done = 0;
        for (std::size_t at = FindElement(xml, "c", 0); at != std::string::npos; at = FindElement(xml, "c", at)) {
            const std::size_t end = ElementEnd(xml, "c", at);
            if (end == std::string::npos)
                break;
            auto cell = cells.find(TagAttribute(std::string_view(xml).substr(at, end - at), "r"));
            if (cell != cells.end()) {
                out.append(xml, done, at - done);
                out += cell->second;
                done = end;
            }
            at = end;
        }
        out.append(xml, done, std::string::npos);
        contents[part] = std::move(out);
        changed[part] = true;
    }
    if (styles && !textStyles.empty() && xfs.close != std::string::npos) {
        contents[m_stylesPart] = FilledStyles(textStyles);
        changed[m_stylesPart] = true;
    }

    // The package is made in memory and written into the temporary file
    // the workbook file holds, which it then renames over the target.
    std::string package;
    if (!PackParts(m_parts, contents, changed, package, error))
        return false;
    WorkbookFile file(target);
    if (!file.Begin(error))
        return false;
    FILE* out = std::fopen(file.TempPath().c_str(), "wb");
    const bool written = out && std::fwrite(package.data(), 1, package.size(), out) == package.size();
    if (out && std::fclose(out) != 0)
        out = nullptr;
    if (!written || !out) {
        error = target + ": cannot write";
        return false;
    }
    return file.Commit(error);
}

}  // namespace Xlsx

#include "common/xlsx/TemplateFiller.h"

#include <zip.h>

#include <charconv>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string_view>

#include "common/xlsx/NumberText.h"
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

// The text as XML character data: markup characters as entities and the
// control characters XML cannot hold left out; runs of other bytes are
// copied whole.
void AppendXmlEscaped(std::string& out, const std::string& text)
{
    std::size_t done = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char* entity = nullptr;
        switch (c) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        default:
            // XML holds no other control character.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                continue;
        }
        out.append(text, done, i - done);
        if (entity)
            out += entity;
        done = i + 1;
    }
    out.append(text, done, std::string::npos);
}

// What an answer makes of a "#" cell.
struct FilledCell {
    FillAnswer::Kind kind = FillAnswer::Keep;
    long style = -1;  // the cell format written as s, none when negative
    double number = 0;
    std::string text;
};

void AppendFilledCell(std::string& out, const std::string& ref, const FilledCell& cell)
{
    out += "<c r=\"";
    out += ref;
    out += '"';
    if (cell.style >= 0) {
        char digits[24];
        out += " s=\"";
        out.append(digits, std::to_chars(digits, digits + sizeof digits, cell.style).ptr);
        out += '"';
    }
    switch (cell.kind) {
    case FillAnswer::Keep:
        break;
    case FillAnswer::Empty:
        out += " t=\"inlineStr\"><is><t></t></is></c>";
        break;
    case FillAnswer::Number:
        out += "><v>";
        AppendNumberText(out, cell.number);
        out += "</v></c>";
        break;
    case FillAnswer::Text:
        out += " t=\"inlineStr\"><is><t xml:space=\"preserve\">";
        AppendXmlEscaped(out, cell.text);
        out += "</t></is></c>";
        break;
    }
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

// One entry of a package to be made: its name and bytes, or the index of
// its entry in a package made before, whose compressed bytes are copied.
struct PackEntry {
    const std::string* name;
    const std::string* bytes;
    long long packed = -1;
};

// The zip package of the entries. An entry copied from the package made
// before is what libzip would write for its bytes now: the same
// compression of the same bytes, and the time of this packing.
bool PackEntries(const std::vector<PackEntry>& entries, const std::string& packedBefore, std::string& package,
                 std::string& error)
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
    zip_source_keep(memory);
    zip_t* before = nullptr;
    if (!packedBefore.empty()) {
        zip_source_t* bytes = zip_source_buffer_create(packedBefore.data(), packedBefore.size(), 0, &failure);
        before = bytes ? zip_open_from_source(bytes, ZIP_RDONLY, &failure) : nullptr;
        if (!before && bytes)
            zip_source_free(bytes);
    }
    zip_error_fini(&failure);
    auto fail = [&](const std::string& reason) {
        error = reason;
        zip_discard(archive);
        if (before)
            zip_discard(before);
        zip_source_free(memory);
        return false;
    };
    for (const PackEntry& entry : entries) {
        const bool copied = before && entry.packed >= 0;
        const std::time_t now = std::time(nullptr);
        zip_source_t* source = copied ? zip_source_zip(archive, before, static_cast<zip_uint64_t>(entry.packed), 0, 0, 0)
                                      : zip_source_buffer(archive, entry.bytes->data(), entry.bytes->size(), 0);
        const zip_int64_t index = source ? zip_file_add(archive, entry.name->c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            zip_source_free(source);
            return fail(zip_strerror(archive));
        }
        if (copied && zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), now, 0) < 0)
            return fail(zip_strerror(archive));
    }
    if (zip_close(archive) != 0)
        return fail(zip_strerror(archive));
    if (before)
        zip_discard(before);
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
    m_spans.clear();
    m_groupCount = 0;
    m_packedParts.clear();
    m_packedIndex.clear();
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
    FindCellSpans();
    PackFixedParts();
    return true;
}

void TemplateFiller::PackFixedParts()
{
    // Every part but the sheets of "#" cells and the styles is the same in
    // every workbook filled: compressed once here, it is copied as it is.
    m_packedIndex.assign(m_parts.size(), -1);
    std::vector<bool> answered(m_parts.size(), false);
    for (const PartSpans& part : m_spans)
        answered[part.part] = true;
    if (m_stylesPart >= 0)
        answered[m_stylesPart] = true;
    std::vector<PackEntry> entries;
    std::vector<std::size_t> parts;
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        if (!answered[i]) {
            entries.push_back({&m_parts[i].name, &m_parts[i].bytes});
            parts.push_back(i);
        }
    }
    // A package that cannot be made so (two parts of one name) is packed
    // whole by each Fill, which then tells why it fails.
    std::string ignored;
    if (entries.empty() || !PackEntries(entries, {}, m_packedParts, ignored)) {
        m_packedParts.clear();
        return;
    }
    for (std::size_t k = 0; k < parts.size(); ++k)
        m_packedIndex[parts[k]] = static_cast<long long>(k);
}

void TemplateFiller::FindCellSpans()
{
    // The groups of each part's references, and the parts in order.
    std::map<std::size_t, std::map<std::string_view, std::size_t>> groups;
    for (FormulaCell& cell : m_cells) {
        auto& ofPart = groups[cell.part];
        cell.group = ofPart.emplace(cell.ref, m_groupCount).first->second;
        if (cell.group == m_groupCount)
            ++m_groupCount;
    }
    // The walk a Fill would make over each part's cell elements, taking
    // those of a "#" cell's reference, however often it appears.
    for (const auto& [part, refs] : groups) {
        const std::string& xml = m_parts[part].bytes;
        PartSpans found{part, {}};
        for (std::size_t at = FindElement(xml, "c", 0); at != std::string::npos; at = FindElement(xml, "c", at)) {
            const std::size_t end = ElementEnd(xml, "c", at);
            if (end == std::string::npos)
                break;
            const auto ref = refs.find(TagAttribute(std::string_view(xml).substr(at, end - at), "r"));
            if (ref != refs.end())
                found.spans.push_back({at, end, ref->second});
            at = end;
        }
        m_spans.push_back(std::move(found));
    }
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
    // Every answer first, in the cells' order (which also numbers the "@"
    // formats added for texts); then each part that an answer changes is
    // written again with its answered cells spliced in.
    std::vector<FilledCell> filled(m_cells.size());
    std::vector<long> winner(m_groupCount, -1);  // the cell whose answer a group writes
    std::vector<bool> changed(m_parts.size(), false);
    std::map<int, int> textStyles;
    const std::string* styles = m_stylesPart >= 0 ? &m_parts[m_stylesPart].bytes : nullptr;
    std::optional<CellXfs> xfs;
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        const FormulaCell& cell = m_cells[i];
        FillAnswer result = answer(cell.formula);
        if (result.kind == FillAnswer::Keep)
            continue;
        FilledCell& out = filled[i];
        out.kind = result.kind;
        out.number = result.number;
        out.style = cell.style > 0 ? cell.style : -1;
        if (result.kind == FillAnswer::Text) {
            if (styles && !xfs)
                xfs = FindCellXfs(*styles);
            if (styles && cell.style >= 0 && static_cast<std::size_t>(cell.style) < xfs->xfs.size()) {
                auto found = textStyles.find(cell.style);
                if (found == textStyles.end()) {
                    const auto& [start, end] = xfs->xfs[cell.style];
                    const bool isText = TagAttribute(std::string_view(*styles).substr(start, end - start),
                                                     "numFmtId") == "49";
                    int added = 0;
                    for (const auto& [from, to] : textStyles)
                        added += from != to ? 1 : 0;
                    found = textStyles.emplace(cell.style, isText ? cell.style : m_styleCount + added).first;
                }
                out.style = found->second;
            }
            out.text = std::move(result.text);
        }
        winner[cell.group] = static_cast<long>(i);
        changed[cell.part] = true;
    }

    std::vector<std::string> contents(m_parts.size());
    for (const PartSpans& part : m_spans) {
        if (!changed[part.part])
            continue;
        const std::string& xml = m_parts[part.part].bytes;
        std::string& out = contents[part.part];
        out.reserve(xml.size() + xml.size() / 4);
        std::size_t done = 0;
        for (const CellSpan& span : part.spans) {
            const long cell = winner[span.group];
            if (cell < 0)
                continue;
            out.append(xml, done, span.at - done);
            AppendFilledCell(out, m_cells[cell].ref, filled[cell]);
            done = span.end;
        }
        out.append(xml, done, std::string::npos);
    }
    if (styles && !textStyles.empty() && xfs->close != std::string::npos) {
        contents[m_stylesPart] = FilledStyles(textStyles);
        changed[m_stylesPart] = true;
    }

    // The package is made in memory and written into the temporary file
    // the workbook file holds, which it then renames over the target.
    std::vector<PackEntry> entries;
    entries.reserve(m_parts.size());
    for (std::size_t i = 0; i < m_parts.size(); ++i)
        entries.push_back({&m_parts[i].name, changed[i] ? &contents[i] : &m_parts[i].bytes,
                           i < m_packedIndex.size() ? m_packedIndex[i] : -1});
    std::string package;
    if (!PackEntries(entries, m_packedParts, package, error))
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

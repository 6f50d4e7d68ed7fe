#pragma once

// Packages made by the tests: a workbook from its parts, written with libzip,
// and damaged packages written byte by byte: entries that declare any size,
// and entries that unpack to hundreds of megabytes from a few kilobytes.

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <zip.h>
#include <zlib.h>

namespace XlsxTest {

inline bool WritePackage(const std::string& path, const std::map<std::string, std::string>& parts)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const auto& [name, bytes] : parts) {
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

// The parts of a one-sheet workbook whose sheet data is given; styles and
// shared strings only when given.
inline std::map<std::string, std::string> OneSheet(const std::string& sheetData, const std::string& strings = {},
                                                   const std::string& styles = {})
{
    const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::map<std::string, std::string> parts;
    parts["[Content_Types].xml"] = "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
    parts["_rels/.rels"] = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                           "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    parts["xl/workbook.xml"] = "<?xml version=\"1.0\"?><workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel +
                               "\"><sheets><sheet name=\"表一\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    std::string rels = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    if (!strings.empty()) {
        rels += "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        parts["xl/sharedStrings.xml"] = "<?xml version=\"1.0\"?><sst xmlns=\"" + ns + "\">" + strings + "</sst>";
    }
    if (!styles.empty()) {
        rels += "<Relationship Id=\"rId3\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>";
        parts["xl/styles.xml"] = "<?xml version=\"1.0\"?><styleSheet xmlns=\"" + ns + "\">" + styles + "</styleSheet>";
    }
    parts["xl/_rels/workbook.xml.rels"] = rels + "</Relationships>";
    parts["xl/worksheets/sheet1.xml"] = "<?xml version=\"1.0\"?><worksheet xmlns=\"" + ns + "\">" + sheetData + "</worksheet>";
    return parts;
}

// One entry of a package written byte by byte: its bytes as stored and
// what its headers declare.
struct RawEntry {
    std::string name;
    std::string stored;  // deflated bytes
    std::uint32_t crc = 0;
    std::uint32_t size = 0;  // the unpacked size declared
};

// Deflates head, then body repeated the given number of times, then tail.
// The body is compressed once after a full flush, which leaves nothing for
// later bytes to refer back to, so its compressed bytes can be repeated:
// hundreds of megabytes cost a few milliseconds and kilobytes.
inline RawEntry RepeatedEntry(const std::string& name, const std::string& head, const std::string& body,
                              std::uint32_t repeats, const std::string& tail)
{
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    auto deflated = [&z](const std::string& in, int flush) {
        std::string out;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = static_cast<uInt>(in.size());
        char buffer[65536];
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
        return out;
    };
    RawEntry entry;
    entry.name = name;
    entry.stored = deflated(head, Z_FULL_FLUSH);
    const std::string once = deflated(body, Z_FULL_FLUSH);
    for (std::uint32_t i = 0; i < repeats; ++i)
        entry.stored += once;
    entry.stored += deflated(tail, Z_FINISH);
    deflateEnd(&z);
    auto crcOf = [](const std::string& bytes) {
        return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()),
                                                static_cast<uInt>(bytes.size())));
    };
    uLong crc = crcOf(head);
    const uLong bodyCrc = crcOf(body);
    for (std::uint32_t i = 0; i < repeats; ++i)
        crc = crc32_combine(crc, bodyCrc, static_cast<z_off_t>(body.size()));
    crc = crc32_combine(crc, crcOf(tail), static_cast<z_off_t>(tail.size()));
    entry.crc = static_cast<std::uint32_t>(crc);
    entry.size = static_cast<std::uint32_t>(head.size() + body.size() * repeats + tail.size());
    return entry;
}

inline RawEntry PlainEntry(const std::string& name, const std::string& bytes)
{
    return RepeatedEntry(name, bytes, {}, 0, {});
}

// Writes the entries as a zip file, local and central headers agreeing.
inline bool WriteRawZip(const std::string& path, const std::vector<RawEntry>& entries)
{
    auto le = [](std::string& out, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    std::string file, central;
    for (const RawEntry& entry : entries) {
        const auto offset = static_cast<std::uint32_t>(file.size());
        auto common = [&](std::string& out) {
            le(out, 20, 2);  // version needed
            le(out, 0, 2);   // flags
            le(out, 8, 2);   // deflated
            le(out, 0, 4);   // time and date
            le(out, entry.crc, 4);
            le(out, static_cast<std::uint32_t>(entry.stored.size()), 4);
            le(out, entry.size, 4);
            le(out, static_cast<std::uint32_t>(entry.name.size()), 2);
            le(out, 0, 2);  // extra field
        };
        le(file, 0x04034b50, 4);
        common(file);
        file += entry.name;
        file += entry.stored;
        le(central, 0x02014b50, 4);
        le(central, 20, 2);  // made by
        common(central);
        le(central, 0, 2);  // comment
        le(central, 0, 2);  // disk
        le(central, 0, 2);  // internal attributes
        le(central, 0, 4);  // external attributes
        le(central, offset, 4);
        central += entry.name;
    }
    const auto centralAt = static_cast<std::uint32_t>(file.size());
    file += central;
    le(file, 0x06054b50, 4);
    le(file, 0, 4);
    le(file, static_cast<std::uint32_t>(entries.size()), 2);
    le(file, static_cast<std::uint32_t>(entries.size()), 2);
    le(file, static_cast<std::uint32_t>(central.size()), 4);
    le(file, centralAt, 4);
    le(file, 0, 2);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return std::fclose(out) == 0 && written;
}

// The parts as raw entries, those named in special replaced by theirs.
inline std::vector<RawEntry> RawParts(const std::map<std::string, std::string>& parts,
                                      const std::vector<RawEntry>& special = {})
{
    std::vector<RawEntry> entries;
    for (const auto& [name, bytes] : parts) {
        bool replaced = false;
        for (const RawEntry& entry : special)
            if (entry.name == name) {
                entries.push_back(entry);
                replaced = true;
            }
        if (!replaced)
            entries.push_back(PlainEntry(name, bytes));
    }
    return entries;
}

// Every entry of a package with its unpacked bytes; empty when it does not
// open.
inline std::map<std::string, std::string> ReadPackage(const std::string& path)
{
    std::map<std::string, std::string> parts;
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive)
        return parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_file_t* file = zip_fopen_index(archive, i, 0);
        std::string bytes;
        char buffer[65536];
        for (zip_int64_t n; file && (n = zip_fread(file, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, static_cast<std::size_t>(n));
        if (file)
            zip_fclose(file);
        parts[zip_get_name(archive, i, 0)] = std::move(bytes);
    }
    zip_discard(archive);
    return parts;
}

}  // namespace XlsxTest

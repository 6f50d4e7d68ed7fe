#pragma once

// The byte forms of the TB exchange files: the 96-byte file header, the
// 32-byte field descriptors, the scramble walk over a record, the packed
// form of the mail files and the byte-wise cut of GBK text. All numbers are
// little-endian; the writer keeps the field order and sizes of the format.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Config;

// Appends little-endian numbers and raw bytes to a byte string.
class TbByteWriter {
public:
    explicit TbByteWriter(std::string& out) : m_out(out) {}
    void U16(std::uint32_t value);
    void U32(std::uint32_t value);
    void Bytes(std::string_view bytes, std::size_t size);  // zero-filled to size
    void Zeros(std::size_t size) { m_out.append(size, '\0'); }

private:
    std::string& m_out;
};

struct TBFileHeader {
    std::uint16_t nRecordCount = 0;
    std::uint16_t nRecordLength = 0;
    std::uint16_t nFieldCount = 0;
    std::uint16_t nHeaderLength = 96;
    std::uint8_t nReserved = 0;  // 3 for files of tbfhconfig.properties
    std::int32_t nScrambleKey = 0;
    std::uint16_t nHeaderFields = 0;

    static constexpr std::size_t kSize = 96;
    void Write(TbByteWriter& out) const;
};

// A TB mail file's header: rows as records, no descriptors, no key.
void WriteTbMailHeader(TbByteWriter& out, int rows, int cols);

struct FIELDDEFINE {
    std::string strName;  // GBK; at most 4 bytes are kept
    std::uint16_t nKind = 0;
    std::uint16_t nLength = 0;
    std::uint16_t nDecimals = 0;
    std::uint16_t nStart = 0;
    std::uint16_t nEnd = 0;

    static constexpr std::uint16_t kText = 0x0100;
    static constexpr std::uint16_t kNumber = 0x0600;
    static constexpr std::size_t kSize = 32;
    // The bytes the field takes in a record.
    int Size() const { return nKind == kText ? nLength + 1 : 8; }
    void Write(TbByteWriter& out) const;
};

// The site's scramble constants from global.properties; Valid() tells
// whether all four are set and inside the ranges that keep the walk sound.
struct TbScrambleConstants {
    std::int64_t base = 0, start = 0, rotation = 0, step = 0;
    bool valid = false;

    static TbScrambleConstants Load(const Config* global);
    std::int32_t Key(int year) const;
};

// The walk over one record: 32-bit words rotated left (right to undo) at
// positions derived from the key's digits and the year's last two digits.
// `year` is the four characters of "%04d".
void ScrambleRecord(std::string& record, std::int32_t key, std::string_view year, const TbScrambleConstants& c,
                    bool undo = false);

// The walk of ScrambleRecord worked out once for records of one length: it
// depends on the key, the year and the length alone, so a file's records
// share it.
class TbScrambleWalk {
public:
    TbScrambleWalk(std::int32_t key, std::string_view year, const TbScrambleConstants& c, std::size_t length);
    // What ScrambleRecord does to a record of the walk's length.
    void Apply(std::string& record, bool undo = false) const { Apply(record.data(), record.size(), undo); }
    void Apply(char* record, std::size_t size, bool undo = false) const;

private:
    struct Step {
        std::uint32_t position;
        unsigned bits;  // the left rotation, 1 to 30
    };
    std::vector<Step> m_steps;
};

// Runs of zero bytes (1 to 255) become the pair 0, count; other bytes stay.
void PackZeroRuns(std::string_view in, std::string& out);
// Packs a file in place (temporary file and rename); an empty file is left
// alone. False when it cannot be read or written.
bool PackZeroRunsFile(const std::string& path, std::string& work);

// The first n bytes of GBK text, one less when the cut would split a
// double-byte character.
std::string LeftByBytes(std::string_view gbk, std::size_t n);

#include "client/exchange/tb/TbFormat.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "common/config/Config.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"

void TbByteWriter::U16(std::uint32_t value)
{
    m_out.push_back(static_cast<char>(value & 0xFF));
    m_out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void TbByteWriter::U32(std::uint32_t value)
{
    U16(value & 0xFFFF);
    U16(value >> 16);
}

void TbByteWriter::Bytes(std::string_view bytes, std::size_t size)
{
    const std::size_t n = bytes.size() < size ? bytes.size() : size;
    m_out.append(bytes.data(), n);
    m_out.append(size - n, '\0');
}

void TBFileHeader::Write(TbByteWriter& out) const
{
    out.U16(1);
    out.Bytes("RSDDATALIB", 11);
    out.U16(nRecordCount);
    out.U16(0);
    out.U16(nRecordLength);
    out.U16(nFieldCount);
    out.U16(nHeaderLength);
    out.Bytes(std::string(1, static_cast<char>(nReserved)), 34);
    out.Bytes("V1.0", 4);
    out.Zeros(7);
    out.U32(nRecordLength);
    out.U32(static_cast<std::uint32_t>(nScrambleKey));
    out.Zeros(12);
    out.U16(nHeaderFields);
    out.Zeros(6);
}

void WriteTbMailHeader(TbByteWriter& out, int rows, int cols)
{
    out.U16(1);
    out.Bytes("RSDDATALIB", 11);
    out.U16(static_cast<std::uint32_t>(rows));
    out.U16(0);
    out.U16(static_cast<std::uint32_t>(cols * 8));
    out.U16(0);
    out.U16(96);
    out.Zeros(34);
    out.Bytes("V1.0", 4);
    out.Zeros(7 + 8 + 8);
    out.U32(static_cast<std::uint32_t>(cols));
    out.U16(static_cast<std::uint32_t>(rows));
    out.Zeros(6);
}

void FIELDDEFINE::Write(TbByteWriter& out) const
{
    out.Bytes(strName, 4);
    out.Zeros(4);
    out.U16(0);
    out.U16(nKind);
    out.U16(nLength);
    out.U16(nDecimals);
    out.U16(nStart);
    out.U16(nEnd);
    out.Zeros(12);
}

namespace {

bool TbWholeNumber(const std::string& text, std::int64_t& value)
{
    const std::string_view trimmed = Text::Trim(text);
    if (trimmed.empty())
        return false;
    const char* end = trimmed.data() + trimmed.size();
    const auto [at, ec] = std::from_chars(trimmed.data(), end, value);
    return ec == std::errc() && at == end;
}

}  // namespace

TbScrambleConstants TbScrambleConstants::Load(const Config* global)
{
    TbScrambleConstants c;
    if (!global)
        return c;
    const bool all = TbWholeNumber(global->GetString("tb.scramble.base", ""), c.base) &&
                     TbWholeNumber(global->GetString("tb.scramble.start", ""), c.start) &&
                     TbWholeNumber(global->GetString("tb.scramble.rotation", ""), c.rotation) &&
                     TbWholeNumber(global->GetString("tb.scramble.step", ""), c.step);
    c.valid = all && c.base + 48 >= 10000000 && c.base + 57 <= 2147483647 && c.rotation >= 27 &&
              c.rotation <= 47 && c.step >= -1000 && c.step <= 44 && c.start >= 0 && c.start <= 1000;
    return c;
}

std::int32_t TbScrambleConstants::Key(int year) const
{
    const std::string digits = Format("%04d", year);
    return static_cast<std::int32_t>(base + static_cast<unsigned char>(digits.back()));
}

namespace {

// The walk's words: calls rotate(position, bits) for each word, in order.
template <class Rotate>
void TbWalk(std::int32_t key, std::string_view year, const TbScrambleConstants& c, std::size_t recordLength,
            Rotate rotate)
{
    const std::string s = Format("%d", key);
    if (s.size() < 8 || year.size() < 4)
        return;
    auto code = [](char ch) { return static_cast<std::int64_t>(static_cast<unsigned char>(ch)); };
    const std::int64_t length = static_cast<std::int64_t>(recordLength);
    std::int64_t p = code(s[0]) - '0' + c.start;
    std::int64_t r = code(s[4]) - c.rotation;
    int i = 0;
    while (p < length - 4) {
        if (p > 0 && r > 0 && r < 31)
            rotate(static_cast<std::size_t>(p), static_cast<unsigned>(r));
        i = (i + 1) % 6;
        char rotationChar = 0, stepChar = 0;
        switch (i) {
        case 0:
        case 1: rotationChar = s[i + 4]; stepChar = s[i]; break;
        case 2: rotationChar = year[2]; stepChar = year[3]; break;
        case 3:
        case 4: rotationChar = s[i + 3]; stepChar = s[i - 1]; break;
        default: rotationChar = year[3]; stepChar = year[2]; break;
        }
        r = code(rotationChar) - c.rotation;
        const std::int64_t step = code(stepChar) - c.step;
        if (step <= 0)
            return;  // constants outside their ranges: the walk would not end
        p += step;
    }
}

void TbRotateWord(char* at, unsigned bits)
{
    std::uint32_t word = 0;
    std::memcpy(&word, at, 4);  // the platform is little-endian
    word = (word << bits) | (word >> (32 - bits));
    std::memcpy(at, &word, 4);
}

}  // namespace

void ScrambleRecord(std::string& record, std::int32_t key, std::string_view year, const TbScrambleConstants& c,
                    bool undo)
{
    char* bytes = record.data();
    TbWalk(key, year, c, record.size(),
           [&](std::size_t p, unsigned bits) { TbRotateWord(bytes + p, undo ? 32 - bits : bits); });
}

TbScrambleWalk::TbScrambleWalk(std::int32_t key, std::string_view year, const TbScrambleConstants& c,
                               std::size_t length)
{
    TbWalk(key, year, c, length, [this](std::size_t p, unsigned bits) {
        m_steps.push_back({static_cast<std::uint32_t>(p), bits});
    });
}

void TbScrambleWalk::Apply(char* bytes, std::size_t size, bool undo) const
{
    for (const Step& step : m_steps) {
        if (step.position + 4 > size)
            break;  // a record shorter than the walk's
        TbRotateWord(bytes + step.position, undo ? 32 - step.bits : step.bits);
    }
}

void PackZeroRuns(std::string_view in, std::string& out)
{
    // Each block of the input is packed into a buffer on the stack, which
    // stays in the first-level cache, and appended to out: sizing out to the
    // most the packed form can take would fill half again the input's size
    // with zeros before every pack, pushing the input out of the cache.
    // Within a block every byte takes the same steps: the pair and the byte
    // are always stored and the pointer moves past what counts. Whether a
    // byte is zero follows no pattern in figures, so a branch on it is
    // mispredicted often enough to cost more than the stores. Eight zeros in
    // a row, common in these files, are taken at once.
    constexpr std::size_t kBlock = 4096;
    char buffer[3 * kBlock + 3];  // a byte gives at most three: 0, count, byte
    out.clear();
    out.reserve((in.size() + 1) / 2 * 3);
    unsigned zeros = 0;  // the run not yet written, 0 to 254
    const auto step = [&zeros](char*& o, char ch) {
        const unsigned other = ch != '\0';
        // A byte other than zero ends a pending run.
        o[0] = '\0';
        o[1] = static_cast<char>(zeros);
        o += 2 * (other & (zeros != 0));
        o[0] = ch;
        o += other;
        zeros = (zeros + 1) & (other - 1);  // 0 after a byte other than zero
        if (zeros == 255) [[unlikely]] {  // the longest run a count holds
            o[0] = '\0';
            o[1] = static_cast<char>(255);
            o += 2;
            zeros = 0;
        }
    };
    for (std::size_t at = 0; at < in.size(); at += kBlock) {
        const std::string_view block = in.substr(at, kBlock);
        char* o = buffer;
        std::size_t i = 0;
        // Eight zeros at once only lengthen the run, as eight steps would.
        for (; i + 8 <= block.size(); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, block.data() + i, 8);
            if (word == 0) {
                zeros += 8;
                if (zeros >= 255) {
                    o[0] = '\0';
                    o[1] = static_cast<char>(255);
                    o += 2;
                    zeros -= 255;
                }
                continue;
            }
            for (std::size_t k = 0; k < 8; ++k)
                step(o, block[i + k]);
        }
        for (; i < block.size(); ++i)
            step(o, block[i]);
        out.append(buffer, static_cast<std::size_t>(o - buffer));
    }
    if (zeros) {
        out.push_back('\0');
        out.push_back(static_cast<char>(zeros));
    }
}

bool PackZeroRunsFile(const std::string& path, std::string& work)
{
    std::string bytes;
    if (!AtomicFile::ReadBytes(path, bytes))
        return false;
    if (bytes.empty())
        return true;
    PackZeroRuns(bytes, work);
    return AtomicFile::SaveBytes(path, work);
}

std::string LeftByBytes(std::string_view gbk, std::size_t n)
{
    if (gbk.size() <= n)
        return std::string(gbk);
    std::size_t high = 0;
    for (std::size_t i = 0; i < n; ++i)
        high += (static_cast<unsigned char>(gbk[i]) & 0x80) ? 1 : 0;
    return std::string(gbk.substr(0, high % 2 ? n - 1 : n));
}

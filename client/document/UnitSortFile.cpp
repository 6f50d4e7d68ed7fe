/*
 * Turns the unit order file into Contents and back. Parse pulls the fields in file order through
 * an ArchiveReader, whose position moves only past what was read, and stops at the first field
 * that does not fit. Compose writes the same layout with PutLittleEndian and PutString. Strings
 * are UTF-8 in memory and are converted at this border.
 */
#include "client/document/UnitSortFile.h"

#include "platform/text/Text.h"

namespace UnitSortFile {
namespace {

class ArchiveReader {
public:
    // Keeps a reference, so the byte string must outlive the reader.
    explicit ArchiveReader(const std::string& bytes) : m_bytes(bytes) {}

    std::size_t Left() const { return m_bytes.size() - m_pos; }

    // Takes size bytes, lowest first: 2C 01 gives 0x012C, 300. When too few are left, neither the
    // value nor the position changes.
    bool Read(std::uint64_t& value, int size)
    {
        if (Left() < static_cast<std::size_t>(size))
            return false;
        value = 0;
        for (int i = 0; i < size; ++i)
            value |= static_cast<std::uint64_t>(static_cast<unsigned char>(m_bytes[m_pos + i])) << (8 * i);
        m_pos += size;
        return true;
    }

    bool ReadInt(std::int32_t& value)
    {
        std::uint64_t raw = 0;
        if (!Read(raw, 4))
            return false;
        // Going through the unsigned 32-bit type keeps the bit pattern, so FF FF FF FF becomes -1.
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(raw));
        return true;
    }

    // The framework's string: a byte length below 255, else 0xFF and a
    // 16-bit length, else 0xFFFF and a 32-bit one; 0xFF 0xFFFE marks the
    // wide form, whose own length follows.
    bool ReadString(std::string& text)
    {
        bool wide = false;
        std::uint64_t length = 0;
        if (!ReadLength(length, wide))
            return false;
        // The bytes FF FE FF 02 announce a wide string of two units. A second marker in place of
        // the wide length is refused.
        if (length == 0xFFFE && !wide) {
            wide = true;
            if (!ReadLength(length, wide) || length == 0xFFFE)
                return false;
        }
        // A wide length counts 16-bit units, so it is doubled; in 64 bits this cannot overflow,
        // and the check against the bytes left holds for the largest length.
        const std::uint64_t bytes = wide ? length * 2 : length;
        if (bytes > Left())
            return false;
        const std::string_view raw(m_bytes.data() + m_pos, static_cast<std::size_t>(bytes));
        m_pos += static_cast<std::size_t>(bytes);
        text = wide ? Utf16ToUtf8(raw) : Text::GbkToUtf8(raw);
        return true;
    }

private:
    // Each length form is tried in turn, and a field with all bits set leads to the next wider
    // one; in the 32-bit form that value is refused.
    bool ReadLength(std::uint64_t& length, bool wide)
    {
        if (!Read(length, 1))
            return false;
        if (length < 0xFF)
            return true;
        if (!Read(length, 2))
            return false;
        if (length == 0xFFFE && !wide)
            return true;  // the caller reads the wide form's length
        if (length < 0xFFFF)
            return true;
        return Read(length, 4) && length != 0xFFFFFFFFu;
    }

    static std::string Utf16ToUtf8(std::string_view raw)
    {
        std::u32string points;
        for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
            char32_t unit = static_cast<unsigned char>(raw[i]) | (static_cast<unsigned char>(raw[i + 1]) << 8);
            // A high and a low surrogate join into one code point: D83D DE00 gives 0x10000 + (0x3D
            // << 10) + 0x200 = 0x1F600. The extra step of 2 skips the low half.
            if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < raw.size()) {
                const char32_t low = static_cast<unsigned char>(raw[i + 2]) |
                                     (static_cast<unsigned char>(raw[i + 3]) << 8);
                if (low >= 0xDC00 && low < 0xE000) {
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    i += 2;
                }
            }
            points.push_back(unit);
        }
        std::string text;
        // The code point's size picks one to four bytes; 0x4E2D takes three, E4 B8 AD.
        for (char32_t c : points) {
            if (c < 0x80) {
                text += static_cast<char>(c);
            } else if (c < 0x800) {
                text += static_cast<char>(0xC0 | (c >> 6));
                text += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                text += static_cast<char>(0xE0 | (c >> 12));
                text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                text += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                text += static_cast<char>(0xF0 | (c >> 18));
                text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                text += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return text;
    }

    const std::string& m_bytes;
    std::size_t m_pos = 0;
};

void PutLittleEndian(std::string& out, std::uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The prefix counts GBK bytes, not UTF-8 ones, so the text is converted first. 300 bytes are
// announced as FF 2C 01. The 16-bit form stops below 0xFFFE because that value marks the wide
// form.
void PutString(std::string& out, const std::string& utf8)
{
    const std::string gbk = Text::Utf8ToGbk(utf8);
    const std::uint64_t length = gbk.size();
    if (length < 0xFF) {
        PutLittleEndian(out, length, 1);
    } else if (length < 0xFFFE) {
        PutLittleEndian(out, 0xFF, 1);
        PutLittleEndian(out, length, 2);
    } else {
        PutLittleEndian(out, 0xFF, 1);
        PutLittleEndian(out, 0xFFFF, 2);
        PutLittleEndian(out, length, 4);
    }
    out += gbk;
}

}  // namespace

bool Parse(const std::string& bytes, Contents& contents)
{
    ArchiveReader in(bytes);
    std::string magic;
    if (!in.ReadString(magic) || magic != "TCSORT")
        return false;
    if (!in.ReadInt(contents.version) || contents.version < kVersion)
        return false;
    // The count is taken as stored and is not compared with the number of keys that follows.
    if (!in.ReadInt(contents.count) || !in.ReadInt(contents.reserved) || !in.ReadInt(contents.direction))
        return false;
    std::uint64_t keyCount = 0;
    if (!in.Read(keyCount, 2))
        return false;
    // 0xFFFF in the 16-bit count says that the real count follows in 32 bits.
    if (keyCount == 0xFFFF && !in.Read(keyCount, 4))
        return false;
    // Every key takes one byte at least.
    if (keyCount > in.Left())
        return false;
    // Earlier keys are dropped only here, so a failure further up leaves them in contents; a
    // failure further down leaves the keys read up to then.
    contents.keys.clear();
    contents.keys.reserve(static_cast<std::size_t>(keyCount));
    for (std::uint64_t i = 0; i < keyCount; ++i) {
        // Read in place; a key that does not read is not kept.
        if (!in.ReadString(contents.keys.emplace_back())) {
            contents.keys.pop_back();
            return false;
        }
    }
    return true;
}

std::string Compose(std::int32_t count, const std::vector<std::string>& keys)
{
    std::string out;
    PutString(out, "TCSORT");
    PutLittleEndian(out, static_cast<std::uint32_t>(kVersion), 4);
    PutLittleEndian(out, static_cast<std::uint32_t>(count), 4);
    PutLittleEndian(out, 0xFFFFFFFFu, 4);
    PutLittleEndian(out, 0xFFFFFFFFu, 4);
    // Three keys give 03 00; 70000 keys give FF FF 70 11 01 00. Exactly 0xFFFF keys need the long
    // form too, since the short one uses that value as its escape.
    if (keys.size() < 0xFFFF) {
        PutLittleEndian(out, keys.size(), 2);
    } else {
        PutLittleEndian(out, 0xFFFF, 2);
        PutLittleEndian(out, keys.size(), 4);
    }
    for (const std::string& key : keys)
        PutString(out, key);
    return out;
}

}  // namespace UnitSortFile

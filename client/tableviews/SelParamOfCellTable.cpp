/*
 * Turns the selection-parameter record into a byte string and back. Store pushes the fields
 * through a writer that appends to one buffer, and Load pulls them through a reader that moves a
 * position over the caller's bytes. Nothing in the bytes names a field, so both sides must list
 * the fields in the same order and with the same widths; a change to one needs the same change to
 * the other. Reader calls report failure through their result, and Load gives up at the first
 * false one.
 */
#include "client/tableviews/SelParamOfCellTable.h"

#include "platform/text/Text.h"

namespace {

class SelParamWriter {
public:
    // Appends the low size bytes of the value, lowest first: 300 in two bytes becomes 2C 01.
    void Int(std::uint64_t value, int size)
    {
        for (int i = 0; i < size; ++i)
            m_bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    // The framework's WriteCount: a word, or 0xFFFF and a double word.
    void Count(std::size_t count)
    {
        // 0xFFFF is the escape mark, so a count of exactly 65535 already takes the long form: FF
        // FF, then FF FF 00 00.
        if (count < 0xFFFF) {
            Int(count, 2);
        } else {
            Int(0xFFFF, 2);
            Int(count, 4);
        }
    }
    // A narrow string: its length as a byte, or 0xFF and a word, or 0xFFFF
    // and a double word.
    void String(const std::string& utf8)
    {
        // The length counts GBK bytes, not characters, so the conversion has to come first. A
        // length of 254 is written as FE, 300 as FF 2C 01.
        const std::string gbk = Text::Utf8ToGbk(utf8);
        if (gbk.size() < 0xFF) {
            Int(gbk.size(), 1);
        } else if (gbk.size() < 0xFFFE) {
            // 0xFFFE is kept out of the two-byte form because the reader takes it as the mark of a
            // wide string; a string of that length gets the four-byte form.
            Int(0xFF, 1);
            Int(gbk.size(), 2);
        } else {
            Int(0xFF, 1);
            Int(0xFFFF, 2);
            Int(gbk.size(), 4);
        }
        m_bytes += gbk;
    }
    std::string Take() { return std::move(m_bytes); }

private:
    std::string m_bytes;
};

// Reads over a reference, so the byte string must outlive the reader. The position advances only
// after a length check and so never passes the end, which keeps the subtractions from the size
// from wrapping round.
class SelParamReader {
public:
    explicit SelParamReader(const std::string& bytes) : m_bytes(bytes) {}

    bool Int(std::uint64_t& value, int size)
    {
        if (m_bytes.size() - m_pos < static_cast<std::size_t>(size))
            return false;
        value = 0;
        for (int i = 0; i < size; ++i)
            value |= static_cast<std::uint64_t>(static_cast<unsigned char>(m_bytes[m_pos + i])) << (8 * i);
        m_pos += static_cast<std::size_t>(size);
        return true;
    }
    bool Int32(int& value)
    {
        std::uint64_t raw = 0;
        if (!Int(raw, 4))
            return false;
        // Narrows to 32 bits before taking the sign, so FE FF FF FF comes back as -2.
        value = static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(raw)));
        return true;
    }
    // A count no larger than the items that could follow, each at least
    // minimum bytes long.
    bool Count(std::size_t& count, std::size_t minimum)
    {
        std::uint64_t value = 0;
        if (!Int(value, 2))
            return false;
        if (value == 0xFFFF && !Int(value, 4))
            return false;
        // With 10 bytes left and items of at least 4 bytes, a count of 3 is refused, since 10 / 4
        // gives 2. Callers can therefore size their arrays by the count.
        if (value > (m_bytes.size() - m_pos) / minimum)
            return false;
        count = static_cast<std::size_t>(value);
        return true;
    }
    bool String(std::string& utf8)
    {
        std::uint64_t length = 0;
        bool wide = false;
        if (!Int(length, 1))
            return false;
        if (length == 0xFF) {
            if (!Int(length, 2))
                return false;
            if (length == 0xFFFE) {
                // The wide form: a marker, then the length again.
                wide = true;
                if (!Int(length, 1))
                    return false;
                if (length == 0xFF && !Int(length, 2))
                    return false;
            }
            if (length == 0xFFFF && !Int(length, 4))
                return false;
        }
        // A wide length counts 16-bit units, so 3 units take 6 bytes. The length came from at most
        // four bytes, so doubling it cannot overflow 64 bits.
        const std::uint64_t bytes = wide ? length * 2 : length;
        if (bytes > m_bytes.size() - m_pos)
            return false;
        const std::string raw = m_bytes.substr(m_pos, static_cast<std::size_t>(bytes));
        m_pos += static_cast<std::size_t>(bytes);
        utf8 = wide ? Utf16ToUtf8(raw) : Text::GbkToUtf8(raw);
        return true;
    }

private:
    static std::string Utf16ToUtf8(const std::string& raw)
    {
        std::string text;
        for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
            char32_t c = static_cast<unsigned char>(raw[i]) | (static_cast<unsigned char>(raw[i + 1]) << 8);
            if (c >= 0xD800 && c < 0xDC00 && i + 3 < raw.size()) {
                const char32_t low = static_cast<unsigned char>(raw[i + 2]) | (static_cast<unsigned char>(raw[i + 3]) << 8);
                if (low >= 0xDC00 && low < 0xE000) {
                    // A surrogate pair makes one character: D83D DE00 gives 0x10000 + 0xF400 +
                    // 0x200 = 0x1F600. The extra step of i then skips the low half.
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    i += 2;
                }
            }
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

bool ReadIntArray(SelParamReader& in, std::vector<int>& values)
{
    std::size_t count = 0;
    if (!in.Count(count, 4))
        return false;
    values.assign(count, 0);
    for (int& value : values)
        if (!in.Int32(value))
            return false;
    return true;
}

bool ReadStringArray(SelParamReader& in, std::vector<std::string>& values)
{
    std::size_t count = 0;
    // Even an empty string takes its one length byte, hence the minimum of 1.
    if (!in.Count(count, 1))
        return false;
    values.assign(count, std::string());
    for (std::string& value : values)
        if (!in.String(value))
            return false;
    return true;
}

}  // namespace

std::string SelParamOfCellTable::Store() const
{
    SelParamWriter out;
    for (int value : {m_nParam1, m_nParam2, m_nParam3})
        out.Int(static_cast<std::uint32_t>(value), 4);
    for (const std::vector<int>* values : {&m_intArray1, &m_intArray2}) {
        out.Count(values->size());
        for (int value : *values)
            out.Int(static_cast<std::uint32_t>(value), 4);
    }
    for (const std::vector<std::string>* values : {&m_strArray1, &m_strArray2}) {
        out.Count(values->size());
        for (const std::string& value : *values)
            out.String(value);
    }
    out.String(m_str);
    out.Int(static_cast<std::uint32_t>(m_nValue), 4);
    out.Int(static_cast<std::uint64_t>(m_time), 8);
    out.String(m_str2);
    return out.Take();
}

bool SelParamOfCellTable::Load(const std::string& bytes)
{
    SelParamReader in(bytes);
    // The fields go into a local record, which replaces this one only after every read has
    // succeeded.
    SelParamOfCellTable read;
    std::uint64_t time = 0;
    const bool ok = in.Int32(read.m_nParam1) && in.Int32(read.m_nParam2) && in.Int32(read.m_nParam3) &&
                    ReadIntArray(in, read.m_intArray1) && ReadIntArray(in, read.m_intArray2) &&
                    ReadStringArray(in, read.m_strArray1) && ReadStringArray(in, read.m_strArray2) &&
                    in.String(read.m_str) && in.Int32(read.m_nValue) && in.Int(time, 8) && in.String(read.m_str2);
    if (!ok)
        return false;
    read.m_time = static_cast<std::int64_t>(time);
    *this = std::move(read);
    return true;
}

/*
 * Builds and reads the header that precedes a file on the line. ScanHeader cuts the name and
 * length out of the text gathered so far as raw bytes; ParseLength and StorableName then decide
 * whether these can be used. The functions share no state, and what they write to their out
 * parameters counts only as far as the result allows.
 */
#include "modem/WireFormat.h"

#include <limits>

#include "platform/fs/TempLeftovers.h"
#include "platform/text/Text.h"

namespace Wire {

std::vector<QByteArray> HeaderPieces(const std::string& gbkName, std::int64_t length)
{
    const QByteArray crlf("\r\n");
    return {
        kNameMarker + kSeparator,
        QByteArray::fromStdString(gbkName) + crlf,
        kLengthMarker + kSeparator,
        QByteArray::number(static_cast<qlonglong>(length)) + crlf,
        kStartMarker + kSeparator,
    };
}

Scan ScanHeader(const QByteArray& text, Header& header)
{
    const qsizetype start = text.indexOf(kStartMarker);
    // The separator behind the start marker must have arrived too, since the content offset lies
    // past it.
    if (start < 0 || text.size() < start + kStartMarker.size() + kSeparator.size())
        return Scan::Incomplete;
    // Set before the name and length are looked at, so it holds for Damaged as well. With the name
    // "a.txt" and the length "42", nameAt is 11, lengthAt 28, start 32 and content 43.
    header.content = start + kStartMarker.size() + kSeparator.size();
    // The separator bytes are skipped, never examined: the sender always
    // writes them.
    const QByteArray front = text.left(start);
    const qsizetype nameMark = front.indexOf(kNameMarker);
    if (nameMark < 0)
        return Scan::Damaged;
    const qsizetype nameAt = nameMark + kNameMarker.size() + kSeparator.size();
    const qsizetype nameEnd = front.indexOf("\r\n", nameAt);
    if (nameEnd < 0)
        return Scan::Damaged;
    const qsizetype lengthMark = front.indexOf(kLengthMarker, nameEnd + 2);
    if (lengthMark < 0)
        return Scan::Damaged;
    const qsizetype lengthAt = lengthMark + kLengthMarker.size() + kSeparator.size();
    const qsizetype lengthEnd = front.indexOf("\r\n", lengthAt);
    if (lengthEnd < 0)
        return Scan::Damaged;
    header.name = front.mid(nameAt, nameEnd - nameAt).toStdString();
    header.length = front.mid(lengthAt, lengthEnd - lengthAt).toStdString();
    return Scan::Complete;
}

bool ParseLength(const std::string& text, std::int32_t& value)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    if (i == text.size())
        return false;
    std::int64_t number = 0;
    for (; i < text.size(); ++i) {
        if (!Text::IsAsciiDigit(text[i]))
            return false;
        number = number * 10 + (text[i] - '0');
        // Checked after each digit, so the next multiplication cannot overflow 64 bits; 2147483648
        // is refused at its last digit.
        if (number > std::numeric_limits<std::int32_t>::max())
            return false;
    }
    value = static_cast<std::int32_t>(number);
    return true;
}

bool StorableName(const std::string& gbkName, std::string& name)
{
    std::string utf8;
    if (!Text::GbkToUtf8Strict(gbkName, utf8))
        return false;
    // The cut is made in UTF-8 because the second byte of a GBK character can be 0x5C, the code of
    // the backslash.
    const std::size_t cut = utf8.find_last_of("\\/");
    name = cut == std::string::npos ? utf8 : utf8.substr(cut + 1);
    if (name.empty() || name == "." || name == ".." || name.size() > 255)
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F)
            return false;
    return !TempLeftovers::IsTempName(name, kPartPrefix);
}

}  // namespace Wire

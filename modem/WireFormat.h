#pragma once

// The bytes of one file on the line: three marked header lines, then the
// content. Each marker is followed by the separator 05 13 10; the name (GBK)
// and the length (decimal) end with CR LF:
//   "FILENAME" sep name CR LF "FILELEN" sep length CR LF "FILESTAR" sep content
// There is no other framing, no checksum and no reply.

#include <QByteArray>

#include <cstdint>
#include <string>
#include <vector>

namespace Wire {

inline const QByteArray kSeparator("\x05\x13\x10", 3);
inline const QByteArray kNameMarker("FILENAME");
inline const QByteArray kLengthMarker("FILELEN");
inline const QByteArray kStartMarker("FILESTAR");
// A header text that has not completed within this many bytes is no header:
// only its tail is kept.
constexpr qsizetype kHeaderKeep = 4096;
// A file still arriving is held under this prefix and six letters or
// digits in the save folder, hidden so that it is never taken for a
// received one. Every receive removes such names that no transfer holds,
// so no received file may bear one.
inline constexpr const char* kPartPrefix = ".zandrel-part.";

// The five header pieces, each written by itself.
std::vector<QByteArray> HeaderPieces(const std::string& gbkName, std::int64_t length);

enum class Scan { Incomplete, Damaged, Complete };

struct Header {
    std::string name;       // as sent (GBK bytes)
    std::string length;     // the length text as sent
    qsizetype content = 0;  // offset of the first content byte in the text
};

// Looks for a complete header in the text gathered so far. Damaged: the
// start marker and its separator are there, but the name or length line in
// front of it is not; content then points past the separator.
Scan ScanHeader(const QByteArray& text, Header& header);

// The length as the sender writes it: decimal digits, blanks and "+" in
// front allowed, from 0 to 2,147,483,647. False for anything else.
bool ParseLength(const std::string& text, std::int32_t& value);

// The name under which a received file may be stored: the part after the
// last "\" or "/" of the GBK name, in UTF-8. False for a name that is no
// GBK, empty, "." or "..", longer than 255 bytes, holding a control
// character or named as a file still arriving (kPartPrefix).
bool StorableName(const std::string& gbkName, std::string& name);

}  // namespace Wire

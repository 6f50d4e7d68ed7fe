/*
 * Wraps the Base64 codec for texts and whole files.
 */
#include "client/exchange/WsBase64.h"

#include "platform/fs/AtomicFile.h"
#include "platform/text/Base64.h"
#include "platform/text/Text.h"

std::string EncodeBase64(std::string_view text)
{
    return Base64::Encode(Text::Utf8ToGbk(text));
}

// The bytes are returned undecoded: GBK text is not turned back into UTF-8 here.
std::string DecodeBase64(std::string_view text)
{
    return Base64::DecodeLenient(text);
}

bool EncodeFileBase64(const std::string& path, std::string& base64)
{
    std::string bytes;
    // On a failed read base64 keeps its previous value.
    if (!AtomicFile::ReadBytes(path, bytes))
        return false;
    base64 = Base64::Encode(bytes);
    return true;
}

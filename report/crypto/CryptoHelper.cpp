#include "report/crypto/CryptoHelper.h"

#include <memory>
#include <string_view>
#include <vector>

#include "common/secrets/DeploymentSecrets.h"
#include "platform/text/Base64.h"
#include "platform/text/Text.h"
#include "report/crypto/Crypto.h"
#include "report/crypto/CryptoFactoryRegister.h"

namespace {

int CryptoBase64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// The decoder of stored values, with the old installations' rules: other
// characters are skipped inside a group; "=" in place three or four ends
// the value; a text that ends inside the first three places of a group, or
// with "=" in place one or two, is no Base64 at all (so a value ending in a
// line break reads as plain text), while one that ends while place four is
// sought drops that group and is fine.
bool CryptoBase64Decode(std::string_view text, std::vector<unsigned char>& out)
{
    out.clear();
    std::size_t pos = 0;
    while (true) {
        int values[4];
        int place = 0;
        while (place < 4) {
            if (pos == text.size())
                return place == 3;
            const unsigned char c = static_cast<unsigned char>(text[pos++]);
            if (c == '=') {
                if (place < 2)
                    return false;
                out.push_back(static_cast<unsigned char>((values[0] << 2) | (values[1] >> 4)));
                if (place == 3)
                    out.push_back(static_cast<unsigned char>(((values[1] & 15) << 4) | (values[2] >> 2)));
                return true;
            }
            const int value = CryptoBase64Value(c);
            if (value >= 0)
                values[place++] = value;
        }
        out.push_back(static_cast<unsigned char>((values[0] << 2) | (values[1] >> 4)));
        out.push_back(static_cast<unsigned char>(((values[1] & 15) << 4) | (values[2] >> 2)));
        out.push_back(static_cast<unsigned char>(((values[2] & 3) << 6) | values[3]));
        if (pos == text.size())
            return true;
    }
}

std::unique_ptr<Crypto> MakeInitialisedCipher(const char* provider, const char* key)
{
    if (!key || !*key)
        return nullptr;
    CryptoFactory* factory = CryptoFactoryRegister::getInstance()->getFactory(provider);
    if (!factory)
        return nullptr;
    std::unique_ptr<Crypto> cipher(factory->getCryptoInstance());
    const std::string keyBytes = Text::Utf8ToGbk(key);
    if (!cipher || !cipher->init(reinterpret_cast<const unsigned char*>(keyBytes.data()),
                                 static_cast<int>(keyBytes.size())))
        return nullptr;
    return cipher;
}

std::string CryptoTextOfBytes(const std::vector<unsigned char>& bytes)
{
    std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return Text::GbkToUtf8(view.substr(0, view.find('\0')));
}

}  // namespace

std::string CryptoHelper::getPassword()
{
    return DeploymentSecrets::Load().GetPassPhrase();
}

std::string CryptoHelper::encrypt_Base64Encode(const char* text, const char* provider, const char* key)
{
    if (!text || !*text)
        return {};
    std::unique_ptr<Crypto> cipher = MakeInitialisedCipher(provider, key);
    if (!cipher)
        return {};
    const std::string plain = Text::Utf8ToGbk(text);
    std::vector<unsigned char> out;
    if (!cipher->encrypt(reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()),
                         out))
        return {};
    return Base64::Encode(std::string_view(reinterpret_cast<const char*>(out.data()), out.size()));
}

std::string CryptoHelper::base64Decode_Decrypt(const char* text, const char* provider, const char* key)
{
    if (!text || !*text)
        return {};
    std::vector<unsigned char> decoded;
    if (!CryptoBase64Decode(text, decoded))
        return text;
    std::unique_ptr<Crypto> cipher = MakeInitialisedCipher(provider, key);
    std::vector<unsigned char> plain;
    if (cipher && cipher->decrypt(decoded.data(), static_cast<int>(decoded.size()), plain))
        return CryptoTextOfBytes(plain);
    return CryptoTextOfBytes(decoded);
}

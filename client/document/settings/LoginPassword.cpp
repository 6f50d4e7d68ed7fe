/*
 * Reads and writes the web-service password as a pair of settings entries, the cipher provider's
 * name and the encrypted text. Saving sets both together, so that a later read decrypts with the
 * provider that encrypted.
 */
#include "client/document/settings/LoginPassword.h"

#include "common/config/Config.h"
#include "report/crypto/CryptoFactoryRegister.h"
#include "report/crypto/CryptoHelper.h"

std::string GetLoginPassword(const Config& settings)
{
    const std::string provider = settings.GetString("login.password.crypto", "");
    const std::string stored = settings.GetString("login.password", "");
    if (provider.empty() || stored.empty())
        return stored;
    return CryptoHelper::base64Decode_Decrypt(stored.c_str(), provider.c_str(),
                                              CryptoHelper::getPassword().c_str());
}

bool SaveLoginPassword(Config& settings, const std::string& password)
{
    std::string provider = settings.GetString("login.password.crypto", "");
    if (provider.empty())
        provider = CryptoFactoryRegister::getInstance()->getDefaultFactoryName();
    const std::string encrypted = CryptoHelper::encrypt_Base64Encode(
        password.c_str(), provider.c_str(), CryptoHelper::getPassword().c_str());
    // Empty output for a non-empty password means that encryption failed; leaving before the first
    // SetString keeps the old pair intact.
    if (encrypted.empty() && !password.empty())
        return false;
    settings.SetString("login.password.crypto", provider.c_str());
    settings.SetString("login.password", encrypted.c_str());
    return true;
}

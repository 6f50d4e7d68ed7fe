#pragma once

// The password of the web-service account in global.properties:
// "login.password" holds it encrypted as Base64 text, "login.password.crypto"
// the name of the cipher provider that encrypted it; the key is the
// deployment's pass phrase (CryptoHelper::getPassword).

#include <string>

class Config;

// The plain password. Without a provider name (or without a stored
// password) the stored text is returned as it is: an old plain password.
std::string GetLoginPassword(const Config& settings);

// Stores the password encrypted, under the provider already named in the
// settings or else the default provider, and names that provider. The file
// is not saved. False, with the settings unchanged, when the password cannot
// be encrypted (no pass phrase): it is never stored in the clear.
[[nodiscard]] bool SaveLoginPassword(Config& settings, const std::string& password);

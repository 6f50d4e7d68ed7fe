/*
 * Manages users inside a settings object that holds a comma-joined name list and, per user, a role
 * entry and an encrypted password entry. A login looks the name up in the list, then decrypts the
 * stored password and compares it with the typed one. Adding a user or changing a password
 * encrypts first and stores only on success. No function here saves the settings.
 */
#include "client/document/settings/UserList.h"

#include <algorithm>

#include "common/config/Config.h"
#include "report/crypto/CryptoHelper.h"

namespace UserList {

std::vector<std::string> Split(const std::string& list)
{
    std::vector<std::string> items;
    if (list.empty())
        return items;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        // Empty items are kept: "a,,b" gives "a", "" and "b", and "a," ends with an empty item, so
        // that Join restores the same text.
        items.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return items;
}

std::string Join(const std::vector<std::string>& items)
{
    std::string list;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i)
            list += ',';
        list += items[i];
    }
    return list;
}

const char* RoleText(const std::string& role)
{
    // Any code but "1" shows as operator, the empty code of a missing role entry included.
    return role == "1" ? kAdminRoleText : kOperatorRoleText;
}

bool IsValidNewName(const std::string& name)
{
    if (name.empty() || name == "users" || name.rfind("role_", 0) == 0)
        return false;
    if (name.front() == ' ' || name.back() == ' ' || name.front() == '#' || name.front() == '!')
        return false;
    // The byte is compared unsigned so that UTF-8 bytes from 0x80 up are not taken for control
    // characters where char is signed.
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == ',' || c == '=' || c == ':' || byte < 0x20 || byte == 0x7F;
    });
}

bool Contains(const Config& users, const std::string& name)
{
    const std::vector<std::string> items = Split(users.GetString("users", ""));
    return std::find(items.begin(), items.end(), name) != items.end();
}

LoginResult CheckLogin(const Config& users, const std::string& name, const std::string& password,
                       const std::string& userKey, std::string& role)
{
    if (name.empty())
        return LoginResult::NoName;
    // Set before the checks below, so role is filled on a failed login too; only the result Ok
    // tells that the login succeeded.
    role = users.GetString("role_" + name, "");
    if (userKey.empty())
        return LoginResult::NoUserKey;
    if (!Contains(users, name))
        return LoginResult::UnknownUser;
    std::string stored;
    // Without this exit a missing password entry would go on as empty text and be compared with
    // the typed password.
    if (!users.Lookup(name, stored))
        return LoginResult::WrongPassword;
    const std::string plain = CryptoHelper::base64Decode_Decrypt(stored.c_str(), kProvider, userKey.c_str());
    return plain == password ? LoginResult::Ok : LoginResult::WrongPassword;
}

bool EncryptPassword(const std::string& password, const std::string& userKey, std::string& encrypted)
{
    if (userKey.empty())
        return false;
    encrypted = CryptoHelper::encrypt_Base64Encode(password.c_str(), kProvider, userKey.c_str());
    // An empty password is accepted even if its encrypted form is empty; for any other password
    // empty output means failure.
    return !encrypted.empty() || password.empty();
}

bool AddUser(Config& users, const std::string& name, const std::string& password, const std::string& roleText,
             const std::string& userKey)
{
    std::string encrypted;
    // Encrypting before the first SetString means that a failure leaves no listed user without a
    // password.
    if (!EncryptPassword(password, userKey, encrypted))
        return false;
    const std::string list = users.GetString("users", "");
    // "," and the name; the first user stands alone, so that the list does
    // not begin with an empty name.
    users.SetString("users", (list.empty() ? name : list + "," + name).c_str());
    users.SetString("role_" + name, roleText == kAdminRoleText ? "1" : "2");
    users.SetString(name, encrypted.c_str());
    return true;
}

bool SetPassword(Config& users, const std::string& name, const std::string& password, const std::string& userKey)
{
    std::string encrypted;
    if (!EncryptPassword(password, userKey, encrypted))
        return false;
    users.SetString(name, encrypted.c_str());
    return true;
}

void RemoveUser(Config& users, const std::string& name)
{
    // Working on whole items rather than on the text keeps "ann" in the list when "an" is removed.
    // The two keys below go even if the name is not listed.
    std::vector<std::string> items = Split(users.GetString("users", ""));
    const auto found = std::find(items.begin(), items.end(), name);
    if (found != items.end())
        items.erase(found);
    users.SetString("users", Join(items).c_str());
    users.RemoveKey(name);
    users.RemoveKey("role_" + name);
}

}  // namespace UserList

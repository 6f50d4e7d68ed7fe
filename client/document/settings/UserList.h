#pragma once

// The user list user.properties: "users" holds the names joined by ",",
// "role_<name>" the role ("1" administrator, "2" operator) and the key named
// by the user his password, encrypted with the provider "QulFUSZsqcxr" and
// the deployment's user key (crypto.userkey of secrets.properties). Names
// compare exactly, letter case and blanks counting.

#include <string>
#include <vector>

class Config;

namespace UserList {

constexpr const char* kProvider = "QulFUSZsqcxr";
constexpr const char* kAdminRoleText = "管理员";
constexpr const char* kOperatorRoleText = "普通操作员";

// Every "," separates; an empty value is an empty list.
std::vector<std::string> Split(const std::string& list);
std::string Join(const std::vector<std::string>& items);

// The role text shown for a role code.
const char* RoleText(const std::string& role);

// Whether a new user may take the name: not empty, no ",", "=", ":", line
// break or other control character, no blank at either end, no "#" or "!" at
// its start, not "users" and not beginning with "role_" (those would break
// the list, another key or the file's lines).
bool IsValidNewName(const std::string& name);

bool Contains(const Config& users, const std::string& name);

enum class LoginResult { Ok, NoName, NoUserKey, UnknownUser, WrongPassword };

// Checks a login. role receives "role_<name>" as soon as the name is known
// to be given. A listed user without a stored password cannot log in.
LoginResult CheckLogin(const Config& users, const std::string& name, const std::string& password,
                       const std::string& userKey, std::string& role);

// The encrypted form of a password; false when it cannot be encrypted (no
// user key), and nothing may then be stored.
[[nodiscard]] bool EncryptPassword(const std::string& password, const std::string& userKey,
                                   std::string& encrypted);

// Appends the user with role "1" for the role text "管理员", else "2", and
// stores his password. False, with the list unchanged, when the password
// cannot be encrypted. The caller has checked the name.
[[nodiscard]] bool AddUser(Config& users, const std::string& name, const std::string& password,
                           const std::string& roleText, const std::string& userKey);

// Replaces the user's password; false, unchanged, when it cannot be
// encrypted.
[[nodiscard]] bool SetPassword(Config& users, const std::string& name, const std::string& password,
                               const std::string& userKey);

// Removes the first item equal to the name from "users", and the user's two
// keys.
void RemoveUser(Config& users, const std::string& name);

}  // namespace UserList

#pragma once

// What the print models and the template manager share when they talk to
// the asset database: statements of a template's properties filled with
// escaped values, and database errors shown as the module shows them (the
// wrapper's own text for a query or conversion error, "未知错误." for
// anything else).

#include <functional>
#include <string>

class IProperties;

namespace mysqlpp {
class Connection;
}

namespace Pelandro {

// The text with every parameter reference replaced by the bag's value,
// each escaped by the connection; the text's own quotes stay as written.
// A null bag fills nothing.
std::string FillStatement(mysqlpp::Connection* connection, const std::string& text, IProperties* params);

// Runs the work; false after the message when it threw.
bool ShowingDbErrors(const std::function<void()>& work);

}  // namespace Pelandro

#pragma once

// What the print models and the template manager share when they talk to
// the asset database: statements of a template's properties filled with
// escaped values, and database errors shown as the module shows them (the
// wrapper's own text for a query or conversion error, "未知错误." for
// anything else).

#include <functional>

#include "asset/commonlib/database/AssetSqlText.h"

namespace Pelandro {

// The asset line's filling of statements: every parameter reference
// replaced by the bag's value, escaped; the text's own quotes stay as
// written; a null bag fills nothing.
using Tessilon::FillStatement;

// Runs the work; false after the message when it threw.
bool ShowingDbErrors(const std::function<void()>& work);

}  // namespace Pelandro

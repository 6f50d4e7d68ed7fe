/*
 * Shows a caught failure as an error box, with the text chosen by the exception's dynamic type.
 */
#include "asset/query/QueryErrors.h"

#include <mysql++/mysql++.h>

#include "platform/ui/MessageSink.h"

namespace Kestrune {

void ShowQueryError(const std::exception* error)
{
    if (error && (dynamic_cast<const mysqlpp::BadQuery*>(error) || dynamic_cast<const mysqlpp::BadConversion*>(error)))
        MessageBox(error->what(), {}, MB_OK | MB_ICONERROR);
    else
        MessageBox("未知错误.", {}, MB_OK | MB_ICONERROR);
}

}  // namespace Kestrune

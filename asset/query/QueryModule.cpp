/*
 * Keeps two module-wide values behind get and set functions: the host pointer, null until set, and
 * the catalogue type, shortened on storing.
 */
#include "asset/query/QueryModule.h"

#include "platform/text/Text.h"

namespace Kestrune {

namespace {

MysqlKestruneParam* g_pHostParam = nullptr;

std::string& CatalogTypeStore()
{
    // Built at the first call, whichever function makes it.
    static std::string type;
    return type;
}

}  // namespace

MysqlKestruneParam* HostParam()
{
    return g_pHostParam;
}

void SetHostParam(MysqlKestruneParam* param)
{
    g_pHostParam = param;
}

const std::string& QueryCatalogType()
{
    return CatalogTypeStore();
}

void SetQueryCatalogType(std::string_view type)
{
    CatalogTypeStore() = Text::GbkTruncate(type, 14);
}

}  // namespace Kestrune

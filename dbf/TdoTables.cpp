/*
 * Defines the record-set base's virtual destructor here, outside its header.
 */
#include "dbf/TdoTables.h"

DBF_NAMESPACE_BEGIN

CTdoTables::~CTdoTables() = default;

DBF_NAMESPACE_END

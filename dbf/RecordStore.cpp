#include "dbf/RecordStore.h"

DBF_NAMESPACE_BEGIN

MnRecordStore::~MnRecordStore() = default;

DBF_NAMESPACE_END

/*
 * Defines the record store's virtual destructor, its only non-pure member function.
 */
#include "dbf/RecordStore.h"

DBF_CORE_BEGIN

MnRecordStore::~MnRecordStore() = default;

DBF_CORE_END

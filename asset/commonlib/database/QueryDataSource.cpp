/*
 * Gives the cursor interface its out-of-line virtual destructor.
 */
#include "asset/commonlib/database/QueryDataSource.h"

QueryDataSource::~QueryDataSource() = default;

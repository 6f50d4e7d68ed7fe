/*
 * Gives the form source interface its out-of-line virtual destructor.
 */
#include "asset/commonlib/database/TableFactory.h"

TableFactory::~TableFactory() = default;

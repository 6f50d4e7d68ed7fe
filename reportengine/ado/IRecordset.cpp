/*
 * Defines the virtual destructor for deleting recordsets through the interface.
 */
#include "reportengine/ado/IRecordset.h"

IRecordset::~IRecordset() = default;

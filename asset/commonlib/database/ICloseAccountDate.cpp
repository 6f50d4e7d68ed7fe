/*
 * Anchors the interface by defining its virtual destructor out of line.
 */
#include "asset/commonlib/database/ICloseAccountDate.h"

ICloseAccountDate::~ICloseAccountDate() = default;

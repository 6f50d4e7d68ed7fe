/*
 * Gives the unit interface its one out-of-line member, the virtual destructor.
 */
#include "asset/commonlib/database/IUnit.h"

IUnit::~IUnit() = default;

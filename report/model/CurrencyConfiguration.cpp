/*
 * Defines the interface's destructor out of line, in one place.
 */
#include "report/model/CurrencyConfiguration.h"

CurrencyConfiguration::~CurrencyConfiguration() = default;

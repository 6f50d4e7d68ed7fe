#include "table/IProperties.h"

// Out of line, so that the interface's type information lives in the library.
IProperties::~IProperties() = default;

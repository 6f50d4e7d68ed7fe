#include "reportengine/ReportDataSource.h"

// Out of line, so that the interface's type information lives in the library.
ReportDataSource::~ReportDataSource() = default;

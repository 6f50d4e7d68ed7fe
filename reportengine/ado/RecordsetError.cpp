/*
 * Passes the diagnostic to std::runtime_error, so what() returns it.
 */
#include "reportengine/ado/RecordsetError.h"

RecordsetError::RecordsetError(const std::string& diagnostic) : std::runtime_error(diagnostic) {}

RecordsetError::~RecordsetError() = default;

#pragma once

// The delivery of a ".jio" package's parts into the output folder on a hard
// disk, whole or not at all: every part is staged beside the delivery, and
// only when all are there are they renamed in, under the folder's commit
// marker (platform/fs/FileSetSwap), together with the removal of the parts
// of a former delivery beyond the new count. A run killed at any step
// leaves, once the next delivery has recovered the folder, the former
// delivery or the new one whole; never parts of both.

#include <string>
#include <vector>

namespace Ravmuth {

struct JioDeliveryFailure {
    std::string file;         // the part that did not arrive
    std::string destination;  // where it was to go
    std::string reason;       // the system's text of the failure
};

// Puts the files into the folder under their names. False with the
// failure when nothing was delivered (the former delivery stays whole).
bool DeliverJioParts(const std::vector<std::string>& files, const std::string& folder, JioDeliveryFailure& failure);

// The parts of a delivery whose first part is named first ("X.jio": "X.001",
// "X.002", ...) numbered from count on that the folder holds.
std::vector<std::string> FormerJioParts(const std::string& folder, const std::string& first, std::size_t count);

}  // namespace Ravmuth

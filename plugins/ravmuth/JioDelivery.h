#pragma once

// The delivery of a ".jio" package's parts into the output folder on a hard
// disk, whole or not at all: every part is staged beside the delivery, and
// only when all are there are they renamed in, under the folder's commit
// marker (platform/fs/FileSetSwap), together with the removal of the parts
// of a former delivery beyond the new count. A run killed at any step
// leaves, once the folder is recovered, the former delivery or the new one
// whole; never parts of both. A kill between the renames leaves the new
// first part beside older ones, which the peer reads by name: so the
// plug-in recovers the output folder whenever it comes to it (the output
// path chosen or typed, a delivery started) and tells the user what it did.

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

// What a look at the output folder found of a delivery cut short.
enum class JioInterrupted {
    None,       // nothing: the folder holds whole deliveries only
    Completed,  // one had committed: its remaining parts were put in
    Withdrawn,  // one had not: its staged copies went, the former stays
    Unfinished, // one had committed, but a part could not be put in
};

// Finishes or takes back a delivery into the folder that was cut short.
JioInterrupted RecoverJioFolder(const std::string& folder);
// The same, telling the user what was found (nothing for None); folder is
// the folder of the output path.
void RecoverJioOutputFolder(const std::string& folder);

// The parts of a delivery whose first part is named first ("X.jio": "X.001",
// "X.002", ...) numbered from count on that the folder holds.
std::vector<std::string> FormerJioParts(const std::string& folder, const std::string& first, std::size_t count);

}  // namespace Ravmuth

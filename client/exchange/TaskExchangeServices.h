#pragma once

// What the task document's outward commands take from the exchange room:
// the stylesheets of the task definition XML and the publication of a
// task. Install hands them to the document once, when the program starts.

namespace TaskExchangeServices {

void Install();

}  // namespace TaskExchangeServices

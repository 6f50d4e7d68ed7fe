#pragma once

// The wider data the trips carry beside the demo's own: a float region of
// some hundreds of staff rows for one unit (blank rows among them, names
// that fill their field, markup characters, figures at the edges of what
// the field and its two places hold) and attachments that are binary,
// empty or named in Chinese. Written into a database folder before the
// task is opened, so that every trip starts from them.

#include <filesystem>
#include <string>

namespace RoundTrip {

// The unit that gets the wider data.
inline constexpr const char kWideUnit[] = "120000";
// The number of its staff rows.
inline constexpr int kWideRows = 300;

// The period folder of the database with the latest name that holds tables.
std::string LatestPeriod(const std::filesystem::path& database);

// Adds the wider data to the period of the database; false with a reason.
bool WidenTripData(const std::filesystem::path& database, const std::string& period, std::string& error);

}  // namespace RoundTrip

#pragma once

// The pages a PDF file holds, for the printing benchmarks' result checks:
// its "/Type /Page" dictionaries ("/Pages" is the tree above them).

#include <fstream>
#include <iterator>
#include <string>

namespace BenchStats {

inline int PdfPages(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int pages = 0;
    for (std::size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
        pages += at + 11 >= bytes.size() || bytes[at + 11] != 's';
    return pages;
}

}  // namespace BenchStats

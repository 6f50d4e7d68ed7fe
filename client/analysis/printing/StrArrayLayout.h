#pragma once

// The page layout of printed text lines (the audit messages): lines word-
// wrapped inside the page, optional line numbers "%3d.", runs of tab-
// separated lines aligned in shared columns, an optional title above the
// first page's lines and the footer "第 %d 页". Measures are 0.1 mm; a page
// is laid out the same way for counting and for printing, so the count the
// dialog shows is the count that prints.
//
// A line too tall for an empty page is placed on a page of its own (cut at
// the footer) rather than pushed on for ever.

#include <cstddef>
#include <string>
#include <vector>

class CDC;

namespace Quarne {

class CStrArrayLayout {
public:
    static constexpr int kMargin = 10;
    static constexpr int kFontHeight = 40;
    static constexpr int kNumberIndent = 80;
    static constexpr int kLineGap = 20;
    static constexpr int kColumnGap = 200;
    static constexpr int kMaxTabColumns = 99;

    std::vector<std::string> m_lines;
    std::string m_strTitle;
    bool m_bNumberLines = true;
    bool m_bTabColumns = false;

    // Starts again at line 1 and page 1.
    void Restart();
    // Lays out the next page on the context (drawn when draw is set); false
    // once every line is placed and at least one page was laid out.
    bool NextPage(CDC& dc, bool draw);
    int GetPage() const { return m_nPage; }
    // The pages of the whole text on the context.
    int CountPages(CDC& dc);

private:
    void StartRun(CDC& dc, std::size_t line);

    std::size_t m_nLine = 0;
    int m_nPage = 0;
    // The tab stops of the run the current line belongs to, and its end.
    std::vector<int> m_stops;
    std::size_t m_nRunEnd = 0;
};

// The tab-separated fields of a line.
std::vector<std::string> SplitTabFields(const std::string& line);

}  // namespace Quarne

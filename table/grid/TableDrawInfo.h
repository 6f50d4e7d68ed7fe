#pragma once

// The grid window's layout record; other table views embed the same record.

#include <cstdint>

struct TABLE_DRAW_INFO {
    std::int32_t freezedX = 0;   // device x where the scrolling quadrant begins
    std::int32_t freezedY = 0;
    std::int32_t originX = 0;    // x of the scrolling quadrant's left column
    std::int32_t originY = 0;    // y of its top row
    std::int32_t reserved1 = 72;
    std::int32_t reserved2 = 22;
    std::int32_t ppiX = 96;      // screen resolution, taken when a context is prepared
    std::int32_t ppiY = 96;
    std::int32_t lineX = 1;      // columns (rows) moved by one line-scroll
    std::int32_t lineY = 1;
    std::int32_t pageWidth = 500;   // whole columns (rows) shown in the scrolling quadrant
    std::int32_t pageHeight = 500;

    void Init() { *this = TABLE_DRAW_INFO(); }
};

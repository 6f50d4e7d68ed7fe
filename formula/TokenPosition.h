#pragma once

namespace Mirelda {

// Where a token or a syntax node lies: the line counted from 1 and the first
// and last column, counted from 1 by the bytes of the GBK form (a Chinese
// character takes two columns).
struct TokenPosition {
    int line = -1;
    int firstColumn = -1;
    int lastColumn = -1;
};

} // namespace Mirelda

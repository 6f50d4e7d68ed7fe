#pragma once

// Limits a line edit to a number of bytes of its text's GBK form, as the
// stored fields count them: a character that would pass the limit is refused
// whole, typed or pasted. A limit of 0 or less leaves the edit unlimited.

class QLineEdit;

void LimitGbkLength(QLineEdit* edit, int maxBytes);

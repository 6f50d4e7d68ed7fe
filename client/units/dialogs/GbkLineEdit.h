#pragma once

// Limits a line edit to a number of bytes of its text's GBK form, as the
// stored fields count them: a typed character or a paste that would pass
// the limit is refused, the text and the caret staying as they were; a text
// the program sets is cut to fit. A limit of 0 or less leaves the edit
// unlimited.

class QLineEdit;

void LimitGbkLength(QLineEdit* edit, int maxBytes);

#pragma once

// The four window settings of a period kind: where the submission window
// and the attention window open and close. What a setting counts (hours
// from the start of the day, a day of a month, days from 1 January) is the
// period kind's own rule.

struct TaskTimeWindow {
    int submitBegin = 0;
    int submitEnd = 0;
    int attentionBegin = 0;
    int attentionEnd = 0;
};

#pragma once

// The card settings of a table, kept in its properties: card printing on
// or off ("EnablePrintCard"), the cards across and down a page ("HoriNum",
// "VertNum"), the gaps between them in millimetres ("HoriDistance",
// "VertDistance") and the copies of each record ("PrintNum"). The card
// page of the page-setup sheet accepts exactly what these bounds allow,
// and printing reads a stored value outside them (or no number) as the
// nearer bound (or the default), so the sheet and the printed cards never
// disagree about a value.

class IProperties;

namespace ZelkorPrint {

struct CardSettings {
    struct Bounds {
        int low, high;
    };
    static constexpr Bounds kCards{1, 1000};
    static constexpr Bounds kGap{0, 10000};
    static constexpr Bounds kCopies{1, 10000};

    bool enabled = false;
    int across = 1;
    int down = 1;
    int gapAcross = 0;
    int gapDown = 0;
    int copies = 1;

    // The keys of the properties, each within its bounds.
    static CardSettings Read(const IProperties& properties);
    // Writes all six keys.
    void Write(IProperties& properties) const;
};

}  // namespace ZelkorPrint

/*
 * Moves card settings between a table's properties and a CardSettings value. Read pulls the
 * numbers through one clamping helper, while Write stores the fields as they stand, so bounds are
 * applied on the way in and an out-of-range field comes back clamped at the next Read.
 */
#include "print/design/CardSettings.h"

#include <algorithm>

#include "table/IProperties.h"

namespace ZelkorPrint {

namespace {

int BoundedCardKey(const IProperties& properties, const char* key, int fallback, CardSettings::Bounds bounds)
{
    // A stored HoriNum of 5000 is read as 1000 and one of 0 as 1.
    return std::clamp(properties.GetInt(key, fallback), bounds.low, bounds.high);
}

}  // namespace

CardSettings CardSettings::Read(const IProperties& properties)
{
    CardSettings card;
    card.enabled = properties.GetBool("EnablePrintCard", false);
    card.across = BoundedCardKey(properties, "HoriNum", 1, kCards);
    card.down = BoundedCardKey(properties, "VertNum", 1, kCards);
    card.gapAcross = BoundedCardKey(properties, "HoriDistance", 0, kGap);
    card.gapDown = BoundedCardKey(properties, "VertDistance", 0, kGap);
    card.copies = BoundedCardKey(properties, "PrintNum", 1, kCopies);
    return card;
}

void CardSettings::Write(IProperties& properties) const
{
    properties.SetBool("EnablePrintCard", enabled);
    properties.SetInt("HoriNum", across);
    properties.SetInt("HoriDistance", gapAcross);
    properties.SetInt("VertDistance", gapDown);
    properties.SetInt("VertNum", down);
    properties.SetInt("PrintNum", copies);
}

}  // namespace ZelkorPrint

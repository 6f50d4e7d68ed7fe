/*
 * Runs the paper change question through the print dialog host and turns the chosen options into
 * bits, keeping the two font options exclusive.
 */
#include "table/print/DlgScaleOption.h"

#include "platform/ui/MessageSink.h"

int CDlgScaleOption::DoModal()
{
    // If the host sets both font options, the width wins.
    const int result = GetPrintDialogHost().RunScaleOptionDialog(*this);
    // The dialog keeps one font option at most, whatever the host answered.
    if (m_bFontByWidth && m_bFontByHeight)
        m_bFontByHeight = false;
    return result == IDOK ? IDOK : IDCANCEL;
}

void CDlgScaleOption::OnFontByWidth()
{
    m_bFontByWidth = true;
    m_bFontByHeight = false;
}

void CDlgScaleOption::OnFontByHeight()
{
    m_bFontByHeight = true;
    m_bFontByWidth = false;
}

unsigned CDlgScaleOption::SizeOption() const
{
    // Both scales with the font by width give 1 + 2 + 4 = 7.
    return (m_bScaleHorz ? 1u : 0u) | (m_bScaleVert ? 2u : 0u) | (m_bFontByWidth ? 4u : 0u) |
           (m_bFontByHeight ? 8u : 0u);
}

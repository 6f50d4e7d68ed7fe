/*
 * Keeps a line edit within a limit counted in GBK bytes by checking the text after each user edit
 * and cutting what was inserted. OnTextEdited compares the new text with m_strAccepted, the last
 * text let through, to find the inserted part. Text set by the program goes through
 * SetTextUnchecked, which renews that reference, so it must be used instead of a bare setText.
 */
#include "asset/commonlib/grid/GbkLimitEdit.h"

#include "platform/text/Text.h"
#include "table/Cell.h"

namespace Tessilon {

CGbkLimitEdit::CGbkLimitEdit(QWidget* parent) : TabKeys<QLineEdit>(parent)
{
    // QLineEdit emits textEdited for user edits only, not for setText, which is why texts set by
    // the program escape the limit.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { OnTextEdited(text); });
}

void CGbkLimitEdit::SetTextUnchecked(const QString& text)
{
    m_strAccepted = text;
    setText(text);
}

void CGbkLimitEdit::StartCellText(const CCell& cell, const std::string& text)
{
    // The old cell's limit is dropped first and the new one set last, so the stored text is shown
    // whole even when it is longer than the width.
    SetGbkLimit(0);
    SetTextUnchecked(QString::fromStdString(text));
    selectAll();
    if (cell.IsCheckWidth() && cell.GetTextWidth() > 0)
        SetGbkLimit(static_cast<std::size_t>(cell.GetTextWidth()));
}

void CGbkLimitEdit::OnTextEdited(const QString& text)
{
    if (m_bFixing)
        return;
    if (m_nLimit == 0 || Text::GbkLength(text.toStdString()) <= m_nLimit) {
        m_strAccepted = text;
        return;
    }
    // What the edit inserted lies between the longest common head and tail
    // of the texts before and after.
    const QString& before = m_strAccepted;
    qsizetype head = 0;
    while (head < before.size() && head < text.size() && before.at(head) == text.at(head))
        ++head;
    // Two different characters can share their high surrogate; stepping back keeps such a pair
    // whole in the inserted part.
    if (head > 0 && text.at(head - 1).isHighSurrogate())
        --head;
    qsizetype tail = 0;
    // The tail may not overlap the head: from "aa" to "aaa" the head takes 2, leaving no tail and
    // one inserted "a".
    while (tail < before.size() - head && tail < text.size() - head &&
           before.at(before.size() - 1 - tail) == text.at(text.size() - 1 - tail))
        ++tail;
    const QString kept = text.left(head) + text.mid(text.size() - tail);
    const QString inserted = text.mid(head, text.size() - head - tail);
    std::size_t used = Text::GbkLength(kept.toStdString());
    qsizetype fits = 0;
    // With limit 6 and "中文" typed into the middle of "abcd", the kept part uses 4 bytes, "中"
    // brings it to 6 and "文" no longer fits, giving "ab中cd" with the cursor after "中".
    while (fits < inserted.size()) {
        const qsizetype width = inserted.at(fits).isHighSurrogate() && fits + 1 < inserted.size() ? 2 : 1;
        const std::size_t more = Text::GbkLength(inserted.mid(fits, width).toStdString());
        if (used + more > m_nLimit)
            break;
        used += more;
        fits += width;
    }
    QString result = text.left(head) + inserted.left(fits) + text.mid(text.size() - tail);
    if (used > m_nLimit)
        result = before;  // the kept part alone is too long: nothing changes
    m_bFixing = true;
    setText(result);
    setCursorPosition(static_cast<int>(result == before ? head : head + fits));
    m_bFixing = false;
    m_strAccepted = result;
}

}  // namespace Tessilon

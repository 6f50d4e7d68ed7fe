/*
 * Builds a grid out of nested splitters: one vertical QSplitter holds a horizontal one for each
 * row, so every row has its own column widths. SetPane swaps a real window in for an empty
 * placeholder and records it in m_panes, a flat row-major list that GetPane and the two
 * active-pane methods read. Placeholders are not recorded, so a pane that was never set reads as
 * null.
 */
#include "client/frame/MySplitterWnd.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Views: the scrolling windows the table and tree views are, and the null view.
bool SplitterIsView(const QWidget* window)
{
    // CNullView declares no Q_OBJECT, so qobject_cast cannot tell it from a plain QWidget;
    // dynamic_cast is needed for it.
    return qobject_cast<const QAbstractScrollArea*>(window) != nullptr ||
           dynamic_cast<const CNullView*>(window) != nullptr;
}

}  // namespace

CMySplitterWnd::CMySplitterWnd(int rows, int columns, QWidget* parent)
    : QWidget(parent), m_rows(std::max(1, rows)), m_columns(std::max(1, columns))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_rowSplitter = new QSplitter(Qt::Vertical, this);
    layout->addWidget(m_rowSplitter);
    for (int row = 0; row < m_rows; ++row) {
        auto* columnSplitter = new QSplitter(Qt::Horizontal, m_rowSplitter);
        m_rowSplitter->addWidget(columnSplitter);
        m_columnSplitters.push_back(columnSplitter);
        for (int column = 0; column < m_columns; ++column)
            columnSplitter->addWidget(new QWidget(columnSplitter));
    }
    m_panes.assign(static_cast<std::size_t>(m_rows * m_columns), nullptr);
}

bool CMySplitterWnd::SetPane(int row, int column, QWidget* window)
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns || window == nullptr)
        return false;
    QSplitter* splitter = m_columnSplitters[static_cast<std::size_t>(row)];
    // replaceWidget hands the replaced widget back without a parent, so it must be deleted here;
    // deleteLater keeps it alive until control returns to the event loop.
    QWidget* old = splitter->replaceWidget(column, window);
    if (old != nullptr && old != window)
        old->deleteLater();
    // With 3 columns, row 1 and column 2 give index 1 * 3 + 2 = 5; GetActivePane turns 5 back into
    // 5 / 3 = 1 and 5 % 3 = 2.
    m_panes[static_cast<std::size_t>(row * m_columns + column)] = window;
    return true;
}

QWidget* CMySplitterWnd::GetPane(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return nullptr;
    return m_panes[static_cast<std::size_t>(row * m_columns + column)];
}

QWidget* CMySplitterWnd::SetActivePane(int row, int column, QWidget* window)
{
    // Read before anything changes, since the caller gets the former focus back.
    QWidget* before = QApplication::focusWidget();
    if (window == nullptr)
        window = GetPane(row, column);
    if (window == nullptr)
        return before;
    // Activation comes first because Qt gives the keyboard focus only inside the active window.
    if (SplitterIsView(window))
        window->activateWindow();
    window->setFocus(Qt::OtherFocusReason);
    return before;
}

QWidget* CMySplitterWnd::GetActivePane(int* row, int* column) const
{
    QWidget* focus = QApplication::focusWidget();
    // Without this test a null focus would match the null entry of an unset pane.
    if (focus == nullptr)
        return nullptr;
    // Only the pane itself matches: when a child widget inside a pane has the focus, the result is
    // null and row and column stay untouched.
    const auto found = std::find(m_panes.begin(), m_panes.end(), focus);
    if (found == m_panes.end())
        return nullptr;
    const int index = static_cast<int>(found - m_panes.begin());
    if (row != nullptr)
        *row = index / m_columns;
    if (column != nullptr)
        *column = index % m_columns;
    return focus;
}

CNullView::CNullView(QWidget* parent) : QWidget(parent)
{
}

void CNullView::paintEvent(QPaintEvent*)
{
}


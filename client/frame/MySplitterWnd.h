#pragma once

// A splitter of rows and columns of panes that activates a pane without
// making it the frame's active view (the code-dictionary dialog, the
// audit-result dialog and the formula browser use it), and the empty view
// of the task document's hidden frame.

#include <vector>

#include <QWidget>

class QSplitter;

class CMySplitterWnd : public QWidget {
public:
    CMySplitterWnd(int rows, int columns, QWidget* parent = nullptr);

    int GetRowCount() const { return m_rows; }
    int GetColumnCount() const { return m_columns; }
    // Puts the window into the pane (the splitter takes it); false outside
    // the grid.
    bool SetPane(int row, int column, QWidget* window);
    QWidget* GetPane(int row, int column) const;

    // Activates the given window, or the pane at row and column when it is
    // null: a view is made the active window of the system and gets the
    // focus, any other window only gets the focus; the frame's active view
    // stays. Returns the window that had the focus before.
    QWidget* SetActivePane(int row, int column, QWidget* window = nullptr);
    // The window with the keyboard focus when it is one of the panes (row
    // and column filled when given), else null.
    QWidget* GetActivePane(int* row = nullptr, int* column = nullptr) const;

private:
    int m_rows;
    int m_columns;
    QSplitter* m_rowSplitter = nullptr;
    std::vector<QSplitter*> m_columnSplitters;
    std::vector<QWidget*> m_panes;
};

// The view of the task document's hidden frame: it draws nothing.
class CNullView : public QWidget {
public:
    explicit CNullView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

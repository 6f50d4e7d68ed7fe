#pragma once

// The main frame's client area: the background picture (bitmap 313,
// which the optional resource file may replace) stretched over it and,
// when the task's settings ask for it, the task's name as a caption below
// the middle.

#include <functional>

#include <QImage>
#include <QMdiArea>

class CFrameTaskDocument;

class CMDIClientWnd : public QMdiArea {
public:
    explicit CMDIClientWnd(std::function<CFrameTaskDocument*()> taskDocument, QWidget* parent = nullptr);

    bool HasPicture() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<CFrameTaskDocument*()> m_taskDocument;
    QImage m_picture;
};

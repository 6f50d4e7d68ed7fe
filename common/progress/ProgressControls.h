#pragma once

// The bar and the two texts of the progress window, painted from pixmaps kept
// in Qt's pixmap cache. Every long operation of both lines opens the same
// window and paints much the same first frame: the style's bar (gradients and
// a pattern of antialiased lines) and two shaped texts, some half a
// millisecond of Qt's code against an operation that may itself take a few
// milliseconds. Kept, such a frame costs a copy of its pixels.
//
// What they paint is what a QProgressBar and a QLabel paint, pixel for pixel,
// over the plain background of the window. An empty label, a text that the
// label would take for rich text, or a label with a frame, margin or indent,
// is painted by the label itself, and a busy bar, which the style animates,
// by the bar.

#include <QLabel>
#include <QProgressBar>

class QPaintEvent;

class ProgressBarControl : public QProgressBar {
public:
    using QProgressBar::QProgressBar;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class ProgressTextControl : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};

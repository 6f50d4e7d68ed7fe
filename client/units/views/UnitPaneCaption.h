#pragma once

// What both unit panes share: the document they show, the 26-pixel caption
// bar with the period and unit-count buttons, and the texts of the count.

#include <functional>
#include <string>

#include <QString>

class CQuorbinDoc;
class QFrame;
class QWidget;

using UnitPaneDocument = std::function<CQuorbinDoc*()>;

constexpr int kUnitPaneCaptionHeight = 26;

// The caption bar across the top of a pane (control 0xFFFF).
QFrame* MakeUnitPaneCaption(QWidget* pane);

// The width a caption button needs to show its whole text in the font.
int UnitPaneButtonWidth(const QWidget& button, const QString& text);

// "单位(%d/%d)": the displayed units (all when none are chosen) and all.
QString UnitCountText(CQuorbinDoc& document);

// Whether the task has several periods, so that the period button shows.
bool UnitPaneShowsPeriod(CQuorbinDoc* document);

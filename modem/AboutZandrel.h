#pragma once

// The about box "关于 Zandrel" and the program's icon.

#include <QIcon>

class QWidget;

QIcon ZandrelIcon();
void ShowAboutZandrel(QWidget* parent);

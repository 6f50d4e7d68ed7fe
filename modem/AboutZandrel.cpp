/*
 * Paints the program's icon and runs a modal about box, both from one drawing routine. Every
 * measure in the picture is a fraction of the requested size, so the icon holds a separately drawn
 * pixmap for each size, not one scaled copy, and the dialog shows the one of 32 pixels.
 */
#include "modem/AboutZandrel.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Two terminals joined by a line: the picture of a point-to-point call.
QPixmap DrawZandrelPicture(int size)
{
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 105, 120));
    painter.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
    painter.setBrush(Qt::white);
    // At size 32 a square is 8.96 wide; the two span x 2.56 to 11.52 and 20.48 to 29.44, and the
    // line joins those inner edges at mid-height, y 16.
    const qreal box = size * 0.28;
    painter.drawRect(QRectF(size * 0.08, size * 0.36, box, box));
    painter.drawRect(QRectF(size * 0.64, size * 0.36, box, box));
    QPen line(Qt::white, std::max(1.0, size / 16.0));
    painter.setPen(line);
    painter.drawLine(QPointF(size * 0.36, size * 0.5), QPointF(size * 0.64, size * 0.5));
    return picture;
}

}  // namespace

QIcon ZandrelIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(DrawZandrelPicture(size));
    return icon;
}

void ShowAboutZandrel(QWidget* parent)
{
    QDialog box(parent);
    box.setObjectName("100");
    box.setWindowTitle(QStringLiteral("关于 Zandrel"));
    auto* picture = new QLabel(&box);
    picture->setPixmap(DrawZandrelPicture(32));
    auto* text = new QLabel(QStringLiteral("Zandrel Version 1.0"), &box);
    auto* ok = new QPushButton(QStringLiteral("确定"), &box);
    ok->setObjectName("1");
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(picture);
    row->addWidget(text, 1);
    row->addWidget(ok);
    box.setLayout(row);
    // Blocks until the dialog closes, so box can live on the stack and take its child widgets with
    // it.
    box.exec();
}

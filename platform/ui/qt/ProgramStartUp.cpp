/*
 * Gives a program its look at start-up: Qt's own texts in a suitable language, the default locale
 * and a drawn window icon. StartProgramLook ties these together and needs the application object
 * to exist, since the translator is installed on it. The locale whose translation was loaded
 * becomes the default, so formatting and Qt's texts agree. A separate helper formats dates and
 * times for lists.
 */
#include "platform/ui/qt/ProgramStartUp.h"

#include <QApplication>
#include <QDateTime>
#include <QLibraryInfo>
#include <QPainter>
#include <QPixmap>
#include <QTranslator>

namespace {

bool LoadQtTranslation(QTranslator& translator, const QLocale& locale, const QString& folder)
{
    // The C locale names no language: Qt has no translation for it.
    if (locale.language() == QLocale::C)
        return false;
    // Looks for names such as qtbase_zh_CN in the folder, falling back to less specific ones such
    // as qtbase_zh.
    return translator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder);
}

// A tile in the program's colour holding a white sheet: the report client's
// sheet is a table, the asset host's a card with its picture box.
QPixmap DrawProgramPicture(ProgramKind program, int size)
{
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tile = program == ProgramKind::ReportClient ? QColor(31, 95, 168) : QColor(46, 125, 50);
    // The picture is laid out on a 16 by 16 grid. At size 32 a unit is 2 pixels, so the sheet
    // starts at 6 and is 20 wide.
    const qreal unit = size / 16.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(0, 0, size, size), 3 * unit, 3 * unit);
    const QRectF sheet(3 * unit, 3 * unit, 10 * unit, 10 * unit);
    painter.setBrush(Qt::white);
    painter.drawRect(sheet);
    QPen line(tile);
    line.setWidthF(qMax<qreal>(1.0, unit));
    painter.setPen(line);
    painter.setBrush(Qt::NoBrush);
    if (program == ProgramKind::ReportClient) {
        for (int i = 1; i < 3; ++i) {
            // Lines at one and two thirds make three rows. At size 48 the sheet runs from 9 to 39,
            // with lines at 19 and 29.
            const qreal y = sheet.top() + sheet.height() * i / 3;
            painter.drawLine(QPointF(sheet.left(), y), QPointF(sheet.right(), y));
        }
        const qreal x = sheet.left() + sheet.width() * 0.4;
        painter.drawLine(QPointF(x, sheet.top()), QPointF(x, sheet.bottom()));
    } else {
        painter.setBrush(tile);
        painter.drawRect(QRectF(sheet.left() + unit, sheet.top() + unit, 3 * unit, 4 * unit));
        for (int i = 0; i < 3; ++i) {
            // Lines lie 2, 5 and 8 units below the sheet's top and start 5 units in, clear of the
            // box that ends at 4.
            const qreal y = sheet.top() + (2 + 3 * i) * unit;
            painter.drawLine(QPointF(sheet.left() + 5 * unit, y), QPointF(sheet.right() - unit, y));
        }
    }
    return picture;
}

}  // namespace

QLocale InstallQtTranslations(const QLocale& wanted, const QString& folder)
{
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    // Installing does not pass ownership, so the application as parent keeps the translator alive.
    auto* translator = new QTranslator(QCoreApplication::instance());
    // The wanted locale is tried first, then Chinese. The C locale returned at the end tells the
    // caller that nothing was installed.
    for (const QLocale& locale : {wanted, QLocale(QLocale::Chinese, QLocale::China)}) {
        if (LoadQtTranslation(*translator, locale, from)) {
            QCoreApplication::installTranslator(translator);
            return locale;
        }
    }
    delete translator;
    return QLocale::c();
}

QIcon ProgramIcon(ProgramKind program)
{
    QIcon icon;
    // Each size is drawn on its own rather than scaled from one picture, which keeps the thin
    // lines clear.
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(DrawProgramPicture(program, size));
    return icon;
}

void StartProgramLook(ProgramKind program)
{
    const QLocale language = InstallQtTranslations(QLocale::system());
    // With no translation installed, the default locale stays as it was.
    if (language.language() != QLocale::C)
        QLocale::setDefault(language);
    QApplication::setWindowIcon(ProgramIcon(program));
}

QString ListDateTimeText(const QDateTime& time, const QLocale& locale)
{
    QString date = locale.language() == QLocale::Chinese ? QStringLiteral("yyyy-MM-dd")
                                                         : locale.dateFormat(QLocale::ShortFormat);
    // Years get four digits: "dd/MM/yy" becomes "dd/MM/yyyy". The check is needed because the
    // replacement would double a "yyyy" to eight letters.
    if (!date.contains(QStringLiteral("yyyy")))
        date.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return locale.toString(time, date + QStringLiteral(" HH:mm"));
}

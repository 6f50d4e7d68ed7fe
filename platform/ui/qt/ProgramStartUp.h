#pragma once

// What every program of the system does once its QApplication exists, so
// that the report client and the asset host meet their user alike:
// - Qt's own texts (file dialogs, message-box buttons, the colour and print
//   dialogs) in the system's language when Qt ships its translation, else
//   in Chinese, the language of the programs' own texts;
// - dates and numbers that Qt formats in the locale of that translation;
// - the program's own icon on each of its windows, never Qt's.
// The translations are Qt's "qtbase_<locale>.qm" in Qt's translation folder
// (Debian's qt6-translations-l10n).

#include <QIcon>
#include <QLocale>
#include <QString>

#include "platform/ui/qt/UiQtExport.h"

class QDateTime;

// Which program a window belongs to; each has a picture of its own.
enum class ProgramKind { ReportClient, AssetHost };

// Installs Qt's translation for `wanted`, else for zh_CN, found in `folder`
// (empty: Qt's translation folder), as a translator owned by the
// application. Returns the locale whose translation was installed; the C
// locale when neither was found (Qt then speaks English).
PLATFORM_UIQT_API QLocale InstallQtTranslations(const QLocale& wanted, const QString& folder = {});

// The program's icon, drawn at the sizes window frames and task bars ask
// for.
PLATFORM_UIQT_API QIcon ProgramIcon(ProgramKind program);

// Both for the running application: the system locale's translation (or
// zh_CN's), its locale as Qt's default, the program's icon as every
// window's. Call once, right after the QApplication is made.
PLATFORM_UIQT_API void StartProgramLook(ProgramKind program);

// A date and time as the program's lists show them: the locale's short
// date with the year written whole and the time to the minute. Chinese
// writes the date with hyphens, year first ("2026-12-18 09:05").
PLATFORM_UIQT_API QString ListDateTimeText(const QDateTime& time, const QLocale& locale = QLocale());

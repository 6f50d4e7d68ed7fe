/*
 * Translates a Windows-style message-box type into a QMessageBox, runs it modally and translates
 * the pressed button back into the matching ID. One list of button and answer pairs serves the
 * button set, the default button and the answer.
 */
#include "platform/ui/qt/QtMessageSink.h"

#include <QApplication>
#include <QMessageBox>

#include <vector>

int QtMessageSink::Show(const std::string& text, const std::string& caption, unsigned type)
{
    QMessageBox box(QApplication::activeWindow());
    // The first non-empty one wins: the caption, the sink's title, the application's name.
    const std::string title = !caption.empty()     ? caption
                              : !m_strTitle.empty() ? m_strTitle
                                                    : QApplication::applicationName().toStdString();
    box.setWindowTitle(QString::fromStdString(title));
    box.setText(QString::fromStdString(text));
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct Choice {
        QMessageBox::StandardButton button;
        int answer;
    };
    // The order matters: MB_DEFBUTTON2 and MB_DEFBUTTON3 count in it, wherever Qt's style places
    // the buttons.
    std::vector<Choice> choices;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
        choices = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO: choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: choices = {{QMessageBox::Ok, IDOK}}; break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice& c : choices)
        buttons |= c.button;
    box.setStandardButtons(buttons);
    const std::size_t defaultIndex = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
    // MB_OKCANCEL with MB_DEFBUTTON2 gives index 1, Cancel. An index past the list, as
    // MB_DEFBUTTON3 with two buttons, leaves the default to Qt.
    if (defaultIndex < choices.size())
        box.setDefaultButton(choices[defaultIndex].button);
    const int pressed = box.exec();
    for (const Choice& c : choices)
        if (c.button == pressed)
            return c.answer;
    // Reached when exec returns a value that is none of the offered buttons.
    return DefaultAnswer(type);
}

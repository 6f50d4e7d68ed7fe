/*
 * Translates a message request with MB_ flags into a modal Qt message box and the pressed button
 * back into an ID answer. One list of button and answer pairs serves the button set, the default
 * button and the result.
 */
#include "asset/host/HostMessageSink.h"

#include <QApplication>
#include <QMessageBox>

#include <vector>

int HostMessageSink::Show(const std::string& text, const std::string& caption, unsigned type)
{
    QMessageBox box;
    box.setWindowTitle(QString::fromStdString(caption.empty() ? QApplication::applicationName().toStdString() : caption));
    box.setText(QString::fromStdString(text));
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct Button {
        QMessageBox::StandardButton button;
        int answer;
    };
    std::vector<Button> buttons;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_YESNOCANCEL:
        buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        break;
    // Covers MB_OK and any type not listed, so the box has at least one button.
    default: buttons = {{QMessageBox::Ok, IDOK}}; break;
    }
    QMessageBox::StandardButtons set;
    for (const Button& b : buttons)
        set |= b.button;
    box.setStandardButtons(set);
    // The index counts in list order: MB_YESNO with MB_DEFBUTTON2 gives 1, which is No. An index
    // past the list, as for MB_OK with MB_DEFBUTTON2, leaves the default to Qt.
    const std::size_t index = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
    if (index < buttons.size())
        box.setDefaultButton(buttons[index].button);
    const int pressed = box.exec();
    for (const Button& b : buttons)
        if (pressed == b.button)
            return b.answer;
    // Reached when the box ends with a result that matches none of its buttons.
    return DefaultAnswer(type);
}

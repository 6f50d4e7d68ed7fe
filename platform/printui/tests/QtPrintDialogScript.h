#pragma once

// Answers Qt's own print dialog in a test as a user would: installs the
// program's QtPrintDialogHost for the object's lifetime, and accepts the
// next print dialog that shows with the destination it proposes (the PDF
// file, on a machine without printers). Proposed files lie in the home
// folder, which the object points at a folder of its own meanwhile.

#include <QApplication>
#include <QPrintDialog>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/gdi/PrintDialogHost.h"
#include "platform/printui/QtPrintDialogHost.h"

namespace PrintUiTest {

class QtPrintDialogScript {
public:
    QtPrintDialogScript()
    {
        char name[] = "/tmp/zkprinthomeXXXXXX";
        m_home = mkdtemp(name) ? name : "/tmp";
        const char* home = std::getenv("HOME");
        m_oldHome = home ? home : "";
        setenv("HOME", m_home.c_str(), 1);
        m_previous = SetPrintDialogHost(&m_host);
    }
    ~QtPrintDialogScript()
    {
        SetPrintDialogHost(m_previous);
        setenv("HOME", m_oldHome.c_str(), 1);
        std::filesystem::remove_all(m_home);
    }
    QtPrintDialogScript(const QtPrintDialogScript&) = delete;
    QtPrintDialogScript& operator=(const QtPrintDialogScript&) = delete;

    // The folder the proposed files lie in.
    const std::string& Home() const { return m_home; }

    // The next print dialog is accepted (or cancelled) once it shows; the
    // count of dialogs seen grows by one.
    void AnswerNext(bool accept = true)
    {
        QTimer::singleShot(0, [this, accept] { Answer(accept, 0); });
    }
    int Seen() const { return m_seen; }

private:
    void Answer(bool accept, int tries)
    {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            if (tries < 200)
                QTimer::singleShot(5, [this, accept, tries] { Answer(accept, tries + 1); });
            return;
        }
        ++m_seen;
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    }

    QtPrintDialogHost m_host;
    PrintDialogHost* m_previous = nullptr;
    std::string m_home;
    std::string m_oldHome;
    int m_seen = 0;
};

}  // namespace PrintUiTest

#pragma once

// The run dialog "运行" of the database maintenance: the user picks a
// file, starts the command (a tool run) and watches the tools' output; the
// stop button ends the run. One dialog serves one run. Controls are named
// by their numbers: label 1025, file field 1022, browse 1024, start 1023,
// stop 1021, close 2, output 1026.

#include <memory>
#include <string>

#include <QDialog>

#include "asset/commonlib/TessilonExport.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace Tessilon {

class CRedirect;

class TESSILON_API CDlgRun : public QDialog {
public:
    // The command seen by the dialog: one runner for one chosen file.
    class TESSILON_API CommandRun {
    public:
        virtual ~CommandRun();
        // A new runner owned by the caller, or null when nothing can run
        // for that file (the reason is then in the output).
        virtual CRedirect* NewCommand(const char* file) = 0;
    };

    explicit CDlgRun(QWidget* parent = nullptr);
    ~CDlgRun() override;

    // Applies the members (title, label, file) and shows the dialog modally.
    int DoModal();
    virtual void OnInitDialog();

    // Runs the command for m_strFile; with updateUi the controls follow
    // and the output gets "完成。" or "失败。". True when the run ended with 0.
    virtual bool Start(bool updateUi);

    void OnBnClickedButtonRun();
    void OnBnClickedButtonStop();
    void OnBnClickedButtonFile();

    QPlainTextEdit* Output() const { return m_pOutput; }

    CommandRun* m_pCommand = nullptr;
    std::string m_strTitle = "运行";
    std::string m_strLabel = "文件:";
    bool m_bOpenFile = true;
    std::string m_strFilter;
    std::string m_strDefExt;
    std::string m_strFile;
    bool m_bShow = true;

protected:
    CDlgRun(QWidget* parent, int templateId);
    void UpdateControls();
    // Takes the file field into m_strFile.
    void UpdateData();
    // Appends the closing text on a line of its own.
    void AppendClosing(const char* text);
    void reject() override;
    void showEvent(QShowEvent* event) override;
    // The layout's rows above the output, for a derived dialog's controls.
    QVBoxLayout* m_pRows = nullptr;

    std::unique_ptr<CRedirect> m_pRedirect;
    bool m_bStarted = false;  // the start button stays off after a run
    QLabel* m_pLabel = nullptr;
    QLineEdit* m_pFile = nullptr;
    QPushButton* m_pBrowse = nullptr;
    QPushButton* m_pStart = nullptr;
    QPushButton* m_pStop = nullptr;
    QPushButton* m_pClose = nullptr;
    QPlainTextEdit* m_pOutput = nullptr;

private:
    void Build(int templateId);
};

}  // namespace Tessilon

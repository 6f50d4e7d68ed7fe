#pragma once

// Dialog 311 "临时代码生成器": computes the full organisation code from the
// eight characters typed into edit 1249 (letters shown in upper case); the
// read-only edits 1258 and 1529 show the check character and the full code,
// or nothing while the code is incomplete or invalid. "复制" (1259) copies
// the full code to the clipboard; "关闭" (2) closes. Controls carry their
// numbers as object names.

#include <QDialog>
#include <QString>

class QLineEdit;

class MnCodeCheckDlg : public QDialog {
public:
    explicit MnCodeCheckDlg(QWidget* parent = nullptr);
    ~MnCodeCheckDlg() override;

    QString m_strCode;
    QString m_strCheck;
    QString m_strFull;

private:
    void OnChangeCode();
    void OnCopy();

    QLineEdit* m_pCodeEdit;
    QLineEdit* m_pCheckEdit;
    QLineEdit* m_pFullEdit;
};

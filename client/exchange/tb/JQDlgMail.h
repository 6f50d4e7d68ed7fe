#pragma once

// Dialog 479 "邮件传输": the task's data in the TB format by mail. The user
// chooses the data (TB mail files written into the task's temp folder),
// writes a subject and a description and sends one mail whose body carries
// the description, the task information of tbconfig.properties and every
// file as a Base64 section. The mail settings are the task's own
// tbmail.properties. Closing the dialog empties the temp folder.

#include <memory>
#include <string>

class CQuorbinDoc;
class CSMTPHelper;
class QDialog;
class QWidget;

class CJQDlgMail {
public:
    explicit CJQDlgMail(QWidget* parent = nullptr);
    ~CJQDlgMail();
    CJQDlgMail(const CJQDlgMail&) = delete;
    CJQDlgMail& operator=(const CJQDlgMail&) = delete;

    CQuorbinDoc* m_pDocument = nullptr;
    std::string m_strFileList;  // full paths joined with '|'

    int DoModal();
    // The dialog window (object name "479"); null outside DoModal.
    QDialog* GetSafeHwnd() const { return m_pDialog; }
    CSMTPHelper& GetSMTPHelper() { return *m_pHelper; }

    void OnSelectData();
    void OnImportDescription();
    void OnSaveDescription();
    void OnMailSettings();
    void OnOK();
    void OnCancel();

private:
    struct Controls;
    void OnInitDialog();

    QWidget* m_pParent;
    QDialog* m_pDialog = nullptr;
    std::unique_ptr<CSMTPHelper> m_pHelper;
    std::unique_ptr<Controls> m_p;
};

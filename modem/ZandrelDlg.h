#pragma once

// The transfer dialog "点对点传输": the window of a CZandrelTransfer, which
// does the work. The dialog builds the controls, hands the presses of its
// buttons to the transfer and shows what the transfer reports. Every control
// is named by its number ("1000" to "1010", "1").

#include <QDialog>

#include <memory>
#include <string>

#include "modem/TransferView.h"
#include "modem/ZandrelTransfer.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class CZandrelDlg : public QDialog, private ITransferView {
public:
    explicit CZandrelDlg(ZandrelOptions options, QWidget* parent = nullptr);
    ~CZandrelDlg() override;

    const std::string& SaveFolder() const { return m_transfer->SaveFolder(); }
    CMSComm& Comm() { return m_transfer->Comm(); }
    bool IsConnected() const { return m_transfer->IsConnected(); }
    bool IsSending() const { return m_transfer->IsSending(); }
    bool IsReceiving() const { return m_transfer->IsReceiving(); }

    // Every way of closing hangs up first while a port is open.
    void done(int result) override;

private:
    void BuildControls();
    void OnConnect();
    void OnChooseFile();

    void ShowButtons(bool connect, bool hangUp, bool transfer) override;
    void ShowTransferring(bool transferring) override;
    void ShowStatus(const std::string& text) override;
    void ShowProgressRange(int length) override;
    void ShowProgress(int done) override;

    QComboBox* m_pPort = nullptr;
    QLineEdit* m_pNumber = nullptr;
    QLineEdit* m_pPath = nullptr;
    QPushButton* m_pConnect = nullptr;
    QPushButton* m_pHangUp = nullptr;
    QPushButton* m_pChoose = nullptr;
    QPushButton* m_pTransfer = nullptr;
    QPushButton* m_pExit = nullptr;
    QProgressBar* m_pProgress = nullptr;
    QLabel* m_pStatus = nullptr;

    // The fields as last taken from the controls (by 连接 or 选择).
    std::string m_strNumber;
    std::string m_strPath;

    std::unique_ptr<CZandrelTransfer> m_transfer;
};

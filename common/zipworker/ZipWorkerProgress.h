#pragma once

// How both lines' zip front-ends show the worker's messages: on the caller's
// bar when there is one, else on a progress dialog of the line's own (any
// class with Create, HideCancelBtn, SetWindowText, SetStatus, SetRange,
// SetPos, GetSafeHwnd and DestroyWindow). Header only: each front-end
// instantiates it with its dialog, so the core stays free of Qt.

#include <cstdint>
#include <string>

#include <QProgressBar>

#include "common/zipworker/ZipWorker.h"

namespace ZipWorker {

template <class ProgressDialog>
class ZipWorkerProgress {
public:
    ZipWorkerProgress(QProgressBar* bar, ProgressDialog& dialog) : m_pBar(bar), m_dialog(dialog) {}

    // Without a bar: the dialog, titled with the message, for the run.
    void OpenDialog(const std::string& message)
    {
        m_dialog.Create(nullptr);
        m_dialog.HideCancelBtn();
        m_dialog.SetWindowText(message.c_str());
        m_dialog.SetStatus(message.c_str());
    }

    void Apply(const ZipWorkerMessage& message)
    {
        switch (message.kind) {
        case ZipWorkerMessage::SetRange:
            m_total = message.high;
            // The whole range: 16-bit bounds wrapped past 64 KiB.
            if (m_pBar)
                m_pBar->setRange(0, ScaledBarValue(m_total, m_total));
            else
                m_dialog.SetRange(0, ScaledBarValue(m_total, m_total));
            break;
        case ZipWorkerMessage::SetPos:
            if (m_pBar)
                m_pBar->setValue(ScaledBarValue(message.high, m_total));
            else if (m_dialog.GetSafeHwnd())
                m_dialog.SetPos(ScaledBarValue(message.high, m_total));
            break;
        case ZipWorkerMessage::End:
            if (!m_pBar)
                m_dialog.DestroyWindow();
            break;
        }
    }

private:
    QProgressBar* m_pBar;
    ProgressDialog& m_dialog;
    std::uint64_t m_total = 0;
};

}  // namespace ZipWorker

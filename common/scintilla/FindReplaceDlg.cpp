/*
 * Builds the find or replace dialog and turns its buttons into calls of a single handler, which
 * gets the state of the controls as flags, one action bit and the two texts. Cancel, Escape and
 * closing the window all end in Terminate, which sends the last report and lets go of the handler.
 * From then on a press reports nothing, and the object lives only until the event loop deletes it.
 */
#include "common/scintilla/FindReplaceDlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/scintilla/ScintillaWndCore.h"

namespace ScintillaCore {

namespace {

QString FindDlgText(const char* text)
{
    return QString::fromUtf8(text);
}

}  // namespace

// Widgets are made without a parent; the layouts hand them to the dialog, which then owns them.
// m_pReplace stays null in find mode, and Press relies on that.
CFindReplaceDlg::CFindReplaceDlg(bool replace, const std::string& findWhat, unsigned flags, QWidget* parent,
                                 Handler handler)
    : QDialog(parent, Qt::Dialog), m_bReplace(replace), m_handler(std::move(handler))
{
    setModal(false);
    // Terminate alone arranges the deletion, so closing must not delete the dialog a second way.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(FindDlgText(replace ? "替换" : "查找"));
    auto* layout = new QHBoxLayout(this);
    auto* fields = new QVBoxLayout;
    auto* grid = new QGridLayout;
    m_pFind = new QLineEdit(QString::fromUtf8(findWhat.data(), static_cast<qsizetype>(findWhat.size())));
    m_pFind->setObjectName("1152");
    // The labels' mnemonics lead to their fields, and show underlined.
    auto* findLabel = new QLabel(FindDlgText("查找内容(&N):"));
    findLabel->setBuddy(m_pFind);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(m_pFind, 0, 1);
    if (replace) {
        m_pReplace = new QLineEdit;
        m_pReplace->setObjectName("1153");
        auto* replaceLabel = new QLabel(FindDlgText("替换为(&P):"));
        replaceLabel->setBuddy(m_pReplace);
        grid->addWidget(replaceLabel, 1, 0);
        grid->addWidget(m_pReplace, 1, 1);
    }
    fields->addLayout(grid);
    auto* options = new QHBoxLayout;
    auto* checks = new QVBoxLayout;
    m_pWholeWord = new QCheckBox(FindDlgText("全字匹配(&W)"));
    m_pWholeWord->setObjectName("1040");
    m_pWholeWord->setChecked(flags & FIND_WHOLEWORD);
    m_pMatchCase = new QCheckBox(FindDlgText("区分大小写(&C)"));
    m_pMatchCase->setObjectName("1041");
    m_pMatchCase->setChecked(flags & FIND_MATCHCASE);
    checks->addWidget(m_pWholeWord);
    checks->addWidget(m_pMatchCase);
    options->addLayout(checks);
    auto* direction = new QGroupBox(FindDlgText("方向"));
    // Radio buttons with the same parent exclude each other, so sharing this group box is what
    // makes up and down a pair.
    auto* directions = new QHBoxLayout(direction);
    m_pUp = new QRadioButton(FindDlgText("向上(&U)"));
    m_pUp->setObjectName("1056");
    m_pDown = new QRadioButton(FindDlgText("向下(&D)"));
    m_pDown->setObjectName("1057");
    (flags & FIND_DOWN ? m_pDown : m_pUp)->setChecked(true);
    directions->addWidget(m_pUp);
    directions->addWidget(m_pDown);
    options->addWidget(direction);
    fields->addLayout(options);
    layout->addLayout(fields);

    auto* buttons = new QVBoxLayout;
    auto addButton = [&](const char* caption, const char* id) {
        auto* button = new QPushButton(FindDlgText(caption));
        button->setObjectName(id);
        buttons->addWidget(button);
        return button;
    };
    QPushButton* next = addButton("查找下一个(&F)", "1");
    next->setDefault(true);
    connect(next, &QPushButton::clicked, this, [this] { Press(FIND_FINDNEXT); });
    if (replace) {
        connect(addButton("替换(&R)", "1024"), &QPushButton::clicked, this, [this] { Press(FIND_REPLACE); });
        connect(addButton("全部替换(&A)", "1025"), &QPushButton::clicked, this, [this] { Press(FIND_REPLACEALL); });
    }
    connect(addButton("取消", "2"), &QPushButton::clicked, this, [this] { reject(); });
    buttons->addStretch();
    layout->addLayout(buttons);
}

unsigned CFindReplaceDlg::Flags() const
{
    // Upward has no bit of its own: it is the absence of FIND_DOWN. With down and match case
    // checked the result is FIND_DOWN | FIND_MATCHCASE, and the callers add the action bit.
    return (m_pDown->isChecked() ? FIND_DOWN : 0) | (m_pWholeWord->isChecked() ? FIND_WHOLEWORD : 0) |
           (m_pMatchCase->isChecked() ? FIND_MATCHCASE : 0);
}

void CFindReplaceDlg::Press(unsigned action)
{
    if (!m_handler)
        return;
    const std::string what = m_pFind->text().toStdString();
    const std::string with = m_pReplace ? m_pReplace->text().toStdString() : std::string();
    // The handler may close this dialog; keep it alive for the call.
    Handler handler = m_handler;
    handler(Flags() | action, what, with);
}

void CFindReplaceDlg::Terminate()
{
    if (m_bTerminated)
        return;
    // Set before the handler runs, so a handler that closes the dialog again returns at the check
    // above instead of reporting twice.
    m_bTerminated = true;
    if (m_handler) {
        // The member is emptied before the call, so a Press from inside the handler does nothing.
        // A moved-from std::function has no specified content, hence the explicit null.
        Handler handler = std::move(m_handler);
        m_handler = nullptr;
        handler(Flags() | FIND_DIALOGTERM, {}, {});
    }
    hide();
    // This can run inside a button's clicked signal or the dialog's own closeEvent, so deletion
    // waits for the event loop.
    deleteLater();
}

void CFindReplaceDlg::closeEvent(QCloseEvent* event)
{
    Terminate();
    event->accept();
}

// QDialog routes Escape here too. The base version is not called, so no rejected or finished
// signal goes out.
void CFindReplaceDlg::reject()
{
    Terminate();
}

}  // namespace ScintillaCore

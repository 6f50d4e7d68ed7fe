/*
 * Edits a text together with its font and binding. DoModal loads the public members into the
 * controls, and OnOK copies text and binding back through DoDataExchange; the text is not checked,
 * so an empty one is accepted. The font has no control of its own: OnFont passes a copy of
 * m_logFont to the chooser and stores the result directly, converting the height between points
 * and pixels around the call.
 */
#include "print/design/dialogs/MnWriteTextDlg.h"

#include <algorithm>
#include <cstdlib>

#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/ui/MessageSink.h"
#include "print/design/PrintTools.h"
#include "print/design/dialogs/DesignDialogSupport.h"

namespace ZelkorPrint {

namespace {
// One chooser for the whole process, created on first use. OnFont turns to TextDlgQtFont while it
// is empty.
FontChooser& TextDlgChooser()
{
    static FontChooser chooser;
    return chooser;
}

// Translates LogFont to QFont, asks the user and translates back; font is untouched if the dialog
// is cancelled.
bool TextDlgQtFont(QWidget* parent, LogFont& font)
{
    QFont initial(QString::fromStdString(font.lfFaceName));
    // Qt needs a pixel size above zero, so the sign is dropped and a height of 0 becomes 1.
    initial.setPixelSize(std::max(1, std::abs(font.lfHeight)));
    // Only two weights are passed on: 700 and above shows as bold, the rest as normal, and a
    // confirmed choice comes back as 700 or 400.
    initial.setWeight(font.lfWeight >= 700 ? QFont::Bold : QFont::Normal);
    initial.setItalic(font.lfItalic != 0);
    initial.setUnderline(font.lfUnderline != 0);
    initial.setStrikeOut(font.lfStrikeOut != 0);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, parent);
    if (!ok)
        return false;
    font.lfFaceName = chosen.family().toStdString();
    // pixelSize is -1 for a font given in points. The size is then converted at 96 pixels per inch
    // and rounded: 10 points give 13.33 and so 13.
    const int pixels = chosen.pixelSize() > 0 ? chosen.pixelSize()
                                              : static_cast<int>(chosen.pointSizeF() * 96.0 / 72.0 + 0.5);
    // Negative marks a character height, as the FontChooser contract asks.
    font.lfHeight = -pixels;
    font.lfWeight = chosen.bold() ? 700 : 400;
    font.lfItalic = chosen.italic() ? 1 : 0;
    font.lfUnderline = chosen.underline() ? 1 : 0;
    font.lfStrikeOut = chosen.strikeOut() ? 1 : 0;
    return true;
}
} // namespace

// Hands back the previous chooser so that the caller can restore it.
FontChooser SetFontChooser(FontChooser chooser)
{
    FontChooser before = std::move(TextDlgChooser());
    TextDlgChooser() = std::move(chooser);
    return before;
}

struct MnWriteTextDlg::Window {
    QDialog dialog;
    QPlainTextEdit* text = nullptr;
    DesignBindingControls binding;
    explicit Window(QWidget* parent) : dialog(parent) {}
};

MnWriteTextDlg::MnWriteTextDlg(QWidget* parent) : m_pWindow(std::make_unique<Window>(parent))
{
    m_logFont = DesignTextFont(-12);

    Window& w = *m_pWindow;
    w.dialog.setWindowTitle(QStringLiteral("请输入文本信息"));
    w.dialog.setObjectName(QStringLiteral("285"));
    SetDesignDialogFont(w.dialog);
    w.text = new QPlainTextEdit(&w.dialog);
    w.text->setObjectName(QStringLiteral("602"));
    auto* font = new QPushButton(QStringLiteral("字体"), &w.dialog);
    font->setObjectName(QStringLiteral("600"));
    QObject::connect(font, &QPushButton::clicked, &w.dialog, [this] { OnFont(); });
    // Position 1 is "1007" here but "1021" in the line dialog: button names belong to one dialog
    // and cannot be shared between the two.
    w.binding.Create(&w.dialog, {1209, 1007, 1020, 1019, 1210, 1208});

    auto* layout = new QGridLayout(&w.dialog);
    layout->addWidget(new QLabel(QStringLiteral("请输入文本信息:"), &w.dialog), 0, 0);
    layout->addWidget(font, 0, 1);
    layout->addWidget(w.text, 1, 0, 1, 2);
    layout->addWidget(w.binding.objectGroup, 2, 0, 1, 2);
    layout->addWidget(w.binding.positionGroup, 3, 0, 1, 2);
    layout->addLayout(NewDesignDialogButtons(w.dialog, [this] { OnOK(); }, [this] { OnCancel(); }), 4, 0, 1, 2);
}

MnWriteTextDlg::~MnWriteTextDlg() = default;

QDialog* MnWriteTextDlg::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int MnWriteTextDlg::DoModal()
{
    OnInitDialog();
    return m_pWindow->dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void MnWriteTextDlg::OnInitDialog()
{
    DoDataExchange(false);
}

void MnWriteTextDlg::DoDataExchange(bool save)
{
    Window& w = *m_pWindow;
    if (!save) {
        w.text->setPlainText(QString::fromStdString(m_strText));
        // Selects the page when table binding is off, so saving then writes bind object 0.
        w.binding.Load(m_bNoTableBinding ? 0 : m_nBindObject, m_nBindPosition);
    } else {
        m_strText = w.text->toPlainText().toStdString();
        w.binding.Save(m_nBindObject, m_nBindPosition);
    }
    // Runs in both directions and after Load or Save, since it depends on the object now checked.
    w.binding.UpdateEnabled(m_bNoTableBinding);
}

void MnWriteTextDlg::OnOK()
{
    DoDataExchange(true);
    m_pWindow->dialog.accept();
}

void MnWriteTextDlg::OnCancel()
{
    m_pWindow->dialog.reject();
}

// Face, weight and style change only when the chooser returns true. m_bFontChanged is set then and
// not cleared again here, so a caller reusing the object has to reset it.
void MnWriteTextDlg::OnFont()
{
    LogFont font = m_logFont;
    // Multiplying first matters in integer arithmetic: 12 * 96 / 72 is 16, whereas 96 / 72 alone
    // would be cut to 1. A stored height of 12 therefore reaches the chooser as -16.
    font.lfHeight = -(m_logFont.lfHeight * 96 / 72);
    const bool chosen = TextDlgChooser() ? TextDlgChooser()(&m_pWindow->dialog, font)
                                         : TextDlgQtFont(&m_pWindow->dialog, font);
    if (chosen) {
        m_logFont = font;
        m_bFontChanged = true;
    } else {
        // The conversion below runs on both paths and expects pixels, so the pixel height is put
        // in here too.
        m_logFont.lfHeight = font.lfHeight;
    }
    // Back to points with the sign turned: -16 becomes 12.
    m_logFont.lfHeight = -(m_logFont.lfHeight * 72 / 96);
}

} // namespace ZelkorPrint

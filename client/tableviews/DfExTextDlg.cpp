/*
 * Asks for the options of a text file exchange: the file, the separator or fixed width, and
 * whether to transpose or use the whole table. With m_nDirection 0 it imports, otherwise it
 * exports, which changes the wording and the kind of file dialog. DoModal fills the widgets from
 * the members; TakeValues reads them back for browsing and for OK. The chosen kind, 0 to 5, ties
 * together the radio buttons, the enabled edits and the switch in OnOK that turns it into
 * m_nSeparator. Only a complete set of values closes the dialog.
 */
#include "client/tableviews/DfExTextDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "client/tableviews/TableDialog.h"
#include "platform/text/Text.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"

namespace Quarne {

namespace {

// The radio buttons of the separator group, in the order of the kinds.
const char* const kExTextKindIds[] = {"1029", "1140", "1141", "1017", "1018", "1019"};
// Runs parallel to the ids above. The index is at once the grid row, the button's id in the group
// and m_nKind, so reordering means changing OnKind, OnOK and the rows of the two edits as well.
const char* const kExTextKindTexts[] = {"逗号(,)", "分号(;)", "空格( )", "TAB键(\\t)", "其它字符:", "等宽(字符数):"};

}  // namespace

// The dialog comes first because the widgets built after it take it as their parent. The button
// group is held by value and merely refers to the radio buttons, which belong to their group box.
struct DfExTextDlg::Window {
    TableDialog dialog;
    QLineEdit* file;
    QLineEdit* other;
    QLineEdit* width;
    QSpinBox* spin;
    QButtonGroup kinds;
    QCheckBox* transposed;
    QCheckBox* whole;

    Window(QWidget* parent, std::function<void()> onOk)
        : dialog(parent, "137", QStringLiteral("输出文本文件"), std::move(onOk)),
          file(NewTableDialogEdit(&dialog, "1047")),
          other(NewTableDialogEdit(&dialog, "1008")),
          width(NewTableDialogEdit(&dialog, "1009")),
          spin(new QSpinBox(&dialog)),
          transposed(new QCheckBox(QStringLiteral("行列倒置"), &dialog)),
          whole(new QCheckBox(QStringLiteral("导出整张表"), &dialog))
    {
        // One character, which may still become two bytes in GBK; OnOK allows for that.
        other->setMaxLength(1);
        // Looser than the real limit: the range 1 to 255 is applied when TakeValues reads the
        // edit.
        width->setValidator(new QIntValidator(0, 999999, width));
        spin->setObjectName(QStringLiteral("1252"));
        spin->setRange(1, 255);
        transposed->setObjectName(QStringLiteral("1050"));
        whole->setObjectName(QStringLiteral("1249"));
        auto* browse = new QPushButton(QStringLiteral("..."), &dialog);
        browse->setObjectName(QStringLiteral("1148"));

        auto* fileRow = new QHBoxLayout;
        fileRow->addWidget(new QLabel(QStringLiteral("文本文件:"), &dialog));
        fileRow->addWidget(file, 1);
        fileRow->addWidget(browse);

        auto* group = new QGroupBox(QStringLiteral("分隔符号"), &dialog);
        auto* grid = new QGridLayout(group);
        for (int kind = 0; kind < 6; ++kind) {
            auto* radio = new QRadioButton(QString::fromUtf8(kExTextKindTexts[kind]), group);
            radio->setObjectName(QString::fromLatin1(kExTextKindIds[kind]));
            kinds.addButton(radio, kind);
            grid->addWidget(radio, kind, 0);
        }
        // Rows 4 and 5 are those of the "other character" and "fixed width" buttons, so each edit
        // stands beside the choice it belongs to.
        grid->addWidget(other, 4, 1);
        auto* widthRow = new QHBoxLayout;
        widthRow->addWidget(width, 1);
        widthRow->addWidget(spin);
        grid->addLayout(widthRow, 5, 1);

        auto* options = new QGroupBox(QStringLiteral("选项"), &dialog);
        auto* optionRow = new QHBoxLayout(options);
        optionRow->addWidget(transposed);
        optionRow->addWidget(whole);

        auto* layout = new QVBoxLayout(&dialog);
        layout->addLayout(fileRow);
        layout->addWidget(group);
        layout->addWidget(options);
        layout->addLayout(NewTableDialogButtons(&dialog));

        // The spin box steps the width edit, as a buddy would.
        QObject::connect(spin, &QSpinBox::valueChanged, width,
                         [this](int value) { width->setText(QString::number(value)); });
        // The callbacks are assigned after the window has been built, so they are tested before
        // each call; an empty std::function would throw.
        QObject::connect(browse, &QPushButton::clicked, &dialog, [this] {
            if (onBrowse)
                onBrowse();
        });
        QObject::connect(&kinds, &QButtonGroup::idClicked, &dialog, [this](int kind) {
            if (onKind)
                onKind(kind);
        });
    }

    std::function<void()> onBrowse;
    std::function<void(int)> onKind;
};

DfExTextDlg::DfExTextDlg(QWidget* parent) : m_pWindow(std::make_unique<Window>(parent, [this] { OnOK(); }))
{
    // These two are set here since the Window constructor takes just the OK handler. They capture
    // this, so the dialog object must outlive its window and not move.
    m_pWindow->onBrowse = [this] { OnBrowse(); };
    m_pWindow->onKind = [this](int kind) { OnKind(kind); };
}

// Placed after Window's definition, which destroying the owned window requires.
DfExTextDlg::~DfExTextDlg() = default;

QDialog* DfExTextDlg::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int DfExTextDlg::DoModal()
{
    OnInitDialog();
    return m_pWindow->dialog.Run();
}

bool DfExTextDlg::OnInitDialog()
{
    Window& w = *m_pWindow;
    // The constructor's texts are those for export; only import replaces them.
    if (m_nDirection == 0) {
        w.dialog.setWindowTitle(QStringLiteral("引入文本文件"));
        w.whole->setText(QStringLiteral("引入到整张表"));
    }
    ShowValues();
    // Only the kinds that use them open the two edits.
    w.other->setEnabled(false);
    w.width->setEnabled(false);
    w.spin->setEnabled(false);
    return true;
}

void DfExTextDlg::ShowValues()
{
    Window& w = *m_pWindow;
    w.file->setText(QString::fromStdString(m_strFileName));
    w.other->setText(QString::fromStdString(m_strOther));
    w.width->setText(QString::number(m_nWidth));
    // button() gives null for a kind outside 0 to 5, and the group is then left as it was.
    if (QAbstractButton* radio = w.kinds.button(m_nKind))
        radio->setChecked(true);
    w.transposed->setChecked(m_nTransposed != 0);
    w.whole->setChecked(m_nWholeTable != 0);
}

// Returns the result of reading the width, which is read for every kind and not just for fixed
// width. The other members are already updated when that fails, so a false return does not mean
// that nothing changed.
bool DfExTextDlg::TakeValues()
{
    Window& w = *m_pWindow;
    m_strFileName = TableDialogText(w.file);
    m_strOther = TableDialogText(w.other);
    // checkedId() is -1 with no button checked; that counts as kind 0, the comma.
    m_nKind = w.kinds.checkedId() < 0 ? 0 : w.kinds.checkedId();
    m_nTransposed = w.transposed->isChecked() ? 1 : 0;
    m_nWholeTable = w.whole->isChecked() ? 1 : 0;
    return ReadTableDialogInteger(w.width, 1, 255, m_nWidth);
}

// Runs on a click and opens exactly the input the kind needs: 4 the character, 5 the width with
// its spin box, any other kind neither. Enabling comes before setFocus, as a disabled widget does
// not take the focus.
void DfExTextDlg::OnKind(int kind)
{
    Window& w = *m_pWindow;
    w.other->setEnabled(kind == 4);
    w.width->setEnabled(kind == 5);
    w.spin->setEnabled(kind == 5);
    if (kind == 4)
        w.other->setFocus();
    else if (kind == 5)
        w.width->setFocus();
}

// All values are taken first so that ShowValues, which rewrites every widget, keeps what the user
// has entered. An unacceptable width stops the browsing here.
void DfExTextDlg::OnBrowse()
{
    if (!TakeValues())
        return;
    FileDialogRequest request;
    // Import asks for a file to open, export for a name to save under.
    request.open = m_nDirection == 0;
    request.defaultExt = "TXT";
    request.fileName = m_strFileName;
    request.filter = "文本文件(*.TXT)|*.TXT|所有文件(*.*)|*.*||";
    std::string path;
    if (!GetFileName(request, path))
        return;
    m_strFileName = path;
    ShowValues();
}

void DfExTextDlg::OnOK()
{
    if (!TakeValues())
        return;
    // The character is required for kind 4 alone. This test also ensures that the conversion below
    // starts from a non-empty string.
    if (m_strFileName.empty() || (m_nKind == 4 && m_strOther.empty())) {
        MessageBox("文件名和其它符号不能为空!", "", MB_OK);
        return;
    }
    if (m_nKind == 5 && m_nWidth <= 0) {
        MessageBox("请输入字符宽度!", "", MB_OK);
        return;
    }
    // A name without any dot gets the extension, so "out" becomes "out.TXT"; the edit is updated
    // to match the member.
    if (m_strFileName.find('.') == std::string::npos) {
        m_strFileName += ".TXT";
        m_pWindow->file->setText(QString::fromStdString(m_strFileName));
    }
    switch (m_nKind) {
    case 0:
        m_nSeparator = ',';
        break;
    case 1:
        m_nSeparator = ';';
        break;
    case 3:
        m_nSeparator = '\t';
        break;
    case 4: {
        // A two-byte character is packed with its first byte high: the full-width comma, bytes A3
        // AC, gives 163 * 256 + 172 = 41900, while "|" gives 124. The unsigned casts matter
        // because bytes from 0x80 up would be negative where char is signed.
        const std::string gbk = Text::Utf8ToGbk(m_strOther);
        m_nSeparator = gbk.size() >= 2
                           ? static_cast<unsigned char>(gbk[0]) * 256 + static_cast<unsigned char>(gbk[1])
                           : static_cast<unsigned char>(gbk[0]);
        break;
    }
    default:  // 2 and 5
        // Fixed width gets a blank too; what sets it apart for the caller is m_nKind, with the
        // width in m_nWidth.
        m_nSeparator = ' ';
        break;
    }
    m_pWindow->dialog.Close(QDialog::Accepted);
}

}  // namespace Quarne

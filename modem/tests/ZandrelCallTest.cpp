// Two transfer dialogs in one process, joined by the fake modem, driven by
// their controls' names.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "ZandrelCallFixture.h"

using namespace ZandrelTest;

namespace {

TEST_F(ZandrelCall, DialAnswerSendHangUpAndCallBack)
{
    EXPECT_EQ(Status(A()), "就绪");
    // With the second ring held back, the answering side stays in the state between the rings long
    // enough to be looked at; otherwise it could have answered before its status is read.
    m_modem.HoldSecondRing();
    A().findChild<QLineEdit*>("1000")->setText("5551234");
    Button(A(), "1001")->click();
    EXPECT_EQ(Status(A()), "正在连接远程主机:5551234");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Status(B()) == "收到远程连接请求"; }, 5000));
    // Serves events for a moment, so an answer given too early, after one ring, would reach the
    // modem and be seen.
    QTest::qWait(5);
    EXPECT_FALSE(m_modem.Written(1).contains("ATA"));
    m_modem.ReleaseRing();
    ASSERT_TRUE(QTest::qWaitFor([&] { return A().IsConnected() && B().IsConnected(); }, 5000));
    EXPECT_TRUE(m_modem.Written(0).startsWith("ATSO=3E1Q0M0\r\nATDT5551234\r\n"));
    // This side opened its port in SetUp as well, yet has written nothing but the answer: the init
    // string goes out with the dial, not with the opening.
    EXPECT_EQ(m_modem.Written(1), QByteArray("ATA\r\n"));
    for (CZandrelDlg* dialog : {&A(), &B()}) {
        EXPECT_EQ(Status(*dialog), "已经与远程主机建立连接");
        EXPECT_FALSE(Button(*dialog, "1001")->isEnabled());
        EXPECT_TRUE(Button(*dialog, "1005")->isEnabled());
        EXPECT_TRUE(Button(*dialog, "1006")->isEnabled());
    }

    const QByteArray content = Pattern(1024);
    // Forgets the dialling, so the comparison below covers every byte of the transfer: one header,
    // the content and nothing after it.
    m_modem.ClearWritten(0);
    Send(0, Source("报表 1.bin", content));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(m_modem.Written(0), Header("报表 1.bin", "1024") + content);
    EXPECT_EQ(ReadAll(Saved(1, "报表 1.bin")), content);
    EXPECT_EQ(Status(B()), "文件报表 1.bin传输完毕!");
    EXPECT_EQ(Status(A()), "文件报表 1.bin传输完毕");
    EXPECT_EQ(B().findChild<QProgressBar*>("1004")->value(), 1024);

    // An empty file completes at once.
    Send(0, Source("empty", {}));
    // With no blocks to send, the sender is finished as soon as the header is written, perhaps
    // before the other side has read it. Settled could then be true too early, so the receiver's
    // own status is awaited.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Status(B()) == "文件empty传输完毕!"; }, 5000));
    EXPECT_EQ(ReadAll(Saved(1, "empty")), QByteArray());

    Button(A(), "1005")->click();
    EXPECT_EQ(Status(A()), "就绪");
    // The side that hangs up is ready at once; the other learns of it only from the modem's "NO
    // CARRIER", which needs events to arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !B().IsConnected(); }, 5000));
    EXPECT_EQ(Status(B()), "就绪");
    EXPECT_TRUE(Button(B(), "1001")->isEnabled());
    EXPECT_FALSE(Button(B(), "1006")->isEnabled());

    // The second call of the run goes the other way.
    Call(1, "42");
    // With blocks of 512 bytes this is two full ones and a rest of 476, so the send takes both the
    // full-block and the rest path of NextBlock.
    const QByteArray back = Pattern(1500);
    Send(1, Source("back.dat", back));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(ReadAll(Saved(0, "back.dat")), back);
    // The same content out and back within one call, and a multiple of the block.
    Send(0, Source("twice.dat", Pattern(512 * 3)));
    // Three full blocks leave a rest of 0, so the send has to end without a further, empty block.
    ASSERT_TRUE(Settled());
    EXPECT_EQ(ReadAll(Saved(1, "twice.dat")), Pattern(512 * 3));
    EXPECT_TRUE(m_messages.Texts().empty());
}

// The darkest pixel of a control's area in a grab of its dialog.
int DarkestIn(const QImage& shot, const QWidget& control)
{
    // The two pixels cut off each edge keep a dark frame from passing for text. geometry() is
    // relative to the parent, so the control must be a direct child of the dialog in the picture.
    const QRect rect = control.geometry().adjusted(2, 2, -2, -2);
    int darkest = 255;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            darkest = std::min(darkest, shot.pixelColor(x, y).lightness());
    return darkest;
}

int PixelsOfColourIn(const QImage& shot, const QWidget& control, const QColor& colour)
{
    const QRect rect = control.geometry().adjusted(1, 1, -1, -1);
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            n += shot.pixelColor(x, y) == colour;
    return n;
}

// The answering side as its user sees it once the modems report the
// connection.
TEST_F(ZandrelCall, ScreenOfTheAnsweringSideOnceConnected)
{
    Call(0, "5551234");
    QApplication::processEvents();
    const QImage shot = B().grab().toImage();
    std::filesystem::create_directories(ZK_SCREENSHOT_DIR);
    (void)shot.save(QStringLiteral(ZK_SCREENSHOT_DIR "/zandrel-connected.png"));

    // Equal sizes mean one picture pixel for each widget unit; the helpers use widget coordinates
    // as pixel positions and depend on it.
    ASSERT_EQ(shot.size(), B().size());
    ASSERT_EQ(B().size(), B().minimumSize()) << "the dialog keeps its own size";
    auto* status = B().findChild<QLabel*>("1010");
    EXPECT_EQ(Status(B()), "已经与远程主机建立连接");
    EXPECT_LT(DarkestIn(shot, *status), 100) << "the status text is drawn";

    QPushButton* transfer = Button(B(), "1006");
    QPushButton* connect = Button(B(), "1001");
    ASSERT_TRUE(transfer->isEnabled());
    ASSERT_FALSE(connect->isEnabled());
    // The two buttons are compared with each other, not with fixed colours, so the check does not
    // hang on the exact shades of the style. If the enabled text is at 20, the greyed one must be
    // above 60.
    EXPECT_LT(DarkestIn(shot, *transfer) + 40, DarkestIn(shot, *connect)) << "传输 drawn enabled, 连接 greyed";

    auto* progress = B().findChild<QProgressBar*>("1004");
    EXPECT_EQ(progress->value(), progress->minimum());
    EXPECT_EQ(PixelsOfColourIn(shot, *progress, progress->palette().color(QPalette::Highlight)), 0)
        << "no part of the bar filled";

    // The port box is as wide as "COM1" and its arrow need, and stays clear
    // of the label beside it.
    auto* port = B().findChild<QComboBox*>("1008");
    EXPECT_GE(port->width(), port->sizeHint().width());
    for (QLabel* label : B().findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("输入对方号码：")) {
            EXPECT_LE(port->geometry().right(), label->geometry().left());
        }
    }
}

TEST_F(ZandrelCall, HeaderSplitAnywhereStillGivesTheContent)
{
    Call(0, "1");
    const QByteArray whole = Header("cut.txt", "5") + "hello";
    // The cuts fall inside the first marker, inside the start marker, among its separator bytes,
    // exactly between header and content, and inside the content. Together they split both the
    // gathering of the header and the writing of the file.
    const qsizetype cuts[] = {5, whole.indexOf("FILESTAR") + 5, whole.indexOf("FILESTAR") + 9,
                              whole.size() - 5, whole.size() - 2};
    int round = 0;
    for (qsizetype cut : cuts) {
        const std::string name = "cut" + std::to_string(round++) + ".txt";
        const QByteArray text = Header(name, "5") + "hello";
        // The cuts were measured with the 7-byte name "cut.txt", while "cut0.txt" has 8, so each
        // moves on by one: 5 becomes 6. Every round needs a new name because a file that exists is
        // not overwritten.
        const qsizetype at = cut + static_cast<qsizetype>(name.size()) - 7;
        m_modem.Inject(1, text.left(at));
        // Lets the first part be read alone; sent back to back, both could arrive in one read and
        // the split would be lost.
        QTest::qWait(5);
        m_modem.Inject(1, text.mid(at));
        ASSERT_TRUE(QTest::qWaitFor([&] { return ReadAll(Saved(1, name)) == "hello"; }, 5000)) << cut;
    }
}

TEST_F(ZandrelCall, LineWaitsEndAfterTwentyOneMisses)
{
    Call(0, "1");
    // The send ends when the count of misses goes above 20. Twenty held polls bring it to exactly
    // 20, and the next poll finds the line ready.
    m_modem.HoldCts(0, 20);
    Send(0, Source("slow.bin", Pattern(700)));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(ReadAll(Saved(1, "slow.bin")), Pattern(700));
    EXPECT_TRUE(m_messages.Texts().empty());

    // One more held poll makes the count 21, which ends the send while it still waits to write the
    // header.
    m_modem.HoldCts(0, 21);
    Send(0, Source("never.bin", Pattern(10)));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"远程主机没有反应，中止传输"});
    EXPECT_EQ(Button(A(), "1006")->text().toStdString(), "传输");

    // The first block written, its drain never ends.
    m_messages.Clear();
    // The output count never reaches zero now. At intervals of 1 ms the drain adds 1 each step and
    // gives up at 21, the first value above 20 * 1.
    m_modem.HoldOutput(0, -1);
    Send(0, Source("stuck.bin", Pattern(2000)));
    // Waits for the message, not for Settled: the receiver has been promised 2000 bytes and is
    // still waiting for the rest.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_messages.Texts().empty(); }, 5000));
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"远程主机没有反应，中止传输"});
    EXPECT_EQ(Button(A(), "1006")->text().toStdString(), "传输");
    EXPECT_TRUE(Button(A(), "1005")->isEnabled());
    EXPECT_FALSE(A().IsSending());
}

TEST_F(ZandrelCall, AbortOnEitherSideFailsTheFile)
{
    Call(0, "1");
    m_modem.HoldOutput(0, -1);
    Send(0, Source("big.bin", Pattern(4000)));
    EXPECT_EQ(Button(A(), "1006")->text().toStdString(), "中止");
    // The question is asked during the click, so its answer is set beforehand.
    m_messages.Answer(IDYES);
    Button(A(), "1006")->click();
    ASSERT_TRUE(Settled());
    EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{"正在传输文件，真的要中止?", "文件传输失败"}));
    m_modem.HoldOutput(0, 0);

    // The receiver gives up: the partial file goes, the rest is dropped.
    m_messages.Clear();
    // Written straight to the receiver, so no sender takes part and exactly 10 of the announced
    // 100 bytes arrive before the abort.
    m_modem.Inject(1, Header("part.bin", "100") + Pattern(10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return B().IsReceiving(); }, 5000));
    m_messages.Answer(IDYES);
    Button(B(), "1006")->click();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Saved(1, "part.bin"))));
    // The abort leaves the announced length less what was received to be dropped: 100 - 10 = 90.
    // The next header follows directly, so a count wrong by one byte would either cut into it or
    // leave content in front of it.
    m_modem.Inject(1, Pattern(90) + Header("after.bin", "2") + "ok");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadAll(Saved(1, "after.bin")) == "ok"; }, 5000));
    EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{"正在传输文件，真的要中止?", "文件传输失败"}));
}

TEST_F(ZandrelCall, ReceivedNamesStayInTheSaveFolderAndOverwriteNothing)
{
    Call(0, "1");
    m_modem.Inject(1, Header("..\\..\\x", "3") + "one");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadAll(Saved(1, "x")) == "one"; }, 5000));
    // The taken name makes the receiver drop 3 bytes, "two", and the header of the second file
    // starts right behind them in the same write.
    m_modem.Inject(1, Header("x", "3") + "two" + Header("y", "5") + "three");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadAll(Saved(1, "y")) == "three"; }, 5000));
    EXPECT_EQ(ReadAll(Saved(1, "x")), "one");
    EXPECT_EQ(m_messages.Texts(),
              std::vector<std::string>{"创建文件x失败\n请确定目录下没有同名文件且磁盘有足够空间!"});

    // Names that cannot be kept, lengths that cannot be read: nothing is
    // written and the next good header is read.
    m_messages.Clear();
    // Headers with a readable length carry one byte of content, which has to be dropped with the
    // file. Those with an unreadable length carry none, since the receiver then looks for the next
    // header at once.
    const QByteArray bad[] = {
        Header("", "1") + "a", Header(".", "1") + "a", Header("..", "1") + "a",
        Header(std::string(300, 'n'), "1") + "a",
        "FILENAME\x05\x13\x10\xFF\xFF\r\nFILELEN\x05\x13\x10" "1\r\nFILESTAR\x05\x13\x10" "a",
        Header("neg", "-5"), Header("abc", "abc"), Header("huge", "99999999999"),
        // The name of a file still arriving: the next receive would remove it.
        Header(".zandrel-part.Abc123", "1") + "a",
    };
    for (const QByteArray& text : bad)
        m_modem.Inject(1, text);
    // A megabyte without a header: the receiver keeps only the tail of such text, and must still
    // find the header that follows. It raises no message of its own.
    m_modem.Inject(1, QByteArray(1 << 20, 'G'));
    m_modem.Inject(1, Header("good", "4") + "good");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadAll(Saved(1, "good")) == "good"; }, 10000));
    // One message for each of the nine entries: six for names that cannot be kept and three for
    // lengths that cannot be read.
    EXPECT_EQ(m_messages.Texts().size(), 9u);
    EXPECT_EQ(m_messages.Texts().back(), "创建文件.zandrel-part.Abc123失败\n请确定目录下没有同名文件且磁盘有足够空间!");
    // Hidden files are listed too, because a part file's name starts with a dot; one left behind
    // by a refused file would show here.
    EXPECT_EQ(QDir(QString::fromStdString(B().SaveFolder())).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"good", "x", "y"}));
}

// The file gets its name only when complete: a file of that name made
// meanwhile stays as it is, and the received one is dropped with the
// creation message.
TEST_F(ZandrelCall, ANameTakenWhileTheFileComesIsNotOverwritten)
{
    Call(0, "1");
    m_modem.Inject(1, Header("late.bin", "10") + "12345");
    // The receive must be under way before the other file appears. Were the name taken when the
    // header is read, the file would be refused at the start and the check on completion never
    // reached.
    ASSERT_TRUE(QTest::qWaitFor([&] { return B().IsReceiving(); }, 5000));
    WriteFile(Saved(1, "late.bin"), "mine");
    m_modem.Inject(1, "67890");
    ASSERT_TRUE(Settled());
    EXPECT_EQ(ReadAll(Saved(1, "late.bin")), "mine");
    EXPECT_EQ(m_messages.Texts(),
              std::vector<std::string>{"创建文件late.bin失败\n请确定目录下没有同名文件且磁盘有足够空间!"});
    // The hidden part file has to be gone as well, not just kept from taking the name.
    EXPECT_EQ(QDir(QString::fromStdString(B().SaveFolder())).entryList(QDir::Files | QDir::Hidden),
              QStringList{"late.bin"});
    EXPECT_TRUE(Button(B(), "1006")->isEnabled());
}

TEST_F(ZandrelCall, ALostCallEndsTheReceiveAndReArms)
{
    Call(0, "1");
    m_modem.Inject(1, Header("lost.bin", "100") + Pattern(10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return B().IsReceiving(); }, 5000));
    m_modem.DropCall();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !A().IsConnected() && !B().IsConnected(); }, 5000));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Saved(1, "lost.bin"))));
    // Both sides lose the call, but only the one in the middle of a file reports a failure.
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"文件传输失败"});
    EXPECT_EQ(Status(B()), "就绪");
    // The side that was receiving now dials, which shows that one end can call again and the other
    // still answers.
    Call(1, "2");
    Send(1, Source("again.bin", Pattern(600)));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(ReadAll(Saved(0, "again.bin")), Pattern(600));
}

TEST_F(ZandrelCall, EveryWayOfClosingHangsUpFirst)
{
    // Escape, Return in the number field, closing the window and the button named "1". Return
    // there closes the dialog and does not dial.
    const std::function<void(CZandrelDlg&)> closers[] = {
        [](CZandrelDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); },
        [](CZandrelDlg& d) { QTest::keyClick(d.findChild<QLineEdit*>("1000"), Qt::Key_Return); },
        [](CZandrelDlg& d) { d.close(); },
        [](CZandrelDlg& d) { d.findChild<QPushButton*>("1")->click(); },
    };
    for (const auto& closeIt : closers) {
        // Closing only hides the dialog, so each round shows the same one again and reopens the
        // port that the round before had closed.
        m_dialogs[0]->show();
        OpenPort(A());
        // Without this, the hang-up of an earlier round would satisfy the wait below.
        m_modem.ClearWritten(0);
        closeIt(A());
        EXPECT_FALSE(A().isVisible());
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_modem.Written(0).contains("ATH\r\n"); }, 2000));
        EXPECT_FALSE(A().Comm().GetPortOpen());
    }
}

TEST_F(ZandrelCall, FilesThatCannotBeSentAreNamed)
{
    Call(0, "1");
    const std::string folder = m_source.path().toStdString();
    const std::string big = folder + "/big";
    {
        const int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        // 2 << 30 is 2147483648, one more than the largest signed 32-bit number, and so the
        // smallest length that is refused.
        ASSERT_EQ(ftruncate(fd, off_t(2) << 30), 0);  // sparse: nothing is written
        ::close(fd);
    }
    Send(0, folder + "/missing");
    Send(0, folder);
    Send(0, big);
    // The ends of the first two are the system's error texts, so the test expects a locale in
    // which these are English. A folder can be opened for reading; it is refused by the check of
    // its type afterwards.
    const std::vector<std::string> expected = {
        "不能打开文件" + folder + "/missing：No such file or directory",
        "不能打开文件" + folder + "：Is a directory",
        "文件" + big + "超过2GB，不能传输",
    };
    EXPECT_EQ(m_messages.Texts(), expected);
    EXPECT_FALSE(A().IsSending());
    QTest::qWait(5);
    // The dial ends in a line end, while a header ends in the separator after its start marker, so
    // a header written by mistake would show.
    EXPECT_TRUE(m_modem.Written(0).endsWith("\r\n"));  // nothing after the dial
    EXPECT_EQ(Button(A(), "1006")->text().toStdString(), "传输");
}

TEST_F(ZandrelCall, PortsThatCannotBeOpenedLeaveNoPort)
{
    QTemporaryDir home;
    // A device that does not exist, one that opens but is no terminal, and one that the first
    // dialog already holds since SetUp.
    const struct {
        std::string device;
        std::string message;
    } cases[] = {
        {"/nonexistent/tty", "打开端口/nonexistent/tty失败：No such file or directory"},
        {"/dev/null", "打开端口/dev/null失败：Inappropriate ioctl for device"},
        {m_modem.Device(0), "打开端口" + m_modem.Device(0) + "失败：Device or resource busy"},
    };
    for (const auto& c : cases) {
        m_messages.Clear();
        auto dialog = MakeDialog(home, c.device, nullptr);
        OpenPort(*dialog);
        EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(Status(*dialog), "没有打开端口");
        EXPECT_FALSE(Button(*dialog, "1001")->isEnabled());
    }
}

TEST_F(ZandrelCall, SaveFolderSettings)
{
    EXPECT_EQ(SaveFolderOf("/h", "传输文件目录"), "/h/传输文件目录");
    EXPECT_EQ(SaveFolderOf("/h", "in/box"), "/h/in/box");
    EXPECT_EQ(SaveFolderOf("/h", "/srv/in"), "/srv/in");
    // Each of these has a component that is empty, "." or "..", and one is enough to fall back to
    // the default folder.
    for (const char* bad : {"../x", "a/../b", "", ".", "a//b"})
        EXPECT_EQ(SaveFolderOf("/h", bad), "/h/传输文件目录") << bad;
    // A folder that cannot be made shows when a file arrives.
    QTemporaryDir home;
    // A plain file stands where the setting "file/in" needs a folder, so creating it fails
    // whatever rights the test runs with.
    const std::string blocker = home.path().toStdString() + "/file";
    WriteFile(blocker, "x");
    // The old dialog goes before the new one is built, so two never share the device.
    m_dialogs[1].reset();
    m_dialogs[1] = MakeDialog(home, m_modem.Device(1), m_modem.Status(1), "savedir=file/in\n");
    OpenPort(B());
    Call(0, "1");
    m_modem.Inject(1, Header("f", "1") + "z");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_messages.Texts().empty(); }, 5000));
    // Exactly one message, after the header has arrived, also shows that neither starting nor
    // connecting complained about the folder.
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"创建文件f失败\n请确定目录下没有同名文件且磁盘有足够空间!"});
}

}  // namespace

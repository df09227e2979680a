// The text under "Permission denied" that names the cause and the fix, and a real refused open.
#include "serial/permissionhint.h"
#include "serial/serialport.h"
#include "tests/ptypair.h"

#include <QFileInfo>
#include <QtTest>

#include <cerrno>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// QTest's data table stores each column through Qt's meta-type system, so mode_t is declared to it
// here, outside the namespace below as the macro requires.
Q_DECLARE_METATYPE(mode_t)

namespace
{

// Two lines of text: with the error line before them a refused open gives three, which
// refusedOpen() counts on.
const QString JOIN = QStringLiteral("Your account may not be in the group that owns /dev/ttyUSB0 (dialout):\n"
                                    "sudo usermod -aG dialout $USER, then log in again.");
// One line only, so a refusal with this hint comes to two lines.
const QString NO_GROUP = QStringLiteral("No group your account could join may open /dev/ttyUSB0: a udev rule "
                                        "or your administrator can give you access.");

// The message of opening `path`, empty when it opened. Run by the caller as whichever user it is.
QString openFailure(const QString &path)
{
    SerialPort port;
    port.setPortName(path);
    try {
        port.open();
    } catch (const Failure &e) {
        return e.message();
    }
    port.close();
    return QString();
}

// The message of opening `path` as the unprivileged user `nobody`, from a child that drops root's
// rights; root itself is never refused by a device's mode.
QString openFailureAsNobody(const QString &path)
{
    // Looked up before the fork. The ids are copied out because the returned record is storage
    // that a later lookup may overwrite.
    const passwd *nobody = getpwnam("nobody");
    if (!nobody)
        return QStringLiteral("no user 'nobody' here");
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    int ends[2];
    if (pipe(ends) != 0)
        return QStringLiteral("no pipe");
    const pid_t child = fork();
    if (child == 0) {
        ::close(ends[0]);
        // The order matters: after setuid() the process has no right left to change its groups.
        // Clearing the supplementary groups keeps any that root holds from granting access to the
        // device.
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
            _exit(2);
        const QByteArray message = openFailure(path).toUtf8();
        [[maybe_unused]] const ssize_t n = ::write(ends[1], message.constData(), size_t(message.size()));
        // Leaves without running the exit handlers or flushing the stdio buffers copied from the
        // parent, so the test's own output is not written twice.
        _exit(0);
    }
    ::close(ends[1]);
    QByteArray message;
    char buffer[1024];
    ssize_t n;
    // Reads until end of file, which comes only once every write end is closed, hence the parent
    // closing its own first. Reading before waitpid() keeps a full pipe from blocking the child
    // forever.
    while ((n = ::read(ends[0], buffer, sizeof buffer)) > 0)
        message.append(buffer, int(n));
    ::close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Exit code 2 or a death by signal becomes a text of its own, so it is not mistaken for the
    // empty message of an open that worked.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("the child could not become 'nobody'");
    return QString::fromUtf8(message);
}

} // namespace

class TestPermissionHint : public QObject
{
    Q_OBJECT

private slots:
    void hint_data();
    void hint();
    void refusedOpen_data();
    void refusedOpen();
};

void TestPermissionHint::hint_data()
{
    QTest::addColumn<int>("err");
    QTest::addColumn<QString>("group");
    QTest::addColumn<mode_t>("mode");
    QTest::addColumn<bool>("inGroup");
    QTest::addColumn<QString>("expected");
    const mode_t device = S_IFCHR | 0660;
    QTest::newRow("not in the owning group") << EACCES << "dialout" << device << false << JOIN;
    QTest::newRow("EPERM reads the same") << EPERM << "dialout" << device << false << JOIN;
    QTest::newRow("the device's own group is named")
        << EACCES << "uucp" << device << false
        << "Your account may not be in the group that owns /dev/ttyUSB0 (uucp):\n"
           "sudo usermod -aG uucp $USER, then log in again.";
    QTest::newRow("in the group and still refused")
        << EACCES << "dialout" << device << true
        << "Your account is in the group that owns /dev/ttyUSB0 (dialout) and is still refused: "
           "a rule of the system (an ACL or a security module) denies it.";
    // The group digit decides: 2 in 0620 is write alone and 4 in 0640 is read alone, while joining
    // helps only with 6, both.
    QTest::newRow("group may only write") << EACCES << "tty" << mode_t(S_IFCHR | 0620) << false << NO_GROUP;
    QTest::newRow("group may only read")
        << EACCES << "dialout" << mode_t(S_IFCHR | 0640) << false << NO_GROUP;
    QTest::newRow("root's group is never advised") << EACCES << "root" << device << false << NO_GROUP;
    // An empty group with mode 0 stands for a device whose details could not be read.
    QTest::newRow("device not examined") << EACCES << "" << mode_t(0) << false << NO_GROUP;
    QTest::newRow("missing device: no hint") << ENOENT << "dialout" << device << false << "";
    QTest::newRow("busy device: no hint") << EBUSY << "dialout" << device << false << "";
}

void TestPermissionHint::hint()
{
    QFETCH(int, err);
    QFETCH(QString, group);
    QFETCH(mode_t, mode);
    QFETCH(bool, inGroup);
    QFETCH(QString, expected);
    // The access details are passed in by hand, so these rows need neither the device nor the
    // group to exist.
    QCOMPARE(permissionHint(err, QStringLiteral("/dev/ttyUSB0"), DeviceAccess{group, mode, inGroup}),
             expected);
}

void TestPermissionHint::refusedOpen_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("joinable");
    QTest::newRow("group may read and write") << 0660 << true;
    // With no bits set even the owner is refused, so this row also runs without root.
    QTest::newRow("nobody may") << 0000 << false;
}

// A pseudo-terminal stands in for the device. The expected group is read back through Qt, not from
// the code under test.
void TestPermissionHint::refusedOpen()
{
    QFETCH(int, mode);
    QFETCH(bool, joinable);
    const bool root = geteuid() == 0;
    if (joinable && !root)
        QSKIP("the refused user must not own the device: needs root, which opens it as 'nobody'");
    PtyPair pty;
    if (!pty.isValid())
        QSKIP("no pseudo-terminals on this machine");
    const QString path = pty.slavePath();
    const QByteArray native = QFile::encodeName(path);
    // The device handed to the group that serial ports belong to on Debian, as a real port is.
    if (joinable) {
        const group *dialout = getgrnam("dialout");
        if (!dialout)
            QSKIP("no group 'dialout' on this machine");
        // An owner of -1 leaves the owner as it is. 'nobody' is then neither owner nor group
        // member, and the last digit of 0660 refuses it.
        QCOMPARE(chown(native.constData(), uid_t(-1), dialout->gr_gid), 0);
    }
    QCOMPARE(chmod(native.constData(), mode_t(mode)), 0);

    const QString message = root ? openFailureAsNobody(path) : openFailure(path);
    const QStringList lines = message.split(QLatin1Char('\n'));
    // An open that worked gives an empty message, which splits into one line and fails here,
    // before lines[1] is touched.
    QCOMPARE(lines.size(), joinable ? 3 : 2);
    QVERIFY2(lines[0].contains(QLatin1String("Permission denied")), qPrintable(message));
    QVERIFY2(lines[0].contains(path), qPrintable(message));
    const QString group = QFileInfo(path).group();
    QVERIFY(!group.isEmpty());
    if (joinable)
        QCOMPARE(lines.mid(1).join(QLatin1Char('\n')),
                 QStringLiteral("Your account may not be in the group that owns %1 (%2):\n"
                                "sudo usermod -aG %2 $USER, then log in again.")
                     .arg(path, group));
    else
        QVERIFY2(lines[1].startsWith(QLatin1String("No group your account could join may open ") + path),
                 qPrintable(message));
}

QTEST_GUILESS_MAIN(TestPermissionHint)
#include "tst_permissionhint.moc"

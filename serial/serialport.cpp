// serial/serialport.cpp — the Qt-facing port over the serial core: validates settings with the
// program's own messages, turns the core's failures into SerialError, and leaves every system call to
// the core's backend.
#include "serial/serialport.h"
#include "serial/core/remoteaddress.h"
#ifdef _WIN32
#include "serial/core/winportaccess.h"
#else
#include "serial/permissionhint.h"
#endif

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>

namespace
{

// Validates line settings, holds them in atomics and passes the I/O through _core to one of two
// ports, local or network. A setter checks its value, then assign() stores it and pushes the whole
// set to an open device; adopt() takes over what the device reports instead and words the
// difference for takeServerAnswer(). The name comes before open(), because it picks the core. A
// PortError caught here is rethrown as SerialError, so callers handle one family of failures.
SerialError converted(const serialcore::PortError &e)
{
    return SerialError(QString::fromUtf8(e.what()));
}

// The non-const data() detaches the array first, so bytes written through this pointer don't reach
// other QByteArrays sharing the buffer.
std::uint8_t *bytesOf(QByteArray &data)
{
    return reinterpret_cast<std::uint8_t *>(data.data());
}

const std::uint8_t *bytesOf(const QByteArray &data)
{
    return reinterpret_cast<const std::uint8_t *>(data.constData());
}

// The line shown under a refused open: on Linux why the account may not open the device, on Windows
// that another program holds the port. Empty when the error is of another kind.
QString refusalHint(int code, const QString &port)
{
#ifdef _WIN32
    return QString::fromStdString(serialcore::openRefusalHint(unsigned(code), port.toStdString()));
#else
    return permissionHint(code, port, deviceAccess(port));
#endif
}

} // namespace

SerialPort::SerialPort()
{
    try {
        _local = serialcore::makeSystemPort();
        // _core only points at a port that _local or _remote owns. It is set from here on, which
        // is why the other methods use it without a null check.
        _core = _local.get();
    } catch (const serialcore::PortError &e) {
        throw converted(e);
    }
}

SerialPort::~SerialPort() = default;

// Takes the new value and applies it to an open device; a refusal leaves the previous value in place.
template <class T, class V> void SerialPort::assign(std::atomic<T> &setting, V value)
{
    // The value is stored before it is applied because applySettings() builds the full set from
    // the atomics. On success the setting may still end up different from the value passed in,
    // when adopt() takes over the device's answer.
    const T previous = setting.exchange(static_cast<T>(value));
    try {
        applySettings();
    } catch (const SerialError &) {
        setting = previous;
        throw;
    }
}

void SerialPort::setPortName(const QString &name)
{
    _name = name;
    // An open port keeps its core, so that close() and the cancels still reach the device that was
    // opened.
    if (_core.load()->isOpen())
        return;
    if (kind() == PortKind::Local) {
        _core = _local.get();
        return;
    }
    // Made once and then kept, so switching between local and remote names reuses both ports.
    if (!_remote)
        _remote = serialcore::makeNetPort();
    _core = _remote.get();
}

PortKind portKindOf(const QString &name)
{
    if (!serialcore::looksLikeUrl(name.toStdString()))
        return PortKind::Local;
    return name.startsWith(QLatin1String("socket://")) ? PortKind::RawTcp : PortKind::Rfc2217;
}

PortKind SerialPort::kind() const
{
    return portKindOf(_name);
}

QString SerialPort::portName() const
{
    return _name;
}

void SerialPort::setBaudRate(const QString &text)
{
    bool ok = !text.isEmpty();
    // toLongLong() alone would also take a sign or surrounding blanks, so "+9600" and " 9600" are
    // turned away here.
    for (const QChar c : text)
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const long long value = ok ? text.toLongLong(&ok) : 0;
    // Two kinds of overflow end here: digits too long for a long long clear ok, while 3000000000
    // parses but exceeds INT_MAX.
    if (!ok || value <= 0 || value > INT_MAX)
        throw SerialError(QStringLiteral("Invalid baud rate: '%1'").arg(text));
    setBaudRate(static_cast<int>(value));
}

void SerialPort::setBaudRate(int baud)
{
    if (baud <= 0)
        throw SerialError(QStringLiteral("Invalid baud rate: '%1'").arg(baud));
    assign(_baud, baud);
}

int SerialPort::baudRate() const
{
    return _baud;
}

void SerialPort::setDataBits(int bits)
{
    if (bits < 5 || bits > 8)
        throw SerialInvalidValue(QStringLiteral("Not a valid byte size: %1").arg(bits));
    // Checked against the stop bits held now: with 1.5 held, a change from 5 to 8 data bits
    // throws, so the caller lowers the stop bits first.
    const std::string problem = serialcore::stopBitsProblem(bits, _stopBits);
    if (!problem.empty())
        throw SerialInvalidValue(QString::fromStdString(problem));
    assign(_dataBits, bits);
}

int SerialPort::dataBits() const
{
    return _dataBits;
}

void SerialPort::setParity(char code)
{
    // strchr() also finds the string's terminating zero, so a zero code has to be ruled out first.
    if (!code || !std::strchr("NEOMS", code))
        throw SerialInvalidValue(QStringLiteral("Not a valid parity: '%1'").arg(QLatin1Char(code)));
    assign(_parity, code);
}

char SerialPort::parity() const
{
    return _parity;
}

void SerialPort::setStopBits(double bits)
{
    // Exact comparison works here, since 1, 1.5 and 2 have exact binary forms.
    if (bits != 1.0 && bits != 1.5 && bits != 2.0)
        throw SerialInvalidValue(QStringLiteral("Not a valid stop bit size: %1").arg(bits));
    // Refused rather than sent as 2: the line would not be what the settings claim.
    const std::string problem = serialcore::stopBitsProblem(_dataBits, bits);
    if (!problem.empty())
        throw SerialInvalidValue(QString::fromStdString(problem));
    assign(_stopBits, bits);
}

double SerialPort::stopBits() const
{
    return _stopBits;
}

void SerialPort::setRtsCts(bool on)
{
    assign(_rtscts, on);
}

bool SerialPort::rtsCts() const
{
    return _rtscts;
}

void SerialPort::setXonXoff(bool on)
{
    assign(_xonxoff, on);
}

bool SerialPort::xonXoff() const
{
    return _xonxoff;
}

void SerialPort::setReadTimeout(double seconds)
{
    // NaN, infinity and negative values become 0.
    _readTimeout = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
}

LineSettings SerialPort::settings() const
{
    LineSettings s;
    s.baud = _baud;
    s.dataBits = _dataBits;
    s.parity = _parity;
    s.stopBits = _stopBits;
    s.rtsCts = _rtscts;
    s.xonXoff = _xonxoff;
    return s;
}

// A closed port takes its settings at the next open; while a remote one connects, its thread alone
// touches what the server answered.
void SerialPort::applySettings()
{
    if (!_core.load()->isOpen())
        return;
    // One snapshot serves both calls, so that adopt() compares the device's answer with what was
    // really sent.
    const LineSettings asked = settings();
    try {
        _core.load()->apply(asked);
    } catch (const serialcore::PortError &e) {
        throw converted(e);
    }
    adopt(asked);
}

void SerialPort::adopt(const LineSettings &asked)
{
    // What the device runs with, compared field by field with the request; when nothing differs,
    // the settings and any earlier answer stay untouched.
    const LineSettings has = _core.load()->actualSettings(asked);
    QStringList differ;
    const auto parityName = [](char code) {
        switch (code) {
        case 'E':
            return QStringLiteral("even");
        case 'O':
            return QStringLiteral("odd");
        case 'M':
            return QStringLiteral("mark");
        case 'S':
            return QStringLiteral("space");
        default:
            return QStringLiteral("no");
        }
    };
    const auto flowName = [](const LineSettings &s) {
        return s.rtsCts    ? QStringLiteral("RTS/CTS")
               : s.xonXoff ? QStringLiteral("Xon/Xoff")
                           : QStringLiteral("no");
    };
    if (has.baud != asked.baud)
        differ << QStringLiteral("%1 baud instead of %2").arg(has.baud).arg(asked.baud);
    if (has.dataBits != asked.dataBits)
        differ << QStringLiteral("%1 data bits instead of %2").arg(has.dataBits).arg(asked.dataBits);
    if (has.parity != asked.parity)
        differ << QStringLiteral("%1 parity instead of %2")
                      .arg(parityName(has.parity), parityName(asked.parity));
    if (has.stopBits != asked.stopBits)
        differ << QStringLiteral("%1 stop bits instead of %2").arg(has.stopBits).arg(asked.stopBits);
    if (has.rtsCts != asked.rtsCts || has.xonXoff != asked.xonXoff)
        differ << QStringLiteral("%1 flow control instead of %2").arg(flowName(has), flowName(asked));
    if (differ.isEmpty())
        return;
    // Stored directly rather than through assign(), which would apply the settings again and come
    // back here.
    _baud = has.baud;
    _dataBits = has.dataBits;
    _parity = has.parity;
    _stopBits = has.stopBits;
    _rtscts = has.rtsCts;
    _xonxoff = has.xonXoff;
    // With two differences this reads "the server has 57600 baud instead of 115200, 7 data bits
    // instead of 8".
    _serverAnswer = QStringLiteral("the server has ") + differ.join(QStringLiteral(", "));
}

QString SerialPort::takeServerAnswer()
{
    // The swap leaves the member empty, so a second call returns an empty string until adopt()
    // finds a new difference.
    QString answer;
    answer.swap(_serverAnswer);
    return answer;
}

void SerialPort::open()
{
    if (_core.load()->isOpen())
        throw SerialError(QStringLiteral("Port is already open."));
    if (_name.isEmpty())
        throw SerialError(QStringLiteral("Port must be configured before it can be used."));
    try {
        // An answer left from an earlier connection must not be shown for this one.
        _serverAnswer.clear();
        _core.load()->open(QFile::encodeName(_name).toStdString(), settings());
        adopt(settings());
    } catch (const serialcore::PortError &e) {
        QString message = QString::fromUtf8(e.what());
        // The hint explains local device access, so it is not looked up for a remote port.
        const QString hint = kind() == PortKind::Local ? refusalHint(e.code(), _name) : QString();
        if (!hint.isEmpty())
            message += QLatin1Char('\n') + hint;
        throw SerialError(message);
    }
}

bool SerialPort::isOpen() const
{
    return _core.load()->isOpen();
}

void SerialPort::close()
{
    _core.load()->close();
}

int SerialPort::bytesWaiting()
{
    try {
        return _core.load()->bytesWaiting();
    } catch (const serialcore::PortError &e) {
        throw converted(e);
    }
}

QByteArray SerialPort::read(int n)
{
    QByteArray data;
    try {
        // Tested before n, so a closed port throws even when no bytes are asked for.
        if (!_core.load()->isOpen())
            throw serialcore::notOpen();
        if (n <= 0)
            return data;
        data.resize(n);
        // The buffer is sized for the full request and then cut to the count that arrived,
        // possibly zero.
        data.truncate(
            static_cast<int>(_core.load()->read(bytesOf(data), static_cast<std::size_t>(n), _readTimeout)));
    } catch (const serialcore::PortError &e) {
        throw converted(e);
    }
    return data;
}

void SerialPort::waitCancellable(double seconds)
{
    _core.load()->waitCancellable(seconds);
}

bool SerialPort::waitForBytes(double seconds)
{
    try {
        return _core.load()->waitForBytes(seconds);
    } catch (const serialcore::PortError &e) {
        throw converted(e);
    }
}

void SerialPort::write(const QByteArray &bytes, qsizetype *sent, const std::atomic<bool> *stop)
{
    // Start bit, data bits, optional parity bit and stop bits: 8N1 gives 10 bits per character. At
    // 9600 baud, 960 bytes take one second on the line, so the bound is 2 * 1 + 1 = 3 seconds.
    const double bitsPerChar = 1 + _dataBits + (_parity == 'N' ? 0 : 1) + _stopBits;
    const double bound = 2.0 * bytes.size() * bitsPerChar / _baud + 1.0;
    std::size_t done = 0;
    // Runs on success and before the rethrow, so a partial write is reported too. When nothing
    // went out, *sent is left as it was, so the caller sets it to zero beforehand.
    const auto count = [&] {
        if (sent && done > 0)
            *sent = static_cast<qsizetype>(done);
    };
    try {
        _core.load()->write(bytesOf(bytes), static_cast<std::size_t>(bytes.size()), bound, &done, stop);
    } catch (const serialcore::PortError &e) {
        count();
        throw converted(e);
    }
    count();
}

qsizetype SerialPort::writeAvailable(const QByteArray &bytes)
{
    try {
        // No time bound is passed, unlike in write(); the count returned may be below the array's
        // size, and the rest stays with the caller.
        return static_cast<qsizetype>(
            _core.load()->writeAvailable(bytesOf(bytes), static_cast<std::size_t>(bytes.size())));
    } catch (const serialcore::PortError &e) {
        throw converted(e);
    }
}

void SerialPort::cancelRead()
{
    _core.load()->cancelRead();
}

void SerialPort::cancelWrite()
{
    _core.load()->cancelWrite();
}

int SerialPort::lines()
{
    // The modem line calls and setBreak() report failure through their return value, so nothing is
    // converted here.
    return _core.load()->lines();
}

bool SerialPort::waitChange()
{
    return _core.load()->waitChange();
}

bool SerialPort::setLines(unsigned mask, bool on)
{
    return _core.load()->setLines(mask, on);
}

bool SerialPort::setBreak(bool on)
{
    return _core.load()->setBreak(on);
}

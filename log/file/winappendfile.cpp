// log/file/winappendfile.cpp — the log file on Windows: CreateFileW with FILE_APPEND_DATA, so that every
// write goes to the end as with O_APPEND, and GetFileType to refuse what is not a file on a disk.
#include "log/file/appendfile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <windows.h>

namespace
{

const wchar_t *wide(const QString &text)
{
    return reinterpret_cast<const wchar_t *>(text.utf16());
}

QString systemText(DWORD error)
{
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    const QString message = length && text ? QString::fromWCharArray(text, int(length)).trimmed()
                                           : QStringLiteral("Error %1").arg(error);
    LocalFree(text);
    return message;
}

// A name that Windows gives to a device in every folder ("NUL", "com3.txt"), or a path in the device
// namespace ("\\.\COM3", "\\.\pipe\x"). Such a path is refused by its name: opening it to look would
// already disturb the device, or take a pipe's waiting client place.
QString deviceNameRefusal(const QString &nativePath)
{
    if (nativePath.startsWith(QLatin1String("\\\\.\\pipe\\"), Qt::CaseInsensitive))
        return QStringLiteral("It is a pipe, not a file");
    if (nativePath.startsWith(QLatin1String("\\\\.\\")) ||
        nativePath.startsWith(QLatin1String("\\\\?\\GLOBALROOT")))
        return QStringLiteral("It is a device, not a file");
    static const QRegularExpression reserved(
        QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9]|CONIN\\$|CONOUT\\$) *(\\..*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    if (reserved.match(QFileInfo(nativePath).fileName()).hasMatch())
        return QStringLiteral("It is a device, not a file");
    return QString();
}

QString typeRefusal(DWORD type)
{
    switch (type) {
    case FILE_TYPE_CHAR:
        return QStringLiteral("It is a device, not a file");
    case FILE_TYPE_PIPE: // a socket's handle is of this type too
        return QStringLiteral("It is a pipe, not a file");
    default:
        return QStringLiteral("It is not a file");
    }
}

} // namespace

QString logFileRefusal(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("No file was named");
    const QString native = QDir::toNativeSeparators(path);
    const QString byName = deviceNameRefusal(native);
    if (!byName.isEmpty())
        return byName;
    const DWORD attributes = GetFileAttributesW(wide(native));
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return QString(); // created when opened; a missing folder fails there, with its own reason
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return QStringLiteral("It is a folder, not a file");
    return QString();
}

std::unique_ptr<AppendFile> AppendFile::open(const QString &path, QString *error)
{
    QString refusal = logFileRefusal(path);
    if (refusal.isEmpty()) {
        // Others may read the file while it grows, and delete it, as on Linux; deleted() then tells.
        const HANDLE handle =
            CreateFileW(wide(QDir::toNativeSeparators(path)), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        BY_HANDLE_FILE_INFORMATION info{};
        if (handle == INVALID_HANDLE_VALUE) {
            refusal = systemText(GetLastError());
        } else if (GetFileType(handle) != FILE_TYPE_DISK) {
            refusal = typeRefusal(GetFileType(handle));
            CloseHandle(handle);
        } else if (GetFileInformationByHandle(handle, &info) &&
                   (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            refusal = QStringLiteral("It is a folder, not a file");
            CloseHandle(handle);
        } else {
            return std::unique_ptr<AppendFile>(new AppendFile(reinterpret_cast<qintptr>(handle)));
        }
    }
    if (error)
        *error = refusal;
    return nullptr;
}

AppendFile::~AppendFile()
{
    CloseHandle(reinterpret_cast<HANDLE>(_handle));
}

qint64 AppendFile::write(const char *data, qint64 n, QString *error)
{
    DWORD written = 0;
    if (!WriteFile(reinterpret_cast<HANDLE>(_handle), data, DWORD(n), &written, nullptr)) {
        if (error)
            *error = systemText(GetLastError());
        return -1;
    }
    return qint64(written);
}

bool AppendFile::deleted() const
{
    FILE_STANDARD_INFO info{};
    return GetFileInformationByHandleEx(reinterpret_cast<HANDLE>(_handle), FileStandardInfo, &info,
                                        sizeof info) &&
           (info.DeletePending || info.NumberOfLinks == 0);
}

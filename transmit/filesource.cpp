// transmit/filesource.cpp — the bytes of a file send: raw, as ASCII text, or as HEX text.
#include "transmit/filesource.h"

#include "transmit/payload.h"
#include "transmit/textfile.h"

#include <QLocale>

namespace
{

// How much of the file a text is decoded from at a time.
constexpr qsizetype TEXT_BLOCK = 64 * 1024;

class BinaryFile : public SendSource
{
public:
    explicit BinaryFile(const QString &path) : _file(path) {}

    qint64 prepare(const std::atomic<bool> &) override { return _file.size(); }
    QByteArray next(qsizetype max) override { return _file.read(max); }

private:
    FileReader _file;
};

// Read twice: once to learn that all of it decodes and how many bytes it gives, since nothing goes out
// of a file that cannot go out whole; then piece by piece as it is written.
class TextFile : public SendSource
{
public:
    TextFile(const QString &path, bool sendsText) : _file(path), _text(_file), _sendsText(sendsText) {}

    qint64 prepare(const std::atomic<bool> &stop) override
    {
        qint64 count = 0;
        while (!stop && !_text.atEnd()) {
            const QString text = _text.read(TEXT_BLOCK);
            if (_sendsText && _unfit.isEmpty()) {
                try {
                    latin1Bytes(text);
                } catch (const SendError &e) {
                    _unfit = e.message(); // the decoding of the rest is checked still: it fails first
                }
            }
            count += text.size();
        }
        _text.rewind();
        _total = _sendsText && _unfit.isEmpty() ? count : 0;
        return _total;
    }

    QByteArray next(qsizetype max) override
    {
        if (!_unfit.isEmpty())
            throw SendError(_unfit);
        if (!_sendsText)
            return QByteArray();
        while (_pending.size() - _taken < max && !_text.atEnd()) {
            _pending.remove(0, _taken);
            _taken = 0;
            _pending += latin1Bytes(_text.read(TEXT_BLOCK));
        }
        const QByteArray piece = _pending.mid(_taken, max);
        _taken += piece.size();
        _given += piece.size();
        if (_given > _total || (piece.isEmpty() && _given < _total))
            throw FileError(QStringLiteral("The file changed while it was sent: '%1'").arg(_file.path()));
        return piece;
    }

private:
    FileReader _file;
    TextReader _text;
    const bool _sendsText;
    QString _unfit; // why the text cannot be sent, found by prepare()
    qint64 _total = 0;
    qint64 _given = 0;
    QByteArray _pending; // converted; given up to _taken
    qsizetype _taken = 0;
};

class HexTextFile : public SendSource
{
public:
    explicit HexTextFile(const QString &path) : _file(path)
    {
        if (_file.size() > HEX_TEXT_FILE_LIMIT) {
            const QLocale numbers(QLocale::English);
            throw FileError(
                QStringLiteral("'%1' holds %2 bytes; a HEX text file may hold at most 16 MiB (%3 bytes).")
                    .arg(path, numbers.toString(_file.size()), numbers.toString(HEX_TEXT_FILE_LIMIT)));
        }
    }

    qint64 prepare(const std::atomic<bool> &stop) override
    {
        TextReader reader(_file);
        QString text;
        while (!stop && !reader.atEnd())
            text += reader.read(TEXT_BLOCK);
        if (stop)
            return 0;
        try {
            _bytes = string_to_hex(text);
        } catch (const SendError &e) {
            _unfit = e.message();
        }
        return _bytes.size();
    }

    QByteArray next(qsizetype max) override
    {
        if (!_unfit.isEmpty())
            throw SendError(_unfit);
        const QByteArray piece = _bytes.mid(_given, max);
        _given += piece.size();
        return piece;
    }

private:
    FileReader _file;
    QString _unfit;
    QByteArray _bytes;
    qsizetype _given = 0;
};

} // namespace

std::unique_ptr<SendSource> openFileSource(const QString &path, QuickSendForm form)
{
    switch (form) {
    case QuickSendForm::BinaryFile:
        return std::make_unique<BinaryFile>(path);
    case QuickSendForm::HexFile:
        return std::make_unique<HexTextFile>(path);
    case QuickSendForm::AsciiFile:
        return std::make_unique<TextFile>(path, true);
    case QuickSendForm::Hex:
    case QuickSendForm::Ascii:
    case QuickSendForm::AsciiEscaped:
    case QuickSendForm::Other:
        break;
    }
    return std::make_unique<TextFile>(path, false);
}

// persist/layoutenvelope.cpp — the envelope of UILayout.dat: "KVLAYOUT", version 1, then geometry and
// state, each as a big-endian 32-bit length and its bytes, and nothing after.
#include "persist/layoutenvelope.h"

#include <QtEndian>

namespace
{

// Builds and checks the bytes in which the window layout is stored. packLayout writes tag, version
// and the two arrays in a fixed order; unpackLayout checks the tag itself, then a Reader walks the
// rest in the same order. A failed check throws Failure, so the caller gets both arrays or
// neither.
const char Magic[] = "KVLAYOUT";
const int MagicSize = 8;
const quint32 Version = 1;

void appendUint32(QByteArray &out, quint32 value)
{
    uchar bytes[4];
    qToBigEndian(value, bytes);
    out.append(reinterpret_cast<const char *>(bytes), 4);
}

// Reads forward through the file; every length is checked against what is left before it is used.
class Reader
{
public:
    explicit Reader(const QByteArray &file) : _file(file) {}

    qsizetype left() const { return _file.size() - _pos; }

    quint32 uint32()
    {
        need(4);
        const quint32 value =
            qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(_file.constData() + _pos));
        _pos += 4;
        return value;
    }

    QByteArray bytes()
    {
        const quint32 length = uint32();
        need(length);
        const QByteArray out = _file.mid(int(_pos), int(length));
        _pos += qsizetype(length);
        return out;
    }

private:
    void need(quint64 count) const
    {
        // Compared in 64 bits, so a length of 4294967295 stays large instead of turning negative.
        if (count > quint64(left()))
            throw Failure(QStringLiteral("truncated layout file"));
    }

    const QByteArray &_file;
    // Starts behind the tag, so the file must hold at least MagicSize bytes: otherwise left() is
    // negative and need() would take it for a huge count.
    qsizetype _pos = MagicSize;
};

} // namespace

QByteArray packLayout(const QByteArray &geometry, const QByteArray &state)
{
    QByteArray out;
    // The 12 bytes are the version and two lengths, four each.
    out.reserve(MagicSize + 12 + geometry.size() + state.size());
    out.append(Magic, MagicSize);
    appendUint32(out, Version);
    appendUint32(out, quint32(geometry.size()));
    out.append(geometry);
    appendUint32(out, quint32(state.size()));
    out.append(state);
    return out;
}

std::pair<QByteArray, QByteArray> unpackLayout(const QByteArray &file)
{
    // Tested first, since an empty array counts as a prefix of the tag and would be reported as
    // truncated.
    if (file.isEmpty())
        throw Failure(QStringLiteral("empty layout file"));
    const QByteArray magic = QByteArray::fromRawData(Magic, MagicSize);
    // Asks whether the tag starts with the file's first bytes: "KVLA" alone passes and is then
    // reported as truncated, while "KVXX" is refused here.
    if (!magic.startsWith(file.left(MagicSize)))
        throw Failure(QStringLiteral("not a Kolvane layout file"));
    if (file.size() < MagicSize)
        throw Failure(QStringLiteral("truncated layout file"));

    Reader reader(file);
    const quint32 version = reader.uint32();
    if (version != Version)
        throw Failure(QStringLiteral("unsupported layout version %1").arg(version));
    QByteArray geometry = reader.bytes();
    QByteArray state = reader.bytes();
    if (reader.left() != 0)
        throw Failure(QStringLiteral("unexpected data at the end of the layout file"));
    return {geometry, state};
}

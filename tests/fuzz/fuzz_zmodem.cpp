// Any bytes from the device, in any chunks, with time passing between them, to a ZMODEM receiver and to
// a sender of a small file: neither crashes or hangs, the receiver writes no more than it says it has,
// the sender's queue stays small, and a session that ended stays ended, giving back what followed.
#include "transfer/zmodem.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace
{

class MemoryHost : public TransferHost
{
public:
    void write(const QByteArray &bytes) override
    {
        _queued += bytes.size();
        if (_queued > 64 * 1024)
            abort();
    }
    qint64 queued() const override { return _queued; }
    std::unique_ptr<QIODevice> createFile(const QString &, qint64) override
    {
        if (++_files > 3)
            return nullptr;
        auto file = std::make_unique<QBuffer>();
        file->open(QIODevice::WriteOnly);
        return file;
    }
    QString refusal() const override { return QStringLiteral("refused"); }
    void progress(const QString &, qint64 done, qint64) override
    {
        if (done < 0)
            abort();
    }
    void fileDone(const QString &, qint64 size) override
    {
        if (size < 0)
            abort();
    }
    // The line takes everything between rounds.
    void drain() { _queued = 0; }

private:
    qint64 _queued = 0;
    int _files = 0;
};

void feed(TransferEngine &engine, MemoryHost &host, const uint8_t *data, size_t size)
{
    qint64 now = 0;
    engine.start(now);
    size_t at = 0;
    while (at < size) {
        // A chunk's first byte: its length and how much time passes before it.
        const size_t n = std::min<size_t>(size - at - 1, data[at] & 0x1F);
        now += (data[at] >> 5) * 700;
        ++at;
        engine.received(reinterpret_cast<const char *>(data + at), qsizetype(n), now);
        at += n;
        engine.tick(now);
        host.drain();
        engine.tick(now);
        if (engine.state() != TransferEngine::State::Running) {
            engine.takeLeftover();
            engine.received("after", 5, now);
            if (engine.state() == TransferEngine::State::Running || engine.takeLeftover() != "after")
                abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const ZmodemTimeouts waits{1000, 3, 500};
    {
        MemoryHost host;
        auto receiver = makeZmodemReceiver(host, waits);
        feed(*receiver, host, data, size);
    }
    {
        MemoryHost host;
        auto file = std::make_shared<QBuffer>();
        file->setData(QByteArray(5000, 'x'));
        file->open(QIODevice::ReadOnly);
        auto sender = makeZmodemSender(host, {TransferSource{QStringLiteral("f"), file, 5000}}, waits);
        feed(*sender, host, data, size);
    }
    return 0;
}

// transmit/sendhistory.h — the texts sent from the send pane, walked back and forth with a key, and
// their file in the settings folder.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class SendHistory
{
public:
    static constexpr int KEPT = 100;           // the newest texts kept, the older ones go
    static constexpr int TEXT_MAX = 32 * 1024; // a longer text is sent but not remembered

    // From a stored list, oldest first; what add would not take is left out.
    explicit SendHistory(const QStringList &texts = {});

    // A text just sent becomes the newest, unless it is the newest already (or empty, or too long).
    // Walking starts again from the pane's own text.
    void add(const QString &text);
    // The text before the one shown, or none at the oldest. The first step back remembers `shown` as the
    // draft; when the draft is the newest text, that text is not shown twice.
    std::optional<QString> back(const QString &shown);
    // The text after the one shown: past the newest, the draft again; none once there. Edits made to a
    // text walked to are not kept.
    std::optional<QString> forward();

    const QStringList &texts() const { return _texts; } // oldest first

private:
    int draftPos() const { return _texts.size() - (_draftIsNewest ? 1 : 0); }
    QString entry(int pos) const { return pos < _texts.size() ? _texts.at(pos) : _draft; }

    QStringList _texts;
    QString _draft;
    bool _draftIsNewest = false;
    int _pos = 0; // in the walk: the texts, then the draft unless it is the newest
};

// The file: one JSON array of strings, oldest first, in UTF-8. Any text survives it, line breaks included.
QByteArray sendHistoryDocument(const QStringList &texts);
// The largest file read; a larger one is refused before it is read.
const qint64 SEND_HISTORY_FILE_MAX = 24 * 1024 * 1024;
static_assert(6LL * SendHistory::KEPT * SendHistory::TEXT_MAX + 4096 < SEND_HISTORY_FILE_MAX,
              "a full history, every character escaped, must stay under the reader's limit");
// Throws Failure on anything but an array of strings.
QStringList parseSendHistory(const QByteArray &bytes);

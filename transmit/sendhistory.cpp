// transmit/sendhistory.cpp — the send pane's history and its file.
#include "transmit/sendhistory.h"

#include "persist/failure.h"

#include <QJsonArray>
#include <QJsonDocument>

// Keeps a capped list of texts and a position in it, _pos, which runs from 0 for the oldest to
// draftPos(), where the pane's own text stands. add() puts the position back at that end; back()
// and forward() move it and return what entry() finds there. The free functions turn the list into
// JSON and back, and a list given to the constructor passes through add(), so the same limits
// apply to it.
SendHistory::SendHistory(const QStringList &texts)
{
    for (const QString &text : texts)
        add(text);
}

void SendHistory::add(const QString &text)
{
    if (!text.isEmpty() && text.size() <= TEXT_MAX && (_texts.isEmpty() || _texts.last() != text)) {
        _texts.append(text);
        if (_texts.size() > KEPT)
            _texts.removeFirst();
    }
    // Cleared first, since draftPos() reads it.
    _draftIsNewest = false;
    _pos = draftPos();
}

std::optional<QString> SendHistory::back(const QString &shown)
{
    // At the draft, whatever the pane shows is the draft: typed since, or restored by the walk.
    if (_pos >= draftPos()) {
        _draft = shown;
        // With texts A, B and B shown, draftPos() becomes 1, so this step returns A instead of B
        // again.
        _draftIsNewest = !_texts.isEmpty() && _texts.last() == shown;
        _pos = draftPos();
    }
    if (_pos == 0)
        return std::nullopt;
    return entry(--_pos);
}

std::optional<QString> SendHistory::forward()
{
    if (_pos >= draftPos())
        return std::nullopt;
    return entry(++_pos);
}

QByteArray sendHistoryDocument(const QStringList &texts)
{
    return QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Indented);
}

QStringList parseSendHistory(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw Failure(QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(error.offset));
    if (!document.isArray())
        throw Failure(QStringLiteral("not a list of texts"));
    QStringList texts;
    for (const QJsonValue &value : document.array()) {
        if (!value.isString())
            throw Failure(QStringLiteral("an entry that is not a text"));
        texts.append(value.toString());
    }
    return texts;
}

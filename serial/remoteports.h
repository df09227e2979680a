// serial/remoteports.h — the remote ports used before, newest first, as the port list offers them
// beside the local ones and the settings file keeps them.
#pragma once

#include <QString>
#include <QStringList>

class RemotePorts
{
public:
    static const int KEPT = 8;

    const QStringList &ports() const { return _ports; }
    // A remote port just opened moves to the front.
    void used(const QString &url);
    // As stored: the URLs separated by spaces, which no URL holds; empty when there are none.
    QString stored() const;
    void restore(const QString &text);

private:
    QStringList _ports;
};

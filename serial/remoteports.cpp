// serial/remoteports.cpp — the remote ports used before.
#include "serial/remoteports.h"

#include "serial/serialport.h"

// Keeps remote URLs without duplicates, newest first and at most KEPT, by removing a reused one
// before prepending it; the list goes out as one space-separated line and comes back in order.
void RemotePorts::used(const QString &url)
{
    _ports.removeAll(url);
    _ports.prepend(url);
    while (_ports.size() > KEPT)
        _ports.removeLast();
}

QString RemotePorts::stored() const
{
    return _ports.join(QLatin1Char(' '));
}

void RemotePorts::restore(const QString &text)
{
    _ports.clear();
    for (const QString &url : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (portKindOf(url) != PortKind::Local && !_ports.contains(url) && _ports.size() < KEPT)
            _ports.append(url);
}

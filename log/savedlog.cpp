// log/savedlog.cpp
#include "log/savedlog.h"

QByteArray savedLogBytes(QString raw)
{
    for (QChar &c : raw) { // in place: a saved log may be hundreds of megabytes
        switch (c.unicode()) {
        case 0xfdd0: // beginning of a frame
        case 0xfdd1: // end of a frame
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
            c = QLatin1Char('\n');
            break;
        case QChar::Nbsp:
            c = QLatin1Char(' ');
            break;
        default:
            break;
        }
    }
    return raw.toUtf8();
}

// transmit/quicksendrows.h — the quick-send table as data: its rows, its six modes, and the rows read
// from and written to its CSV file.
#pragma once

#include "transmit/csv.h"

#include <QString>
#include <QVector>

// How a row's data becomes bytes.
enum class QuickSendForm { Hex, Ascii, AsciiEscaped, HexFile, AsciiFile, BinaryFile, Other };

struct QuickSendMode {
    QuickSendForm form;
    const char *code;  // stored in the file and shown on the mode button
    const char *label; // the send options menu's entry
    const char *tip;   // the entry's status tip
    bool namesFile;    // the data is a path, so the row offers its file button
};

// In the order of the send options menu.
extern const QuickSendMode QUICK_SEND_MODES[6];

// nullptr for a code that is none of the six.
const QuickSendMode *findQuickSendMode(const QString &code);
// QuickSendForm::Other for a code that is none of the six: a file loaded such a row, and it is sent as
// a file that sends nothing.
QuickSendForm quickSendForm(const QString &code);

struct QuickSendRow {
    QString cmd; // the row's name
    QString opt; // the mode code, kept as read even when it is none of the six
    QString dat; // the text to send, or a file path

    bool operator==(const QuickSendRow &other) const
    {
        return cmd == other.cmd && opt == other.opt && dat == other.dat;
    }
    bool operator!=(const QuickSendRow &other) const { return !(*this == other); }
};

// Row `row` (from 0) as a fresh table holds it: named by its number from 1, mode "H", no data.
QuickSendRow defaultQuickSendRow(int row);
// The 50 rows of a fresh table.
QVector<QuickSendRow> defaultQuickSendRows();

// The file's text: one record per row, in row order. NUL characters are left out, since the reader
// refuses a file that holds one.
QString quickSendRowsToCsv(const QVector<QuickSendRow> &rows);
// `rows` with the file's text applied. Record i with three or more fields replaces row i (fields after
// the third ignored); a shorter record, an empty line included, leaves its row. N records for fewer
// rows make N + 10 rows, the new ones default rows. Throws CsvError; the rows never shrink.
QVector<QuickSendRow> quickSendRowsFromCsv(const QString &text, QVector<QuickSendRow> rows);

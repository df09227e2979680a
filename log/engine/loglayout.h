// log/engine/loglayout.h — the document layout of the log pane. A log grows by long lines of a monospace
// font; shaping and wrapping every line as it arrives costs far more than showing it. This layout
// counts the wrapped lines of a plain block from its characters and the font's fixed advance, and
// shapes only the blocks that are drawn, hit or asked for. Blocks with tabs, control characters,
// characters of another width or their own fonts get a real layout at once. A document that holds
// more than coloured paragraphs (tables, lists, images, block formats) goes back to Qt's own layout.
#pragma once

#include "log/engine/heightindex.h"
#include "log/engine/linewrap.h"

#include <QAbstractTextDocumentLayout>
#include <QCache>
#include <QFont>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextOption>

#include <array>
#include <deque>
#include <vector>

class QTextEdit;

class LogLayout : public QAbstractTextDocumentLayout
{
    Q_OBJECT
public:
    explicit LogLayout(QTextDocument *doc);

    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    QRectF blockBoundingRect(const QTextBlock &block) const override;

    // Wrapped lines of a plain block counted without shaping, or -1 when the block needs a real layout.
    int countLines(const QTextBlock &block) const;
    // Where each wrapped line of a plain block starts (empty when the block needs a real layout).
    std::vector<int> lineStarts(const QTextBlock &block) const;
    // Lines of the block's real layout (laying it out); the shaped glyphs are kept for drawing or freed.
    int layoutLines(const QTextBlock &block, bool keepGlyphs = false) const;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    void refreshMetrics();
    // Whether the format (by its index in the document) changes nothing but colours; remembered.
    bool plainFormat(int index) const;
    bool plainText(const QTextBlock &block, QString *text, BreakRules *rules) const;
    // How far every line of the block after its first starts in (HEX+ASCII rows), in 1/64 pixel: the
    // indent's advances while they take at most half the line, else none.
    qint64 rowIndentWidth(const QTextBlock &block) const;
    QRectF blockRect(int number) const;
    // Draws the lines of a plain block that meet the clip, each shaped on its own.
    bool drawPlain(QPainter *painter, const PaintContext &context, const QTextBlock &block,
                   const QRectF &rect, const QRectF &clip);
    double lineWidth() const;
    double measure(const QTextBlock &block) const;
    // Lays the block out for real and corrects its stored height.
    void ensureLaidOut(const QTextBlock &block) const;
    bool isSimpleDocument() const;
    // A change that starts before the last known block may renumber blocks: cached lines go.
    bool firstNumberChanged(const QTextBlock &first) const
    {
        return first.blockNumber() + 1 < _heights.size();
    }
    const std::vector<int> &cachedStarts(const QTextBlock &block) const;
    QTextLayout *cachedLine(const QTextBlock &block, const QString &text, int line, int start, int end) const;
    void giveBackToQt();
    void announceSize() const;

    QFont _font;
    QTextOption _option;
    double _width = -1;
    MonoWidths _widths;     // the fixed advance, the ink past it, and the line's width
    double _lineStep = 0;   // from one line's top to the next, as Qt's own layout steps
    double _lineHeight = 0; // one line of the font, as a real layout makes it; never below the step
    // By Latin-1 character: PLAIN_CHAR when it has the fixed advance and no wrapping rule of its own,
    // with the bit of the break rules it needs; 0 for any other.
    std::array<unsigned char, 256> _charBits{};
    bool _asciiPlain = false; // every printable ASCII character is plain
    mutable HeightIndex _heights;
    mutable std::vector<char> _laidOut; // the block has a real layout of the present width
    mutable std::deque<int> _kept;      // blocks laid out for drawing, oldest first
    mutable bool _inDraw = false;
    mutable bool _announcePending = false;
    bool _givenBack = false;
    mutable std::vector<signed char> _formatPlain; // by format index: -1 not known yet, 0 no, 1 yes

    struct StartsEntry {
        int revision;
        int length;
        std::vector<int> starts;
    };
    struct LineEntry {
        int revision = 0;
        int start = 0;
        int end = 0;
        QTextLayout layout;
    };
    // Drawn lines stay shaped while they are likely to be drawn again: a screenful and some.
    mutable QCache<int, StartsEntry> _startsCache{64};
    mutable QCache<quint64, LineEntry> _lineCache{1024};
};

// Gives the pane's document the log layout (again after Qt's own took over).
void useLogLayout(QTextEdit *pane);

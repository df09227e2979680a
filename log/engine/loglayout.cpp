// log/engine/loglayout.cpp — the log pane's document layout: counted heights for plain blocks, real layouts
// only for the blocks on screen.
#include "log/engine/loglayout.h"
#include "log/engine/linechange.h"
#include "log/engine/rowindent.h"
#include "log/engine/unitscan.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>

#include <cmath>

namespace
{

// Blocks whose shaped data is kept for drawing; older ones give their glyphs back.
const size_t KEPT_LAYOUTS = 48;

// A character's bits in the check of a block's text: that it is plain, and the break rules it needs.
const unsigned char PLAIN_CHAR = 0x80;

unsigned char rulesBit(BreakRules rules)
{
    return (unsigned char)(1u << int(rules));
}

bool plainCharFormat(const QTextFormat &format)
{
    const auto properties = format.properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        switch (it.key()) {
        case QTextFormat::ForegroundBrush:
        case QTextFormat::BackgroundBrush:
        case QTextFormat::TextToolTip:
        case QTextFormat::IsAnchor:
        case QTextFormat::AnchorHref:
        case QTextFormat::AnchorName:
            break;
        default:
            return false;
        }
    }
    return true;
}

bool plainBlockFormat(const QTextFormat &format)
{
    const auto properties = format.properties();
    return properties.isEmpty() || (properties.size() == 1 && properties.contains(ROW_INDENT_PROPERTY));
}

// Qt's document layout steps from line to line by the rounded-up sum of ascent, descent and leading,
// a negative leading included, while each line is as tall as its ascent, descent and any positive
// leading. A block ends at its last line's bottom, so a font with negative leading gets that much more
// between blocks than between the lines of one block.
double lineStep(const QTextLine &line)
{
    return std::ceil(line.ascent() + line.descent() + line.leading());
}

double laidOutHeight(const QTextLayout *layout)
{
    const int lines = layout->lineCount();
    if (lines == 0)
        return 0;
    const QTextLine last = layout->lineAt(lines - 1);
    return last.y() + std::max(lineStep(last), last.height());
}

} // namespace

LogLayout::LogLayout(QTextDocument *doc) : QAbstractTextDocumentLayout(doc)
{
    refreshMetrics();
}

void LogLayout::refreshMetrics()
{
    const QTextDocument *doc = document();
    _font = doc->defaultFont();
    _option = doc->defaultTextOption();
    _width = doc->pageSize().width();
    const QFontMetricsF metrics(_font);
    // In 1/64 pixel, truncated as Qt's layout takes them.
    auto fixed = [](qreal value) { return qint64(value * 64); };
    _widths = MonoWidths();
    _widths.advance = qRound64(metrics.horizontalAdvance(QLatin1Char('0')) * 64);
    _widths.line = _option.wrapMode() == QTextOption::NoWrap || _width <= 0 ? 0 : fixed(lineWidth());
    // The layout weighs a glyph's ink past its advance only when the font's least right bearing could
    // reach past the edge. A glyph may reach further than that bound says (a small font's glyph bearings
    // come rounded to whole pixels, its least one does not), and then counts as reaching only as far as the
    // bound: where the bound fits, its own ink is never looked at.
    const qint64 mostInk = -std::min<qint64>(0, fixed(metrics.minRightBearing()));
    _charBits.fill(0);
    _asciiPlain = _widths.advance > 0;
    for (int c = 0x20; c <= 0xFF && _widths.advance > 0; ++c) {
        if ((c >= 0x7F && c <= 0xA0) || c == 0xAD)
            continue; // controls, the no-break space and the soft hyphen have rules of their own
        const QChar ch(c);
        const qint64 ink = -std::min<qint64>(0, fixed(metrics.rightBearing(ch)));
        if (metrics.inFont(ch) && qRound64(metrics.horizontalAdvance(ch) * 64) == _widths.advance) {
            _charBits[size_t(c)] = PLAIN_CHAR | rulesBit(breakRules(ushort(c)));
            _widths.overhang[size_t(c)] = std::min(ink, mostInk);
            _widths.maxOverhang = std::max(_widths.maxOverhang, _widths.overhang[size_t(c)]);
        } else if (isPrintableAscii(ushort(c))) {
            _asciiPlain = false;
        }
    }
    // The line metrics a real layout gives, so counted and laid-out blocks agree.
    QTextLayout probe(QStringLiteral("0"), _font);
    probe.setTextOption(_option);
    probe.beginLayout();
    QTextLine line = probe.createLine();
    line.setLeadingIncluded(true);
    line.setLineWidth(1000);
    probe.endLayout();
    _lineStep = lineStep(line);
    _lineHeight = std::max(_lineStep, line.height());
}

double LogLayout::lineWidth() const
{
    const double width = _width - 2 * document()->documentMargin();
    return _width <= 0 ? double(INT_MAX) : std::max(1.0, width);
}

bool LogLayout::plainFormat(int index) const
{
    if (index < 0)
        return false;
    if (size_t(index) >= _formatPlain.size())
        _formatPlain.resize(size_t(index) + 1, -1);
    signed char &known = _formatPlain[size_t(index)];
    if (known < 0) {
        const QTextFormat format = document()->allFormats().value(index);
        known = format.isBlockFormat() ? plainBlockFormat(format) : plainCharFormat(format);
    }
    return known != 0;
}

bool LogLayout::plainText(const QTextBlock &block, QString *text, BreakRules *rules) const
{
    if (!plainFormat(block.blockFormatIndex()) || !plainFormat(block.charFormatIndex()))
        return false;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (!plainFormat(it.fragment().charFormatIndex()))
            return false;
    *text = block.text();
    // One look-up per character and no branch on what it finds: every character must be plain, and
    // the text needs the most of their rules.
    const unsigned char separator = PLAIN_CHAR | rulesBit(breakRules(QChar::LineSeparator));
    unsigned every = PLAIN_CHAR;
    unsigned any = 0;
    auto take = [&](QChar ch) {
        const ushort u = ch.unicode();
        const unsigned bits = u <= 0xFF ? _charBits[u] : u == QChar::LineSeparator ? separator : 0;
        every &= bits;
        any |= bits;
    };
    const QChar *at = text->constData();
    const QChar *end = at + text->size();
    // Once the text needs the ASCII rules or more, printable ASCII tells nothing new: such characters
    // are passed over eight at a time.
    const unsigned settled = rulesBit(BreakRules::Ascii) | rulesBit(BreakRules::Unicode);
    while (at < end && !(any & settled)) {
        const QChar *stop = at + std::min<qptrdiff>(end - at, 64);
        for (; at < stop; ++at)
            take(*at);
    }
    for (; _asciiPlain && end - at >= unitscan::WIDTH; at += unitscan::WIDTH) {
        if (!unitscan::allPrintableAscii(at))
            std::for_each(at, at + unitscan::WIDTH, take);
    }
    for (; at < end; ++at)
        take(*at);
    if (!every)
        return false;
    *rules = any & rulesBit(BreakRules::Unicode) ? BreakRules::Unicode
             : any & rulesBit(BreakRules::Ascii) ? BreakRules::Ascii
                                                 : BreakRules::Spaces;
    return true;
}

qint64 LogLayout::rowIndentWidth(const QTextBlock &block) const
{
    const qint64 indent = rowIndent(block) * qint64(_widths.advance);
    // A pane too narrow for the indent is better off without it than with a sliver of a line.
    return indent > 0 && (_widths.line <= 0 || 2 * indent <= _widths.line) ? indent : 0;
}

int LogLayout::countLines(const QTextBlock &block) const
{
    QString text;
    BreakRules rules = BreakRules::Unicode;
    if (!plainText(block, &text, &rules))
        return -1;
    const qint64 lines =
        wrapMonospace(text.constData(), text.size(), _widths, rules, nullptr, rowIndentWidth(block));
    return int(std::min<qint64>(lines, INT_MAX / 2));
}

std::vector<int> LogLayout::lineStarts(const QTextBlock &block) const
{
    QString text;
    BreakRules rules = BreakRules::Unicode;
    std::vector<int> starts;
    if (plainText(block, &text, &rules))
        wrapMonospace(text.constData(), text.size(), _widths, rules, &starts, rowIndentWidth(block));
    return starts;
}

int LogLayout::layoutLines(const QTextBlock &block, bool keepGlyphs) const
{
    QTextLayout *layout = block.layout();
    QTextOption option = _option;
    option.setTextDirection(block.textDirection());
    layout->setTextOption(option);
    layout->setCacheEnabled(keepGlyphs); // a block laid out for drawing is drawn from the same shaping
    layout->beginLayout();
    qreal y = 0;
    const double width = lineWidth();
    const double indent = rowIndentWidth(block) / 64.0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        const double x = line.lineNumber() > 0 ? indent : 0;
        line.setLeadingIncluded(true);
        line.setLineWidth(width - x);
        line.setPosition(QPointF(x, y));
        y += lineStep(line);
    }
    layout->endLayout();
    layout->setPosition(QPointF(0, 0));
    return layout->lineCount();
}

double LogLayout::measure(const QTextBlock &block) const
{
    const int lines = countLines(block);
    if (lines > 0)
        return (lines - 1) * _lineStep + _lineHeight;
    // Laid out again when drawn, and then kept among the drawn ones.
    layoutLines(block, false);
    return laidOutHeight(block.layout());
}

void LogLayout::ensureLaidOut(const QTextBlock &block) const
{
    const int number = block.blockNumber();
    if (number < 0 || number >= _heights.size())
        return;
    if (_laidOut[size_t(number)] && block.layout()->lineCount() > 0)
        return;
    layoutLines(block, true);
    _laidOut[size_t(number)] = 1;
    _kept.push_back(number);
    const double height = laidOutHeight(block.layout());
    if (height != _heights.height(number)) {
        _heights.set(number, height);
        announceSize();
    }
    while (_kept.size() > KEPT_LAYOUTS) {
        const int old = _kept.front();
        _kept.pop_front();
        if (old >= _heights.size() || std::find(_kept.begin(), _kept.end(), old) != _kept.end())
            continue;
        const QTextBlock stale = document()->findBlockByNumber(old);
        if (stale.isValid() && _laidOut[size_t(old)]) {
            // An empty layout pass frees the shaped glyphs; the height stays known.
            QTextLayout *layout = stale.layout();
            layout->setCacheEnabled(false);
            layout->beginLayout();
            layout->endLayout();
            _laidOut[size_t(old)] = 0;
        }
    }
}

void LogLayout::announceSize() const
{
    if (_inDraw) {
        if (_announcePending)
            return;
        _announcePending = true;
        QPointer<const LogLayout> self(this);
        QMetaObject::invokeMethod(
            const_cast<LogLayout *>(this),
            [self] {
                if (!self)
                    return;
                auto *layout = const_cast<LogLayout *>(self.data());
                layout->_announcePending = false;
                emit layout->documentSizeChanged(layout->documentSize());
                emit layout->update();
            },
            Qt::QueuedConnection);
        return;
    }
    emit const_cast<LogLayout *>(this)->documentSizeChanged(documentSize());
}

QSizeF LogLayout::documentSize() const
{
    const double margin = document()->documentMargin();
    return QSizeF(std::max(0.0, _width), _heights.total() + 2 * margin);
}

QRectF LogLayout::frameBoundingRect(QTextFrame *frame) const
{
    if (frame != document()->rootFrame())
        return QRectF();
    return QRectF(QPointF(0, 0), documentSize());
}

QRectF LogLayout::blockRect(int number) const
{
    if (number < 0 || number >= _heights.size())
        return QRectF();
    const double margin = document()->documentMargin();
    return QRectF(margin, margin + _heights.top(number), lineWidth(), _heights.height(number));
}

QRectF LogLayout::blockBoundingRect(const QTextBlock &block) const
{
    if (!block.isValid() || block.document() != document())
        return QRectF();
    ensureLaidOut(block);
    return blockRect(block.blockNumber());
}

int LogLayout::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    const double margin = document()->documentMargin();
    const int number = _heights.find(point.y() - margin);
    if (number < 0)
        return -1;
    const QTextBlock block = document()->findBlockByNumber(number);
    const QRectF rect = blockBoundingRect(block);
    const QTextLayout *layout = block.layout();
    const QPointF local = point - rect.topLeft();
    if (accuracy == Qt::ExactHit && !rect.contains(point))
        return -1;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        if (local.y() < line.y() + line.height() || i + 1 == layout->lineCount()) {
            if (accuracy == Qt::ExactHit && !line.naturalTextRect().contains(local))
                return -1;
            return block.position() + line.xToCursor(local.x());
        }
    }
    return block.position();
}

const std::vector<int> &LogLayout::cachedStarts(const QTextBlock &block) const
{
    const int number = block.blockNumber();
    if (StartsEntry *entry = _startsCache.object(number)) {
        if (entry->revision == block.revision() && entry->length == block.length())
            return entry->starts;
    }
    auto *entry = new StartsEntry{block.revision(), block.length(), lineStarts(block)};
    _startsCache.insert(number, entry);
    return entry->starts;
}

QTextLayout *LogLayout::cachedLine(const QTextBlock &block, const QString &text, int line, int start,
                                   int end) const
{
    const quint64 key = (quint64(uint(block.blockNumber())) << 32) | uint(line);
    if (LineEntry *entry = _lineCache.object(key)) {
        if (entry->revision == block.revision() && entry->start == start && entry->end == end)
            return &entry->layout;
    }
    auto *entry = new LineEntry;
    entry->revision = block.revision();
    entry->start = start;
    entry->end = end;
    const int blockPos = block.position();
    QVector<QTextLayout::FormatRange> formats;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int from = std::max(start, fragment.position() - blockPos);
        const int to = std::min(end, fragment.position() - blockPos + fragment.length());
        if (to > from)
            formats.append({from - start, to - from, fragment.charFormat()});
    }
    QTextLayout &layout = entry->layout;
    layout.setText(text.mid(start, end - start));
    layout.setFont(_font);
    QTextOption option = _option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setFormats(formats);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    textLine.setLeadingIncluded(true);
    textLine.setLineWidth(lineWidth());
    textLine.setPosition(QPointF(0, 0));
    layout.endLayout();
    _lineCache.insert(key, entry);
    return &entry->layout;
}

bool LogLayout::drawPlain(QPainter *painter, const PaintContext &context, const QTextBlock &block,
                          const QRectF &rect, const QRectF &clip)
{
    const std::vector<int> &starts = cachedStarts(block);
    if (starts.empty() || _lineStep <= 0)
        return false;
    const int lines = int(starts.size());
    const int textLength = block.length() - 1;
    const int blockPos = block.position();
    // A line may reach below the next one's top: start with the first whose bottom meets the clip.
    const int first = std::max(0, int(std::floor((clip.top() - rect.top() - _lineHeight) / _lineStep)) + 1);
    const int last = std::min(lines - 1, int(std::floor((clip.bottom() - rect.top()) / _lineStep)));
    const int cursorWidth = property("cursorWidth").isValid() ? property("cursorWidth").toInt() : 1;
    const QString text = first <= last ? block.text() : QString();
    const double indent = first <= last ? rowIndentWidth(block) / 64.0 : 0;
    for (int i = first; i <= last; ++i) {
        const int start = starts[size_t(i)];
        const int lineEnd = i + 1 < lines ? starts[size_t(i) + 1] : textLength;
        int end = lineEnd;
        // A line that a U+2028 ends keeps its spaces and shows the separator only when it is selected.
        const bool forced = i + 1 < lines && end > start && text.at(end - 1) == QChar::LineSeparator;
        if (forced)
            --end;
        // Spaces that hang past a wrapped line's edge are neither drawn nor shown selected.
        while (!forced && i + 1 < lines && end > start + 1 && text.at(end - 1) == QLatin1Char(' '))
            --end;
        // The line layout may be dropped from the cache by the next one: keep a copy of its pointer only
        // here.
        QTextLayout *layout = cachedLine(block, text, i, start, end);
        const QPointF pos(rect.left() + (i > 0 ? indent : 0), rect.top() + i * _lineStep);
        QVector<QTextLayout::FormatRange> selections;
        for (const Selection &range : context.selections) {
            const int selStart = range.cursor.selectionStart() - blockPos;
            const int selEnd = range.cursor.selectionEnd() - blockPos;
            if (selEnd > selStart) {
                const int from = std::max(selStart, start);
                // On the block's last line or a forced break the range may take the line end: the layout
                // shows it selected.
                const int to = std::min(selEnd, i + 1 == lines || forced ? end + 1 : end);
                if (to > from)
                    selections.append({from - start, to - from, range.format});
            } else if (range.format.hasProperty(QTextFormat::FullWidthSelection)) {
                const int at = range.cursor.position() - blockPos;
                if (at >= start && (at < lineEnd || (i + 1 == lines && at <= lineEnd)))
                    selections.append({0, end - start, range.format});
            }
        }
        layout->draw(painter, pos, selections, clip);
        const int at = context.cursorPosition - blockPos;
        if (at >= start && (at < lineEnd || (i + 1 == lines && at <= lineEnd)))
            layout->drawCursor(painter, pos, std::min(at, end) - start, cursorWidth);
    }
    return true;
}

void LogLayout::draw(QPainter *painter, const PaintContext &context)
{
    const QTextDocument *doc = document();
    const double margin = doc->documentMargin();
    const QRectF clip = context.clip.isValid() ? context.clip : QRectF(0, 0, 1e9, 1e9);
    int number = _heights.find(clip.top() - margin);
    if (number < 0)
        return;
    _inDraw = true;
    // Qt 5's text drawing puts no glyph down 2^23 pixels or more from the painter's origin, and a long
    // log is that tall within a million rows. The painter moves to the clip's top, a whole pixel, so
    // every position handed to it stays small and lands on the very same pixel.
    const double origin = std::floor(clip.top());
    painter->save();
    painter->translate(0, origin);
    const QRectF localClip = clip.translated(0, -origin);
    painter->setPen(context.palette.color(QPalette::Text));
    const int cursorWidth = property("cursorWidth").isValid() ? property("cursorWidth").toInt() : 1;
    for (QTextBlock block = doc->findBlockByNumber(number); block.isValid(); block = block.next(), ++number) {
        QRectF rect = blockRect(number).translated(0, -origin);
        if (rect.top() > localClip.bottom())
            break;
        if (drawPlain(painter, context, block, rect, localClip))
            continue;
        rect = blockBoundingRect(block).translated(0, -origin);
        QTextLayout *layout = block.layout();
        const int blockPos = block.position();
        const int blockLen = block.length();
        QVector<QTextLayout::FormatRange> selections;
        for (const Selection &range : context.selections) {
            const int start = range.cursor.selectionStart() - blockPos;
            const int end = range.cursor.selectionEnd() - blockPos;
            if (start < blockLen && end > 0 && end > start) {
                QTextLayout::FormatRange o;
                o.start = start;
                o.length = end - start;
                o.format = range.format;
                selections.append(o);
            } else if (!range.cursor.hasSelection() &&
                       range.format.hasProperty(QTextFormat::FullWidthSelection) &&
                       block.contains(range.cursor.position())) {
                const QTextLine line = layout->lineForTextPosition(range.cursor.position() - blockPos);
                QTextLayout::FormatRange o;
                o.start = line.textStart();
                o.length = line.textLength();
                o.format = range.format;
                selections.append(o);
            }
        }
        layout->draw(painter, rect.topLeft(), selections, localClip);
        if (context.cursorPosition >= blockPos && context.cursorPosition < blockPos + blockLen)
            layout->drawCursor(painter, rect.topLeft(), context.cursorPosition - blockPos, cursorWidth);
    }
    painter->restore();
    _inDraw = false;
}

bool LogLayout::isSimpleDocument() const
{
    const QTextDocument *doc = document();
    const QTextFrameFormat root = doc->rootFrame()->frameFormat();
    return doc->rootFrame()->childFrames().isEmpty() && root.border() == 0 && root.padding() == 0;
}

void LogLayout::documentChanged(int position, int charsRemoved, int charsAdded)
{
    QTextDocument *doc = document();
    const int from = changeStart(doc, position, charsRemoved, charsAdded);
    if (_givenBack)
        return;
    if (!isSimpleDocument()) {
        giveBackToQt();
        return;
    }
    const bool whole = doc->defaultFont() != _font ||
                       !(doc->defaultTextOption().tabStopDistance() == _option.tabStopDistance()) ||
                       doc->defaultTextOption().wrapMode() != _option.wrapMode() ||
                       doc->pageSize().width() != _width;
    QTextBlock first = whole ? doc->begin() : doc->findBlock(from);
    QTextBlock last = whole ? doc->lastBlock() : doc->findBlock(from + charsAdded);
    if (!first.isValid())
        first = doc->begin();
    if (!last.isValid())
        last = doc->lastBlock();
    if (from == 0 && charsRemoved > 0)
        _formatPlain.clear(); // a cleared document numbers its formats anew
    if (whole || firstNumberChanged(first)) {
        _lineCache.clear();
        _startsCache.clear();
    }
    if (whole) {
        refreshMetrics();
        _heights.clear();
        _laidOut.clear();
        _kept.clear();
    }
    const int firstNumber = first.blockNumber();
    const int lastNumber = last.blockNumber();
    const int added = lastNumber - firstNumber + 1;
    const int removed = added - (doc->blockCount() - _heights.size());
    std::vector<double> heights;
    heights.reserve(size_t(added));
    // The stored heights and flags must have their new size before a block is measured.
    _laidOut.erase(_laidOut.begin() + std::min<size_t>(_laidOut.size(), size_t(firstNumber)),
                   _laidOut.begin() +
                       std::min<size_t>(_laidOut.size(), size_t(firstNumber + std::max(0, removed))));
    _laidOut.insert(_laidOut.begin() + std::min<size_t>(_laidOut.size(), size_t(firstNumber)), size_t(added),
                    0);
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        if (block.textList()) {
            giveBackToQt();
            return;
        }
        heights.push_back(measure(block));
        if (block == last)
            break;
    }
    _heights.replace(firstNumber, std::max(0, removed), heights);
    announceSize();
    const double margin = doc->documentMargin();
    emit update(QRectF(0, margin + _heights.top(firstNumber), 1e9, 1e9));
}

void LogLayout::giveBackToQt()
{
    if (_givenBack)
        return;
    _givenBack = true;
    // Qt's own layout takes over once this change is done; the document makes it when asked for one.
    QPointer<QTextDocument> doc(document());
    QMetaObject::invokeMethod(
        doc,
        [doc] {
            if (doc)
                doc->setDocumentLayout(nullptr);
        },
        Qt::QueuedConnection);
}

void useLogLayout(QTextEdit *pane)
{
    QTextDocument *doc = pane->document();
    if (qobject_cast<LogLayout *>(doc->documentLayout()))
        return;
    doc->setDocumentLayout(new LogLayout(doc));
}

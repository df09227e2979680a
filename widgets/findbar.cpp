// widgets/findbar.cpp — the find bar's controls, keys and look.
#include "widgets/findbar.h"
#include "app/theme.h"
#include "app/tooltipname.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace
{

// Each button keeps the same 24 by 24 click area whatever its icon size: 20 for the arrows, 8 for
// the close cross.
QToolButton *barButton(QWidget *parent, const QString &objectName, const QString &icon, int iconSize,
                       const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setFixedSize(24, 24);
    button->setCursor(Qt::PointingHandCursor);
    setTip(button, tip);
    return button;
}

} // namespace

FindBar::FindBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("findBar"));
    setAccessibleName(QStringLiteral("Find in log"));
    setStyleSheet(findBarSheet());
    // As wide as the log pane above it, whatever its controls would like: a bar that asked for more
    // would widen the window when it opens, and the window would stay wide after it closes.
    setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());

    _text = new QLineEdit(this);
    _text->setObjectName(QStringLiteral("edtFind"));
    _text->setPlaceholderText(QStringLiteral("Find in log"));
    _text->setMaximumWidth(320); // it takes the bar's spare width up to this; a narrow bar narrows it first
    setTip(_text, QStringLiteral("Find in log"));
    _previous = barButton(this, QStringLiteral("btnFindPrevious"), QStringLiteral(":/up.png"), 20,
                          QStringLiteral("Previous match (Shift+Enter)"));
    _next = barButton(this, QStringLiteral("btnFindNext"), QStringLiteral(":/down.png"), 20,
                      QStringLiteral("Next match (Enter)"));
    _matchCase = new QCheckBox(QStringLiteral("Match case"), this);
    _matchCase->setObjectName(QStringLiteral("chkMatchCase"));
    _counter = new QLabel(this);
    _counter->setObjectName(QStringLiteral("lblFindCount"));
    _counter->setMinimumWidth(_counter->fontMetrics().horizontalAdvance(QStringLiteral("0000 of 00000")));
    _close = barButton(this, QStringLiteral("btnFindClose"), QStringLiteral(":/close_inactive.png"), 8,
                       QStringLiteral("Close find bar (Esc)"));
    QIcon closeIcon(QStringLiteral(":/close_inactive.png"));
    closeIcon.addFile(QStringLiteral(":/close_active.png"), QSize(), QIcon::Active);
    _close->setIcon(closeIcon);
    _close->setAutoRaise(true); // the hovered button shows the icon's active form

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 3, 4, 3);
    row->setSpacing(6);
    row->addWidget(_text, 1);
    row->addWidget(_previous);
    row->addWidget(_next);
    row->addSpacing(4);
    row->addWidget(_matchCase);
    row->addSpacing(8);
    row->addWidget(_counter);
    row->addStretch(); // what the text field leaves
    row->addWidget(_close);

    connect(_text, &QLineEdit::textChanged, this, &FindBar::queryChanged);
    connect(_matchCase, &QCheckBox::toggled, this, &FindBar::queryChanged);
    connect(_previous, &QToolButton::clicked, this, &FindBar::previousRequested);
    connect(_next, &QToolButton::clicked, this, &FindBar::nextRequested);
    connect(_close, &QToolButton::clicked, this, &FindBar::closeRequested);
}

QString FindBar::text() const
{
    return _text->text();
}

bool FindBar::matchCase() const
{
    return _matchCase->isChecked();
}

// Calling it on a bar that is already shown just brings the focus back and selects the text, so
// typing replaces the old query.
void FindBar::open()
{
    show();
    _text->setFocus(Qt::ShortcutFocusReason);
    _text->selectAll();
}

void FindBar::setCounter(const QString &counter, bool nothingFound)
{
    _counter->setText(counter);
    // A property that was never set reads as false, so a first call with false changes nothing.
    // The comparison spares a new polish on each counter update; without the polish, style rules
    // that depend on the property would not be applied again.
    if (_text->property("nothingFound").toBool() != nothingFound) {
        _text->setProperty("nothingFound", nothingFound);
        _text->style()->unpolish(_text);
        _text->style()->polish(_text);
    }
}

// The text field and the check box pass Enter and Escape on to the bar.
void FindBar::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The modifier is tested as a bit, since Enter on the keypad also carries the keypad
        // modifier and an equality test would miss Shift there.
        if (event->modifiers() & Qt::ShiftModifier)
            emit previousRequested();
        else
            emit nextRequested();
        return;
    case Qt::Key_Escape:
        // The bar does not hide itself; Escape and the close button both end in this one signal.
        emit closeRequested();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

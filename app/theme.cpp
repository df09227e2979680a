// app/theme.cpp — the flat light-blue theme: the window's sheet filled from a small palette, the
// toggle-button template, the quick-send panel's sheet and the two menu sheets.
#include "app/mainwindow.h"
#include "app/theme.h"
#include "app/tooltipname.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QMap>

namespace
{

// Names in braces, such as {TextColor}, are slots for fillSlots(); the braces of the rules
// themselves pass through because their contents match no key. A new slot needs an entry in
// windowStyleSheet(), or its name stays in the sheet as text. {FocusRing} stands for a whole rule,
// not for a value. Where two rules are equally specific the later one wins, so pressed has to
// follow hover: a pressed button is normally hovered as well.
const char *windowSheetTemplate = R"(
QWidget{background-color:{BackgroundColor};outline:none;}
QToolBar{border:none;}
QLabel{color:{TextColor};font-size:9pt;font-family:"{UIFont}";}
QTextEdit{background-color:white;color:{TextColor};border-top:none;border-bottom:none;
  border-left:2px solid {BackgroundColor};border-right:2px solid {BackgroundColor};}
TerminalView{background-color:white;color:{TextColor};}
QToolButton,QPushButton{background-color:#30a7b8;border:none;color:#ffffff;font-size:9pt;font-family:"{UIFont}";}
QToolButton:hover,QPushButton:hover{background-color:#51c0d1;}
QToolButton:pressed,QPushButton:pressed{background-color:#3a9ecc;}
{FocusRing}
QComboBox{color:{TextColor};font-size:9pt;font-family:"{UIFont}";border:none;padding:1px 1px 1px 3px;}
QComboBox:editable{background:white;}
QComboBox:editable:disabled{background:#e0e0e0;color:#808080;}
QComboBox:!editable,QComboBox::drop-down:editable{background:#62c7e0;}
QComboBox:!editable:hover,QComboBox::drop-down:editable:hover{background:#c7eaf3;}
QComboBox:!editable:pressed,QComboBox::drop-down:editable:pressed{background:#35b6d7;}
QComboBox:!editable:disabled,QComboBox::drop-down:editable:disabled{background:#c0c0c0;}
QComboBox:on{padding-top:3px;padding-left:4px;}
QComboBox::drop-down{subcontrol-origin:padding;subcontrol-position:top right;width:16px;border:none;}
QComboBox::down-arrow{image:url(:/downarrow.png);}
QComboBox::down-arrow:on{image:url(:/uparrow.png);}
QComboBox QAbstractItemView{background:white;}
QComboBox:focus{border:1px dotted {TextColor};}
QSpinBox{border:none;background:white;color:{TextColor};font-size:9pt;font-family:"{UIFont}";}
QSpinBox::up-button{image:url(:/uparrow.png);height:12px;}
QSpinBox::down-button{image:url(:/downarrow.png);height:12px;}
QSpinBox::up-button,QSpinBox::down-button{background:#62c7e0;}
QSpinBox::up-button:hover,QSpinBox::down-button:hover{background:#c7eaf3;}
QSpinBox::up-button:pressed,QSpinBox::down-button:pressed{background:#35b6d7;}
QSpinBox::up-button:disabled,QSpinBox::down-button:disabled,QSpinBox::up-button:off,QSpinBox::down-button:off{background:#c0c0c0;}
QSpinBox:disabled{background:#e0e0e0;}
QCheckBox{color:{TextColor};spacing:5px;font-size:9pt;font-family:"{UIFont}";}
QCheckBox:disabled{color:#808080;}
QRadioButton{color:{TextColor};spacing:4px;font-size:9pt;font-family:"{UIFont}";}
QCheckBox::indicator:unchecked{image:url(:/checkbox_unchecked.png);}
QCheckBox::indicator:unchecked:hover{image:url(:/checkbox_unchecked_hover.png);}
QCheckBox::indicator:unchecked:pressed{image:url(:/checkbox_unchecked_pressed.png);}
QCheckBox::indicator:checked{image:url(:/checkbox_checked.png);}
QCheckBox::indicator:checked:hover{image:url(:/checkbox_checked_hover.png);}
QCheckBox::indicator:checked:pressed{image:url(:/checkbox_checked_pressed.png);}
QRadioButton::indicator:unchecked{image:url(:/radiobutton_unchecked.png);}
QRadioButton::indicator:unchecked:hover{image:url(:/radiobutton_unchecked_hover.png);}
QRadioButton::indicator:unchecked:pressed{image:url(:/radiobutton_unchecked_pressed.png);}
QRadioButton::indicator:checked{image:url(:/radiobutton_checked.png);}
QRadioButton::indicator:checked:hover{image:url(:/radiobutton_checked_hover.png);}
QRadioButton::indicator:checked:pressed{image:url(:/radiobutton_checked_pressed.png);}
QCheckBox:focus,QRadioButton:focus{border:1px dotted {TextColor};}
QScrollBar:horizontal{background-color:{BackgroundColor};border:none;height:15px;margin:0px 20px 0 20px;}
QScrollBar::handle:horizontal{background:{ScrollBar_Handle};min-width:20px;}
QScrollBar::add-line:horizontal{image:url(:/rightarrow.png);border:none;background:{ScrollBar_Line};width:20px;
  subcontrol-position:right;subcontrol-origin:margin;}
QScrollBar::sub-line:horizontal{image:url(:/leftarrow.png);border:none;background:{ScrollBar_Line};width:20px;
  subcontrol-position:left;subcontrol-origin:margin;}
QScrollBar:vertical{background-color:{BackgroundColor};border:none;width:15px;margin:20px 0px 20px 0px;}
QScrollBar::handle::vertical{background:{ScrollBar_Handle};min-height:20px;}
QScrollBar::add-line::vertical{image:url(:/downarrow.png);border:none;background:{ScrollBar_Line};height:20px;
  subcontrol-position:bottom;subcontrol-origin:margin;}
QScrollBar::sub-line::vertical{image:url(:/uparrow.png);border:none;background:{ScrollBar_Line};height:20px;
  subcontrol-position:top;subcontrol-origin:margin;}
QTableView{background-color:white;border:1px solid {TableView_Border};color:{TextColor};}
QTableView QTableCornerButton::section{border:none;border-right:1px solid {TableView_Border};
  border-bottom:1px solid {TableView_Border};background-color:{TableView_Corner};}
QTableView QWidget{background-color:white;}
QTableView::item:focus{border:1px red;background-color:transparent;color:{TextColor};}
QHeaderView::section{border:none;border-right:1px solid {TableView_Border};border-bottom:1px solid {TableView_Border};
  padding-left:2px;padding-right:2px;color:{TextColor};background-color:{TableView_Header};}
QMenu{margin:2px;color:#202020;background:#eeeeee;}
QMenu::item{padding:2px 12px 2px 12px;border:1px solid transparent;}
QMenu::item:selected{background:#51c0d1;}
QMenu::icon{background:transparent;border:2px inset transparent;}
QMenu::item:disabled{color:#808080;background:#eeeeee;}
QDockWidget{font-size:9pt;font-family:"{UIFont}";color:{TextColor};titlebar-close-icon:none;titlebar-normal-icon:none;}
QDockWidget::title{margin:0;padding:2px;subcontrol-origin:content;subcontrol-position:right top;text-align:left;
  background:#67baed;}
QDockWidget::float-button{max-width:12px;max-height:12px;background-color:transparent;border:none;
  image:url(:/restore_inactive.png);}
QDockWidget::float-button:hover{background-color:#227582;image:url(:/restore_active.png);}
QDockWidget::float-button:pressed{padding:0;background-color:#14464e;image:url(:/restore_active.png);}
QDockWidget::close-button{max-width:12px;max-height:12px;background-color:transparent;border:none;
  image:url(:/close_inactive.png);}
QDockWidget::close-button:hover{background-color:#ea5e00;image:url(:/close_active.png);}
QDockWidget::close-button:pressed{background-color:#994005;image:url(:/close_active.png);padding:0;}
QTabBar{qproperty-drawBase:0;}
QTabBar::tab{font-size:9pt;font-family:"{UIFont}";color:#202020;background-color:#6fcae1;padding:4px 12px 4px 12px;
  margin:2px;}
QTabBar::tab:selected,QTabBar::tab:hover{background-color:#f8f8f8;color:#202020;}
)";

// {BG} and {HBG} are the resting and hover colours that toggleLook() fills in. The pressed colour
// is fixed and comes last, so it wins over hover while the mouse button is down.
const char *toggleTemplate = "QPushButton,QToolButton{background-color:{BG};border:none;border-radius:6px;}"
                             "QPushButton:hover,QToolButton:hover{background-color:{HBG};}"
                             "QPushButton:pressed,QToolButton:pressed{background-color:#b8e5f1;}";

// Dotted in the text colour, as the lines panel marks its focus.
const char *focusRingText = "QPushButton:focus,QToolButton:focus{border:1px dotted #202020;}";

// Set on the dock, so it wins over the window's sheet for the buttons inside. It names only what
// differs: the white text and the focus ring still come from the window's rules. The quotes around
// the slot let a family name contain spaces.
const char *quickSendSheet =
    "QToolButton,QPushButton{background-color:#27b798;font-family:\"{QuickSendFont}\";font-size:8pt;}"
    "QToolButton:hover,QPushButton:hover{background-color:#3bd5b4;}"
    "QToolButton:pressed,QPushButton:pressed{background-color:#1d8770;}";

// The same rules as the window sheet's QMenu block except for the item padding, repeated for menus
// that are made without a parent. A colour changed in one place has to be changed in the other to
// keep menus alike.
const char *menuCommon = "QMenu{margin:2px;color:#202020;background:#eeeeee;}"
                         "QMenu::item:selected{background:#51c0d1;}"
                         "QMenu::icon{background:transparent;border:2px inset transparent;}"
                         "QMenu::item:disabled{color:#808080;background:#eeeeee;}";

// The line toggles read as pressed when the line is on; a lamp is lit when its line is on.
const char *linesSheet =
    "LinesPanel QPushButton:checkable{background-color:white;color:#1f7f8c;border:1px solid #30a7b8;"
    "min-width:44px;min-height:22px;}"
    "LinesPanel QPushButton:checkable:checked{background-color:#30a7b8;color:white;}"
    "LinesPanel QPushButton:checkable:hover{background-color:#c7eaf3;}"
    "LinesPanel QPushButton:checkable:checked:hover{background-color:#51c0d1;}"
    "LinesPanel QPushButton{min-height:22px;}"
    "LinesPanel QPushButton:disabled{background-color:#e0e0e0;color:#909090;border-color:#c0c0c0;}"
    "LinesPanel QPushButton:focus,LineLamp:focus{border:1px dotted #202020;}"
    "LineLamp{background-color:white;color:#606060;min-width:40px;min-height:20px;border:1px solid #7ecfe4;}"
    "LineLamp[on=\"true\"]{background-color:#27b798;color:white;border-color:#1d8770;}"
    "LineLamp:disabled{background-color:#e0e0e0;color:#a0a0a0;border-color:#c0c0c0;}";
// The find bar under the log: the window's colours, a white text field that turns a pale orange when
// nothing matches, flat buttons as in the top bar.
const char *findBarSheetText =
    "#findBar{background-color:#99d9ea;border-top:1px solid #61b9e1;}"
    "QLineEdit{background:white;color:#202020;border:none;padding:2px 4px;font-size:9pt;}"
    "QLineEdit[nothingFound=\"true\"]{background:#fbd9c9;}"
    "QToolButton{background-color:transparent;border:none;border-radius:4px;}"
    "QToolButton:hover{background-color:#51c0d1;}"
    "QToolButton:pressed{background-color:#b8e5f1;}"
    "QToolButton#btnFindClose:hover{background-color:#ea5e00;}"
    "QToolButton#btnFindClose:pressed{background-color:#994005;}";

// Works on its own copy of the text and replaces every occurrence of each key. The braces are part
// of the search, so BG does not match inside {HBG}: with BG = transparent, "background-color:{BG}"
// becomes "background-color:transparent" and {HBG} waits for its own turn.
QString fillSlots(QString text, const QMap<QString, QString> &values)
{
    // A QMap is walked in key order, and each pass also scans the values already put in. A value
    // that itself contains the slot of a later key would therefore be filled too, so values should
    // hold no slots. A key without a slot changes nothing.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        text.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value());
    return text;
}

} // namespace

QStringList installedFamilies()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // In Qt 6 these are static functions; Qt 5 needs a QFontDatabase object to call them on.
    // listedFamilies() has the same split.
    return QFontDatabase::families();
#else
    return QFontDatabase().families();
#endif
}

namespace
{

QVector<ListedFamily> listedFamilies()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const auto isFixedPitch = [](const QString &family) { return QFontDatabase::isFixedPitch(family); };
    const auto isScalable = [](const QString &family) { return QFontDatabase::isScalable(family); };
#else
    // One object serves both lambdas, which hold it by reference; they are used only within this
    // function, so they do not outlive it.
    const QFontDatabase database;
    const auto isFixedPitch = [&database](const QString &family) { return database.isFixedPitch(family); };
    const auto isScalable = [&database](const QString &family) { return database.isScalable(family); };
#endif
    QVector<ListedFamily> listed;
    // Asks the two questions of every installed family up front, so that chooseFamily() gets plain
    // records to work from. The records keep the order of installedFamilies().
    for (const QString &family : installedFamilies())
        listed.append({family, isFixedPitch(family), isScalable(family)});
    return listed;
}

} // namespace

// Gathers what chooseFamily() needs to know about the machine into one value, so the choice itself
// takes its facts as an argument.
FontSystem fontSystem()
{
    // The members are filled by position. The general font comes before the fixed-pitch one, and
    // as both are strings a swap would still compile. The last member asks QFontInfo, which
    // reports the family Qt really uses after substitution; QFont::family() would only repeat the
    // name asked for.
    return {listedFamilies(),
            {QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(),
             QFontDatabase::systemFont(QFontDatabase::FixedFont).family()},
            [](const QString &family) { return QFontInfo(QFont(family)).family(); }};
}

QString availableFamily(const QString &asked, FontNeed need)
{
    // Builds the whole font list anew on each call, so the answer reflects the fonts present now,
    // at the cost of going through every family. themeFamily() is the cached way in.
    return chooseFamily(asked, need, fontSystem());
}

QString themeFamily(const QString &asked, FontNeed need)
{
    // Kept for the life of the process, so a font installed later does not change an answer
    // already given. There is no lock around it: calls must come from one thread.
    static QHash<QPair<QString, int>, QString> chosen;
    // The need is part of the key because the same name can lead to different families for
    // different needs. It is stored as an int, which Qt can already hash inside a pair.
    const QPair<QString, int> key(asked, int(need));
    auto it = chosen.find(key);
    // Only the first request for a pair pays for the font list. Asking for Tahoma twice with the
    // same need runs availableFamily() once; the second call finds the entry.
    if (it == chosen.end())
        it = chosen.insert(key, availableFamily(asked, need));
    return *it;
}

QString windowStyleSheet(const QString &uiFont)
{
    // Each key must match a slot of windowSheetTemplate letter for letter, case included. The
    // table's corner and header share a colour but have separate slots, so either can change
    // alone. uiFont lands between double quotes in the sheet, so it is given bare.
    return fillSlots(QString::fromUtf8(windowSheetTemplate), {{"BackgroundColor", ThemeColor::BACKGROUND},
                                                              {"TextColor", ThemeColor::TEXT},
                                                              {"ScrollBar_Handle", "#61b9e1"},
                                                              {"ScrollBar_Line", "#7ecfe4"},
                                                              {"TableView_Corner", "#8ae6d2"},
                                                              {"TableView_Header", "#8ae6d2"},
                                                              {"TableView_Border", "#eeeeee"},
                                                              {"UIFont", uiFont},
                                                              {"FocusRing", focusRing()}});
}

QString linesPanelSheet()
{
    return QString::fromUtf8(linesSheet);
}

QString moreSettingsMenuSheet()
{
    return QString::fromUtf8(menuCommon);
}

QString sendOptionsMenuSheet()
{
    // Adds the item padding that the window's sheet also gives its menus. It is kept out of
    // menuCommon because the More Settings menu uses that text without it.
    return QString::fromUtf8(menuCommon) +
           QStringLiteral("QMenu::item{padding:2px 12px 2px 12px;border:1px solid transparent;}");
}

QString findBarSheet()
{
    // The bar's own sheet takes precedence over the window's, and its border:none would hide the
    // window's focus ring on the tool buttons. Appending the ring here brings it back for keyboard
    // users.
    return QString::fromUtf8(findBarSheetText) + focusRing();
}

// The single source of the ring for the window's sheet, the find bar and the toggle template, so a
// change here reaches all three.
QString focusRing()
{
    return QString::fromUtf8(focusRingText);
}

// btnLoop and dockWidget_QuickSend must exist by now, as both are styled directly. Calling it
// again replaces the sheets instead of adding to them.
void MainWindow::applyTheme()
{
    setStyleSheet(windowStyleSheet(themeFamily(UI_FONT)));
    // Must come before the first toggleLook(), which reads this member; with the template still
    // empty, btnLoop would get an empty sheet. The ring is added because the template's
    // border:none, set on the button itself, would otherwise override the window's ring.
    chkbtn_SSTemplate = QString::fromUtf8(toggleTemplate) + focusRing();
    btnLoop->setStyleSheet(toggleLook(QStringLiteral("transparent"), QLatin1String(ThemeColor::HOVER)));
    btnLoop->setIcon(QIcon(QStringLiteral(":/loop.png")));
    btnLoop->setIconSize(QSize(20, 20));
    setTip(btnLoop, QStringLiteral("Loop Send"));
    btnLoop->setCursor(Qt::PointingHandCursor);
    // Tahoma is only a wish: themeFamily() puts in whatever family the chooser settles on, so the
    // sheet need not name a font that is installed.
    dockWidget_QuickSend->setStyleSheet(fillSlots(
        QString::fromUtf8(quickSendSheet), {{"QuickSendFont", themeFamily(QStringLiteral("Tahoma"))}}));
}

QString MainWindow::toggleLook(const QString &bg, const QString &hbg) const
{
    // Fills a copy and leaves the template whole, so it can be called for any number of buttons
    // and states. For btnLoop, BG = transparent gives "background-color:transparent" at rest and
    // HBG gives the theme's hover colour; #b8e5f1 while pressed is the same for each look.
    return fillSlots(chkbtn_SSTemplate, {{"BG", bg}, {"HBG", hbg}});
}

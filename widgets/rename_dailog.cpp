// widgets/rename_dailog.cpp — the rename popup of the quick-send rows.
#include "widgets/rename_dailog.h"
#include "app/theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace
{

// The popup of the running request; requests never overlap because the popup is modal.
QPointer<RenameDailog> theSolitaryRenameDailog;

QSpacerItem *gap()
{
    return new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

RenameDailog::RenameDailog() : QDialog(nullptr, Qt::FramelessWindowHint | Qt::Popup)
{
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(ThemeColor::POPUP));
    pal.setColor(QPalette::WindowText, QColor(ThemeColor::TEXT));
    setPalette(pal);

    edit = new QLineEdit(this);
    edit->setAccessibleName(QStringLiteral("New name"));
    edit->setMinimumSize(200, 24);
    edit->setMaximumSize(16777215, 24);
    btnOK = new QPushButton("OK", this);
    btnCancel = new QPushButton("Cancel", this);
    // Return in the edit box confirms.
    btnOK->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addItem(gap());
    buttons->addWidget(btnOK);
    buttons->addItem(gap());
    buttons->addWidget(btnCancel);
    buttons->addItem(gap());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(edit);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &RenameDailog::onOK);
    connect(btnCancel, &QPushButton::clicked, this, &RenameDailog::onCancel);
}

QString RenameDailog::getNewName(const QString &oldname, const QPoint &pos)
{
    auto *dialog = new RenameDailog;
    theSolitaryRenameDailog = dialog;
    dialog->move(pos);
    dialog->edit->setText(oldname);
    dialog->edit->selectAll();
    dialog->edit->setFocus();

    // exec() deletes a delete-on-close dialog before it returns, so the answer is taken when
    // the dialog finishes, whichever way it is closed.
    QString answer;
    connect(dialog, &QDialog::finished, dialog, [dialog, &answer] { answer = dialog->newname; });
    QPointer<RenameDailog> guard(dialog);
    dialog->exec();
    if (guard)
        guard->deleteLater();
    return answer;
}

RenameDailog *RenameDailog::current()
{
    return theSolitaryRenameDailog;
}

void RenameDailog::onOK()
{
    newname = edit->text();
    accept();
}

void RenameDailog::onCancel()
{
    reject();
}

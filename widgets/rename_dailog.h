// widgets/rename_dailog.h — the small frameless popup that asks for a quick-send row's new name.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>

class QLineEdit;
class QPushButton;

class RenameDailog : public QDialog
{
    Q_OBJECT
public:
    // Runs the popup modally with its top-left corner at pos; the confirmed text, or a null QString.
    static QString getNewName(const QString &oldname, const QPoint &pos);
    // The popup of the running request, for tests; nullptr otherwise.
    static RenameDailog *current();

    QLineEdit *editBox() const { return edit; }
    QPushButton *okButton() const { return btnOK; }
    QPushButton *cancelButton() const { return btnCancel; }

private slots:
    void onOK();
    void onCancel();

private:
    RenameDailog();

    QString newname;
    QLineEdit *edit;
    QPushButton *btnOK;
    QPushButton *btnCancel;
};

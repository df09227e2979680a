// widgets/elidedlineedit.h — a line edit that shows long text cut with an ellipsis, whole while edited.
#pragma once

#include <QLineEdit>

class ElidedLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit ElidedLineEdit(const QString &text = QString(), QWidget *parent = nullptr);

    // The whole text, never the shortened display.
    QString text() const { return content; }
    void setText(const QString &text, bool elided = true);

protected:
    bool eventFilter(QObject *obj, QEvent *event) override;

private slots:
    void onTextEdited(const QString &text);

private:
    QString content;
};

#pragma once
// The two-column summary grid that the query-builder and register-book windows fill.

#include <QWidget>

class QTableWidget;

class TFrameStringGridVer : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameStringGridVer(QWidget *parent = nullptr);

    QTableWidget *StringGridMas = nullptr;
};

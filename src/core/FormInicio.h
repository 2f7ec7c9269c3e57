#pragma once
// The main window: an MDI parent from which every window of the program is opened.

#include <QMainWindow>

class QMdiArea;
class TFormAcerca;

class TFormInicio : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFormInicio(QWidget *owner = nullptr);
    ~TFormInicio() override;

    QMdiArea *MDIArea;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TFormAcerca *m_presentacion = nullptr; // the splash, until the first show
    bool m_mostrada = false;
};

extern TFormInicio *FormInicio;

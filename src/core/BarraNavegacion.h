#pragma once
// The main window's collapsible bar on the left: a panel of quick-search groups that folds
// into a narrow strip showing the application title, and unfolds when the strip is clicked.

#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;

class TBarraNavegacion : public QWidget
{
    Q_OBJECT
public:
    TBarraNavegacion(const QString &titulo, QWidget *parent = nullptr);

    // The caption of the open bar ("Acceso rápido") and of the folded strip.
    void PonTitulos(const QString &abierta, const QString &plegada);
    QString TituloPlegada() const { return m_tituloPlegada; }

    // Adds a group under the open bar's caption; answers its layout.
    QVBoxLayout *AnadeGrupo(const QString &nombre, const QString &titulo);

    bool Plegada() const { return m_plegada; }
    void Pliega();
    void Expande();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void aplicaEstado();
    QWidget *m_abierta;
    QVBoxLayout *m_grupos;
    QLabel *m_titulo;
    QToolButton *m_plegar;
    QString m_tituloPlegada;
    bool m_plegada = false;
};

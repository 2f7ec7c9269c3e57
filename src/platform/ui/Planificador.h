#pragma once
// A day planner: a few day columns side by side, split in time slots, with read-only items
// (caption and notes) placed by their start and end. Items are chosen, opened and offered a
// context menu; they are never dragged or resized.

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QWidget>

class QScrollArea;
class QToolButton;
class QLabel;

namespace ui {

struct ElementoPlanificador
{
    qint64 clave = 0;
    QDateTime inicio, fin;
    QString asunto, notas;
    QColor colorTitulo = QColor(0x3a, 0x6e, 0xa5); // caption bar
    QColor colorFondo = Qt::white;
};

class PlanificadorCabecera;
class PlanificadorRejilla;

class Planificador : public QWidget
{
    Q_OBJECT
public:
    explicit Planificador(QWidget *parent = nullptr);

    void setPrimerDia(const QDate &dia);
    QDate primerDia() const { return m_primerDia; }
    void setDias(int dias);
    int dias() const { return m_dias; }
    void setMinutosFranja(int minutos);
    int minutosFranja() const { return m_minutos; }
    // Header of each day column, in Spanish date tokens of Qt ("dddd dd/MM").
    void setFormatoCabecera(const QString &formato);
    QString textoCabecera(int columna) const;
    // The least width of a day's column: its header whole, whatever the day of the week.
    int anchoMinimoDia() const;
    // Never narrower than its day columns need with their headers whole.
    QSize minimumSizeHint() const override;
    // A day's header cell, in the planner's coordinates: over its column of the grid.
    QRect rectanguloCabecera(int columna) const;

    void setElementos(const QList<ElementoPlanificador> &elementos);
    const QList<ElementoPlanificador> &elementos() const { return m_elementos; }
    // The chosen item's key; 0 when none.
    qint64 seleccionado() const { return m_seleccionado; }
    void selecciona(qint64 clave);
    // The item's rectangle in the grid's coordinates, on the first day shown (empty when not
    // shown); an item past midnight has one on each day it spans.
    QRect rectanguloDe(qint64 clave) const;
    QList<QRect> rectangulosDe(qint64 clave) const;
    QWidget *rejilla() const;
    // Brings the hour into view.
    void muestraHora(int hora);

signals:
    void seleccionCambiada(qint64 clave);
    void elementoActivado(qint64 clave);                           // double click
    void menuElemento(qint64 clave, const QPoint &global);         // right click on an item
    void menuVacio(const QDateTime &franja, const QPoint &global); // right click on a slot
    void diasCambiados(const QDate &primerDia);                    // the arrows moved the days

private:
    friend class PlanificadorRejilla;
    void recoloca();
    QDate m_primerDia;
    int m_dias = 5, m_minutos = 30;
    QString m_formato = QStringLiteral("dddd dd/MM");
    QList<ElementoPlanificador> m_elementos;
    // What each day shows of an item: the item's index and its rectangle on that day.
    struct Pieza
    {
        int elemento;
        QRect rect;
    };
    QList<Pieza> m_piezas;
    qint64 m_seleccionado = 0;
    QToolButton *m_anterior, *m_siguiente;
    PlanificadorCabecera *m_cabecera;
    QScrollArea *m_scroll;
    PlanificadorRejilla *m_rejilla;
};

} // namespace ui

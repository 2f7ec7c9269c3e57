#pragma once
// The grouped lists the analysis windows print over a copy of their result: the send
// window's page header with a band naming the section's entity and the note, a separation
// (a page per entity) around a grouping, each closed by a footer of total boxes, the report's
// total when not separated, and the conditions in the page footer. The options accepted last
// set both groups and the order of the rows. A list declares its page, its column titles and
// detail, the text of a section and what a row adds to each total box.

#include "platform/report/Report.h"
#include "platform/sys/Money.h"

#include <QStringList>
#include <QVector>

class TFormOpcInfAgrupado;

// Boxes of totals under their captions, right-aligned on the band at y, each ancho wide,
// named Tot<prefijo><i>; the band ends under them.
void CajasTotales(report::Report &r, report::Band &b, const QString &prefijo,
                  const QStringList &titulos, double y, double ancho);
// The page footer with the legend of the conditions (QRLabelCnd); giro turns its caption.
void PieCondiciones(report::Report &r, double giro = 0);

class TQRListadoAgrupado : public report::Report
{
public:
    // The order of the printed rows: separation field, grouping field, then the window's
    // order, without repeating a field.
    static QStringList Orden(const QString &separacion, const QString &agrupacion,
                             const QStringList &ventana);

    bool Detallado;
    // The window's rows are read where they are, ordered by its database for the groups;
    // copied and sorted here only when the groups need an order it cannot give.
    bool readsRowsOf(report::RowSource &rows) override;

protected:
    // An A4 list ("Listado abreviado" portrait, "Listado detallado" landscape) with its side
    // margins, over rows copied into it.
    TQRListadoAgrupado(const QString &titulo, bool detallado, double margenIzquierdo,
                       double margenDerecho);

    // The page header (QRBand1) with the section band (ChildBandSep) and the note
    // (ChildBand1, its caption turned by giro); answers the section's label to style.
    report::Element &Cabecera(double giro = 0);
    // The separation and grouping groups, their footers and the summary with a box for each
    // caption, and the conditions' page footer. totalSeccion: the separation footer's caption
    // (QRLabelSubAgrPie).
    void Grupos(const QStringList &cajas, double anchoCaja, const QString &totalSeccion,
                double giro = 0);
    // What the detail band does for every row printed: its values added to the three totals
    // and the grouping's text kept for the footer.
    void CuentaFila();
    // Before printing: the options (nullptr: none accepted) and the separation field set the
    // groups, a page per section, and the order of the rows after the window's.
    void PreparaGrupos(const TFormOpcInfAgrupado *opciones, const QString &separacion,
                       const QStringList &ordenVentana);

    // The section band's text for the current row.
    virtual QString TextoSeparacion() const = 0;
    // What the current row adds to each total box, in the boxes' order.
    virtual QVector<Money> ValoresFila() const = 0;
    // How a box shows its total.
    virtual QString TextoTotal(int caja, Money total) const = 0;

    QString Texto(const QString &campo) const;
    // The count of a box that counts rows, as the boxes add it.
    static Money Cuenta(bool siCuenta) { return Money::fromInt(siCuenta ? 1 : 0); }
    static qint64 Numero(Money cuenta) { return cuenta.raw() / Money::kScale; }

    QString SepCampo, AgrTitulo, AgrCampo, AgrTexto, AgrCodigo;

private:
    enum Nivel { Agrupacion, Separacion, Informe };
    QString textoAgrupacion() const;
    void ponTotales(const QString &prefijo, Nivel nivel);

    report::RowSource *m_fuente = nullptr;
    QVector<Money> m_totales[3];
    int m_cajas = 0;
    QString m_ultimoAgr;
};

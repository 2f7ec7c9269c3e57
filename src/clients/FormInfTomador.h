#pragma once
// The policyholder report ("Informe tomador"): the proposals and policies, the receipts or the
// claims of one holder, filtered by dates, situation and insurer, with the row count and the
// total in the display currency; opens the client, the row's policy, its receipts and claims,
// and prints the list through its print dialog.

#include "platform/report/Report.h"
#include "platform/sys/Money.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class TComboCodigo;

namespace db {
class DataSource;
class Query;
} // namespace db
namespace ui {
class DBGrid;
}

class TFormInfTomador : public QWidget
{
    Q_OBJECT
public:
    enum Lista { Polizas = 0, Recibos = 1, Siniestros = 2 };

    explicit TFormInfTomador(QWidget *parent = nullptr);
    ~TFormInfTomador() override;

    // Receipts a year by payment form: A and U 1, S 2, C 3, T 4, B 6, M 12, any other 0.
    static int RecibosAnio(const QString &forPago);
    // The annual premium of a policy: its total times the receipts a year, in the display
    // currency.
    static Money ImporteAnual(Money total, const QString &forPago);

    // "Se&l.": runs the selected list; false when nothing was found or no holder was chosen.
    bool Seleccionar();
    void Nuevo();
    void Cliente();
    void Poliza();
    void RecibosPoliza();
    void SiniestrosPoliza();
    void Imprimir();
    // Chooses a list as its radio button does.
    void EligeLista(int lista);

    int ListaActual() const { return m_lista; }
    // The query of a list, and the one shown.
    db::Query &Consulta(int lista) const;
    db::Query &Consulta() const { return Consulta(m_lista); }
    bool Abierta() const;
    QString Sentencia() const;
    Money Total() const { return m_total; }
    int Tomador() const;
    // The chosen holder's name, NIF and code, as the reports print them.
    QString TomadorNombre() const, TomadorNif() const;
    // The criteria legend of the printed list (Mostrar criterios).
    QString Criterios() const;

    QTabWidget *Carpeta = nullptr;
    TComboCodigo *DBLookupComboBoxTom = nullptr;
    QRadioButton *RadioButton[3] = {};
    QWidget *Panel[3] = {};
    // Per list: first dates from/to, second dates from/to.
    QLineEdit *Fecha[3][4] = {};
    QComboBox *ComboBoxSit[3] = {};
    TComboCodigo *DBLookupComboBoxCia[3] = {};
    QLabel *LabelCon = nullptr, *LabelTomCod = nullptr, *LabelTomNom = nullptr, *LabelN = nullptr,
           *LabelTot = nullptr;
    ui::DBGrid *DBGrid[3] = {};
    QPushButton *ButtonCerrar = nullptr, *ButtonImprimir = nullptr, *ButtonAyuda = nullptr,
                *ButtonSel = nullptr, *ButtonNuevo = nullptr, *ButtonCliente = nullptr,
                *ButtonPoliza = nullptr, *ButtonRecibos = nullptr, *ButtonSiniestros = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void construye();
    void reinicia();
    void habilita(bool abierta);
    void muestraTotal();
    int polizaActual() const;
    bool permitido(int area);

    std::unique_ptr<db::Query> m_consultas[3];
    db::DataSource *m_fuentes[3] = {};
    QStackedWidget *m_pila = nullptr;
    QHash<int, QString> m_companias;
    int m_lista = Polizas;
    Money m_total;
    int m_ultimoTomador = 0;
};

extern QPointer<TFormInfTomador> FormInfTomador;

// "Informe tomador · Imprimir": the list shown in the window with a comment and, on request,
// the criteria.
class TFormInfTomImprimir : public QDialog
{
    Q_OBJECT
public:
    explicit TFormInfTomImprimir(TFormInfTomador &ventana, QWidget *parent = nullptr);
    // Prints (printer set-up first) or previews the list; the window's grid comes back.
    void Imprime(bool previsualizar);
    // The report of the window's list, with the comment and the legend.
    std::unique_ptr<report::Report> CreaInforme() const;

    QLineEdit *EditCom = nullptr;
    QCheckBox *CheckBoxSel = nullptr;
    QListWidget *ListBoxInf = nullptr;
    QPushButton *ButtonCerrar = nullptr, *ButtonImprimir = nullptr, *ButtonPrevisualizar = nullptr,
                *ButtonAyuda = nullptr;
    // Tests: receives the report, prepared, instead of the printer or the preview.
    std::function<void(report::Report &)> Destino;

private:
    TFormInfTomador &m_ventana;
};

// The three printed lists over the window's open query.
class TQRInfInfTom : public report::Report
{
public:
    TQRInfInfTom(TFormInfTomador &ventana, int lista, const QString &comentario,
                 const QString &criterios);

private:
    std::unique_ptr<report::RowSource> m_filas;
    Money m_suma;
};

class TQRInfInfTomPol : public TQRInfInfTom
{
public:
    TQRInfInfTomPol(TFormInfTomador &v, const QString &comentario, const QString &criterios)
        : TQRInfInfTom(v, TFormInfTomador::Polizas, comentario, criterios)
    {
    }
};
class TQRInfInfTomRec : public TQRInfInfTom
{
public:
    TQRInfInfTomRec(TFormInfTomador &v, const QString &comentario, const QString &criterios)
        : TQRInfInfTom(v, TFormInfTomador::Recibos, comentario, criterios)
    {
    }
};
class TQRInfInfTomSin : public TQRInfInfTom
{
public:
    TQRInfInfTomSin(TFormInfTomador &v, const QString &comentario, const QString &criterios)
        : TQRInfInfTom(v, TFormInfTomador::Siniestros, comentario, criterios)
    {
    }
};

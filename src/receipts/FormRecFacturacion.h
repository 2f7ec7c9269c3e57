#pragma once
// Invoices of receipts to a sub-agent or collector: a header with its totals and one row per
// receipt with the party's commission, withholding and net amount. A document only: it
// changes no receipt and posts nothing.

#include "platform/sys/Money.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TComboCodigo;
class TFrameDBLookupComboBox;

namespace db {
class Database;
class DataSource;
class Dataset;
class Table;
} // namespace db
namespace ui {
class DBEdit;
class DBGrid;
class DBMemo;
} // namespace ui

// The invoice row of a receipt for a party: its amounts, the party's commission and
// withholding (the sub-agent side when the party is the receipt's sub-agent, else the
// collector side); none when the receipt is missing or neither side is the party's.
struct LineaRecFac
{
    int recibo = 0, poliza = 0, tomador = 0;
    Money total, com, ret;
};
std::optional<LineaRecFac> LineaReciboFacturado(db::Database &base, int recibo, int parte);

// The net amount of a row: the premium less the net commission when the party holds the
// premium (neither insurer- nor bank-collected, and the sub-agent is his own collector or the
// party is the collector); otherwise the net commission the broker owes, negative. Worked in
// the working currency and returned in euros.
Money LiquidoRecFac(Money total, Money com, Money ret, bool cobCia, bool cobBan, int subAgente,
                    int cobrador, int parte);
// The same for a row, reading the receipt; 0 when it is missing.
Money LiquidoFilaRecFac(db::Database &base, int recibo, Money total, Money com, Money ret,
                        int parte);

// "Facturación Recibos · Selección": a charge-date filter, empty when closed.
QString SeleccionaRecFac();
// The filter text of two typed charge dates (each only when it reads as a date).
QString FiltroFechaCargo(const QString &desde, const QString &hasta);

class TFormRecFacturacion : public QWidget
{
    Q_OBJECT
public:
    explicit TFormRecFacturacion(QWidget *parent = nullptr);
    ~TFormRecFacturacion() override;

    std::unique_ptr<db::Table> MasTabla, DetTabla;
    db::Table *Mas = nullptr, *Det = nullptr;
    db::DataSource *dsMas = nullptr, *dsDet = nullptr;
    QTabWidget *Paginas = nullptr;
    QComboBox *ComboBoxBus = nullptr;
    QLineEdit *EditBus = nullptr;
    ui::DBGrid *DBGridDet = nullptr, *DBGridLista = nullptr;
    TFrameDBLookupComboBox *FrameSub = nullptr;
    QLineEdit *EditCodD = nullptr, *EditCodA = nullptr, *EditFecD = nullptr, *EditFecA = nullptr;
    TComboCodigo *ComboSub = nullptr;
    QPushButton *ButtonAplicar = nullptr, *ButtonQuitar = nullptr;
    QString Filtro;
    bool Masivo = false; // many rows added or removed at once: no questions, one recount

    void Nuevo();
    bool Archivar();
    bool Eliminar();
    bool PreguntaGuardar();
    // Adds one receipt (0: the picker chooses); false when none was added.
    bool Incluir(int recibo = 0);
    // Adds every receipt of the party whose charge date passes the filter; the rows added.
    int IncluirSeleccion(const QString &filtroFechas);
    void Excluir();
    void ExcluirTodos();
    void CalculaTotales();
    void AplicarFiltro();
    void QuitarFiltro();
    void Imprimir();
    int CodigoActual() const;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    bool nuevaFila(int recibo);
    void guarda();
    bool m_insertadoAqui = false;
};

extern QPointer<TFormRecFacturacion> FormRecFacturacion;
void VentanaRecFacturacion();

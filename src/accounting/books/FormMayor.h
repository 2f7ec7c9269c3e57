#pragma once
// "Listado mayor": the sub-accounts with movements in a selection of dates and accounts, the
// extract of the current one with its running or per-line balance, and the printed ledger.

#include "accounting/books/Mayor.h"
#include "platform/report/Report.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <memory>

class QCheckBox;
class QPushButton;
class TFrameCmpFilCta;
class TFrameFilFecConta;

namespace db {
class DataSource;
class Query;
class Database;
class Table;
} // namespace db
namespace ui {
class DBGrid;
}

// "Selección": dates, accounts and "Saldo acumulado".
class TFormMaySeleccion : public QDialog
{
    Q_OBJECT
public:
    explicit TFormMaySeleccion(QWidget *owner = nullptr);
    void done(int r) override; // "&Aceptar" checks the frames first
    TSeleccionMayor Seleccion() const;

    TFrameFilFecConta *FrameFilFecConta;
    TFrameCmpFilCta *FrameCmpFilCta;
    QCheckBox *CheckAcumulado;
};

// The printed ledger: every sub-account of the list with its extract.
class TQRMay : public report::Report
{
public:
    TQRMay(db::Database &libros, const TSeleccionMayor &s);

private:
    report::MemoryRowSource m_filas;
};

class TFormMayor : public QWidget
{
    Q_OBJECT
public:
    explicit TFormMayor(QWidget *owner = nullptr);
    ~TFormMayor() override;

    // Runs the ledger of a selection; false (after the message) when nothing moves.
    bool Consulta(const TSeleccionMayor &s);
    void Mayor();      // "&Mayor": selection dialog, then the ledger
    void Actualizar(); // the same selection again
    void Enviar();
    void IrAsiento();
    void IrFactura();
    // Rebuilds the extract of the current sub-account.
    void Extracto();

    db::Query &Cuentas() const { return *m_cta; }
    db::Table &Ext() const { return *m_ext; }
    const TSeleccionMayor &Seleccion() const { return m_sel; }

    ui::DBGrid *GridCuentas, *GridExtracto;
    QPushButton *BitBtnMayor, *BitBtnActualizar, *BitBtnEnviar, *BitBtnAsiento, *BitBtnFactura,
        *BitBtnCerrar;

private:
    void habilita();
    db::Database &m_libros;
    db::Database &m_tmp;
    std::unique_ptr<db::Query> m_cta;
    std::unique_ptr<db::Table> m_ext;
    db::DataSource *m_dsCta, *m_dsExt;
    TSeleccionMayor m_sel;
    bool m_hay = false;
};

extern QPointer<TFormMayor> FormMayor;
void VentanaMayor();

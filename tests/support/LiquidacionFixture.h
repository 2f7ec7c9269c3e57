#pragma once
// Fixture of the settlement engine tests: the posting fixture plus the receipt data helper,
// a client and its policy with insurer 12, and the bank sub-account that payment lines use;
// rows of a settlement's page counted and an entry's lines checked against a table.

#include "ContabilidadFixture.h"
#include "DatosRecibos.h"

#include <QModelIndex>
#include <QString>
#include <memory>
#include <vector>

class QComboBox;
class TDCnt;
class TFormLiquidacion;

namespace test {

// The cell of a field on the current line of a settlement window's payment-line grid.
QModelIndex CeldaLinea(TFormLiquidacion &f, const QString &campo);
// Types a text into that cell as a user does; false when the grid refused it.
bool TecleaLinea(TFormLiquidacion &f, const QString &campo, const QString &texto);
// A pending line of 50 euros on bank 5720000001 (added when missing) saved for the window's
// settlement, shown in its grid; its code.
int LineaEnVentana(TFormLiquidacion &f, TDCnt &cnt, const QString &concepto);
// "&Insertar": the new line, as the grid proposes it, typed on a date (and an account, when
// given) and saved; false when the line was not started or not saved.
bool InsertaLinea(TFormLiquidacion &f, const QString &fecha, const QString &cuenta = {});
// The window shown at its size, its settlement saved with that payment method.
void ConFormaDePago(TFormLiquidacion &f, int pago);
// Esc on a drop-down, its list dropped down first when lista.
void EscEnCombo(QComboBox *c, bool lista);

class LiquidacionFixture : public ContabilidadFixture
{
protected:
    static constexpr int kCiaPoliza = 12;
    static inline const QString kBanco = QStringLiteral("5720000001");

    void SetUp() override;

    // Rows of a settlement's page (a table with its Liq).
    int filas(const QString &tabla, int l);

    // Lines of an entry as (account, concept, debit, credit).
    struct L
    {
        QString cuenta, concepto;
        double d, h;
    };
    // The document's entry holds exactly these lines, in order, each referring to it.
    void compruebaLineas(const QString &td, int nd, const std::vector<L> &esperadas);

    std::unique_ptr<DatosRecibos> d;
};

} // namespace test

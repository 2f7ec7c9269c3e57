/*
 * Renumbers entries, rebuilds monthly account totals from the entry lines and moves lines between
 * accounts, with two small dialogs on top. Each job opens a transaction, and the closed-year check
 * runs inside it, so a refusal or error leaves the books as they were. Totals follow one path:
 * leeTotales loads the stored figures, sumaLineas adds up the lines, and escribeTotales converts,
 * compares and writes the differences. The dialogs run their job through ejecuta, which feeds the
 * progress bar.
 */
#include "accounting/core/FormRenAsiento.h"

#include "accounting/core/DCnt.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Configuracion.h"
#include "core/Moneda.h"
#include "core/TrabajoEnCurso.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/GroupedWrite.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HourglassGuard.h"
#include "ui/Modal.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

namespace {

void avanza(const ProgresoEjercicio &progreso, int pos, int max, const QString &texto)
{
    if (progreso)
        progreso(pos, max, texto);
}

Money aDinero(const QVariant &v)
{
    // A null or missing amount counts as zero.
    return v.isValid() && !v.isNull() ? Money::fromDouble(v.toDouble()) : Money();
}

db::Database &librosDeTrabajo()
{
    db::Database *b = db::Database::byName(QStringLiteral("DBEMP"));
    // Called from inside the running task, so this refusal travels the same way as a closed
    // year's.
    if (!b || !b->isOpen())
        throw TRechazoEjercicio(QStringLiteral("No hay ejercicio contable activo."));
    return *b;
}

} // namespace

QString RechazoRenumerar(int codigo)
{
    return RechazoEjercicioCerrado(
        QStringLiteral("No se pueden renumerar los asientos del ejercicio"), codigo);
}

int RenumeraAsientos(db::Database &libro, int codigo, const ProgresoEjercicio &progreso)
{
    db::Transaction tx(libro);
    // Nobody numbers an entry of this set meanwhile; a closed year keeps the numbers its
    // reversal deletes by.
    RehusaEjercicioCerrado(libro, codigo, RechazoRenumerar(codigo));
    // Codigo settles the order of entries with the same date, so running the job twice gives the
    // same numbers.
    const db::ResultSet rs =
        libro.select(QStringLiteral("SELECT Codigo, Asiento FROM Asi ORDER BY Fecha, Codigo"));
    const int total = int(rs.rows.size());
    const QString texto = QStringLiteral("Renumerando asientos");
    // Number 1 is reserved for the opening entry, so counting starts at 2. Entries that read 1, 5,
    // 3 in date order become 1, 2, 3, and one change is counted.
    int siguiente = 2, cambiados = 0;
    for (int i = 0; i < total; ++i) {
        const int actual = rs.rows[i].value(1).toInt();
        // The opening entry keeps its number wherever its date places it, and it uses up no number
        // from the sequence.
        if (actual == 1)
            continue;
        const int nuevo = siguiente++;
        // Rows that already carry the right number are not written, so a second run updates
        // nothing.
        if (nuevo != actual) {
            libro.exec(
                QStringLiteral("UPDATE Asi SET Asiento = :n WHERE Codigo = :c"),
                {{QStringLiteral(":n"), nuevo}, {QStringLiteral(":c"), rs.rows[i].value(0)}});
            ++cambiados;
        }
        // Progress is reported at intervals of 500 rows, because each report makes the dialog
        // repaint.
        if (i % 500 == 0)
            avanza(progreso, i, total, texto);
    }
    avanza(progreso, total, total, texto);
    tx.commit();
    return cambiados;
}

namespace {

// An account's monthly totals as they stand and as its lines make them: 1..12 debits, 13..24
// credits.
struct Totales
{
    // Index 0 is unused, so an index equals its column position in the queries. antes is in euros
    // as stored; ahora is in the working currency until escribeTotales converts it.
    std::array<Money, 25> antes{}, ahora{};
};
using TotalesCuentas = QHash<QString, Totales>;

// ", D1, ..., D12, H1, ..., H12"
QString columnasMeses()
{
    QString columnas;
    // leeTotales depends on this order: after Cuenta in column 0, D1 is column 1, D12 is 12 and H1
    // is 13.
    for (const char *l : {"D", "H"})
        for (int m = 1; m <= 12; ++m)
            columnas += QStringLiteral(", %1%2").arg(QLatin1String(l)).arg(m);
    return columnas;
}

// Rows Cuenta, D1..D12, H1..H12.
void leeTotales(TotalesCuentas &totales, const db::ResultSet &cuentas)
{
    totales.reserve(totales.size() + cuentas.rows.size());
    for (const auto &r : cuentas.rows) {
        // Creates the entry, so an account without lines is present too, with ahora at zero.
        Totales &t = totales[r.value(0).toString()];
        for (int k = 1; k <= 24; ++k)
            t.antes[k] = aDinero(r.value(k));
    }
}

// Rows whose columns from desde on are Cuenta, Fecha, D, H: each line's amounts in the working
// currency, in its month; lines of accounts not read are left out.
void sumaLineas(TotalesCuentas &totales, const db::ResultSet &lineas, bool pesetas, int desde = 0)
{
    for (const auto &r : lineas.rows) {
        auto it = totales.find(r.value(desde).toString());
        const QDate fecha = r.value(desde + 1).toDate();
        // A line without a valid date has no month to go to and is skipped as well.
        if (it == totales.end() || !fecha.isValid())
            continue;
        // Only the month counts, not the year: a March line adds its debit to index 3 and its
        // credit to index 15.
        const int m = fecha.month();
        // Each line is converted before adding, so the sum is made of amounts already rounded to
        // the working currency. Converting the finished sum could give a different figure.
        it->ahora[m] += EurosAMoneda(aDinero(r.value(desde + 2)), pesetas);
        it->ahora[12 + m] += EurosAMoneda(aDinero(r.value(desde + 3)), pesetas);
    }
}

// Each month's sum back to euros; writes the accounts whose totals changed and answers them.
int escribeTotales(db::Database &libro, TotalesCuentas &totales, bool pesetas)
{
    QStringList asignaciones;
    // Placeholder numbers match the indexes of Totales: D3 is bound to :v3 and H3 to :v15.
    for (const char *l : {"D", "H"})
        for (int m = 1; m <= 12; ++m)
            asignaciones << QStringLiteral("%1%2 = :v%3")
                                .arg(QLatin1String(l))
                                .arg(m)
                                .arg(l[0] == 'D' ? m : 12 + m);
    int cambiadas = 0;
    const QString sql =
        QStringLiteral("UPDATE Cuenta SET %1 WHERE Cuenta = :c").arg(asignaciones.join(", "));
    for (auto it = totales.begin(); it != totales.end(); ++it) {
        bool igual = true;
        for (int k = 1; k <= 24; ++k) {
            // Conversion happens in place and must reach all 24 positions even after a difference
            // is found, because the UPDATE writes them all. That is why the loop has no early
            // exit.
            it->ahora[k] = MonedaAEuros(it->ahora[k], pesetas);
            igual = igual && it->ahora[k] == it->antes[k];
        }
        // An account whose lines are gone does not stop here: stored D1 = 100 against a sum of 0
        // differs, and the zero is written.
        if (igual)
            continue;
        db::Params p;
        for (int k = 1; k <= 24; ++k)
            p.append({QStringLiteral(":v%1").arg(k), QVariant::fromValue(it->ahora[k])});
        p.append({QStringLiteral(":c"), it.key()});
        libro.exec(sql, p);
        ++cambiadas;
    }
    return cambiadas;
}

} // namespace

QString RechazoActualizarSaldos(int codigo)
{
    return RechazoEjercicioCerrado(
        QStringLiteral("No se pueden actualizar los saldos del ejercicio"), codigo);
}

int RecalculaSaldos(db::Database &libro, bool pesetas, const ProgresoEjercicio &progreso)
{
    db::Transaction tx(libro);
    // A closed year's totals are the ones it was closed with.
    if (const int codigo = CodigoEjercicioDe(libro.location()); codigo != 0)
        RehusaEjercicioCerrado(libro, codigo, RechazoActualizarSaldos(codigo));
    TotalesCuentas porCuenta;
    leeTotales(porCuenta,
               libro.select(QStringLiteral("SELECT Cuenta%1 FROM Cuenta").arg(columnasMeses())));
    // Used for the progress bar alone; qMax below keeps the maximum from falling behind if more
    // lines are read than were counted.
    const int lineas = libro.scalar(QStringLiteral("SELECT Count(*) FROM Asiento")).toInt();
    const QString texto = QStringLiteral("Actualizando saldos");
    int leidas = 0;
    // Lines are read in pages of 20000 by Codigo, so a large year is not held in memory at once.
    // Codigo comes first in each row, hence desde = 1.
    db::readPages(libro,
                  QStringLiteral("SELECT Codigo, Cuenta, Fecha, D, H FROM Asiento WHERE 1 = 1"), {},
                  QStringLiteral("Codigo"), 0, 20000, [&](const db::ResultSet &pagina) {
                      sumaLineas(porCuenta, pagina, pesetas, 1);
                      leidas += int(pagina.rows.size());
                      avanza(progreso, leidas, qMax(lineas, leidas), texto);
                      return true;
                  });
    const int cambiadas = escribeTotales(libro, porCuenta, pesetas);
    tx.commit();
    return cambiadas;
}

int RecalculaSaldosDe(db::Database &libro, const QStringList &cuentas, bool pesetas)
{
    QStringList unicas = cuentas;
    // A repeated account could fall in two blocks, be summed twice and be written as one.
    unicas.removeDuplicates();
    // Bounded statements: a conversion may move the lines of thousands of sub-accounts.
    constexpr int kPorSentencia = 200;
    const QString cuentasSql = QStringLiteral("SELECT Cuenta%1 FROM Cuenta").arg(columnasMeses());
    const QString lineasSql = QStringLiteral("SELECT Cuenta, Fecha, D, H FROM Asiento");
    db::Transaction tx(libro);
    TotalesCuentas totales;
    // 450 accounts make three blocks of 200, 200 and 50, each with one query for the totals and
    // one for the lines.
    for (qsizetype i = 0; i < unicas.size(); i += kPorSentencia) {
        QStringList marcas;
        db::Params p;
        for (const QString &c : unicas.mid(i, kPorSentencia)) {
            // Numbering starts again at :c0 in each block, since marcas and p are new.
            marcas << QStringLiteral(":c%1").arg(marcas.size());
            p.append({marcas.last(), c});
        }
        const QString donde =
            QStringLiteral(" WHERE Cuenta IN (%1)").arg(marcas.join(QStringLiteral(", ")));
        TotalesCuentas parte;
        leeTotales(parte, libro.select(cuentasSql + donde, p));
        sumaLineas(parte, libro.select(lineasSql + donde, p), pesetas);
        // insert replaces entries with the same key; as the accounts are unique, no block
        // overrides another.
        totales.insert(parte);
    }
    const int cambiadas = escribeTotales(libro, totales, pesetas);
    tx.commit();
    return cambiadas;
}

QString RechazoCambiarCuentas(int codigo)
{
    return RechazoEjercicioCerrado(QStringLiteral("No se pueden cambiar las cuentas del ejercicio"),
                                   codigo);
}

int TTrasladoLineas::Mueve(const QString &origen, const QString &destino, bool sinApertura)
{
    // Moving an account onto itself would touch rows for nothing and report lines as moved.
    if (origen == destino)
        return 0;
    // The name Asiento has two meanings here: in the lines it holds the Codigo of their entry,
    // while in Asi it is the visible number, 1 for the opening entry.
    const int n = Libro.exec(
        QStringLiteral("UPDATE Asiento SET Cuenta = :d WHERE Cuenta = :o") +
            (sinApertura ? QStringLiteral(" AND Asiento IN (SELECT Codigo FROM Asi WHERE "
                                          "Asiento <> 1)")
                         : QString()),
        {{QStringLiteral(":d"), destino}, {QStringLiteral(":o"), origen}});
    // Both ends are noted only if lines really moved, so untouched accounts are not rebuilt.
    if (n > 0)
        Cuentas << origen << destino;
    Lineas += n;
    return n;
}

int TrasladaLineas(db::Database &libro, int codigo, const QString &rechazo,
                   const std::function<void(TTrasladoLineas &)> &trabajo)
{
    db::Transaction tx(libro);
    // First, before any row is touched: a closing waits for this unit, or this unit for it.
    RehusaEjercicioCerrado(libro, codigo, rechazo);
    TTrasladoLineas traslado(libro);
    // trabajo may call Mueve several times; the rebuild waits until it returns, so it sees the
    // final place of each line.
    trabajo(traslado);
    if (!traslado.Cuentas.isEmpty()) {
        // Codes of five digits carry the year in the first four: 20011 gives 2001 and 2001 stays
        // as it is. Years before 2002 are summed in pesetas.
        const int anio = codigo < 10000 ? codigo : codigo / 10;
        RecalculaSaldosDe(libro, traslado.Cuentas, anio < 2002);
    }
    tx.commit();
    return traslado.Lineas;
}

TFormHerramientaEjercicio::TFormHerramientaEjercicio(const QString &titulo, const QString &texto,
                                                     const QString &boton, QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(titulo);
    auto *v = new QVBoxLayout(this);
    LabelTitulo = new QLabel(texto);
    LabelTitulo->setWordWrap(true);
    v->addWidget(LabelTitulo);
    Progreso = new QProgressBar;
    Progreso->setRange(0, 1);
    Progreso->setValue(0);
    v->addWidget(Progreso);
    auto *b = new QHBoxLayout;
    ButtonEjecutar = new QPushButton(boton);
    ButtonCerrar = new QPushButton(QStringLiteral("&Cerrar"));
    b->addStretch();
    b->addWidget(ButtonEjecutar);
    b->addWidget(ButtonCerrar);
    v->addLayout(b);
    connect(ButtonCerrar, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 130);
}

bool TFormHerramientaEjercicio::ejecuta(const std::function<void(const ProgresoEjercicio &)> &tarea)
{
    // The task lets the event loop run to repaint, so both buttons stay off until it ends.
    ButtonEjecutar->setEnabled(false);
    ButtonCerrar->setEnabled(false);
    bool hecho = false;
    {
        const TrabajoEnCurso enCurso(this);
        ui::HourglassGuard reloj;
        hecho = EjecutaHerramientaEjercicio(this, [&] {
            tarea([this](int pos, int max, const QString &) {
                // A maximum of 0 would turn the bar into a busy indicator, and QProgressBar
                // ignores values beyond its maximum. The maximum is therefore at least 1, is set
                // first, and caps the value.
                Progreso->setMaximum(qMax(1, max));
                Progreso->setValue(qMin(pos, qMax(1, max)));
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
        });
    }
    ButtonEjecutar->setEnabled(true);
    ButtonCerrar->setEnabled(true);
    // After a failure the dialog stays open with its buttons back on.
    if (!hecho)
        return false;
    ui::info(QStringLiteral("Proceso finalizado correctamente."), this);
    accept();
    return true;
}

TFormRenAsiento::TFormRenAsiento(QWidget *owner)
    : TFormHerramientaEjercicio(QStringLiteral("Renumerar asientos"),
                                QStringLiteral("Renumerar asientos del ejercicio por fecha."),
                                QStringLiteral("&Renumerar"), owner)
{
    connect(ButtonEjecutar, &QPushButton::clicked, this, [this] { Renumerar(); });
}

bool TFormRenAsiento::Renumerar()
{
    const int codigo = CodigoEjercicio(DatosEjercicio.Ejercicio, DatosEjercicio.Manual);
    // A closed year keeps the numbers its reversal deletes by.
    if (DatosEjercicio.Sit == QLatin1String("C")) {
        // An early answer from the session's own data; RenumeraAsientos checks the state again
        // inside its transaction.
        ui::error(RechazoRenumerar(codigo), this);
        return false;
    }
    // Windows such as the sub-accounts one add themselves to this counter while they live; they
    // could be showing or editing the old data.
    if (DCnt && DCnt->VentanasAbiertas != 0) {
        ui::error(QStringLiteral("Para realizar este proceso cierre todas las ventanas activas."),
                  this);
        return false;
    }
    return ejecuta(
        [codigo](const ProgresoEjercicio &p) { RenumeraAsientos(librosDeTrabajo(), codigo, p); });
}

TFormCtaActSaldo::TFormCtaActSaldo(QWidget *owner)
    : TFormHerramientaEjercicio(QStringLiteral("Actualizar saldos de cuentas"),
                                QStringLiteral("Actualizar saldos de cuentas a partir de los "
                                               "apuntes del ejercicio."),
                                QStringLiteral("&Actualizar"), owner)
{
    connect(ButtonEjecutar, &QPushButton::clicked, this, [this] { Actualizar(); });
}

bool TFormCtaActSaldo::Actualizar()
{
    // No check beforehand: a closed year is refused by RecalculaSaldos inside its transaction.
    return ejecuta(
        [](const ProgresoEjercicio &p) { RecalculaSaldos(librosDeTrabajo(), MonedaPesetas, p); });
}

namespace {
RegistroAccion regRenumerar("ActionConRenAsiento", [](TAnfitrion &f) {
    TFormRenAsiento d(f.Ventana());
    ui::EjecutaModal(d);
});
RegistroAccion regSaldos("ActionConActSaldo", [](TAnfitrion &f) {
    TFormCtaActSaldo d(f.Ventana());
    ui::EjecutaModal(d);
});
} // namespace

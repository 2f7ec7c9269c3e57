/*
 * Edits the accounts that automatic entries post to and carries a change through to the books. The
 * settings travel as string lists in the order of TCuentasContables::Campos(), so one index names
 * the same setting in the lists, in Edits and in the UPDATE. The dialog loads them, checks a value
 * for repeats as its field is left, and hands the stored and the typed lists to
 * AplicaCuentasAutomaticas. That opens the year's books and, within TrasladaLineas, moves the
 * lines prefix by prefix before writing the Empresa row.
 */
#include "accounting/core/FormCfgContabilidad.h"

#include "accounting/core/DCnt.h"
#include "accounting/core/FormRenAsiento.h"
#include "core/DApp.h"
#include "core/Ejercicio.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/HourglassGuard.h"
#include "ui/Modal.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>
#include <map>

namespace {

// Ties a column of Empresa to its place in the dialog. The constructor uses the position of campo
// in Campos() as an index without checking it, so both lists must name the same columns.
struct Ajuste
{
    // titulo does double duty: it stands beside the edit and becomes the title of the group
    // account made for a new value.
    const char *campo, *etiqueta, *titulo;
    int pagina;
};

// The settings as the pages show them.
const Ajuste kAjustes[] = {
    {"CtaRboFactura", "Facturación recibos", "Facturación recibos seguros", 0},
    {"CtaCiaFactura", "Facturación", "Facturación recibos compañías", 1},
    {"CtaCiaLiquida", "Liquidar", "Liquidaciones compañías", 1},
    {"CtaCiaSiniestro", "Pagos siniestros", "Pagos siniestros compañías", 1},
    {"CtaCiaAnticipo", "Anticipos a cuenta", "Anticipos a cuenta compañías", 1},
    {"CtaCiaComision", "Comisiones", "Comisiones compañías", 1},
    {"CtaCiaRetencion", "Retenciones", "Retenciones compañías", 1},
    {"CtaProFactura", "Facturación", "Facturación recibos proveedores", 2},
    {"CtaProLiquida", "Liquidar", "Liquidaciones proveedores", 2},
    {"CtaProSiniestro", "Pagos siniestros", "Pagos siniestros proveedores", 2},
    {"CtaProAnticipo", "Anticipos a cuenta", "Anticipos a cuenta proveedores", 2},
    {"CtaProComision", "Comisiones", "Comisiones proveedores", 2},
    {"CtaProRetencion", "Retenciones", "Retenciones proveedores", 2},
    {"CtaSubFactura", "Facturación", "Facturación recibos sub/agentes y cobradores", 3},
    {"CtaSubLiquida", "Liquidar", "Liquidaciones sub/agentes y cobradores", 3},
    {"CtaSubSiniestro", "Pagos siniestros", "Abonos siniestros sub/agentes", 3},
    {"CtaSubEntrega", "Entregas a cuenta", "Entregas a cuenta sub/agentes y cobradores", 3},
    {"CtaSubComision", "Comisiones", "Comisiones sub/agentes y cobradores", 3},
    {"CtaSubRemesa", "Cobros remesa banco", "Remesas banco sub/agentes y cobradores", 3},
    {"CtaSubRetencion", "Retenciones", "Retenciones sub/agentes y cobradores", 3},
};

const Ajuste &ajuste(const QString &campo)
{
    for (const Ajuste &a : kAjustes)
        if (campo == QLatin1String(a.campo))
            return a;
    throw db::Error(QStringLiteral("Cuenta automática %1 desconocida.").arg(campo));
}

// Digits of a full sub-account in set codigo. A level that is missing or zero counts as 10.
int nivelDe(db::Database &dbseg, int codigo)
{
    const int n = dbseg
                      .scalar(QStringLiteral("SELECT Nivel FROM Empresa WHERE Codigo = :c"),
                              {{QStringLiteral(":c"), codigo}})
                      .toInt();
    return n > 0 ? n : 10;
}

} // namespace

QStringList LeeCuentasAutomaticas(db::Database &dbseg, int codigo)
{
    const QStringList &campos = TCuentasContables::Campos();
    // The columns are selected in the order of Campos(), which lets value(i) below stand for
    // campos[i]; a NULL comes out as an empty string.
    const db::ResultSet rs = dbseg.select(
        QStringLiteral("SELECT %1 FROM Empresa WHERE Codigo = :c").arg(campos.join(", ")),
        {{QStringLiteral(":c"), codigo}});
    if (rs.rows.isEmpty())
        throw db::Error(QStringLiteral("Ejercicio contable %1 no existe.").arg(codigo));
    QStringList v;
    for (int i = 0; i < campos.size(); ++i)
        v << rs.rows.first().value(i).toString();
    return v;
}

bool CuentasRepetidas(const QStringList &valores)
{
    QSet<QString> vistos;
    for (const QString &v : valores) {
        if (vistos.contains(v))
            return true;
        vistos.insert(v);
    }
    return false;
}

QString TituloCuentaAutomatica(const QString &campo)
{
    return QString::fromUtf8(ajuste(campo).titulo);
}

void TFormCfgContabilidad::AseguraCuenta(db::Database &libro, const QString &cuenta, bool aux,
                                         const QString &titulo)
{
    // An account already there is left alone, with its own title and Aux; titulo and aux count
    // just for a row made here.
    if (libro
            .scalar(QStringLiteral("SELECT Count(*) FROM Cuenta WHERE Cuenta = :c"),
                    {{QStringLiteral(":c"), cuenta}})
            .toInt() == 1)
        return;
    libro.exec(QStringLiteral("INSERT INTO Cuenta (Cuenta, Titulo, Aux) VALUES (:c, :t, :a)"),
               {{QStringLiteral(":c"), cuenta},
                {QStringLiteral(":t"), titulo.isEmpty() ? QVariant() : QVariant(titulo)},
                {QStringLiteral(":a"), aux}});
}

// Moves the lines under prefix viejo to nuevo, keeping the digits behind it, then makes sure the
// group account exists. The accounts are made through the unit's own Libro, the same books whose
// lines are moved.
void TFormCfgContabilidad::SustituyePrefijo(TTrasladoLineas &traslado, const QString &viejo,
                                            const QString &nuevo, const QString &titulo, int nivel)
{
    // An empty old value would match every line.
    if (viejo == nuevo || viejo.isEmpty() || nuevo.isEmpty())
        return;
    db::Database &libro = traslado.Libro;
    // The accounts of the lines to move (all entries but the opening one), each moved whole.
    const db::ResultSet cuentas = libro.select(
        QStringLiteral("SELECT DISTINCT ap.Cuenta FROM Asiento ap INNER JOIN Asi a ON a.Codigo = "
                       "ap.Asiento WHERE a.Asiento <> 1 AND ap.Cuenta LIKE :p ORDER BY ap.Cuenta"),
        {{QStringLiteral(":p"), viejo + QLatin1Char('%')}});
    for (const auto &r : cuentas.rows) {
        const QString vieja = r.value(0).toString();
        const db::ResultSet t =
            libro.select(QStringLiteral("SELECT Titulo FROM Cuenta WHERE Cuenta = :c"),
                         {{QStringLiteral(":c"), vieja}});
        const QString tituloVieja =
            t.rows.size() == 1 ? t.rows.first().value(0).toString() : QString();
        // With nivel 10, changing 43000 to 43100 turns 4300000012 into 43100 plus the last five
        // digits, 4310000012. A nuevo of nivel digits leaves no tail, so the accounts under viejo
        // all end in that one account. qMax holds the count at zero, since QString::right gives
        // the whole string for a negative one.
        const QString nueva = nuevo + vieja.right(qMax(0, nivel - int(nuevo.size())));
        // The new sub-account first: the totals the move rebuilds are kept on its row.
        AseguraCuenta(libro, nueva, true, tituloVieja);
        traslado.Mueve(vieja, nueva, true);
    }
    // The group row of the new prefix, with Aux false, is made whether or not any line was moved.
    AseguraCuenta(libro, nuevo, false, titulo);
}

void AplicaCuentasAutomaticas(db::Database &dbseg, int codigo, const QStringList &antes,
                              const QStringList &despues)
{
    const QStringList &campos = TCuentasContables::Campos();
    // Both lists are read by index below, so a short one has to be stopped before the books are
    // opened.
    if (antes.size() != campos.size() || despues.size() != campos.size())
        throw db::Error(QStringLiteral("Cuentas automáticas incompletas."));
    if (antes == despues)
        return;
    // A code under 10000 is the year itself; a longer one has one more digit behind it: 20241
    // gives 2024. The last argument of UbicacionEjercicio tells the two kinds apart.
    const int anio = codigo < 10000 ? codigo : codigo / 10;
    db::Database libro(QStringLiteral("DBCONTACFG"));
    libro.open(UbicacionEjercicio(dbseg.location(), anio, codigo >= 10000));
    const int nivel = nivelDe(dbseg, codigo);
    // The settings are written in the unit that moves the lines: a closed year keeps both.
    TrasladaLineas(libro, codigo, RechazoCambiarCuentas(codigo), [&](TTrasladoLineas &t) {
        QStringList asignaciones;
        db::Params p;
        for (int i = 0; i < campos.size(); ++i) {
            TFormCfgContabilidad::SustituyePrefijo(t, antes[i], despues[i],
                                                   TituloCuentaAutomatica(campos[i]), nivel);
            // Numbered placeholders, :v0, :v1 and so on, pair a column with its value; an emptied
            // setting goes in as NULL and is read back as empty.
            asignaciones << campos[i] + QStringLiteral(" = :v%1").arg(i);
            p.append({QStringLiteral(":v%1").arg(i),
                      despues[i].isEmpty() ? QVariant() : QVariant(despues[i])});
        }
        p.append({QStringLiteral(":c"), codigo});
        // Comes after the moves, so an exception in one of them leaves the row unwritten.
        dbseg.exec(QStringLiteral("UPDATE Empresa SET %1 WHERE Codigo = :c")
                       .arg(asignaciones.join(QStringLiteral(", "))),
                   p);
    });
}

TFormCfgContabilidad::TFormCfgContabilidad(db::Database &dbseg, int codigo, QWidget *owner)
    : QDialog(owner), m_seg(dbseg), m_codigo(codigo)
{
    setWindowTitle(QStringLiteral("Configurar cuentas de asientos automáticos"));
    m_guardadas = LeeCuentasAutomaticas(dbseg, codigo);
    m_validas = m_guardadas;
    const int nivel = nivelDe(dbseg, codigo);

    auto *v = new QVBoxLayout(this);
    auto *tabs = new QTabWidget;
    const char *paginas[] = {"&1 Empresa", "&2 Compañías", "&3 Proveedores (Mediadores)",
                             "&4 Sub/agentes y cobradores"};
    QFormLayout *formas[4];
    for (int i = 0; i < 4; ++i) {
        auto *w = new QWidget;
        auto *pv = new QVBoxLayout(w);
        formas[i] = new QFormLayout;
        pv->addLayout(formas[i]);
        if (i == 0) {
            auto *nota = new QPlainTextEdit;
            nota->setReadOnly(true);
            nota->setPlainText(QStringLiteral(
                "¡ATENCIÓN ANTES DE REALIZAR ESTE PROCESO HAGA COPIA DE SEGURIDAD!\n\n"
                "Configure las cuentas que utilizará TRAMONTA, para realizar todos los asientos "
                "automáticos \ncada vez que se introducen recibos, entregas, anticipos, "
                "liquidaciones, ...\nCuando modifique una cuenta en este cuadro de diálogo y "
                "confirme los cambios, \nTRAMONTA sustituirá la nueva cuenta por la que tenía "
                "asignada. El asiento de apertura no \nserá modificado, para respetar los saldos "
                "del ejercicio anterior. Para subsanar esto deberá \nrealizar un asiento de para "
                "traspasar los saldos de las cuentas actuales a las nuevas."));
            pv->addWidget(nota);
        } else {
            pv->addStretch();
        }
        tabs->addTab(w, QString::fromUtf8(paginas[i]));
    }
    const QStringList &campos = TCuentasContables::Campos();
    Edits.resize(campos.size());
    std::map<int, std::vector<const Ajuste *>> porPagina;
    for (const Ajuste &a : kAjustes) {
        // kAjustes gives the order on the pages, i the order of the columns; the edit is filed
        // under the latter.
        const int i = int(campos.indexOf(QLatin1String(a.campo)));
        auto *e = new QLineEdit;
        e->setObjectName(QLatin1String(a.campo));
        // The first column takes a full sub-account of nivel digits, the others a five-digit
        // prefix. A 0 in a Qt mask makes a digit optional, so a field may be left short or empty.
        e->setInputMask((i == 0 ? QString(nivel, QLatin1Char('0')) : QStringLiteral("00000")) +
                        QStringLiteral(";_"));
        e->setText(m_guardadas[i]);
        ui::fitToMask(e);
        auto *fila = new QHBoxLayout;
        fila->addWidget(e);
        fila->addWidget(new QLabel(QString::fromUtf8(a.titulo)));
        fila->addStretch();
        formas[a.pagina]->addRow(QString::fromUtf8(a.etiqueta), fila);
        Edits[i] = e;
        // The first setting is left out of the check on leaving; its slot in m_validas changes
        // when an apply ends.
        if (i != 0)
            connect(e, &QLineEdit::editingFinished, this, [this, i] { valida(i); });
        // textEdited is not sent for setText, so code that puts a value back calls refresca
        // itself.
        connect(e, &QLineEdit::textEdited, this, [this] { refresca(); });
    }
    v->addWidget(tabs);
    auto *b = new QHBoxLayout;
    ButtonCancelar = new QPushButton(QStringLiteral("&Cancelar"));
    ButtonCancelar->setToolTip(
        QStringLiteral("Cierra cuadro de diálogo sin guardar los cambios que haya efectuado"));
    ButtonAplicar = new QPushButton(QStringLiteral("A&plicar"));
    ButtonAplicar->setToolTip(
        QStringLiteral("Aplicar los cambios sin cerrar el cuadro de diálogo"));
    ButtonAceptar = new QPushButton(QStringLiteral("&Aceptar"));
    ButtonAceptar->setToolTip(QStringLiteral("Cierra el cuadro de diálogo y guarda los cambios"));
    b->addStretch();
    for (QPushButton *x : {ButtonAceptar, ButtonAplicar, ButtonCancelar})
        b->addWidget(x);
    v->addLayout(b);
    connect(ButtonCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonAplicar, &QPushButton::clicked, this, [this] { Aplica(); });
    connect(ButtonAceptar, &QPushButton::clicked, this, &QDialog::accept);
    resize(720, 460);
    refresca();
}

void TFormCfgContabilidad::valida(int i)
{
    QStringList valores = m_validas;
    valores[i] = Edits[i]->text();
    // An unchanged field is not tested, so repeats that were already stored raise no message when
    // the user tabs through.
    if (valores[i] == m_validas[i])
        return;
    if (CuentasRepetidas(valores)) {
        // Put back before the message: the box takes the focus, which can send editingFinished
        // again, and that second call then finds nothing changed.
        Edits[i]->setText(m_validas[i]);
        refresca();
        ui::error(QStringLiteral("Cuenta duplicada."), this);
        return;
    }
    m_validas[i] = valores[i];
    refresca();
}

bool TFormCfgContabilidad::modificado() const
{
    // Compares with the stored values, not the accepted ones, so typing counts before the field is
    // left.
    for (size_t i = 0; i < Edits.size(); ++i)
        if (Edits[i]->text() != m_guardadas[int(i)])
            return true;
    return false;
}

void TFormCfgContabilidad::refresca()
{
    ButtonAplicar->setEnabled(modificado());
}

bool TFormCfgContabilidad::Aplica()
{
    // A field may still have the focus here, as a button's shortcut need not move it. A repeat is
    // refused and the last accepted value goes into despues instead.
    for (size_t i = 1; i < Edits.size(); ++i)
        valida(int(i));
    QStringList despues;
    for (QLineEdit *e : Edits)
        despues << e->text();
    bool hecho = false;
    QString porque = QStringLiteral("Los cambios solicitados no se han aplicado.");
    {
        ui::HourglassGuard reloj;
        try {
            AplicaCuentasAutomaticas(m_seg, m_codigo, m_guardadas, despues);
            hecho = true;
        } catch (const TRechazoEjercicio &e) {
            // The refusal carries its own reason for the user; other errors keep the general text.
            porque = e.message();
        } catch (const std::exception &) {
        }
    }
    if (!hecho) {
        // Nothing was stored, so fields and accepted values return to m_guardadas, which also
        // turns off the apply button.
        for (size_t i = 0; i < Edits.size(); ++i)
            Edits[i]->setText(m_guardadas[int(i)]);
        m_validas = m_guardadas;
        refresca();
        ui::error(porque, this);
        return false;
    }
    m_guardadas = despues;
    m_validas = despues;
    refresca();
    return true;
}

void TFormCfgContabilidad::done(int r)
{
    // Accepting with changes closes after a successful apply; cancelling drops the typed values
    // without asking.
    if (r == QDialog::Accepted && modificado() && !Aplica())
        return; // stays open with the old values
    QDialog::done(r);
}

void ConfiguraCuentasAutomaticas(int Codigo, QWidget *owner)
{
    TFormCfgContabilidad d(DApp->Base(), Codigo, owner);
    ui::EjecutaModal(d);
}

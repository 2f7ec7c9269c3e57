/*
 * Edits the designs of two statements, the balance sheet and the profit and loss account, with one
 * window class that takes its table and field names from Tablas(tipo). The designs in m_dis are
 * the master and the lines in m_lin the detail, so moving to another design changes the lines
 * shown. Table handlers refuse changes to master designs and keep each design's Orden running from
 * 1 to n. Deleting, duplicating and renumbering go straight to the database in transactions, after
 * which the tables must be refreshed. Printing goes through a small dialog that builds a new
 * report at each click, from the saved rows.
 */
#include "FormConBalance.h"

#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Ejercicio.h"
#include "core/Membrete.h"
#include "core/Registros.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/report/ReportPrinter.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "ui/FormPrevisualizar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// The position is tied to the stored value: entry i stands for IDTipo i + 1, so "PGC 2008" at
// index 1 is saved as 2. Reordering the list would change the meaning of the designs already
// stored.
const QStringList kTipos{QStringLiteral("PGC 1990"), QStringLiteral("PGC 2008"),
                         QStringLiteral("PGC 2008 PYME")};
const QString kMaestro = QStringLiteral("Los modelos maestros no se pueden modificar.");

// Decides between the two windows throughout; a value other than Situacion is treated as profit
// and loss.
bool sit(TipoBalance t)
{
    return t == TipoBalance::Situacion;
}

} // namespace

// Handlers are set before the tables are opened, and the tables before the grid gets its columns.
// The dialog owns the tables and data sources through unique_ptr, while the controls are Qt
// children; the destructor has to allow for that difference.
TFormConBalance::TFormConBalance(TipoBalance tipo, QWidget *owner) : QDialog(owner), m_tipo(tipo)
{
    const TablasBalance &t = Tablas(tipo);
    setObjectName(sit(tipo) ? QStringLiteral("FormConSit") : QStringLiteral("FormConPG"));
    setWindowTitle(sit(tipo) ? QStringLiteral("Configuación balance de situación")
                             : QStringLiteral("Configuración Balánce de pérdidas y ganancias"));
    db::Database &base = DApp->Base();
    m_dis = std::make_unique<db::Table>(&base, t.diseno);
    m_dis->SetIndexFieldNames(sit(tipo) ? QStringLiteral("Titulo;Codigo")
                                        : QStringLiteral("Codigo"));
    m_dsDis = std::make_unique<db::DataSource>(m_dis.get());
    m_lin = std::make_unique<db::Table>(&base, t.lineas);
    // The link field comes first in the index so that the lines of one design stay together and
    // appear by Orden, with Codigo settling ties.
    m_lin->SetIndexFieldNames(t.enlace + QStringLiteral(";Orden;Codigo"));
    // Limits the lines to those whose link field equals the Codigo of the current design.
    m_lin->SetMasterSource(m_dsDis.get(), QStringLiteral("Codigo"), t.enlace);
    m_dsLin = std::make_unique<db::DataSource>(m_lin.get());

    // A design created here is never a master, so it stays editable. Its type is that of the open
    // year, or 1 when the year has no positive type.
    m_dis->OnNewRecord = [](db::Dataset &d) {
        d.FieldByName(QStringLiteral("Maestro")).SetAsBoolean(false);
        d.FieldByName(QStringLiteral("IDTipo"))
            .SetAsInteger(EjercicioAbierto.IDTipo > 0 ? EjercicioAbierto.IDTipo : 1);
    };
    // Throwing Abort stops the edit before any field changes. Only editing is guarded here: a new
    // design can still be added while a master is the current one.
    m_dis->BeforeEdit = [this](db::Dataset &) {
        if (maestro()) {
            ui::error(kMaestro, this);
            throw db::Abort{};
        }
    };
    // ComboTipo is a plain combo box with no link to the data, so it has to be set again whenever
    // the current design changes.
    m_dis->AfterScroll = [this](db::Dataset &) { muestraTipo(); };
    // Lines are protected by the flag of the design they belong to, so the check looks at m_dis
    // and not at the line itself. The same handler serves inserting and editing.
    const auto protege = [this](db::Dataset &) {
        if (maestro()) {
            ui::error(kMaestro, this);
            throw db::Abort{};
        }
    };
    m_lin->BeforeInsert = protege;
    m_lin->BeforeEdit = protege;
    // The table names are captured by value because the handler runs long after the constructor
    // has returned.
    m_lin->OnNewRecord = [this, t](db::Dataset &d) {
        const int codigo = m_dis->FieldByName(QStringLiteral("Codigo")).AsInteger();
        d.FieldByName(t.enlace).SetAsInteger(codigo);
        // A new line goes after the last one.
        d.FieldByName(QStringLiteral("Orden"))
            .SetAsInteger(DApp->Base()
                              .scalar(QStringLiteral("SELECT MAX(Orden) FROM %1 WHERE %2 = :d")
                                          .arg(t.lineas, t.enlace),
                                      {{":d", codigo}})
                              .toInt() +
                          1);
        d.FieldByName(QStringLiteral("Valor")).SetValue(0.0);
        d.FieldByName(QStringLiteral("ValorN")).SetValue(0.0);
    };
    m_lin->BeforePost = [this, t](db::Dataset &d) {
        for (const QString &c : {QStringLiteral("Grupo"), t.lado, QStringLiteral("Formula")}) {
            // Null fields are skipped so that they stay null and are not stored as empty text.
            db::Field &f = d.FieldByName(c);
            if (!f.IsNull())
                f.SetAsString(f.AsString().toUpper());
        }
        // Read after the upper-casing above, so a typed "a" is accepted as "A". Only the balance
        // sheet limits the side to two letters here.
        const QString lado = d.FieldByName(t.lado).AsString();
        if (sit(m_tipo) && lado != QLatin1String("A") && lado != QLatin1String("P")) {
            ui::error(QStringLiteral("Introduzca (A) Activo o (P) Pasivo."), this);
            throw db::Abort{};
        }
        // New lines arrive with an order already filled in, so this stops the case where the user
        // has cleared it.
        if (sit(m_tipo) && d.FieldByName(QStringLiteral("Orden")).IsNull())
            throw db::Error(QStringLiteral("Falta el valor del campo Orden."));
    };
    // A line given the order of another one goes before it.
    m_lin->AfterPost = [this](db::Dataset &d) {
        // With orders 1 to 5, giving the last line order 2 leaves two lines with 2. Passing its
        // code puts it first of the two: it keeps 2, and the former 2, 3 and 4 become 3, 4 and 5.
        Renumera(d.FieldByName(QStringLiteral("Codigo")).AsInteger());
    };
    // Deleting has its own handler because, besides the master check, the user must confirm;
    // either refusal throws Abort and the line stays.
    m_lin->BeforeDelete = [this](db::Dataset &) {
        if (maestro()) {
            ui::error(kMaestro, this);
            throw db::Abort{};
        }
        if (!m_sinRenumerar && !ui::confirm(QStringLiteral("¿Eliminar?"), this))
            throw db::Abort{};
    };
    // Closes the gap left by the deleted line: orders 1, 2, 4 become 1, 2, 3, so the next new line
    // again gets n + 1.
    m_lin->AfterDelete = [this](db::Dataset &) {
        if (!m_sinRenumerar)
            Renumera();
    };

    auto *l = new QVBoxLayout(this);
    auto *arriba = new QHBoxLayout;
    auto *lb = new QLabel(QStringLiteral("Buscar"), this);
    ComboBuscar = new QComboBox(this);
    ComboBuscar->setMinimumWidth(300);
    lb->setBuddy(ComboBuscar);
    arriba->addWidget(lb);
    arriba->addWidget(ComboBuscar, 1);
    l->addLayout(arriba);
    auto *cab = new QGridLayout;
    EditTitulo = new ui::DBEdit(m_dsDis.get(), QStringLiteral("Titulo"), this);
    MemoNota = new ui::DBMemo(m_dsDis.get(), QStringLiteral("Nota"), this);
    MemoNota->setMaximumHeight(50);
    ComboTipo = new QComboBox(this);
    ComboTipo->addItems(kTipos);
    cab->addWidget(new QLabel(QStringLiteral("Nombre"), this), 0, 0);
    cab->addWidget(EditTitulo, 0, 1);
    cab->addWidget(new QLabel(QStringLiteral("Tipo"), this), 0, 2);
    cab->addWidget(ComboTipo, 0, 3);
    cab->addWidget(new QLabel(QStringLiteral("Nota"), this), 1, 0);
    cab->addWidget(MemoNota, 1, 1, 1, 3);
    l->addLayout(cab);
    DBGridLin = new ui::DBGrid(m_dsLin.get(), this);
    DBGridLin->setEditable(true); // the lines are typed in place
    l->addWidget(DBGridLin, 1);
    auto *botones = new QHBoxLayout;
    const auto boton = [&](const QString &texto) {
        auto *b = new QPushButton(texto, this);
        // Without this, Enter typed in a field of the dialog could press one of the buttons.
        b->setAutoDefault(false);
        botones->addWidget(b);
        return b;
    };
    BitBtnNuevo = boton(QStringLiteral("&Nuev."));
    BitBtnArchivar = boton(QStringLiteral("&Arch."));
    BitBtnEliminar = boton(QStringLiteral("&Elimin."));
    BitBtnOpciones = boton(QStringLiteral("&Opc."));
    BitBtnImprimir = boton(QStringLiteral("&Impr."));
    BitBtnAyuda = boton(QStringLiteral("A&yud."));
    BitBtnDuplicar = boton(QStringLiteral("&Dupl."));
    botones->addStretch();
    BitBtnCerrar = boton(QStringLiteral("&Cerrar"));
    BitBtnOpciones->setEnabled(false);
    l->addLayout(botones);

    connect(BitBtnNuevo, &QPushButton::clicked, this, [this] { Nuevo(); });
    connect(BitBtnArchivar, &QPushButton::clicked, this, [this] { Archivar(); });
    connect(BitBtnEliminar, &QPushButton::clicked, this, [this] { Eliminar(); });
    connect(BitBtnImprimir, &QPushButton::clicked, this, [this] { Imprimir(); });
    connect(BitBtnDuplicar, &QPushButton::clicked, this, [this] { Duplicar(); });
    connect(BitBtnAyuda, &QPushButton::clicked, this,
            [this] { AbreAyuda(this, QString::number(sit(m_tipo) ? 90640 : 90650)); });
    connect(BitBtnCerrar, &QPushButton::clicked, this, [this] { reject(); });
    // The activated signal comes only from a choice of the user, so refilling the list in
    // CargaBuscar does not move the current design. The item data holds the design's Codigo.
    connect(ComboBuscar, &QComboBox::activated, this,
            [this](int i) { Situa(ComboBuscar->itemData(i).toInt()); });
    connect(ComboTipo, &QComboBox::activated, this, [this](int i) {
        if (!m_dis->Active() || m_dis->IsEmpty())
            return;
        try {
            // A design already being edited or inserted needs no Edit. On a master, Edit runs
            // BeforeEdit, which throws Abort.
            if (m_dis->State() == db::DatasetState::Browse)
                m_dis->Edit();
            m_dis->FieldByName(QStringLiteral("IDTipo")).SetAsInteger(i + 1);
        } catch (const db::Abort &) {
            // The combo already shows the refused choice, so it is put back to the stored type.
            muestraTipo();
        }
    });
    // The Alt shortcuts move between designs, and only once the pending-edit prompt lets them; a
    // refusal leaves the current design where it is.
    const auto mueve = [this](QKeySequence k, std::function<void()> f) {
        connect(new QShortcut(k, this), &QShortcut::activated, this, [this, f] {
            if (PreguntaGuardar(*m_dis))
                f();
        });
    };
    mueve(QKeySequence(Qt::ALT | Qt::Key_PageUp), [this] { m_dis->Prior(); });
    mueve(QKeySequence(Qt::ALT | Qt::Key_PageDown), [this] { m_dis->Next(); });
    mueve(QKeySequence(Qt::ALT | Qt::Key_Home), [this] { m_dis->First(); });
    mueve(QKeySequence(Qt::ALT | Qt::Key_End), [this] { m_dis->Last(); });

    // The design table opens first because the lines depend on its current Codigo.
    m_dis->Open();
    m_lin->Open();
    DBGridLin->setColumns({{QStringLiteral("Orden"), QStringLiteral("Orden"), 50},
                           {QStringLiteral("Grupo"), QStringLiteral("Grupo"), 60},
                           {t.lado, t.lado, 35},
                           {QStringLiteral("Titulo"), QStringLiteral("Título"), 320},
                           {QStringLiteral("Formula"), QStringLiteral("Fórmula"), 260}});
    CargaBuscar();
    muestraTipo();
    resize(820, 560);
}

// The members, data sources included, are destroyed before the QDialog base deletes its child
// controls. Detaching the controls first keeps them from holding pointers to sources that are
// gone.
TFormConBalance::~TFormConBalance()
{
    DBGridLin->setDataSource(nullptr);
    EditTitulo->setDataSource(nullptr);
    MemoNota->setDataSource(nullptr);
    m_lin->Close();
    m_dis->Close();
}

// False with no design at hand, and also during an insert, so that the fields of a new design can
// be filled in.
bool TFormConBalance::maestro() const
{
    return m_dis->Active() && !m_dis->IsEmpty() && m_dis->State() != db::DatasetState::Insert &&
           m_dis->FieldByName(QStringLiteral("Maestro")).AsBoolean();
}

void TFormConBalance::muestraTipo()
{
    const int i = m_dis->Active() && !m_dis->IsEmpty()
                      ? m_dis->FieldByName(QStringLiteral("IDTipo")).AsInteger()
                      : 0;
    // Type 3 selects index 2; 0 or a value outside 1 to 3 leaves the combo with nothing selected.
    ComboTipo->setCurrentIndex(i >= 1 && i <= 3 ? i - 1 : -1);
}

// The list is a copy taken from the database, so it must be loaded again after a design is saved,
// deleted or duplicated. Each Codigo is kept as item data because titles can repeat.
void TFormConBalance::CargaBuscar()
{
    ComboBuscar->clear();
    for (const auto &f : DApp->Base()
                             .select(QStringLiteral("SELECT Codigo, Titulo FROM %1 ORDER BY Titulo")
                                         .arg(Tablas(m_tipo).diseno))
                             .rows)
        ComboBuscar->addItem(f[1].toString(), f[0]);
}

// When the prompt refuses, the design stays as it is and the focus goes to the button that saves
// it.
void TFormConBalance::Situa(int codigo)
{
    if (!PreguntaGuardar(*m_dis)) {
        BitBtnArchivar->setFocus();
        return;
    }
    m_dis->Locate(QStringLiteral("Codigo"), codigo);
    muestraTipo();
}

// Works on the stored lines of the current design: reads them in their final order, then corrects
// the numbers. It writes with SQL and not through m_lin, since a Post there would run AfterPost
// and call this method again.
void TFormConBalance::Renumera(int primero)
{
    const TablasBalance &t = Tablas(m_tipo);
    const int codigo = m_dis->FieldByName(QStringLiteral("Codigo")).AsInteger();
    db::Database &base = DApp->Base();
    // The CASE only matters among equal orders, where primero comes first; other ties are settled
    // by Codigo, which keeps the result the same from one run to the next.
    const db::ResultSet r = base.select(
        QStringLiteral("SELECT Codigo, Orden FROM %1 WHERE %2 = :d ORDER BY Orden, CASE WHEN "
                       "Codigo = :p THEN 0 ELSE 1 END, Codigo")
            .arg(t.lineas, t.enlace),
        {{":d", codigo}, {":p", primero}});
    db::Transaction tr(base);
    // Row i must have order i + 1, and rows that already do are not written. Orders 1, 3, 4 need
    // two updates, to 2 and 3.
    for (int i = 0; i < r.rows.size(); ++i)
        if (r.rows[i][1].toInt() != i + 1)
            base.exec(QStringLiteral("UPDATE %1 SET Orden = :o WHERE Codigo = :c").arg(t.lineas),
                      {{":o", i + 1}, {":c", r.rows[i][0]}});
    tr.commit();
    // The table does not see the SQL updates by itself; the refresh brings in the new orders.
    m_lin->Refresh();
}

void TFormConBalance::Nuevo()
{
    if (!PreguntaGuardar(*m_dis))
        return;
    m_dis->Append();
    // Shows the type that OnNewRecord has just given to the new design.
    muestraTipo();
    EditTitulo->setFocus();
}

void TFormConBalance::Archivar()
{
    // Post is called only with an edit or insert pending; the list is reloaded in either case, as
    // the title may have changed.
    if (m_dis->State() != db::DatasetState::Browse)
        m_dis->Post();
    CargaBuscar();
    ui::info(QStringLiteral("Balance archivado."), this);
}

// Removes the design and its lines directly in the database, after one question for the whole
// design.
void TFormConBalance::Eliminar()
{
    if (!m_dis->Active() || m_dis->IsEmpty())
        return;
    if (maestro()) {
        ui::error(kMaestro, this);
        return;
    }
    if (!ui::confirm(QStringLiteral("¿Eliminar balance?"), this))
        return;
    if (m_dis->State() != db::DatasetState::Browse)
        m_dis->Cancel();
    const TablasBalance &t = Tablas(m_tipo);
    const int codigo = m_dis->FieldByName(QStringLiteral("Codigo")).AsInteger();
    db::Database &base = DApp->Base();
    {
        // The SQL runs none of the handlers of m_lin, so there is no question or renumbering for
        // each line. The lines go before their design, and both deletions are committed together.
        db::Transaction tr(base);
        base.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = :d").arg(t.lineas, t.enlace),
                  {{":d", codigo}});
        base.exec(QStringLiteral("DELETE FROM %1 WHERE Codigo = :d").arg(t.diseno),
                  {{":d", codigo}});
        tr.commit();
    }
    // Both tables may still hold the deleted rows until they are refreshed.
    m_dis->Refresh();
    m_lin->Refresh();
    CargaBuscar();
    muestraTipo();
    ui::info(QStringLiteral("Balance eliminado."), this);
}

// Makes an editable copy of the current design, masters included: this is the way to adapt a
// master. The pending-edit prompt comes first because the lines are copied from the database, not
// from the screen.
void TFormConBalance::Duplicar()
{
    if (!PreguntaGuardar(*m_dis))
        return;
    if (!m_dis->Active() || m_dis->IsEmpty()) {
        ui::error(QStringLiteral("No se ha encontrado balance a duplicar."), this);
        return;
    }
    if (!ui::confirm(QStringLiteral("¿Duplicar balance?"), this))
        return;
    const TablasBalance &t = Tablas(m_tipo);
    const int origen = m_dis->FieldByName(QStringLiteral("Codigo")).AsInteger();
    db::Database &base = DApp->Base();
    qint64 nuevo = 0;
    {
        db::Transaction tr(base);
        // Maestro is set to false whatever the source has. The title is a fixed text, so several
        // copies share it until the user renames them; the note and the type are carried over.
        base.exec(
            QStringLiteral("INSERT INTO %1 (Titulo, Nota, IDTipo, Maestro) VALUES (:t, :n, "
                           ":i, :m)")
                .arg(t.diseno),
            {{":t", sit(m_tipo) ? QStringLiteral("Balance de situación duplicado")
                                : QStringLiteral("Balance de pérdidas y ganancias duplicado")},
             {":n", m_dis->FieldByName(QStringLiteral("Nota")).Value()},
             {":i", m_dis->FieldByName(QStringLiteral("IDTipo")).AsInteger()},
             {":m", false}});
        // Must be read before the lines are inserted, as those inserts would replace the last id.
        nuevo = base.lastInsertId();
        // Copies every line under the new code with the same Orden, so the copy needs no
        // renumbering. Valor and ValorN start at 0, as in a line typed by hand.
        base.exec(QStringLiteral("INSERT INTO %1 (%2, Orden, Grupo, %3, Titulo, Formula, Valor, "
                                 "ValorN) SELECT :n, Orden, Grupo, %3, Titulo, Formula, 0, 0 FROM "
                                 "%1 WHERE %2 = :o")
                      .arg(t.lineas, t.enlace, t.lado),
                  {{":n", nuevo}, {":o", origen}});
        tr.commit();
    }
    // The refresh has to come before Locate, since the new design was inserted behind the table's
    // back.
    m_dis->Refresh();
    m_dis->Locate(QStringLiteral("Codigo"), nuevo);
    m_lin->Refresh();
    CargaBuscar();
    muestraTipo();
    ui::info(QStringLiteral("Balance duplicado correctamente."), this);
}

void TFormConBalance::Imprimir()
{
    if (!PreguntaGuardar(*m_dis))
        return;
    // With no current design the code is 0, which the report takes as no filter by design.
    const int codigo = m_dis->Active() && !m_dis->IsEmpty()
                           ? m_dis->FieldByName(QStringLiteral("Codigo")).AsInteger()
                           : 0;
    TFormConBalImprimir f(m_tipo, codigo, this);
    ui::EjecutaModal(f);
}

// Qt also brings Escape and the window's own close button here, so no way of closing the dialog by
// hand skips the prompt.
void TFormConBalance::reject()
{
    if (!PreguntaGuardar(*m_dis))
        return;
    QDialog::reject();
}

// Loads all rows into memory first, with the side already turned into its heading, and then lays
// out the bands over them. The two groups and the detail band take their fields from m_filas.
TQRConBalFic::TQRConBalFic(TipoBalance tipo, int codigo, bool porTitulo)
    : m_filas(QStringList{"Diseno", "DTitulo", "LadoTxt", "Grupo", "Titulo", "Formula"})
{
    const bool s = sit(tipo);
    const TablasBalance &t = Tablas(tipo);
    name = s ? QStringLiteral("TQRConSitFic") : QStringLiteral("TQRConPerGanFic");
    title = s ? QStringLiteral("Ficha configuración balance de situación")
              : QStringLiteral("Ficha configuración balance de pérdidas y ganancias");
    description = QStringList{QStringLiteral("Ficha")};
    // Two columns with a gap of 6 across the 190 of the header line leave (190 - 6) / 2 = 92 for
    // each, the width the detail band fills.
    page.columns = 2;
    page.columnSpacing = 6;
    // The join leaves out designs that have no lines. Table and field names go in through arg
    // because they cannot be bound as parameters; the code is bound.
    QString sql = QStringLiteral("SELECT d.Codigo, d.Titulo, l.%1, l.Grupo, l.Titulo, l.Formula "
                                 "FROM %2 d, %3 l WHERE l.%4 = d.Codigo")
                      .arg(t.lado, t.diseno, t.lineas, t.enlace);
    db::Params p;
    if (codigo != 0) {
        sql += QStringLiteral(" AND d.Codigo = :c");
        p.append({QStringLiteral(":c"), codigo});
    }
    // Codigo follows the title so that designs with equal titles, such as two fresh duplicates, do
    // not mix their lines under the Diseno group.
    sql += porTitulo ? QStringLiteral(" ORDER BY d.Titulo, d.Codigo, l.Orden, l.Codigo")
                     : QStringLiteral(" ORDER BY d.Codigo, l.Orden, l.Codigo");
    for (const auto &f : DApp->Base().select(sql, p).rows) {
        // Only the first side is tested: anything other than "A" prints as PASIVO, and in profit
        // and loss anything other than "D" prints as HABER.
        const bool primero = f[2].toString() == (s ? QLatin1String("A") : QLatin1String("D"));
        m_filas.addRow({f[0], f[1],
                        s ? (primero ? QStringLiteral("ACTIVO") : QStringLiteral("PASIVO"))
                          : (primero ? QStringLiteral("DEBE") : QStringLiteral("HABER")),
                        f[3], f[4], f[5]});
    }
    setDataSet(&m_filas);
    report::Band &ph = addBand(report::BandType::PageHeader, 26, QStringLiteral("PageHeaderBand"));
    ph.label(0, 0, 120, 6, NombreComercial.isEmpty() ? NombreTitular : NombreComercial)
        .named(QStringLiteral("QRLabelEmp"))
        .bold()
        .size(12);
    ph.label(0, 7, 120, 4, NombreTitular).named(QStringLiteral("QRLabelLicTit"));
    ph.label(0, 15, 130, 6,
             s ? QStringLiteral("Coniguración balance de situación")
               : QStringLiteral("Coniguración balance de pérdidas y ganancias"))
        .bold()
        .size(11);
    ph.sysData(150, 15, 40, 5, report::SysDataKind::Date).right();
    ph.beforePrint = [this](report::Band &) {
        RellenaCabecera(*this);
        return true;
    };
    ph.hline(0, 24, 190);
    // Grouped by code but headed by title, so two designs with the same title still get a heading
    // each.
    report::Band &g = addGroup(QStringLiteral("Diseno"), 7, 0, QStringLiteral("GroupHeaderDis"));
    g.field(0, 1, 90, 5, QStringLiteral("DTitulo")).bold().size(9);
    report::Band &gl = addGroup(QStringLiteral("LadoTxt"), 5, 0, QStringLiteral("GroupHeaderLado"));
    gl.field(0, 0.5, 40, 4, QStringLiteral("LadoTxt")).bold().size(8);
    report::Band &d = addBand(report::BandType::Detail, 3.8, QStringLiteral("DetailBand"));
    d.field(0, 0, 22, 3.8, QStringLiteral("Formula")).size(7);
    d.field(23, 0, 10, 3.8, QStringLiteral("Grupo")).size(7);
    // Four labels for the same title, one for each indent. They start at 34, 42, 50 and 58 and
    // narrow by 8 each time, so all end at 92, the column's edge.
    for (int paso = 0; paso <= 3; ++paso)
        d.label(34 + 8 * paso, 0, 58 - 8 * paso, 3.8, QString())
            .named(QStringLiteral("Titulo%1").arg(paso))
            .size(7);
    // Holds the indent step and whether the title is bold. It is shared so that it outlives the
    // constructor and carries over from one row to the next.
    auto estilo = std::make_shared<std::pair<int, bool>>(0, true);
    d.beforePrint = [this, s, estilo](report::Band &b) {
        const QString g = m_filas.value(QStringLiteral("Grupo")).toString();
        const int n = int(g.size());
        // The length of Grupo sets the indent. Two characters, or a leading 0 at any length, give
        // step 0 in bold. On the balance sheet 4 to 6 characters give steps 1 to 3, so "1234" is
        // step 1; in profit and loss 3 to 5 do, so "1234" is step 2. Any other length keeps the
        // style of the row before.
        if (n == 2 || g.startsWith(QLatin1Char('0')))
            *estilo = {0, true};
        else if (s && n >= 4 && n <= 6)
            *estilo = {n - 3, false};
        else if (!s && n >= 3 && n <= 5)
            *estilo = {n - 2, false};
        // All four labels are set for each row, because the band is reused and would otherwise
        // keep the visibility of the previous row.
        for (int paso = 0; paso <= 3; ++paso) {
            report::Element *e = b.find(QStringLiteral("Titulo%1").arg(paso));
            e->setVisible(paso == estilo->first);
            e->setCaption(m_filas.value(QStringLiteral("Titulo")).toString());
            e->bold(estilo->second);
        }
        return true;
    };
    report::Band &pf = addBand(report::BandType::PageFooter, 6, QStringLiteral("PageFooterBand"));
    pf.sysData(150, 1, 40, 4, report::SysDataKind::PageNumber)
        .prefix(QStringLiteral("Página "))
        .right();
}

// Keeps the code of the design that was current when it was opened; the choices are read only when
// a button is pressed.
TFormConBalImprimir::TFormConBalImprimir(TipoBalance tipo, int codigo, QWidget *owner)
    : QDialog(owner), m_tipo(tipo), m_codigo(codigo)
{
    setObjectName(sit(tipo) ? QStringLiteral("FormConSitImprimir")
                            : QStringLiteral("FormConPerGanImprimir"));
    setWindowTitle(sit(tipo) ? QStringLiteral("Conf. balance de situación · Imprimir")
                             : QStringLiteral("Conf. balance de pérdidas y ganacias · Imprimir"));
    auto *l = new QGridLayout(this);
    ComboBoxInf = new QComboBox(this);
    ComboBoxInf->addItem(QStringLiteral("Ficha"));
    ComboBoxOrd = new QComboBox(this);
    ComboBoxOrd->addItems({QStringLiteral("Nº Bal."), QStringLiteral("Título")});
    CheckBoxTodo = new QCheckBox(QStringLiteral("Imprimir &todo"), this);
    l->addWidget(new QLabel(QStringLiteral("Informe"), this), 0, 0);
    l->addWidget(ComboBoxInf, 0, 1);
    l->addWidget(new QLabel(QStringLiteral("Ordenado"), this), 1, 0);
    l->addWidget(ComboBoxOrd, 1, 1);
    l->addWidget(CheckBoxTodo, 2, 1);
    auto *b = new QHBoxLayout;
    BitBtnImprimir = new QPushButton(QStringLiteral("&Impr."), this);
    BitBtnPrev = new QPushButton(QStringLiteral("Pre&v."), this);
    BitBtnCerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    b->addWidget(BitBtnImprimir);
    b->addWidget(BitBtnPrev);
    b->addStretch();
    b->addWidget(BitBtnCerrar);
    l->addLayout(b, 3, 0, 1, 2);
    // Builds the report anew so that the order and the tick box count as they stand now.
    // Cancelling the printer setup leaves the dialog open; printing closes it.
    connect(BitBtnImprimir, &QPushButton::clicked, this, [this] {
        auto r = Informe();
        r->prepare();
        auto impresora = ImpresoraDe(*r);
        if (!impresora->printSetup(this))
            return;
        impresora->print();
        accept();
    });
    // The dialog stays open after the preview, so the user can change the choices or go on to
    // print.
    connect(BitBtnPrev, &QPushButton::clicked, this, [this] {
        auto r = Informe();
        r->prepare();
        Previsualiza(ImpresoraDe(*r));
    });
    connect(BitBtnCerrar, &QPushButton::clicked, this, &QDialog::reject);
}

std::unique_ptr<TQRConBalFic> TFormConBalImprimir::Informe() const
{
    return std::make_unique<TQRConBalFic>(m_tipo, CheckBoxTodo->isChecked() ? 0 : m_codigo,
                                          ComboBoxOrd->currentIndex() == 1);
}

// The window lives on the stack, so its tables are closed as soon as the modal run ends.
void AbreConSit(QWidget *owner)
{
    TFormConBalance f(TipoBalance::Situacion, owner);
    ui::EjecutaModal(f);
}

void AbreConPG(QWidget *owner)
{
    TFormConBalance f(TipoBalance::PerdidaGanancia, owner);
    ui::EjecutaModal(f);
}

namespace {
// These objects exist only for what their constructors do when the program starts: tie an action
// name to the function that opens its window, with the host's window as owner. Nothing else here
// refers to them.
RegistroAccion regSit("ActionConBalConSiaution", [](TAnfitrion &f) { AbreConSit(f.Ventana()); });
RegistroAccion regPg("ActionConBalConPerGanancia", [](TAnfitrion &f) { AbreConPG(f.Ventana()); });
} // namespace

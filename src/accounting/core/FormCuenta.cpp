/*
 * Browses the rows of Cuenta that have Aux false, shows one on a card and prints their list. Grid
 * and card share one DataSource over the window's table, so the card works on the current record.
 * FrameBotVer gets the makers of the card and of the report. The card takes its mode from the
 * dataset's state when it is built, so an edit or insert has to begin before that. A registered
 * action opens the window modally.
 */
#include "accounting/core/FormCuenta.h"

#include "accounting/books/CntEnviar.h"
#include "accounting/core/DCnt.h"
#include "core/Acciones.h"
#include "core/Configuracion.h"
#include "core/Ejercicio.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"
#include "platform/report/DatasetRows.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "ui/FrameBotVer.h"
#include "ui/FrameBusHor.h"
#include "ui/Modal.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFormCuenta::TFormCuenta(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Cuentas"));
    m_mas = std::make_unique<db::Table>(db::Database::byName(QStringLiteral("DBEMP")),
                                        QStringLiteral("Cuenta"));
    m_mas->SetFilter(QStringLiteral("not Aux"));
    m_mas->SetFiltered(true);
    // A new row gets Aux false, or the filter above would hide it once posted.
    m_mas->OnNewRecord = [](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("Aux")).SetAsBoolean(false);
    };
    // Set up before Open, and only when the table has a database to pass on.
    if (db::Database *libros = m_mas->database())
        GuardaCuentasEjercicio(*m_mas, *libros);
    m_fuente = new db::DataSource(m_mas.get(), this);
    // Typing in a bound control does not start an edit; the dataset has to be put in that state
    // first.
    m_fuente->SetAutoEdit(false);

    auto *lay = new QHBoxLayout(this);
    auto *izq = new QVBoxLayout;
    FrameBusHor = new TFrameBusHor;
    DBGridMas = new ui::DBGrid(m_fuente);
    DBGridMas->setColumns({{QStringLiteral("Cuenta"), QStringLiteral("Cuenta"), 90},
                           {QStringLiteral("Titulo"), QStringLiteral("Título"), 320}});
    izq->addWidget(FrameBusHor);
    izq->addWidget(DBGridMas, 1);
    lay->addLayout(izq, 1);
    FrameBotVer = new TFrameBotVer;
    lay->addWidget(FrameBotVer);
    connect(DBGridMas, &ui::DBGrid::activated, FrameBotVer, &TFrameBotVer::Mostrar);

    ui::guarded(this, [&] {
        m_mas->Open();
        m_mas->FieldByName(QStringLiteral("Titulo")).SetDisplayLabel(QStringLiteral("Título"));
    });
    if (DCnt)
        ++DCnt->VentanasAbiertas;
    FrameBusHor->Configura(m_mas.get(), {QStringLiteral("Cuenta"), QStringLiteral("Titulo")});
    // The report's maker holds the bare table pointer, which lasts as long as this window owns the
    // table.
    db::Table *mas = m_mas.get();
    FrameBotVer->Configura(
        m_fuente, [this](QWidget *owner) { return new TFormCueFicha(owner, m_fuente); },
        QStringLiteral("Cuenta"), 75,
        {report::ReportClass{QStringLiteral("TQRCueLis"), [mas] {
                                 return std::unique_ptr<report::Report>(new TQRCueLis(*mas));
                             }}});
    resize(560, 420);
}

TFormCuenta::~TFormCuenta()
{
    // The grid and the source are Qt children, deleted after the members and so after m_mas; the
    // grid lets go of the source first so that it does not follow the table as it closes.
    DBGridMas->setDataSource(nullptr);
    m_mas->Close();
    if (DCnt)
        --DCnt->VentanasAbiertas;
}

TFormCueFicha::TFormCueFicha(QWidget *owner, db::DataSource *fuente)
    : QDialog(owner), m_fuente(fuente)
{
    setWindowTitle(QStringLiteral("Ficha"));
    auto *lay = new QVBoxLayout(this);
    auto *tabs = new QTabWidget;
    auto *general = new QWidget;
    auto *f = new QFormLayout(general);
    DBEditCuenta = new ui::DBEdit(fuente, QStringLiteral("Cuenta"));
    DBEditCuenta->setInputMask(QStringLiteral("99999;_"));
    DBEditTitulo = new ui::DBEdit(fuente, QStringLiteral("Titulo"));
    f->addRow(QStringLiteral("Cuenta"), DBEditCuenta);
    f->addRow(QStringLiteral("Título"), DBEditTitulo);
    tabs->addTab(general, QStringLiteral("&General"));
    lay->addWidget(tabs);
    auto *b = new QHBoxLayout;
    ButtonCancelar = new QPushButton(QStringLiteral("Ca&ncelar"));
    ButtonArchivar = new QPushButton(QStringLiteral("&Archivar"));
    ButtonCerrar = new QPushButton(QStringLiteral("&Cerrar"));
    b->addStretch();
    b->addWidget(ButtonCancelar);
    b->addWidget(ButtonArchivar);
    b->addWidget(ButtonCerrar);
    lay->addLayout(b);
    db::Dataset *ds = fuente->dataset();
    // Only shown: nothing to save or cancel.
    const bool editando = ds && ds->Editing();
    ButtonCancelar->setVisible(editando);
    ButtonArchivar->setVisible(editando);
    for (ui::DBEdit *e : {DBEditCuenta, DBEditTitulo})
        e->setFieldReadOnly(!editando);
    // Checks and posts; if either throws, the card stays open. On success it calls QDialog::done
    // itself, since the override is for closing with an edit pending.
    connect(ButtonArchivar, &QPushButton::clicked, this, [this] {
        db::Dataset *d = m_fuente->dataset();
        if (ui::guarded(this, [&] {
                // What is typed in the box with the focus is the record's before it is checked
                // (its letter and a click leave the focus where it is).
                emit m_fuente->updateRecord();
                // Both fields are needed, and spaces alone count as missing; the first letter of
                // the name picks the word in the message.
                for (const char *c : {"Cuenta", "Titulo"})
                    if (d->FieldByName(QString::fromLatin1(c)).AsString().trimmed().isEmpty())
                        throw db::Error(QStringLiteral("Falta indicar %1.")
                                            .arg(c[0] == 'C' ? QStringLiteral("cuenta")
                                                             : QStringLiteral("título")));
                d->Post();
            }))
            QDialog::done(QDialog::Accepted);
    });
    connect(ButtonCancelar, &QPushButton::clicked, this, [this] {
        m_fuente->dataset()->Cancel();
        QDialog::done(QDialog::Rejected);
    });
    connect(ButtonCerrar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    resize(420, 160);
}

void TFormCueFicha::done(int r)
{
    db::Dataset *ds = m_fuente->dataset();
    // Escape and the window's close box end here too, through reject. Without a pending edit there
    // is nothing to ask.
    if (!ds || !ds->Editing()) {
        QDialog::done(r);
        return;
    }
    const bool nuevo = ds->State() == db::DatasetState::Insert;
    const QString sangria(8, QLatin1Char(' '));
    const QString texto =
        (nuevo ? QStringLiteral("Registro nuevo, pulse")
               : QStringLiteral("Registro modificado, pulse")) +
        QStringLiteral("\r\n") + sangria + QStringLiteral("Si. Para cerrar y guardar.") +
        QStringLiteral("\r\n") + sangria +
        (nuevo ? QStringLiteral("No. Para cerrar y cancelar nuevo registro.")
               : QStringLiteral("No. Para cerrar y abandonar modificaciones.")) +
        QStringLiteral("\r\n") + sangria + QStringLiteral("Cancelar. Para volver a la ficha.");
    const int respuesta =
        ui::message(ui::Icon::Question, texto, ui::Yes | ui::No | ui::Cancel, this);
    if (respuesta == ui::Yes) {
        // Saving goes through the button's own check, so a missing field keeps the card open. The
        // third answer, Cancel, does nothing and also leaves it open.
        ButtonArchivar->click();
    } else if (respuesta == ui::No) {
        ds->Cancel();
        QDialog::done(QDialog::Rejected);
    }
}

TQRCueLis::TQRCueLis(db::Table &cuentas) : m_filas(QStringList{"Cuenta", "Titulo"})
{
    name = QStringLiteral("TQRCueLis");
    title = QStringLiteral("Listado cuentas");
    // The rows are copied into the report's own set, so printing walks the copy and not the table
    // behind the grid.
    report::DatasetRows(cuentas).copyRowsTo(m_filas);
    setDataSet(&m_filas);
    report::Band &t = CabeceraInformeContable(*this, 24, QStringLiteral("Cuentas"));
    t.label(0, 17, 30, 5, QStringLiteral("Cuenta")).bold();
    t.label(32, 17, 158, 5, QStringLiteral("Título")).bold();
    t.hline(0, 23, 190);
    // The fields repeat the left edges and widths of the headings; 32 plus 158 gives the 190 of
    // the lines.
    report::Band &d = addBand(report::BandType::Detail, 5, QStringLiteral("DetailBand"));
    d.field(0, 0, 30, 5, QStringLiteral("Cuenta"));
    d.field(32, 0, 158, 5, QStringLiteral("Titulo"));
    report::Band &pf = addBand(report::BandType::PageFooter, 12, QStringLiteral("PageFooterBand"));
    pf.hline(0, 0.5, 190);
    pf.label(0, 1, 20, 5, QStringLiteral("Selección")).bold();
    pf.label(22, 1, 168, 5, QString()).named(QStringLiteral("QRLabelSel"));
    pf.label(0, 6, 20, 5, QStringLiteral("Comentario")).bold();
    pf.label(22, 6, 168, 5, QString()).named(QStringLiteral("QRLabelCom"));
}

void VentanaCuentas()
{
    std::unique_ptr<TFormCuenta> w;
    // If the constructor throws, w stays null and there is nothing to show. Otherwise the window
    // is destroyed when this function returns, which closes the table.
    if (!ui::guarded(nullptr, [&] { w = std::make_unique<TFormCuenta>(); }))
        return;
    ui::EjecutaModal(*w);
}

namespace {
// Constructing this object registers the action as the program loads; the host argument is not
// needed.
RegistroAccion regAccion("ActionConCuenta", [](TAnfitrion &) { VentanaCuentas(); });
} // namespace

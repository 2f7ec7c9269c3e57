/*
 * Maintains templates for journal entries and applies them to an entry that is open in its own
 * window. The main window edits a header table and its detail lines, and a modal dialog edits one
 * line through the same data source, so both work on the same current record. Each part of a line
 * has a one-letter option that says where its value comes from. When a template is applied, its
 * lines are read in code order and turned one by one into journal lines; a line with a variable
 * part stops at a second dialog for the user to complete. Later lines can build on earlier ones,
 * through the previous line's values or through formulas over the amounts generated so far.
 */
#include "accounting/core/FormAsiPredefinido.h"

#include "accounting/core/FormAsiento.h"
#include "accounting/core/Subcuentas.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/Ejercicio.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "ui/BarraBusqueda.h"
#include "ui/Modal.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// A QPointer turns null by itself when the window is destroyed, which happens on closing because
// the constructor sets WA_DeleteOnClose.
QPointer<TFormAsiPredefinido> FormAsiPredefinido;

namespace {

// The area passed to the permission checks, together with 1 for inserting, 2 for editing and 3 for
// deleting.
constexpr int kArea = 93;

// Latin-1 is enough for field names and option letters. Labels with accents must go through
// QStringLiteral or fromUtf8, or they would show wrong characters.
QString c(const char *s)
{
    return QString::fromLatin1(s);
}

// "&Arch." and "&Cerrar" at the right of a dialog's bottom row.
QHBoxLayout *botonesArchivar(QPushButton *&archivar, QPushButton *&cerrar)
{
    // Nothing here has a parent yet. The caller must add the layout to the dialog's own layout,
    // which then makes the dialog the owner of both buttons.
    auto *b = new QHBoxLayout;
    archivar = new QPushButton(QStringLiteral("&Arch."));
    cerrar = new QPushButton(QStringLiteral("&Cerrar"));
    b->addStretch();
    b->addWidget(archivar);
    b->addWidget(cerrar);
    return b;
}

} // namespace

// The order matters: tables and data sources first, then the handlers, then the widgets bound to
// those sources, and only then are the tables opened. The "DBEMP" connection must already exist,
// since the pointer is dereferenced without a check.
TFormAsiPredefinido::TFormAsiPredefinido(QWidget *parent)
    : TFormNavegable(parent), m_libros(*db::Database::byName(QStringLiteral("DBEMP")))
{
    setObjectName(QStringLiteral("FormAsiPredefinido"));
    setWindowTitle(QStringLiteral("Asientos predefinidos"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_pre = std::make_unique<db::Table>(&m_libros, c("AsiPre"));
    m_dsPre = new db::DataSource(m_pre.get(), this);
    setMaestro(m_pre.get());
    m_preD = std::make_unique<db::Table>(&m_libros, c("AsiPreD"));
    // The index starts with the linking field, as the master link below needs, and then keeps the
    // lines in code order, the same order in which a template is applied.
    m_preD->SetIndexFieldNames(QStringLiteral("AsiPre;Codigo"));
    m_preD->SetMasterSource(m_dsPre, c("Codigo"), c("AsiPre"));
    m_dsPreD = new db::DataSource(m_preD.get(), this);

    // The permission checks hang on the table events, so they hold for every path that inserts or
    // edits a header through this table, not just for the buttons.
    m_pre->BeforeInsert = [](db::Dataset &) {
        if (!Autorizado(kArea, 1))
            throw db::Abort{};
    };
    m_pre->BeforeEdit = [](db::Dataset &) {
        if (!Autorizado(kArea, 2))
            throw db::Abort{};
    };
    m_pre->BeforePost = [](db::Dataset &ds) {
        if (ds.FieldByName(c("Titulo")).AsString().isEmpty())
            throw db::Error(QStringLiteral("Falta indicar el título."));
    };
    m_preD->OnNewRecord = [this](db::Dataset &ds) {
        // With three lines shown the new one gets 4. Orden only numbers the line for the user;
        // applying a template sorts by Codigo.
        ds.FieldByName(c("Orden")).SetAsInteger(m_preD->DisplayRowCount() + 1);
        for (const char *n : {"TDoc", "TPar", "TDpt", "TPry"})
            ds.FieldByName(c(n)).SetAsString(c("N"));
        // A new line starts with a variable sub-account and amount, so applying it opens the
        // completion dialog unless these options are changed.
        ds.FieldByName(c("TCta")).SetAsString(c("V"));
        ds.FieldByName(c("TCon")).SetAsString(c("A"));
        ds.FieldByName(c("TImp")).SetAsString(c("V"));
    };
    // The sub-account and the counterpart take the shorthand and must exist.
    for (const char *n : {"Cta", "Partida"})
        m_preD->FieldByName(c(n)).OnSetText = [this](db::Field &f, const QString &t) {
            const QString v = CompletaSubcuenta(t, NivelSubcuentas());
            // An empty text skips the check, so that the sub-account or counterpart can be cleared
            // again.
            if (!v.isEmpty() && !ExisteCuenta(m_libros, v))
                throw db::Error(QStringLiteral("Subcuenta ") + v + QStringLiteral(" no existe."));
            f.SetAsString(v);
        };
    construye();
    m_pre->Open();
    m_preD->Open();
    resize(900, 520);
    // An empty table leads straight into a new template. TienePermiso is asked first, so that a
    // user without the right does not run into the refusal in BeforeInsert merely by opening the
    // window.
    ui::guarded(this, [this] {
        if (m_pre->IsEmpty() && TienePermiso(kArea, 1))
            Nuevo();
    });
}

TFormAsiPredefinido::~TFormAsiPredefinido()
{
    // The grids are child widgets and are destroyed by the base class, after the members that hold
    // the tables. They are detached here so that they do not reach a table that is already gone.
    GridLineas->setDataSource(nullptr);
    GridLista->setDataSource(nullptr);
    m_preD->Close();
    m_pre->Close();
}

void TFormAsiPredefinido::Nuevo()
{
    if (!PreguntaGuardar())
        return;
    // If BeforeInsert refuses, the exception leaves the page and the focus as they were.
    m_pre->Insert();
    Paginas->setCurrentIndex(0);
    EditTitulo->setFocus();
}

// Failures, such as an empty title, come out as exceptions; the result itself is always true. Only
// the header is posted here, as lines are posted by their own dialog.
bool TFormAsiPredefinido::Guardar()
{
    // Makes the bound controls hand over text still being typed; without it the Post below could
    // miss the last edit.
    emit m_dsPre->updateRecord();
    if (m_pre->Editing())
        m_pre->Post();
    return true;
}

void TFormAsiPredefinido::Eliminar()
{
    // A template that was never posted has nothing stored to delete, so cancelling the insert is
    // enough and no question is asked.
    if (m_pre->State() == db::DatasetState::Insert) {
        m_pre->Cancel();
        return;
    }
    if (m_pre->IsEmpty() || !Autorizado(kArea, 3) ||
        !ui::confirm(QStringLiteral("¿Eliminar predefinido?"), this))
        return;
    {
        // Lines and header go in one transaction, so that no lines are left without a header. The
        // lines go first, while the current record still supplies the Codigo they hang on.
        db::Transaction t(m_libros);
        m_libros.exec(QStringLiteral("DELETE FROM AsiPreD WHERE AsiPre = :p"),
                      {{QStringLiteral(":p"), m_pre->FieldByName(c("Codigo")).AsLargeInt()}});
        m_pre->Delete();
        t.commit();
    }
    // The lines were deleted by a direct statement, which the open detail table does not see by
    // itself.
    m_preD->Refresh();
    ui::info(QStringLiteral("Predefinido eliminado."), this);
}

void TFormAsiPredefinido::InsertarLinea()
{
    // A new predefined entry is saved first, then edited.
    if (m_pre->State() == db::DatasetState::Insert)
        Guardar();
    // After the save above the header is back in Browse, so a new template also passes through
    // Edit here, and with it through the check of permission 2.
    if (m_pre->State() == db::DatasetState::Browse)
        m_pre->Edit();
    // Append fills in the defaults of OnNewRecord and leaves the line in edit state, which is how
    // ModificarLinea accepts it even when it is the first one. If the dialog is closed without
    // filing, ModificarLinea cancels the line again.
    m_preD->Append();
    ModificarLinea();
}

void TFormAsiPredefinido::ModificarLinea()
{
    if (m_preD->IsEmpty() && !m_preD->Editing())
        return;
    if (!m_pre->Editing())
        m_pre->Edit();
    TFormAsiPreDetalle d(this, m_dsPreD);
    ui::EjecutaModal(d);
    // Filing posts the line, so a line still being edited at this point was abandoned, whichever
    // way the dialog was closed.
    if (m_preD->Editing())
        m_preD->Cancel();
}

void TFormAsiPredefinido::EliminarLinea()
{
    if (m_preD->IsEmpty() || !ui::confirm(QStringLiteral("¿Eliminar?"), this))
        return;
    // Deleting a line counts as editing the template: it needs permission 2, not the 3 that
    // deleting the whole template asks for. A refusal throws before the line is touched.
    if (!m_pre->Editing())
        m_pre->Edit();
    m_preD->Delete();
}

void TFormAsiPredefinido::construye()
{
    auto *v = new QVBoxLayout(this);
    Barra = new TBarraBusqueda(this, m_pre.get(),
                               {QStringLiteral("Nº Predefin."), QStringLiteral("Título")},
                               [this] { return PreguntaGuardar(); });
    // The index follows the order of the captions given above: 0 is the number, 1 the title.
    // Codigo is added to the title index to give equal titles a fixed order.
    Barra->alOrdenar = [this](int i) {
        m_pre->SetIndexFieldNames(i == 1 ? c("Titulo;Codigo") : c("Codigo"));
    };
    // The value searched must match the type of the first field in the current index. Text that is
    // not a number becomes 0 when searching by number.
    Barra->alBuscar = [this](const QString &t) {
        if (Barra->ComboOrden->currentIndex() == 1)
            m_pre->FindNearest({t});
        else
            m_pre->FindNearest({t.toInt()});
    };
    v->addWidget(Barra);
    Paginas = new QTabWidget;
    auto *ficha = new QWidget;
    auto *fv = new QVBoxLayout(ficha);
    auto *f = new QFormLayout;
    auto *numero = new ui::DBEdit(m_dsPre, c("Codigo"));
    numero->setFieldReadOnly(true);
    numero->setMaximumWidth(80);
    EditTitulo = new ui::DBEdit(m_dsPre, c("Titulo"));
    f->addRow(QStringLiteral("Pred. Nº"), numero);
    f->addRow(QStringLiteral("Título"), EditTitulo);
    fv->addLayout(f);
    GridLineas = new ui::DBGrid(m_dsPreD);
    // Each narrow "T" column shows the option letter for the value to its right. Department and
    // project have no column and are seen only in the line dialog.
    GridLineas->setColumns({{c("Orden"), QStringLiteral("Nº"), 40},
                            {c("TCta"), QStringLiteral("T"), 25},
                            {c("Cta"), QStringLiteral("Subcuenta"), 100},
                            {c("TCon"), QStringLiteral("T"), 25},
                            {c("Concepto"), QStringLiteral("Concepto"), 180},
                            {c("DH"), QStringLiteral("D/H"), 35},
                            {c("TImp"), QStringLiteral("T"), 25},
                            {c("Importe"), QStringLiteral("Importe"), 80},
                            {c("FImp"), QStringLiteral("F. Imp."), 110},
                            {c("TPar"), QStringLiteral("T"), 25},
                            {c("Partida"), QStringLiteral("C/partida"), 100},
                            {c("TDoc"), QStringLiteral("T"), 25},
                            {c("Doc"), QStringLiteral("Documento"), 80}});
    // Without this policy Qt would not send the customContextMenuRequested signal used below.
    GridLineas->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *menu = new QMenu(this);
    connect(menu->addAction(QStringLiteral("&Insertar")), &QAction::triggered, this,
            [this] { ui::guarded(this, [this] { InsertarLinea(); }); });
    connect(menu->addAction(QStringLiteral("&Modificar")), &QAction::triggered, this,
            [this] { ui::guarded(this, [this] { ModificarLinea(); }); });
    connect(menu->addAction(QStringLiteral("&Eliminar")), &QAction::triggered, this,
            [this] { ui::guarded(this, [this] { EliminarLinea(); }); });
    connect(GridLineas, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &p) { menu->popup(GridLineas->viewport()->mapToGlobal(p)); });
    fv->addWidget(GridLineas, 1);
    Paginas->addTab(ficha, QStringLiteral("&Ficha"));
    GridLista = new ui::DBGrid(m_dsPre);
    GridLista->setColumns({{c("Codigo"), QStringLiteral("Pred. Nº"), 80},
                           {c("Titulo"), QStringLiteral("Título"), 400},
                           {c("Enlace"), QStringLiteral("Enlace"), 80}});
    Paginas->addTab(GridLista, QStringLiteral("&Lista"));
    // Leaving for the list asks about unsaved changes, and a refusal goes back to the first page.
    // That switch fires this handler again with 0, which does nothing.
    connect(Paginas, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1 && !PreguntaGuardar())
            Paginas->setCurrentIndex(0);
    });
    v->addWidget(Paginas, 1);
    v->addLayout(BarraBotones(QStringLiteral("90600"), QStringLiteral("Predefinido archivado.")));
    BotonImprimir->setVisible(false); // predefined entries are not printed
    Barra->focoAlCancelar = BotonArchivar;
}

// ---- line editor ------------------------------------------------------------------------

TFormAsiPreDetalle::TFormAsiPreDetalle(QWidget *owner, db::DataSource *lineas)
    : QDialog(owner), m_fuente(lineas)
{
    setWindowTitle(QStringLiteral("Asiento predefinido detalle"));
    auto *v = new QVBoxLayout(this);
    auto *g = new QFormLayout;
    // Builds one row: a combo for the option and bound edits for the values that depend on it. The
    // option is written to the record by hand, because the combo is not a bound control. The
    // lambda keeps the pointer opcion, so callers must pass string literals.
    auto fila = [&](const char *rotulo, const char *opcion, const QStringList &codigos,
                    const char *pista, const QList<const char *> &campos) {
        auto *cb = new QComboBox;
        cb->addItems(codigos);
        cb->setToolTip(QString::fromUtf8(pista));
        auto *h = new QHBoxLayout;
        h->addWidget(cb);
        QList<QWidget *> valores;
        for (const char *campo : campos) {
            auto *e = new ui::DBEdit(lineas, c(campo));
            h->addWidget(e, 1);
            valores << e;
        }
        g->addRow(QString::fromUtf8(rotulo), h);
        const QString actual = lineas->dataset()->FieldByName(c(opcion)).AsString();
        // A stored code missing from the list gives -1, and qMax turns it into the first option.
        // The signal is connected only afterwards, so showing the stored option neither changes
        // the record nor runs habilita before the Combo members are assigned.
        cb->setCurrentIndex(qMax(0, codigos.indexOf(actual)));
        connect(cb, &QComboBox::currentTextChanged, this, [this, opcion](const QString &t) {
            ui::guarded(this, [&] { m_fuente->dataset()->FieldByName(c(opcion)).SetAsString(t); });
            habilita();
        });
        // habilita walks these pairs and recognises each row by comparing its combo with the Combo
        // members, so a new row with its own rule needs a member as well.
        m_valores << qMakePair(cb, valores);
        return cb;
    };
    ComboCta = fila("Subcuenta", "TCta", {c("V"), c("F")}, "(V) Variable o (F) Fijo", {"Cta"});
    ComboCon =
        fila("Concepto", "TCon", {c("V"), c("A")}, "(V) Variable o (A) Anterior", {"Concepto"});
    // The side may stay empty here; when the template is applied, anything other than "D" is
    // treated as "H".
    auto *dh = new QComboBox;
    dh->addItems({QString(), c("D"), c("H")});
    dh->setCurrentText(lineas->dataset()->FieldByName(c("DH")).AsString());
    connect(dh, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        ui::guarded(this, [&] { m_fuente->dataset()->FieldByName(c("DH")).SetAsString(t); });
    });
    g->addRow(QStringLiteral("D/H"), dh);
    ComboImp = fila("Importe", "TImp", {c("V"), c("C"), c("F")},
                    "(V) Variable, (C) Cuadre del asiento,  (F) Fórmula", {"FImp"});
    ComboPar = fila("Contrapartida", "TPar", {c("N"), c("V"), c("F")},
                    "(N) Ninguna, (V) Variable o (F) Fijo", {"Partida"});
    const char *ninguno = "(N) Ninguno, (V) Variable, (F) Fijo o (A) Anterior";
    const QStringList cuatro = {c("N"), c("V"), c("F"), c("A")};
    ComboDoc = fila("Documento", "TDoc", cuatro, ninguno, {"Doc"});
    ComboDpt = fila("Departamento", "TDpt", cuatro, ninguno, {"Dpt"});
    ComboPry = fila("Proyecto", "TPry", cuatro, ninguno, {"Pry"});
    v->addLayout(g);
    v->addLayout(botonesArchivar(BotonArchivar, BotonCerrar));
    // The dialog closes only if the post succeeds. After an error it stays open with the line
    // still being edited, so the user can correct it.
    connect(BotonArchivar, &QPushButton::clicked, this, [this] {
        if (ui::guarded(this, [this] {
                emit m_fuente->updateRecord();
                if (m_fuente->dataset()->Editing())
                    m_fuente->dataset()->Post();
            }))
            accept();
    });
    connect(BotonCerrar, &QPushButton::clicked, this, [this] {
        if (m_fuente->dataset()->Editing())
            m_fuente->dataset()->Cancel();
        reject();
    });
    habilita();
}

// Runs once at the end of the constructor and again after each option change. Changing the
// document option from "F" to "N", for example, disables the Doc edit and empties its field.
void TFormAsiPreDetalle::habilita()
{
    // A value is typed only where its option needs one; otherwise it is emptied.
    for (const auto &[cb, valores] : m_valores) {
        const QString o = cb->currentText();
        // The sub-account row has no branch below, so its edit stays enabled for both "V" and "F".
        bool activo = true;
        if (cb == ComboCon)
            activo = o != QLatin1String("A");
        else if (cb == ComboImp)
            activo = o != QLatin1String("C");
        else if (cb == ComboPar)
            activo = o != QLatin1String("N");
        else if (cb == ComboDoc || cb == ComboDpt || cb == ComboPry)
            activo = o != QLatin1String("N") && o != QLatin1String("A");
        for (QWidget *w : valores) {
            w->setEnabled(activo);
            // The cast relies on fila putting nothing but DBEdit widgets in the list.
            auto *e = static_cast<ui::DBEdit *>(w);
            // A field is emptied only while the line is being edited, so merely opening the dialog
            // on a stored line does not change it.
            if (!activo && e->field() && !e->field()->IsNull() && m_fuente->dataset()->Editing())
                e->field()->Clear();
        }
    }
}

// ---- application ------------------------------------------------------------------------

TFormAsiDetPre::TFormAsiDetPre(QWidget *owner, db::DataSource *linea, bool debe, bool documento,
                               bool contrapartida, bool departamento, bool proyecto)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Asiento detalle predefinido"));
    auto *v = new QVBoxLayout(this);
    auto *f = new QFormLayout;
    // A disabled field is still shown, so the user sees what the template filled in without being
    // able to change it.
    auto campo = [&](const char *rotulo, const char *n, bool activo) {
        auto *e = new ui::DBEdit(linea, c(n));
        e->setEnabled(activo);
        f->addRow(QString::fromUtf8(rotulo), e);
    };
    campo("Subcuenta", "Cuenta", true);
    campo("Concepto", "Concepto", true);
    // Only one of the two amounts can be typed, the one on the side the template line gives.
    campo("Debe", "D", debe);
    campo("Haber", "H", !debe);
    campo("Contrapartida", "Contra", contrapartida);
    campo("Documento", "Doc", documento);
    campo("Departamento", "Dpto", departamento);
    campo("Proyecto", "Pyt", proyecto);
    v->addLayout(f);
    v->addLayout(botonesArchivar(BotonArchivar, BotonCerrar));
    connect(BotonArchivar, &QPushButton::clicked, this, [this, linea] {
        if (ui::guarded(this, [linea] {
                emit linea->updateRecord();
                linea->dataset()->Post();
            }))
            accept();
    });
    // Closing leaves the line in edit state; AplicaAsientoPredefinido cancels it when the dialog
    // is not accepted.
    connect(BotonCerrar, &QPushButton::clicked, this, &QDialog::reject);
}

// Adds the template's lines at the end of the entry open in ventana. An unknown code throws before
// anything is added. If the user cancels a dialog, the work stops there and the lines already
// posted stay in the table.
void AplicaAsientoPredefinido(TFormAsiento &ventana, db::Database &libros, int codigo)
{
    if (libros
            .scalar(QStringLiteral("SELECT COUNT(*) FROM AsiPre WHERE Codigo = :c"),
                    {{QStringLiteral(":c"), codigo}})
            .toInt() == 0)
        throw db::Error(QStringLiteral("Predefinido no encontrado."));
    // The columns are read by position below, for example v(6) for FImp and p.value(12) for Dpt,
    // so a change in this list must be carried over to those indexes.
    const db::ResultSet plantillas = libros.select(
        QStringLiteral("SELECT DH, TCta, Cta, TCon, Concepto, TImp, FImp, TPar, Partida, TDoc, "
                       "Doc, TDpt, Dpt, TPry, Pry FROM AsiPreD WHERE AsiPre = :c ORDER BY Codigo"),
        {{QStringLiteral(":c"), codigo}});
    db::Table &l = ventana.Ast();
    db::Table &a = ventana.Asi();
    std::vector<Money> importes; // the generated lines' amounts, for the formulas
    QString ultimaContra;
    for (const auto &p : plantillas.rows) {
        auto v = [&](int i) { return p.value(i).toString(); };
        const QString dh = v(0), tCta = v(1), tCon = v(3), tImp = v(5), tPar = v(7), tDoc = v(9),
                      tDpt = v(11), tPry = v(13);
        // The previous line's values, before the new line takes its defaults.
        QString docAnt;
        int dptAnt = 0, pryAnt = 0;
        if (!l.IsEmpty()) {
            // The last line can be one the entry already had, so option "A" works for the
            // template's first line too. In an entry without lines the values stay empty and 0.
            l.Last();
            docAnt = l.FieldByName(c("Doc")).AsString();
            dptAnt = l.FieldByName(c("Dpto")).AsInteger();
            pryAnt = l.FieldByName(c("Pyt")).AsInteger();
        }
        l.Append();
        auto f = [&](const char *n) -> db::Field & { return l.FieldByName(c(n)); };
        if (tCta == QLatin1String("F"))
            f("Cuenta").SetAsString(v(2));
        f("Concepto")
            .SetAsString(tCon == QLatin1String("A") ? a.FieldByName(c("Titulo")).AsString() : v(4));
        if (tImp == QLatin1String("F")) {
            const Money m = EvaluaFormula(v(6), [&](int n) {
                return n >= 1 && n <= int(importes.size()) ? importes[n - 1] : Money();
            });
            // The opposite side is set to zero explicitly, so the line carries an amount on one
            // side only. Options other than "F" leave both amounts as Append set them.
            f(dh == QLatin1String("D") ? "D" : "H").SetAsMoney(m);
            f(dh == QLatin1String("D") ? "H" : "D").SetAsMoney(Money());
        }
        if (tDoc == QLatin1String("A"))
            f("Doc").SetAsString(docAnt);
        else if (tDoc == QLatin1String("F"))
            f("Doc").SetAsString(v(10));
        if (tPar == QLatin1String("F"))
            f("Contra").SetAsString(v(8));
        if (tDpt == QLatin1String("F"))
            f("Dpto").SetAsInteger(p.value(12).toInt());
        else if (tDpt == QLatin1String("A"))
            f("Dpto").SetAsInteger(dptAnt);
        if (tPry == QLatin1String("F"))
            f("Pyt").SetAsInteger(p.value(14).toInt());
        else if (tPry == QLatin1String("A"))
            f("Pyt").SetAsInteger(pryAnt);
        // One "V" is enough to ask the user. Without any, the line is posted directly and no
        // dialog appears.
        const bool variable = tCta == QLatin1String("V") || tCon == QLatin1String("V") ||
                              tImp == QLatin1String("V") || tPar == QLatin1String("V") ||
                              tDoc == QLatin1String("V") || tDpt == QLatin1String("V") ||
                              tPry == QLatin1String("V");
        if (variable) {
            // Values that are fixed or taken from the previous line can still be changed here,
            // because only option "N" disables their edits.
            TFormAsiDetPre d(&ventana, ventana.FuenteLineas(), dh == QLatin1String("D"),
                             tDoc != QLatin1String("N"), tPar != QLatin1String("N"),
                             tDpt != QLatin1String("N"), tPry != QLatin1String("N"));
            if (ui::EjecutaModal(d) != QDialog::Accepted) {
                if (l.Editing())
                    l.Cancel();
                return;
            }
        } else {
            l.Post();
        }
        // Read back after posting, so an amount the user typed is what later formulas see. A line
        // with 0 in D and 50 in H adds 50; every line adds one element, which keeps the numbering
        // in step.
        const Money d = l.FieldByName(c("D")).AsMoney();
        importes.push_back(d != Money() ? d : l.FieldByName(c("H")).AsMoney());
        ultimaContra = l.FieldByName(c("Contra")).AsString();
    }
    // The counterpart of the last line is written by itself.
    if (!ultimaContra.isEmpty())
        ventana.NuevaLinea(false);
}

// Returns null when there is no host window, so callers must check the result before using it.
TFormAsiPredefinido *VentanaAsiPredefinidos()
{
    if (!AnfitrionActual())
        return nullptr;
    return AnfitrionActual()->AbreUnica(FormAsiPredefinido, [] { return new TFormAsiPredefinido; });
}

namespace {
// Constructed during static initialisation, which ties the action name to its handler without a
// call from elsewhere in this code. The handler ignores the host it receives and goes through
// AnfitrionActual().
RegistroAccion regAccion("ActionConAsiPredefinido", [](TAnfitrion &) { VentanaAsiPredefinidos(); });
} // namespace

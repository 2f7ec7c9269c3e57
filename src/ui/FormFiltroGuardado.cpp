/*
 * Lets the user keep named filters in a header table and a table of conditions, and turns the
 * chosen one into a predicate. SeleccionaFiltro runs the window; m_fil holds the header record,
 * whose edits wait until Archivar posts them, while conditions are written at once by SQL and read
 * back into m_det by abreCondiciones. filtroActual ties the two together, so that reload has to
 * follow whenever the current header changes. TFormFilDetalle edits a single condition and refuses
 * a value that does not suit its field. Filtrar reads the stored conditions again and checks them
 * before the window accepts.
 */
#include "ui/FormFiltroGuardado.h"

#include "core/DApp.h"
#include "core/Fechas.h"
#include "core/Registros.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/Modal.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// ---- The condition dialog ----------------------------------------------------------------

TFormFilDetalle::TFormFilDetalle(const DefinicionFiltro &def, const CondicionFiltro &c,
                                 bool primera, QWidget *parent)
    : QDialog(parent), m_def(def)
{
    setObjectName(QStringLiteral("FormFilDetalle"));
    setWindowTitle(QStringLiteral("Detalle filtro"));
    auto *form = new QFormLayout;
    ComboBoxOp = new QComboBox;
    ComboBoxOp->setObjectName(QStringLiteral("ComboBoxOp"));
    ComboBoxOp->addItems({QString(), QStringLiteral("Y"), QStringLiteral("O")});
    ComboBoxOp->setCurrentText(c.op);
    // The first condition has nothing to be joined to, so its operator cannot be chosen and
    // condicion() gives it back empty.
    ComboBoxOp->setEnabled(!primera);
    ComboBoxCmp = new QComboBox;
    ComboBoxCmp->setObjectName(QStringLiteral("ComboBoxCmp"));
    ComboBoxCmp->addItems(def.etiquetas());
    ComboBoxCmp->setMaxVisibleItems(16);
    ComboBoxCnd = new QComboBox;
    ComboBoxCnd->setObjectName(QStringLiteral("ComboBoxCnd"));
    ComboBoxCnd->addItems(ComparacionesFiltro());
    // A condition without a comparison starts at equality.
    ComboBoxCnd->setCurrentText(c.cnd.isEmpty() ? QStringLiteral("=") : c.cnd);
    EditCrt = new QLineEdit;
    EditCrt->setObjectName(QStringLiteral("EditCrt"));
    ComboBoxCrt = new QComboBox;
    ComboBoxCrt->setObjectName(QStringLiteral("ComboBoxCrt"));
    LookupCrt = new QComboBox;
    LookupCrt->setObjectName(QStringLiteral("LookupCrt"));
    LookupCrt->setMaxVisibleItems(16);
    LookupCrt->view()->setMinimumWidth(300);
    auto *criterio = new QHBoxLayout;
    criterio->addWidget(EditCrt, 1);
    criterio->addWidget(ComboBoxCrt, 1);
    criterio->addWidget(LookupCrt, 1);
    form->addRow(QStringLiteral("Op."), ComboBoxOp);
    form->addRow(QStringLiteral("Campo"), ComboBoxCmp);
    form->addRow(QStringLiteral("Condición"), ComboBoxCnd);
    form->addRow(QStringLiteral("Criterio"), criterio);
    BitBtnAceptar = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QString());
    BitBtnAceptar->setObjectName(QStringLiteral("BitBtnAceptar"));
    BitBtnAceptar->setToolTip(QStringLiteral("Aceptar"));
    BitBtnCerrar = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QString());
    BitBtnCerrar->setObjectName(QStringLiteral("BitBtnCerrar"));
    BitBtnCerrar->setToolTip(QStringLiteral("Cerrar"));
    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(BitBtnAceptar);
    botones->addWidget(BitBtnCerrar);
    auto *caja = new QVBoxLayout(this);
    caja->addLayout(form);
    caja->addLayout(botones);
    resize(440, 190);

    // The field is chosen before PreparaCriterio, which picks the editor by it. An empty name
    // leaves the first field of the list selected.
    if (!c.cmp.isEmpty())
        ComboBoxCmp->setCurrentText(c.cmp);
    PreparaCriterio();
    // The stored value shows in the editor of its field.
    EditCrt->setText(c.crt);
    // All three editors are offered the value, though only the one shown is read back. A text that
    // is not in the list leaves this combo without a choice.
    ComboBoxCrt->setCurrentText(c.crt);
    // Items carry their key as text, so the stored text finds them; a key no longer in the table
    // leaves nothing selected.
    if (const int i = LookupCrt->findData(c.crt); i >= 0)
        LookupCrt->setCurrentIndex(i);
    // Another field empties the value.
    connect(ComboBoxCmp, &QComboBox::currentTextChanged, this, [this] {
        // Only the line edit needs clearing here, as PreparaCriterio empties both combos. The
        // connection is made after the stored value is in place, otherwise selecting the stored
        // field would have wiped it.
        EditCrt->clear();
        PreparaCriterio();
    });
    connect(BitBtnAceptar, &QPushButton::clicked, this, &TFormFilDetalle::acepta);
    connect(BitBtnCerrar, &QPushButton::clicked, this, &QDialog::reject);
}

// Shows the one editor that suits the chosen field and empties and refills the two combos. A field
// the definition does not know gets the plain text editor.
void TFormFilDetalle::PreparaCriterio()
{
    const CampoFiltro *campo = m_def.campo(ComboBoxCmp->currentText());
    const EditorFiltro editor = campo ? campo->editor() : EditorFiltro::Texto;
    // The mask requires the digits of day and month and leaves those of the year optional. Its
    // presence is also how condicion() tells a date from free text.
    EditCrt->setInputMask(editor == EditorFiltro::Fecha ? QStringLiteral("99/99/0000;_")
                                                        : QString());
    EditCrt->setVisible(editor == EditorFiltro::Texto || editor == EditorFiltro::Fecha);
    ComboBoxCrt->clear();
    ComboBoxCrt->setToolTip(QString());
    ComboBoxCrt->setVisible(editor == EditorFiltro::Lista);
    LookupCrt->clear();
    LookupCrt->setVisible(editor == EditorFiltro::Referencia);
    if (editor == EditorFiltro::Lista) {
        // campo cannot be null in this branch or the next: without a field the editor is Texto.
        ComboBoxCrt->addItems(campo->valores());
        // Nothing is preselected, so a value the user has not chosen reads as empty rather than as
        // the first of the list.
        ComboBoxCrt->setCurrentIndex(-1);
        if (campo->pista)
            ComboBoxCrt->setToolTip(QString::fromUtf8(campo->pista));
    } else if (editor == EditorFiltro::Referencia) {
        const ReferenciaFiltro *r = ReferenciaFiltroDe(QString::fromLatin1(campo->referencia));
        if (!r)
            return;
        // The columns are declared in one text split by semicolons: "A;B" with key K selects K, A,
        // B.
        const QStringList columnas = QString::fromLatin1(r->columnas).split(QLatin1Char(';'));
        ui::guarded(this, [&] {
            const db::ResultSet rs = DApp->Base().select(
                QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %4")
                    .arg(QLatin1String(r->clave), columnas.join(QStringLiteral(", ")),
                         QLatin1String(r->tabla), QLatin1String(r->nombre)));
            for (const auto &f : rs.rows) {
                // Column 0 is the key and goes into the item's data; the remaining columns are
                // trimmed and joined by two spaces as the visible text.
                QStringList partes;
                for (int i = 1; i < f.size(); ++i)
                    partes << f.value(i).toString().trimmed();
                LookupCrt->addItem(partes.join(QStringLiteral("  ")), f.value(0).toString());
            }
        });
        // Adding the first item to an empty combo selects it, so the selection is removed
        // afterwards. This also runs when the query failed and its error was reported.
        LookupCrt->setCurrentIndex(-1);
    }
}

CondicionFiltro TFormFilDetalle::condicion() const
{
    CondicionFiltro c;
    c.op = ComboBoxOp->isEnabled() ? ComboBoxOp->currentText() : QString();
    c.cmp = ComboBoxCmp->currentText();
    c.cnd = ComboBoxCnd->currentText();
    // isVisibleTo asks whether the editor would show if the dialog did. isVisible would be false
    // for all of them once the dialog has closed, which is when editaCondicion calls this method.
    // In the last branch an incomplete date gives an empty criterion, since a masked edit returns
    // its separators even when nothing has been typed.
    if (ComboBoxCrt->isVisibleTo(this))
        c.crt = ComboBoxCrt->currentText();
    else if (LookupCrt->isVisibleTo(this))
        c.crt = LookupCrt->currentData().toString();
    else
        c.crt = EditCrt->inputMask().isEmpty() || EditCrt->hasAcceptableInput() ? EditCrt->text()
                                                                                : QString();
    return c;
}

void TFormFilDetalle::acepta()
{
    // A value that does not suit its field is refused here, before it is stored.
    QString error;
    // The same condition that would be stored is tested, and on a refusal the dialog stays open
    // with what was typed.
    if (!ValorCondicion(m_def, condicion(), &error).isValid()) {
        ui::error(error, this);
        return;
    }
    accept();
}

// ---- The filter window -------------------------------------------------------------------

TFormFiltroGuardado::TFormFiltroGuardado(const DeclaracionFiltro &decl, QWidget *parent)
    : QDialog(parent), m_decl(decl)
{
    setObjectName(decl.nombre);
    setWindowTitle(decl.titulo);
    db::Database &b = DApp->Base();
    // The header table is edited through the bound controls. The query below only lists
    // conditions; their changes go through separate SQL statements.
    m_fil = std::make_unique<db::Table>(&b, decl.definicion->tabla);
    m_det = std::make_unique<db::Query>(&b);
    m_det->SetLockRecords(false);
    m_det->AddCalcField({QStringLiteral("CCrt"), db::FieldType::String, 77});
    // Works out the text shown for each condition's criterion. The grid displays CCrt while Crt
    // keeps the stored value, which is what ModificarCondicion hands to the dialog.
    m_det->OnCalcFields = [this](db::Dataset &ds) {
        const CondicionFiltro c{ds.FieldByName(QStringLiteral("Op")).AsString(),
                                ds.FieldByName(QStringLiteral("Cmp")).AsString(),
                                ds.FieldByName(QStringLiteral("Cnd")).AsString(),
                                ds.FieldByName(QStringLiteral("Crt")).AsString()};
        ds.FieldByName(QStringLiteral("CCrt"))
            .SetValue(TextoCriterio(DApp->Base(), *m_decl.definicion, c));
    };
    // The data sources are children of the window and outlive the datasets, which are members; the
    // destructor closes those first.
    m_fuenteFil = new db::DataSource(m_fil.get(), this);
    m_fuenteDet = new db::DataSource(m_det.get(), this);

    ComboBoxFiltros = new QComboBox;
    ComboBoxFiltros->setObjectName(QStringLiteral("ComboBoxFiltros"));
    ComboBoxFiltros->setMaxVisibleItems(16);
    auto *lFiltros = new QLabel(QStringLiteral("Fil&tros"));
    lFiltros->setBuddy(ComboBoxFiltros);
    DBEditCodigo = new ui::DBEdit(m_fuenteFil, QStringLiteral("Codigo"));
    DBEditCodigo->setObjectName(QStringLiteral("DBEditCodigo"));
    // The code is set by the program: Nuevo writes 0 and GuardaConCodigo takes care of it when the
    // filter is archived.
    DBEditCodigo->setFieldReadOnly(true);
    DBEditCodigo->setMaximumWidth(90);
    DBEditNombre = new ui::DBEdit(m_fuenteFil, QStringLiteral("Nombre"));
    DBEditNombre->setObjectName(QStringLiteral("DBEditNombre"));
    DBEditFecha = new ui::DBDateEdit(m_fuenteFil, QStringLiteral("Fecha"));
    DBEditFecha->setObjectName(QStringLiteral("DBEditFecha"));
    DBEditFecha->setMaximumWidth(120);
    DBGridDetalle = new ui::DBGrid(m_fuenteDet);
    DBGridDetalle->setObjectName(QStringLiteral("DBGridDetalle"));
    DBGridDetalle->setColumns({{QStringLiteral("Op"), QStringLiteral("Op."), 40},
                               {QStringLiteral("Cmp"), QStringLiteral("Campo"), 140},
                               {QStringLiteral("Cnd"), QStringLiteral("Cond."), 50},
                               {QStringLiteral("CCrt"), QStringLiteral("Criterio"), 260}});
    DBGridDetalle->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Makes a menu entry for a method of this window and runs it under guarded, so that a database
    // error is reported and does not escape into Qt's event loop.
    auto menu = [this](const QString &texto, const char *nombre, void (TFormFiltroGuardado::*f)()) {
        auto *a = new QAction(texto, DBGridDetalle);
        a->setObjectName(QString::fromLatin1(nombre));
        DBGridDetalle->addAction(a);
        connect(a, &QAction::triggered, this,
                [this, f] { ui::guarded(this, [&] { (this->*f)(); }); });
    };
    menu(QStringLiteral("&Insertar"), "MenuInsertar", &TFormFiltroGuardado::InsertarCondicion);
    menu(QStringLiteral("&Modificar"), "MenuModificar", &TFormFiltroGuardado::ModificarCondicion);
    menu(QStringLiteral("&Eliminar"), "MenuEliminar", &TFormFiltroGuardado::EliminarCondicion);
    menu(QStringLiteral("Eliminar todos"), "MenuEliminarTodos",
         &TFormFiltroGuardado::EliminarTodas);

    auto boton = [this](const QString &texto, const char *nombre, const QString &pista) {
        auto *b = new QPushButton(texto);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setToolTip(pista);
        // Buttons in a dialog are auto-default, so Enter in an edit would otherwise press one of
        // them.
        b->setAutoDefault(false);
        return b;
    };
    BitBtnCerrar = boton(QStringLiteral("&Cerrar"), "BitBtnCerrar", QStringLiteral("Cerrar"));
    BitBtnNuevo = boton(QStringLiteral("&Nuev."), "BitBtnNuevo", QStringLiteral("Nuevo filtro"));
    BitBtnArchivar = boton(QStringLiteral("&Arch."), "BitBtnArchivar", QStringLiteral("Archivar"));
    BitBtnEliminar =
        boton(QStringLiteral("&Elimin."), "BitBtnEliminar", QStringLiteral("Eliminar filtro"));
    BitBtnFiltrar = boton(QStringLiteral("&Filtrar"), "BitBtnFiltrar", decl.pistaFiltrar);

    auto *rejilla = new QGridLayout;
    rejilla->addWidget(lFiltros, 0, 0);
    rejilla->addWidget(ComboBoxFiltros, 0, 1, 1, 3);
    rejilla->addWidget(new QLabel(QStringLiteral("Nº Filtro")), 1, 0);
    rejilla->addWidget(DBEditCodigo, 1, 1);
    rejilla->addWidget(new QLabel(QStringLiteral("Fecha")), 1, 2, Qt::AlignRight);
    rejilla->addWidget(DBEditFecha, 1, 3);
    rejilla->addWidget(new QLabel(QStringLiteral("Nombre")), 2, 0);
    rejilla->addWidget(DBEditNombre, 2, 1, 1, 3);
    rejilla->setColumnStretch(1, 1);
    auto *lDetalle = new QLabel(QStringLiteral("&Detalle"));
    lDetalle->setBuddy(DBGridDetalle);
    auto *botones = new QHBoxLayout;
    for (QPushButton *b : {BitBtnCerrar, BitBtnNuevo, BitBtnArchivar, BitBtnEliminar})
        botones->addWidget(b);
    botones->addStretch(1);
    botones->addWidget(BitBtnFiltrar);
    auto *caja = new QVBoxLayout(this);
    caja->addLayout(rejilla);
    caja->addWidget(lDetalle);
    caja->addWidget(DBGridDetalle, 1);
    caja->addLayout(botones);
    resize(560, 420);

    // Goes to this class's own reject, the way Escape also takes, so closing asks about unsaved
    // changes in both cases.
    connect(BitBtnCerrar, &QPushButton::clicked, this, &TFormFiltroGuardado::reject);
    connect(BitBtnNuevo, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [&] { Nuevo(); }); });
    connect(BitBtnArchivar, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [&] { Archivar(); }); });
    connect(BitBtnEliminar, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [&] { Eliminar(); }); });
    connect(BitBtnFiltrar, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [&] { Filtrar(); }); });
    connect(ComboBoxFiltros, &QComboBox::activated, this, [this](int i) {
        ui::guarded(this, [&] {
            // The code is taken from the clicked entry before the question is asked. If the user
            // holds back, the current filter stays and the focus goes to the archive button.
            const int codigo = ComboBoxFiltros->itemData(i).toInt();
            if (!preguntaGuardar()) {
                BitBtnArchivar->setFocus();
                return;
            }
            MuestraFiltro(codigo);
        });
    });
    connect(DBGridDetalle, &ui::DBGrid::activated, this,
            [this] { ui::guarded(this, [&] { ModificarCondicion(); }); });

    // The order matters: the list marks the current filter and the conditions are selected by its
    // code, and both need the header table open. If opening fails, the error is reported and
    // filtroActual answers 0.
    ui::guarded(this, [&] {
        m_fil->Open();
        cargaFiltros();
        abreCondiciones();
    });
}

TFormFiltroGuardado::~TFormFiltroGuardado()
{
    // The grid lets go of its source before the query closes, since the grid itself is destroyed
    // later than the datasets. A header still being edited is cancelled, not saved.
    DBGridDetalle->setDataSource(nullptr);
    m_det->Close();
    if (m_fil->Active() && m_fil->Editing())
        m_fil->Cancel();
    m_fil->Close();
}

// Answers 0 when the table is closed or empty. A new filter also has code 0 until it is archived,
// so callers take 0 as "no stored filter".
int TFormFiltroGuardado::filtroActual() const
{
    if (!m_fil->Active() || m_fil->IsEmpty())
        return 0;
    return m_fil->FieldByName(QStringLiteral("Codigo")).AsInteger();
}

// The code of the condition under the grid's cursor, or 0 when there is none; the menu methods
// take 0 as nothing to do.
int TFormFiltroGuardado::condicionActual() const
{
    if (!m_det->Active() || m_det->IsEmpty())
        return 0;
    return m_det->FieldByName(QStringLiteral("Codigo")).AsInteger();
}

// False means the caller must stop and leave the current filter as it is.
bool TFormFiltroGuardado::preguntaGuardar()
{
    return PreguntaGuardar(*m_fil);
}

// Rebuilds the list from the database and marks the current filter. Filters with the same name are
// told apart by code in the order; if the current one is not listed, findData gives -1 and nothing
// is marked.
void TFormFiltroGuardado::cargaFiltros()
{
    ComboBoxFiltros->clear();
    const db::ResultSet rs =
        DApp->Base().select(QStringLiteral("SELECT Codigo, Nombre FROM %1 ORDER BY Nombre, Codigo")
                                .arg(m_decl.definicion->tabla));
    for (const auto &f : rs.rows)
        ComboBoxFiltros->addItem(f.value(1).toString(), f.value(0).toInt());
    ComboBoxFiltros->setCurrentIndex(ComboBoxFiltros->findData(filtroActual()));
}

// Reads the conditions of the current filter afresh. Ordering by Codigo is what defines the first
// condition, the one without an operator, so ModificarCondicion relies on it when it tests RecNo.
void TFormFiltroGuardado::abreCondiciones()
{
    m_det->Close();
    m_det->SetSQL(QStringLiteral("SELECT Codigo, Op, Cmp, Cnd, Crt FROM %1 WHERE Filtro = :f "
                                 "ORDER BY Codigo")
                      .arg(m_decl.definicion->tablaDetalle));
    m_det->ParamByName(QStringLiteral("f")).SetValue(filtroActual());
    m_det->Open();
}

void TFormFiltroGuardado::MuestraFiltro(int codigo)
{
    m_fil->Locate(QStringLiteral("Codigo"), codigo);
    // Set from the record actually reached, not from the code asked for, so the combo stays true
    // to the header if the filter is not found.
    ComboBoxFiltros->setCurrentIndex(ComboBoxFiltros->findData(filtroActual()));
    abreCondiciones();
}

void TFormFiltroGuardado::Nuevo()
{
    if (!preguntaGuardar())
        return;
    m_fil->Insert();
    m_fil->FieldByName(QStringLiteral("Codigo")).SetAsInteger(0);
    m_fil->FieldByName(QStringLiteral("Fecha")).SetValue(QDate::currentDate());
    // With code 0 now current, the previous filter's conditions leave the grid.
    abreCondiciones();
    DBEditNombre->setFocus();
}

// Answers true when there was nothing to save or the filter was saved, and false when the name or
// the date is missing. A database error leaves as an exception, caught by the guarded call around
// the button or menu entry.
bool TFormFiltroGuardado::Archivar()
{
    if (!m_fil->Editing())
        return true;
    emit m_fuenteFil->updateRecord(); // what is typed and not yet written
    if (m_fil->FieldByName(QStringLiteral("Nombre")).AsString().trimmed().isEmpty()) {
        ui::error(QStringLiteral("Falta indicar Nombre."), this);
        DBEditNombre->setFocus();
        return false;
    }
    if (m_fil->FieldByName(QStringLiteral("Fecha")).IsNull()) {
        ui::error(QStringLiteral("Falta indicar Fecha."), this);
        DBEditFecha->setFocus();
        return false;
    }
    // A new filter goes through GuardaConCodigo, which receives the post as a step to run; an
    // existing one keeps its code and is posted directly.
    if (m_fil->State() == db::DatasetState::Insert)
        GuardaConCodigo(*m_fil, m_decl.definicion->tabla, QStringLiteral("Codigo"),
                        [this] { m_fil->Post(); });
    else
        m_fil->Post();
    // The name may have changed its place in the list, and a new filter now has a code of its own
    // for the conditions to be read by.
    cargaFiltros();
    abreCondiciones();
    ui::info(QStringLiteral("Filtro archivado."), this);
    return true;
}

void TFormFiltroGuardado::Eliminar()
{
    const int codigo = filtroActual();
    // A filter not yet archived has nothing stored, so cancelling the insertion is enough, with no
    // question and no SQL.
    if (m_fil->State() == db::DatasetState::Insert) {
        m_fil->Cancel();
        abreCondiciones();
        return;
    }
    if (codigo == 0 || !ui::confirm(QStringLiteral("¿Eliminar Filtro?"), this))
        return;
    // Pending edits are dropped so that the deletion starts from the stored record.
    if (m_fil->Editing())
        m_fil->Cancel();
    {
        // The filter and its conditions go together.
        db::Transaction t(DApp->Base());
        // Conditions go before their filter, and the commit is reached only when both deletions
        // have succeeded.
        DApp->Base().exec(
            QStringLiteral("DELETE FROM %1 WHERE Filtro = :f").arg(m_decl.definicion->tablaDetalle),
            {{QStringLiteral("f"), codigo}});
        m_fil->Delete();
        t.commit();
    }
    // The header table now stands on another record or on none, so the list and the conditions are
    // both read again.
    cargaFiltros();
    abreCondiciones();
    ui::info(QStringLiteral("Filtro eliminado."), this);
}

// Runs the condition dialog and stores its result: codigo 0 adds a condition to the current
// filter, any other value rewrites that condition. Cancelling leaves the database untouched.
void TFormFiltroGuardado::editaCondicion(int codigo, const CondicionFiltro &c, bool primera)
{
    TFormFilDetalle dlg(*m_decl.definicion, c, primera, this);
    if (ui::EjecutaModal(dlg) != QDialog::Accepted)
        return;
    const CondicionFiltro n = dlg.condicion();
    db::Database &b = DApp->Base();
    const int filtro = filtroActual();
    db::Transaction t(b);
    // An empty operator or criterion is stored as NULL. The parameter x has two roles: adding to
    // filter 7 binds 7 as Filtro, while changing condition 12 binds 12 as the Codigo to look for.
    const db::Params params{{QStringLiteral("op"), n.op.isEmpty() ? QVariant() : n.op},
                            {QStringLiteral("cmp"), n.cmp},
                            {QStringLiteral("cnd"), n.cnd},
                            {QStringLiteral("crt"), n.crt.isEmpty() ? QVariant() : n.crt},
                            {QStringLiteral("x"), codigo == 0 ? filtro : codigo}};
    if (codigo == 0)
        b.exec(QStringLiteral("INSERT INTO %1 (Filtro, Op, Cmp, Cnd, Crt) "
                              "VALUES (:x, :op, :cmp, :cnd, :crt)")
                   .arg(m_decl.definicion->tablaDetalle),
               params);
    else
        b.exec(QStringLiteral("UPDATE %1 SET Op = :op, Cmp = :cmp, Cnd = :cnd, Crt = :crt "
                              "WHERE Codigo = :x")
                   .arg(m_decl.definicion->tablaDetalle),
               params);
    // Runs before the commit, so whatever it changes in the filter's conditions is stored together
    // with this edit or not at all.
    QuitaOperadorInicial(b, *m_decl.definicion, filtro);
    t.commit();
    abreCondiciones();
}

void TFormFiltroGuardado::InsertarCondicion()
{
    // A filter still being inserted is saved first.
    if (m_fil->State() == db::DatasetState::Insert && !Archivar())
        return;
    // Reached with 0 when there are no filters; a condition needs a stored filter to belong to.
    if (filtroActual() == 0)
        return;
    // Tested after Archivar, which reads the conditions again for the filter's new code.
    const bool primera = m_det->IsEmpty();
    // A later condition starts joined by Y and compared by equality, with its field and criterion
    // blank.
    editaCondicion(0, {primera ? QString() : QStringLiteral("Y"), {}, QStringLiteral("="), {}},
                   primera);
}

void TFormFiltroGuardado::ModificarCondicion()
{
    const int codigo = condicionActual();
    if (codigo == 0)
        return;
    const CondicionFiltro c{m_det->FieldByName(QStringLiteral("Op")).AsString(),
                            m_det->FieldByName(QStringLiteral("Cmp")).AsString(),
                            m_det->FieldByName(QStringLiteral("Cnd")).AsString(),
                            m_det->FieldByName(QStringLiteral("Crt")).AsString()};
    // The first row in Codigo order is the one whose operator the dialog keeps disabled.
    editaCondicion(codigo, c, m_det->RecNo() == 1);
}

void TFormFiltroGuardado::EliminarCondicion()
{
    const int codigo = condicionActual();
    if (codigo == 0 || !ui::confirm(QStringLiteral("¿Eliminar?"), this))
        return;
    db::Database &b = DApp->Base();
    db::Transaction t(b);
    b.exec(QStringLiteral("DELETE FROM %1 WHERE Codigo = :c").arg(m_decl.definicion->tablaDetalle),
           {{QStringLiteral("c"), codigo}});
    // Deleting the first of two conditions would leave the second, with its Y, at the head of the
    // filter; the call shares the deletion's transaction so both are stored at once.
    QuitaOperadorInicial(b, *m_decl.definicion, filtroActual());
    t.commit();
    abreCondiciones();
}

void TFormFiltroGuardado::EliminarTodas()
{
    // Without a current condition the test stops before the question is asked.
    if (condicionActual() == 0 || !ui::confirm(QStringLiteral("¿Eliminar todos?"), this))
        return;
    // One statement empties the list, so no transaction is opened and no first condition remains
    // to be adjusted.
    DApp->Base().exec(
        QStringLiteral("DELETE FROM %1 WHERE Filtro = :f").arg(m_decl.definicion->tablaDetalle),
        {{QStringLiteral("f"), filtroActual()}});
    abreCondiciones();
}

void TFormFiltroGuardado::Filtrar()
{
    // Read from the database, where conditions are already written, instead of from the grid. If
    // one of them is refused, the exception skips accept and the window stays open.
    const QList<CondicionFiltro> c = LeeFiltro(DApp->Base(), *m_decl.definicion, filtroActual());
    ConstruyePredicado(*m_decl.definicion, c); // a stored condition that does not suit stops here
    // Kept as plain conditions, because the table alias is known only to SeleccionaFiltro, which
    // builds the final predicate.
    m_resultado = c;
    accept();
}

void TFormFiltroGuardado::reject()
{
    // Starts as false so that an error while asking or saving also keeps the window open.
    bool sigue = false;
    ui::guarded(this, [&] { sigue = preguntaGuardar(); });
    if (!sigue)
        return;
    // A closed window must not hand over conditions from an earlier choice.
    m_resultado.clear();
    QDialog::reject();
}

// Runs the filter window and returns the chosen filter as a predicate, its columns qualified by
// alias; closing without filtering gives an empty one. The conditions are read from the form while
// it still exists, after its modal run has ended.
PredicadoFiltro SeleccionaFiltro(const DeclaracionFiltro &decl, const QString &alias)
{
    TFormFiltroGuardado form(decl);
    if (ui::EjecutaModal(form) != QDialog::Accepted)
        return {};
    return ConstruyePredicado(*decl.definicion, form.resultado(), alias);
}

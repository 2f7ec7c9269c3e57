/*
 * Shows the rows of a lookup table in a combo and keeps it in step with one integer field of a
 * host dataset. Configura() must run first: it opens the frame's own table and connects the host
 * source, whose signals all end in alCambiarCampo(), which finds and shows the row of the field's
 * value. In the other direction, a picked row or a menu action writes a key through
 * EscribeEleccion(). cargaCombo() copies the table into the item model, and m_cargando keeps the
 * display code quiet meanwhile. m_escrituras remembers the write count of the last counted read,
 * so the list is read again only after something was saved.
 */
#include "FrameDBLookupComboBox.h"
#include "ui/AvisoTablas.h"

#include "FormLis.h"
#include "LookupComun.h"
#include "core/DApp.h"
#include "core/Dominio.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/WriteCount.h"
#include "platform/ui/Action.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Tables whose menu leaves out the extended search. The test in Configura() is case-sensitive, so
// a name must be spelled here exactly as the callers pass it.
const QStringList kSinBusquedaExtendida{"tblPais", "Provinci",   "Poblacio", "Profesio",
                                        "Usuario", "tblRamoDgs", "Patrimo",  "Pago",
                                        "CliMan",  "tblIdioma"};

// Name=value pairs for the calculated column of tblPais: a stored Continente of 2 is listed as
// Asia.
const QString kContinentes =
    QStringLiteral("No especificado=0,Europa=1,Asia=2,África=3,América=4,Oceanía=5,Antartida=6");

} // namespace

// Builds the widgets and actions only. There is no table until Configura() creates it, and the
// actions use m_lista without testing it, so they need that call first.
TFrameDBLookupComboBox::TFrameDBLookupComboBox(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameDBLookupComboBox"));
    auto *caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(1);
    LabelMas = new QLabel(QStringLiteral("Etiqueta"), this);
    LabelMas->setObjectName(QStringLiteral("LabelMas"));
    caja->addWidget(LabelMas);
    auto *fila = new QHBoxLayout;
    fila->setSpacing(1);
    auto *combo = new ComboLookup(this);
    // The list opens with the filter set last and what was saved since it was read.
    combo->alAbrir = [this] {
        // The filter goes first, so that a reading caused by new writes already brings the
        // filtered rows.
        ui::guarded(this, [&] {
            aplicaFiltro();
            refrescaSiCambio();
        });
    };
    AdvDBLookupComboBoxMas = combo;
    AdvDBLookupComboBoxMas->setObjectName(QStringLiteral("AdvDBLookupComboBoxMas"));
    m_modelo = new QStandardItemModel(this);
    combo->setModel(m_modelo);
    BitBtnMenu = new QToolButton(this);
    BitBtnMenu->setObjectName(QStringLiteral("BitBtnMenu"));
    BitBtnMenu->setText(QStringLiteral("…"));
    // Without focus on the button, opening the menu with the mouse does not take the focus from
    // the combo.
    BitBtnMenu->setFocusPolicy(Qt::NoFocus);
    fila->addWidget(AdvDBLookupComboBoxMas, 1);
    fila->addWidget(BitBtnMenu);
    caja->addLayout(fila);
    setMinimumWidth(124);
    // A record of its table saved in another window: its name and the list as they are now.
    connect(&AvisoTablas::instancia(), &AvisoTablas::cambiada, this, [this](const QString &tabla) {
        // The notice arrives for every table, so the name is compared first. refrescaSiCambio()
        // then skips the reading if this frame already read the list after that write.
        if (tabla.compare(m_tabla, Qt::CaseInsensitive) == 0)
            ui::guarded(this, [&] { refrescaSiCambio(); });
    });

    const AccionesLookup acciones = CreaAccionesLookup(this, BitBtnMenu);
    ActionNuevo = acciones.nuevo;
    ActionAbrir = acciones.abrir;
    ActionVaciar = acciones.vaciar;
    ActionBuscarUltimo = acciones.buscarUltimo;
    ActionBuscar = acciones.buscar;
    pmMas = acciones.menu;
    AdvDBLookupComboBoxMas->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(AdvDBLookupComboBoxMas, &QWidget::customContextMenuRequested, this,
            [this] { pmMas->popup(QCursor::pos()); });

    // Wraps a member action so that it runs inside ui::guarded, as an exception must not travel
    // out of a slot into Qt's event loop.
    const auto guardado = [this](void (TFrameDBLookupComboBox::*m)()) {
        return [this, m] { ui::guarded(this, [&] { (this->*m)(); }); };
    };
    connect(ActionNuevo, &QAction::triggered, this, guardado(&TFrameDBLookupComboBox::accionNuevo));
    connect(ActionAbrir, &QAction::triggered, this, guardado(&TFrameDBLookupComboBox::accionAbrir));
    connect(ActionVaciar, &QAction::triggered, this,
            guardado(&TFrameDBLookupComboBox::accionVaciar));
    connect(ActionBuscarUltimo, &QAction::triggered, this,
            guardado(&TFrameDBLookupComboBox::accionBuscarUltimo));
    connect(ActionBuscar, &QAction::triggered, this,
            guardado(&TFrameDBLookupComboBox::accionBuscar));
    // activated comes from the user's choice and not from setCurrentIndex(), so showing the
    // field's value does not write it back.
    connect(AdvDBLookupComboBoxMas, &QComboBox::activated, this,
            [this](int i) { ui::guarded(this, [&] { alElegir(i); }); });
    AdvDBLookupComboBoxMas->installEventFilter(this);
}

TFrameDBLookupComboBox::~TFrameDBLookupComboBox()
{
    // The source points at the table, so it goes first; its connection to cargaCombo() goes with
    // it, and nothing can reload the combo while the table is being destroyed.
    m_fuenteLista.reset();
    m_lista.reset();
}

// Can be called again to point the frame at another table or host. The order matters: old
// connections and source are dropped, calculated fields and order are set before Open(), and the
// combo is filled once at the end, when the host is connected.
void TFrameDBLookupComboBox::Configura(db::DataSource *fuente, const QString &tabla,
                                       const QString &campoDatos, const QString &caption,
                                       const QString &campoClave, const QStringList &camposTabla,
                                       const QStringList &columnas)
{
    // Otherwise the earlier host would go on driving this frame, and configuring twice with the
    // same source would run alCambiarCampo() twice for each signal.
    if (m_fuente)
        disconnect(m_fuente, nullptr, this, nullptr);
    m_fuente = fuente;
    // Read-only is lifted for the actions here, so SoloLectura(true) has to come after
    // Configura().
    m_soloLectura = false;
    m_tabla = tabla;
    m_campoDatos = campoDatos;
    m_campoClave = campoClave;
    m_caption = caption;
    m_camposTabla = camposTabla;
    m_columnas = columnas;
    m_campoDisplay = columnas.value(0);

    m_fuenteLista.reset();
    m_lista = std::make_unique<db::Table>(&DApp->Base(), tabla);
    m_lista->SetLockRecords(false);
    QString campoTipo, listaNombres;
    if (tabla == QLatin1String("Patrimo")) {
        // The list shows a name while the table stores a code in Tipo; columnas can name
        // TipoNombre like a real field.
        m_lista->AddCalcField({QStringLiteral("TipoNombre"), db::FieldType::String, 16});
        m_lista->OnCalcFields = [](db::Dataset &ds) {
            ds.FieldByName(QStringLiteral("TipoNombre"))
                .SetAsString(NombreDeValor(TiposPatrimonio(),
                                           ds.FieldByName(QStringLiteral("Tipo")).AsString()));
        };
    } else if (tabla == QLatin1String("tblPais")) {
        m_lista->AddCalcField({QStringLiteral("ContinenteNombre"), db::FieldType::String, 20});
        m_lista->OnCalcFields = [](db::Dataset &ds) {
            ds.FieldByName(QStringLiteral("ContinenteNombre"))
                .SetAsString(NombreDeValor(
                    kContinentes, ds.FieldByName(QStringLiteral("Continente")).AsString()));
        };
    } else if (tabla == QLatin1String("Motivo")) {
        // Tipo N gives Nulo and B gives Baja; another value leaves the cell empty.
        m_lista->AddCalcField({QStringLiteral("TipoNombre"), db::FieldType::String, 16});
        m_lista->OnCalcFields = [](db::Dataset &ds) {
            const QString t = ds.FieldByName(QStringLiteral("Tipo")).AsString();
            ds.FieldByName(QStringLiteral("TipoNombre"))
                .SetAsString(t == QLatin1String("N")   ? QStringLiteral("Nulo")
                             : t == QLatin1String("B") ? QStringLiteral("Baja")
                                                       : QString());
        };
    }
    ActionBuscar->setVisible(!kSinBusquedaExtendida.contains(tabla));
    m_fuenteLista = std::make_unique<db::DataSource>(m_lista.get());
    if (!camposTabla.isEmpty())
        OrdenaTabla(*m_lista, camposTabla.first());
    m_lista->Open();
    // Taken right after opening, it is the mark against which refrescaSiCambio() decides whether
    // the rows are old.
    m_escrituras = db::writeCount();
    // Connected after Open(), so the opening itself does not fill the combo; the call at the end
    // of this method does.
    connect(m_fuenteLista.get(), &db::DataSource::activeChanged, this, [this] { cargaCombo(); });

    TituloAccionesLookup(
        {ActionNuevo, ActionAbrir, ActionVaciar, ActionBuscarUltimo, ActionBuscar, pmMas}, caption);
    BitBtnMenu->setToolTip(QStringLiteral("Más opciones."));
    const QString pista =
        CaptionDePersona(caption)
            ? QStringLiteral("Comience escribiendo primer apellido o nombre de "
                             "la empresa.")
            : QStringLiteral("Comience escribiendo nombre de ") + caption + QStringLiteral(".");
    AdvDBLookupComboBoxMas->setToolTip(
        pista + QStringLiteral(" Para más opciones haga clic con botón derecho del ratón."));
    LabelMas->setText(caption);
    habilitaAcciones();

    if (m_fuente) {
        connect(m_fuente, &db::DataSource::dataChanged, this, [this] { alCambiarCampo(); });
        connect(m_fuente, &db::DataSource::activeChanged, this, [this] { alCambiarCampo(); });
        connect(m_fuente, &db::DataSource::fieldChanged, this, [this](db::Field *f) {
            // A signal without a field may concern ours too, so it counts as a change; one for
            // another field is ignored.
            if (!f || f->FieldName().compare(m_campoDatos, Qt::CaseInsensitive) == 0)
                alCambiarCampo();
        });
    }
    cargaCombo();
}

void TFrameDBLookupComboBox::EstableceFiltro(const QString &expresion)
{
    m_filtro = expresion;
    // Set on entering the field (after the focus came): the list the user opens now is
    // the filtered one, not the one of the previous record.
    if (AdvDBLookupComboBoxMas->hasFocus())
        aplicaFiltro();
}

// Reads the list again only if the write count moved since the last counted reading. The count
// covers the data as a whole, so a write to another table also causes a reading. An unopened list
// returns false.
bool TFrameDBLookupComboBox::refrescaSiCambio()
{
    if (!m_lista || !m_lista->Active() || m_escrituras == db::writeCount())
        return false;
    m_lista->Refresh();
    // Stored before cargaCombo(), because that ends in alCambiarCampo(), which may call this
    // method again for a value not listed. With the count already equal, the second call returns
    // false and the recursion stops.
    m_escrituras = db::writeCount();
    cargaCombo();
    return true;
}

// Brings the table in line with m_filtro, and does nothing when the expression is already the
// table's own, so repeated focus events cost no reading.
void TFrameDBLookupComboBox::aplicaFiltro()
{
    if (!m_lista || m_filtro == m_lista->Filter())
        return;
    ui::HourglassGuard reloj;
    // Filtering is off while the expression changes and comes back only for one that is not empty;
    // an empty expression therefore lists the whole table.
    m_lista->SetFiltered(false);
    m_lista->SetFilter(m_filtro);
    m_lista->SetFiltered(!m_filtro.isEmpty());
    cargaCombo();
}

void TFrameDBLookupComboBox::SoloLectura(bool flag)
{
    AdvDBLookupComboBoxMas->setEnabled(!flag);
    m_soloLectura = flag;
    habilitaAcciones();
}

void TFrameDBLookupComboBox::Enfoca()
{
    AdvDBLookupComboBoxMas->setFocus();
}

int TFrameDBLookupComboBox::FilasLista() const
{
    return m_modelo->rowCount();
}

void TFrameDBLookupComboBox::habilitaAcciones()
{
    for (ui::Action *a : {ActionNuevo, ActionBuscar, ActionBuscarUltimo, ActionVaciar})
        a->setStateEnabled(!m_soloLectura);
}

// Key first, then the other names without repeats, ignoring case. Calculated fields are left out
// because the table has no such column: key Codigo, fields Nombre and codigo, and columns Nombre
// and TipoNombre give Codigo, Nombre.
QStringList TFrameDBLookupComboBox::ColumnasTabla() const
{
    QStringList l{m_campoClave};
    for (const QString &c : m_camposTabla + m_columnas) {
        const db::Field *f = m_lista ? m_lista->FindField(c) : nullptr;
        if (!l.contains(c, Qt::CaseInsensitive) && !(f && f->Calculated()))
            l << c;
    }
    return l;
}

// Rebuilds the model from the table and then selects the host's value again, since clearing the
// model loses the selection. m_cargando is on throughout, so changes signalled during the walk do
// not reach the half-filled list.
void TFrameDBLookupComboBox::cargaCombo()
{
    m_cargando = true;
    m_modelo->clear();
    m_modelo->setColumnCount(std::max<qsizetype>(1, m_columnas.size()));
    if (m_lista && m_lista->Active()) {
        // The walk moves the table's cursor, so the place is kept and restored afterwards if the
        // row still exists.
        const db::Bookmark marca = m_lista->GetBookmark();
        m_lista->DisableControls();
        m_lista->First();
        while (!m_lista->Eof()) {
            QList<QStandardItem *> fila;
            for (const QString &c : m_columnas) {
                const db::Field *f = m_lista->FindField(c);
                // An unknown column gives an empty cell rather than an error, which keeps the
                // later columns in their places.
                fila << new QStandardItem(f ? f->DisplayText() : QString());
            }
            // With no columns configured, a row still needs one item to hold its key.
            if (fila.isEmpty())
                fila << new QStandardItem;
            // The key travels in the first cell under Qt::UserRole; filaActual() and alElegir()
            // read it from there, so it need not be a visible column.
            fila.first()->setData(m_lista->FieldByName(m_campoClave).AsInteger(), Qt::UserRole);
            m_modelo->appendRow(fila);
            m_lista->Next();
        }
        if (m_lista->BookmarkValid(marca))
            m_lista->GotoBookmark(marca);
        m_lista->EnableControls();
    }
    if (auto *vista = qobject_cast<QTableView *>(AdvDBLookupComboBoxMas->view()))
        vista->resizeColumnsToContents();
    m_cargando = false;
    alCambiarCampo();
}

db::Field *TFrameDBLookupComboBox::campo() const
{
    return CampoAnfitrion(m_fuente, m_campoDatos);
}

// A missing or closed host gives 0, the same number that stands for no reference; textoCampo() is
// what tells an empty field from a stored 0.
int TFrameDBLookupComboBox::valorCampo() const
{
    const db::Field *f = campo();
    return f ? f->AsInteger() : 0;
}

QString TFrameDBLookupComboBox::textoCampo() const
{
    const db::Field *f = campo();
    return f ? f->AsString() : QString();
}

// Puts the host in edit mode unless it already is, and answers with the state actually reached, so
// callers write only when the dataset accepted the edit.
bool TFrameDBLookupComboBox::editaAnfitrion()
{
    db::Dataset *ds = m_fuente ? m_fuente->dataset() : nullptr;
    if (!ds || !ds->Active())
        return false;
    if (!ds->Editing())
        ds->Edit();
    return ds->Editing();
}

void TFrameDBLookupComboBox::escribe(int valor)
{
    if (db::Field *f = campo())
        f->SetAsInteger(valor);
}

int TFrameDBLookupComboBox::filaActual() const
{
    // An empty field would read as 0 and could match a row whose key is 0, so it is settled by its
    // text first.
    if (textoCampo().isEmpty())
        return -1;
    const int valor = valorCampo();
    for (int i = 0; i < m_modelo->rowCount(); ++i)
        if (m_modelo->item(i, 0)->data(Qt::UserRole).toInt() == valor)
            return i;
    return -1;
}

// Shows the field's value in the combo, the label and the actions. A value other than 0 that is
// not in the list first gets a new reading if there were writes, and failing that its row is added
// to the model by AnadeFilaLookup().
void TFrameDBLookupComboBox::alCambiarCampo()
{
    if (m_cargando)
        return;
    int actual = filaActual();
    // Chosen another way (extended search, last, a new record): the list is read again
    // when something was saved since, and the record shows even when not listed.
    if (actual < 0 && valorCampo() != 0) {
        if (refrescaSiCambio())
            return; // shown by the reload
        actual = AnadeFilaLookup(*m_modelo, m_tabla, m_campoClave, m_columnas, valorCampo());
    }
    m_cargando = true;
    const QString texto = textoCampo();
    AdvDBLookupComboBoxMas->setCurrentIndex(actual);
    m_cargando = false;
    ActionAbrir->setStateEnabled(texto != QLatin1String("0"));
    ActionVaciar->setStateEnabled(texto != QLatin1String("0") && !m_soloLectura);
    // With caption Producto and value 12 the label reads "Producto nº12"; when the combo shows no
    // text, the bare caption stays.
    LabelMas->setText(AdvDBLookupComboBoxMas->currentText().isEmpty()
                          ? m_caption
                          : m_caption + QStringLiteral(" nº") + texto);
}

void TFrameDBLookupComboBox::alElegir(int indice)
{
    if (m_cargando || indice < 0 || indice >= m_modelo->rowCount())
        return;
    const int clave = m_modelo->item(indice, 0)->data(Qt::UserRole).toInt();
    // Picking the value already stored must not put the host record into edit mode.
    if (textoCampo() == QString::number(clave))
        return;
    EscribeEleccion([this] { return m_fuente && m_fuente->Edit(); }, [&] { escribe(clave); },
                    [this] { alCambiarCampo(); });
}

// Watches the combo without consuming its events: each one still goes on to the base class. Focus
// brings filter and rows up to date.
bool TFrameDBLookupComboBox::eventFilter(QObject *o, QEvent *e)
{
    if (o == AdvDBLookupComboBoxMas) {
        if (e->type() == QEvent::FocusIn)
            ui::guarded(this, [&] {
                aplicaFiltro();
                refrescaSiCambio();
            });
        else if (e->type() == QEvent::KeyRelease) {
            // On release the combo's text already reflects the key pressed. If it is now empty
            // while the field still holds a reference, the field is emptied too, through the
            // action.
            const int k = static_cast<QKeyEvent *>(e)->key();
            const QString t = textoCampo();
            if ((k == Qt::Key_Backspace || k == Qt::Key_Clear) &&
                AdvDBLookupComboBoxMas->currentText().isEmpty() && t != QLatin1String("0") &&
                !t.isEmpty())
                ActionVaciar->execute();
        }
    }
    return QWidget::eventFilter(o, e);
}

void TFrameDBLookupComboBox::accionNuevo()
{
    const int actual = valorCampo();
    const int codigo = DespachoTablas::Nuevo(MarcoLookup::Combo, m_tabla,
                                             Anfitrion(m_fuente ? m_fuente->dataset() : nullptr));
    // A code of 0, or the one the field already had, changes nothing; neither does a host that
    // does not allow automatic editing.
    if (codigo == 0 || codigo == actual || !m_fuente || !m_fuente->AutoEdit())
        return;
    // The list is read before the code is written, so that alCambiarCampo() finds the new row in
    // it.
    m_lista->Refresh();
    cargaCombo();
    EscribeEleccion([this] { return editaAnfitrion(); }, [&] { escribe(codigo); },
                    [this] { alCambiarCampo(); });
}

void TFrameDBLookupComboBox::accionAbrir()
{
    DespachoTablas::Abre(MarcoLookup::Combo, m_tabla, valorCampo());
    // The record may have been changed while open, so the rows are read again whether or not the
    // write count moved.
    m_lista->Refresh();
    cargaCombo();
}

void TFrameDBLookupComboBox::accionBuscar()
{
    const int codigo =
        DespachoTablas::Selecciona(MarcoLookup::Combo, m_tabla, valorCampo(),
                                   Anfitrion(m_fuente ? m_fuente->dataset() : nullptr));
    // No reading is needed here: if the chosen code is not listed, alCambiarCampo() reads again or
    // adds its row. A 0 leaves the field as it was.
    if (codigo != 0)
        EscribeEleccion([this] { return editaAnfitrion(); }, [&] { escribe(codigo); },
                        [this] { alCambiarCampo(); });
}

void TFrameDBLookupComboBox::accionVaciar()
{
    EscribeEleccion([this] { return m_fuente && m_fuente->Edit(); }, [this] { escribe(0); },
                    [this] { alCambiarCampo(); });
}

// Takes the row with the highest position in key order: with keys 3, 7 and 12 listed, 12 is
// written. An active filter still applies, so it is the last of the filtered rows.
void TFrameDBLookupComboBox::accionBuscarUltimo()
{
    // The list stays in key order afterwards.
    m_lista->Refresh();
    OrdenaTabla(*m_lista, m_campoClave);
    cargaCombo();
    // Has to follow cargaCombo(), which walks the table and puts the cursor back where it was.
    m_lista->Last();
    // An empty list has no current row to read, so 0 is written, as when clearing.
    const int codigo = m_lista->IsEmpty() ? 0 : m_lista->FieldByName(m_campoClave).AsInteger();
    EscribeEleccion([this] { return editaAnfitrion(); }, [&] { escribe(codigo); },
                    [this] { alCambiarCampo(); });
}

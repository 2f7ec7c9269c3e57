/*
 * Edits an integer reference in a host record by letting the user find a row of another table by
 * name. In type-ahead mode, leaving the modified edit searches, and the drop-down appears only
 * when several rows match; in the other modes the drop-down holds the whole filtered table. Each
 * choice ends in EscribeEleccion, which gets callbacks to put the host in edit, to write the key
 * and to show the stored value again. Changes of the host field come back through alCambiarCampo,
 * which refreshes the name, the label and the actions. Configura must run first, since it resets
 * the filter and the read-only flag.
 */
#include "FrameDBEditLU.h"
#include "ui/AvisoTablas.h"

#include "LookupComun.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Dominio.h"
#include "core/Registros.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/db/WriteCount.h"
#include "platform/ui/Action.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Tables listed here get no extended search: Configura hides ActionBuscar for them.
const QStringList kSinBusquedaExtendida{"tblPais", "Provinci", "Poblacio",   "Profesio",
                                        "Usuario", "Entidad",  "tblRamoDgs", "Patrimo",
                                        "Pago",    "CliMan",   "tblIdioma"};
} // namespace

TFrameDBEditLU::TFrameDBEditLU(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameDBEditLU"));
    auto *caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(1);
    LabelMas = new QLabel(this);
    LabelMas->setObjectName(QStringLiteral("LabelMas"));
    caja->addWidget(LabelMas);
    auto *fila = new QHBoxLayout;
    fila->setSpacing(1);
    AdvEditMas = new QLineEdit(this);
    AdvEditMas->setObjectName(QStringLiteral("AdvEditMas"));
    auto *combo = new ComboLookup(this);
    combo->alCerrar = [this] { alCerrarCombo(); };
    // The whole list opens with what was saved since it was read.
    combo->alAbrir = [this] {
        if (m_modo != 0)
            ui::guarded(this, [&] { refrescaSiCambio(); });
    };
    AdvDBLookupComboBoxMas = combo;
    AdvDBLookupComboBoxMas->setObjectName(QStringLiteral("AdvDBLookupComboBoxMas"));
    m_modelo = new QStandardItemModel(this);
    combo->setModel(m_modelo);
    AdvDBLookupComboBoxMas->hide();
    BitBtnMenu = new QToolButton(this);
    BitBtnMenu->setObjectName(QStringLiteral("BitBtnMenu"));
    BitBtnMenu->setText(QStringLiteral("…"));
    // The button takes no focus, so clicking it does not make the edit lose focus and start a
    // search.
    BitBtnMenu->setFocusPolicy(Qt::NoFocus);
    fila->addWidget(AdvEditMas, 1);
    fila->addWidget(AdvDBLookupComboBoxMas, 1);
    fila->addWidget(BitBtnMenu);
    caja->addLayout(fila);
    setMinimumWidth(163);
    // A record of its table saved in another window: its name and the list as they are now.
    connect(&AvisoTablas::instancia(), &AvisoTablas::cambiada, this, [this](const QString &tabla) {
        // Notices about other tables are ignored. In type-ahead mode the refresh leaves a
        // half-typed text alone, because refrescaNombre stops while the edit is modified.
        if (tabla.compare(m_tabla, Qt::CaseInsensitive) != 0)
            return;
        ui::guarded(this, [&] {
            if (m_modo != 0)
                refrescaSiCambio();
            else
                refrescaNombre();
        });
    });

    const AccionesLookup acciones = CreaAccionesLookup(this, BitBtnMenu);
    ActionNuevo = acciones.nuevo;
    ActionAbrir = acciones.abrir;
    ActionVaciar = acciones.vaciar;
    ActionBuscarUltimo = acciones.buscarUltimo;
    ActionBuscar = acciones.buscar;
    pmMas = acciones.menu;
    AdvEditMas->setContextMenuPolicy(Qt::CustomContextMenu);
    AdvDBLookupComboBoxMas->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(AdvEditMas, &QWidget::customContextMenuRequested, this,
            [this] { pmMas->popup(QCursor::pos()); });
    connect(AdvDBLookupComboBoxMas, &QWidget::customContextMenuRequested, this,
            [this] { pmMas->popup(QCursor::pos()); });

    // Wraps a member function in a slot that runs it through ui::guarded. The inner lambda copies
    // the pointer m, since the parameter is gone by the time the action fires.
    const auto guardado = [this](void (TFrameDBEditLU::*m)()) {
        return [this, m] { ui::guarded(this, [&] { (this->*m)(); }); };
    };
    connect(ActionNuevo, &QAction::triggered, this, guardado(&TFrameDBEditLU::accionNuevo));
    connect(ActionAbrir, &QAction::triggered, this, guardado(&TFrameDBEditLU::accionAbrir));
    connect(ActionVaciar, &QAction::triggered, this, guardado(&TFrameDBEditLU::accionVaciar));
    connect(ActionBuscarUltimo, &QAction::triggered, this,
            guardado(&TFrameDBEditLU::accionBuscarUltimo));
    connect(ActionBuscar, &QAction::triggered, this, guardado(&TFrameDBEditLU::accionBuscar));
    connect(AdvDBLookupComboBoxMas, &QComboBox::activated, this,
            [this](int i) { ui::guarded(this, [&] { alElegirCombo(i); }); });
    // textChanged also fires when the program sets the text; alCambiarTexto tells the two apart by
    // the modified flag.
    connect(AdvEditMas, &QLineEdit::textChanged, this,
            [this](const QString &t) { ui::guarded(this, [&] { alCambiarTexto(t); }); });
    AdvEditMas->installEventFilter(this);
    AdvDBLookupComboBoxMas->installEventFilter(this);
}

TFrameDBEditLU::~TFrameDBEditLU() = default;

void TFrameDBEditLU::Configura(const QString &caption, const QString &tabla,
                               const QString &campoDatos, const QString &campoClave,
                               const QString &campoDisplay, const QStringList &camposLista,
                               db::DataSource *fuente, bool habilitado, int modo)
{
    AdvEditMas->setReadOnly(!habilitado);
    AdvDBLookupComboBoxMas->setEnabled(habilitado);
    // Without this, configuring the frame again would leave the old source connected, or connect
    // the same one twice.
    if (m_fuente)
        disconnect(m_fuente, nullptr, this, nullptr);
    m_fuente = fuente;
    // A filter belongs to one configuration, so EstableceFiltro has to be called after Configura.
    m_filtro.clear();
    m_caption = caption;
    m_tabla = tabla;
    m_campoDatos = campoDatos;
    m_campoClave = campoClave;
    m_campoDisplay = campoDisplay;
    m_camposLista = camposLista;
    m_modo = modo;

    // Small tables are offered whole in a drop-down; large ones are searched by name.
    if (m_modo == 0) {
        // Just these three tables are counted. One with at most NumeroRegistroMax rows switches to
        // -1, which the rest of the class treats like any other nonzero mode: drop-down.
        const QString tablaCuenta = tabla == QLatin1String("Cliente")   ? QStringLiteral("Cliente")
                                    : tabla == QLatin1String("Patrimo") ? QStringLiteral("Patrimo")
                                    : tabla == QLatin1String("CliMan")  ? QStringLiteral("CliMan")
                                                                        : QString();
        if (!tablaCuenta.isEmpty() && CuentaFilas(tablaCuenta) <= NumeroRegistroMax)
            m_modo = -1;
    }

    // The key comes first and is not repeated when the list names it too: key Codigo with Codigo,
    // Nombre gives "Codigo, Nombre". The shown column is not added here, so it must be the key or
    // one of the listed columns, because BuscaTecleo reads it from these rows.
    m_select = campoClave;
    for (const QString &f : camposLista)
        if (!m_select.startsWith(f))
            m_select += QStringLiteral(", ") + f;
    m_soloLectura = false;
    LabelMas->setText(caption);

    // The old query goes before the new mode is applied; type-ahead mode then starts without one
    // and creates it on focus or on the first search.
    liberaLista();
    if (m_modo != 0) {
        creaLista();
        AdvEditMas->hide();
        AdvDBLookupComboBoxMas->show();
        abreLista(QString());
    } else {
        AdvEditMas->show();
        AdvDBLookupComboBoxMas->hide();
    }

    ActionBuscar->setVisible(!kSinBusquedaExtendida.contains(tabla));
    TituloAccionesLookup(
        {ActionNuevo, ActionAbrir, ActionVaciar, ActionBuscarUltimo, ActionBuscar, pmMas}, caption);
    BitBtnMenu->setToolTip(QStringLiteral("Más opciones ..."));

    const QString crlf = QStringLiteral("\r\n");
    QString hintEdit, hintCombo;
    if (CaptionDePersona(caption)) {
        hintEdit = QStringLiteral("Escriba comienzo de primer apellido (Martíne) o nombre de la "
                                  "empresa (Telefóni) y pulse la tecla Tabulador] para buscar y "
                                  "pasar al siguiente.");
        hintCombo = QStringLiteral("Escriba primer apellido o nombre de la empresa.") + crlf +
                    QStringLiteral("También puede desplegar la lista y seleccionar ") + caption +
                    QStringLiteral(".");
    } else {
        hintEdit =
            QStringLiteral("Escriba comienzo nombre de ") + caption +
            QStringLiteral(" y pulse la tecla [Tabulador] para buscar y pasar al siguiente.");
        hintCombo = QStringLiteral("Escriba nombre de ") + caption + QStringLiteral(".") + crlf +
                    QStringLiteral("También puede desplegar la lista y seleccionar ") + caption +
                    QStringLiteral(".");
    }
    const QString mas = crlf + QStringLiteral("Para más opciones haga clic con botón derecho del "
                                              "ratón o pulse tecla [Menú contextual].");
    AdvEditMas->setToolTip(hintEdit + mas);
    AdvDBLookupComboBoxMas->setToolTip(hintCombo + mas);

    for (ui::Action *a : {ActionNuevo, ActionBuscar, ActionBuscarUltimo, ActionVaciar})
        a->setStateEnabled(!m_soloLectura);

    if (m_fuente) {
        connect(m_fuente, &db::DataSource::dataChanged, this, [this] { alCambiarCampo(); });
        connect(m_fuente, &db::DataSource::activeChanged, this, [this] { alCambiarCampo(); });
        // A null field is taken as a change of the whole record; otherwise only the field being
        // edited matters, its name compared without regard to case.
        connect(m_fuente, &db::DataSource::fieldChanged, this, [this](db::Field *f) {
            if (!f || f->FieldName().compare(m_campoDatos, Qt::CaseInsensitive) == 0)
                alCambiarCampo();
        });
    }
    // The source may already be on a record, and no signal tells of that, so the first display is
    // requested here.
    alCambiarCampo();
}

void TFrameDBEditLU::EstableceFiltro(const QString &filtro)
{
    // abreLista puts the condition into the WHERE clause as written, after AND when there is a
    // search text, so a filter containing OR must bring its own parentheses. In type-ahead mode it
    // takes effect at the next search.
    m_filtro = filtro;
    if (m_modo != 0)
        abreLista(QString());
    else
        refrescaNombre();
}

void TFrameDBEditLU::SoloLectura(bool flag)
{
    // alCambiarCampo and alCerrarCombo read this flag when they next set the state of the clear
    // and search actions. Configura resets it, so this call belongs after it.
    m_soloLectura = flag;
    AdvEditMas->setEnabled(!flag);
    AdvDBLookupComboBoxMas->setEnabled(!flag);
}

void TFrameDBEditLU::Enfoca()
{
    // isVisible is false while the window has not been shown yet, so the mode is tested as well.
    if (AdvDBLookupComboBoxMas->isVisible() || m_modo != 0)
        AdvDBLookupComboBoxMas->setFocus();
    else
        AdvEditMas->setFocus();
}

void TFrameDBEditLU::FrameEnter()
{
    // In type-ahead mode the query lives from entering the edit until the focus leaves the frame;
    // in drop-down mode Configura creates it and FrameExit keeps it.
    if (m_modo == 0 && !m_lista)
        creaLista();
}

void TFrameDBEditLU::FrameExit()
{
    if (m_modo == 0)
        liberaLista();
}

int TFrameDBEditLU::FilasLista() const
{
    return m_modelo->rowCount();
}

void TFrameDBEditLU::creaLista()
{
    m_lista = std::make_unique<db::Query>(&DApp->Base());
    m_lista->SetLockRecords(false);
}

void TFrameDBEditLU::liberaLista()
{
    m_lista.reset();
}

// The rows whose name starts with the text ("" or "*": all), within the filter.
void TFrameDBEditLU::abreLista(const QString &texto)
{
    // BuscaTecleo is public and can run without a prior FrameEnter, so the query is created on
    // demand.
    if (!m_lista)
        creaLista();
    m_lista->Close();
    QStringList sql{QStringLiteral("SELECT ") + m_select + QStringLiteral(" FROM ") + m_tabla};
    // With text "mar" and filter "Baja=0" the statement gets a WHERE that matches the upper-cased
    // shown column, then "AND Baja=0", and the parameter is built from "MAR". With "*" the filter
    // alone remains, introduced by WHERE.
    const bool busca = !texto.isEmpty() && texto != QLatin1String("*");
    if (busca)
        sql << QStringLiteral("WHERE ") +
                   db::sql::like(QStringLiteral("UPPER(") + m_campoDisplay + QStringLiteral(")"),
                                 QStringLiteral("texto"));
    if (!m_filtro.isEmpty())
        sql << (busca ? QStringLiteral("AND ") : QStringLiteral("WHERE ")) + m_filtro;
    m_lista->SQL() = sql;
    if (busca)
        m_lista->ParamByName(QStringLiteral("texto"))
            .SetValue(db::sql::likePrefix(texto.toUpper()));
    m_lista->Open();
    // Remembers the write count of this reading; refrescaSiCambio reads again once the count
    // differs.
    m_escrituras = db::writeCount();
    // Has to be in place before cargaCombo, which copies each field's display text into the model.
    if (m_tabla == QLatin1String("Patrimo"))
        if (db::Field *f = m_lista->FindField(QStringLiteral("Tipo")))
            f->OnGetText = [](const db::Field &c) {
                return NombreDeValor(TiposPatrimonio(), c.AsString());
            };
    cargaCombo();
}

QStringList TFrameDBEditLU::ColumnasTabla() const
{
    // Duplicates are dropped without regard to case: key Codigo, shown Nombre and list codigo,
    // Nombre, Nif give Codigo, Nombre, Nif.
    QStringList l{m_campoClave};
    for (const QString &c : QStringList{m_campoDisplay} + m_camposLista)
        if (!c.isEmpty() && !l.contains(c, Qt::CaseInsensitive))
            l << c;
    return l;
}

void TFrameDBEditLU::cargaCombo()
{
    // Rebuilding the model moves the combo's current index. While this flag is set, muestraActual
    // and alElegirCombo return at once, so no passing index is taken for a choice.
    m_cargando = true;
    m_modelo->clear();
    const QStringList columnas =
        m_camposLista.isEmpty() ? QStringList{m_campoDisplay} : m_camposLista;
    // clear() also drops the columns, so their number is set again even when no row follows.
    m_modelo->setColumnCount(columnas.size());
    if (m_lista && m_lista->Active()) {
        m_lista->First();
        while (!m_lista->Eof()) {
            QList<QStandardItem *> fila;
            for (const QString &c : columnas) {
                const db::Field *f = m_lista->FindField(c);
                auto *item = new QStandardItem(f ? f->DisplayText() : QString());
                fila << item;
            }
            // The key always sits on the item of column 0, whichever column is shown;
            // muestraActual and alElegirCombo read it back from there.
            fila.first()->setData(m_lista->FieldByName(m_campoClave).AsInteger(), Qt::UserRole);
            m_modelo->appendRow(fila);
            m_lista->Next();
        }
    }
    // A shown column missing from the list gives -1, raised to 0 so that the first column is
    // displayed.
    const int columna = std::max<qsizetype>(0, columnas.indexOf(m_campoDisplay));
    AdvDBLookupComboBoxMas->setModelColumn(int(columna));
    if (auto *vista = qobject_cast<QTableView *>(AdvDBLookupComboBoxMas->view()))
        vista->resizeColumnsToContents();
    // The flag must be down before muestraActual, which would otherwise do nothing and leave the
    // combo without its record.
    m_cargando = false;
    muestraActual();
}

bool TFrameDBEditLU::refrescaSiCambio()
{
    // Type-ahead mode never reloads here. In drop-down mode a missing or closed query counts as
    // changed, just like a different write count.
    if (m_modo == 0 || (m_lista && m_lista->Active() && m_escrituras == db::writeCount()))
        return false;
    abreLista(QString());
    return true;
}

// The drop-down shows the field's record: the list is read again when something was
// saved since, and a record it does not hold (chosen through the extended search or
// "last", or outside the filter) is shown all the same.
void TFrameDBEditLU::muestraActual()
{
    if (m_cargando)
        return;
    const QString texto = textoCampo();
    const int valor = valorCampo();
    int actual = -1;
    // valorCampo gives 0 for a missing field, so an empty text skips the search; otherwise a row
    // with key 0 could be shown for it.
    for (int i = 0; i < m_modelo->rowCount() && !texto.isEmpty(); ++i)
        if (m_modelo->item(i, 0)->data(Qt::UserRole).toInt() == valor)
            actual = i;
    // A reload comes back into this method through abreLista and cargaCombo. On that second pass
    // the write count normally matches, so refrescaSiCambio returns false and a key still not
    // found, say 27, gets a row of its own from AnadeFilaLookup.
    if (actual < 0 && valor != 0 && m_modo != 0) {
        if (refrescaSiCambio())
            return; // shown by the reload
        actual = AnadeFilaLookup(
            *m_modelo, m_tabla, m_campoClave,
            m_camposLista.isEmpty() ? QStringList{m_campoDisplay} : m_camposLista, valor);
    }
    m_cargando = true;
    AdvDBLookupComboBoxMas->setCurrentIndex(actual);
    m_cargando = false;
}

db::Field *TFrameDBEditLU::campo() const
{
    return CampoAnfitrion(m_fuente, m_campoDatos);
}

int TFrameDBEditLU::valorCampo() const
{
    const db::Field *f = campo();
    // Zero stands for "no reference" throughout the class, also while there is no field to read.
    // textoCampo keeps an empty field apart from a stored 0.
    return f ? f->AsInteger() : 0;
}

QString TFrameDBEditLU::textoCampo() const
{
    const db::Field *f = campo();
    return f ? f->AsString() : QString();
}

Anfitrion TFrameDBEditLU::anfitrion() const
{
    return Anfitrion(m_fuente ? m_fuente->dataset() : nullptr);
}

bool TFrameDBEditLU::editaAnfitrion()
{
    // Goes straight to the dataset, unlike the drop-down choice, clear and last, which ask the
    // data source through m_fuente->Edit(). A closed host gives false, and one already editing is
    // left as it is.
    db::Dataset *ds = m_fuente ? m_fuente->dataset() : nullptr;
    if (!ds || !ds->Active())
        return false;
    if (!ds->Editing())
        ds->Edit();
    return ds->Editing();
}

void TFrameDBEditLU::escribe(int valor)
{
    if (db::Field *f = campo())
        f->SetAsInteger(valor);
}

namespace {
// What the user typed or picked in the frame goes: the box shows the field.
auto muestraGuardado(QLineEdit *edit, const std::function<void()> &alCambiarCampo)
{
    // The modified flag is cleared first, because refrescaNombre refuses to overwrite a modified
    // edit. The callback is captured by copy, so the returned lambda does not depend on the
    // caller's argument.
    return [edit, alCambiarCampo] {
        edit->setModified(false);
        alCambiarCampo();
    };
}
} // namespace

void TFrameDBEditLU::refrescaNombre()
{
    if (m_modo != 0 || AdvEditMas->isModified())
        return;
    // Keeps the changes of text made here from reaching alCambiarTexto.
    const QSignalBlocker bloqueo(AdvEditMas);
    AdvEditMas->clear();
    const QString texto = textoCampo();
    if (!texto.isEmpty() && DApp) {
        bool ok = false;
        const int codigo = texto.toInt(&ok);
        if (ok) {
            // Looks the name up by key without the filter, so a stored record outside it still
            // shows its name. If no row has the key, the edit stays blank.
            const db::ResultSet rs =
                DApp->Base().select(QStringLiteral("SELECT %1 FROM %2\nWHERE %3 = :codigo")
                                        .arg(m_select, m_tabla, m_campoClave),
                                    {{QStringLiteral("codigo"), codigo}});
            if (rs.rows.size() == 1) {
                const int col = rs.columnIndex(m_campoDisplay);
                if (col >= 0)
                    AdvEditMas->setText(rs.rows.first().value(col).toString());
            }
        }
    }
    // What is shown now came from the field, so leaving the edit must not start a search.
    AdvEditMas->setModified(false);
}

void TFrameDBEditLU::alCambiarCampo()
{
    if (m_modo == 0)
        refrescaNombre();
    else
        muestraActual();
    const QString texto = textoCampo();
    ActionAbrir->setStateEnabled(texto != QLatin1String("0"));
    ActionVaciar->setStateEnabled(texto != QLatin1String("0") && !m_soloLectura);
    // Caption "Cliente" and value 15 give "Cliente nº15"; an empty field shows the caption alone.
    LabelMas->setText(texto.isEmpty() ? m_caption : m_caption + QStringLiteral(" nº") + texto);
}

void TFrameDBEditLU::BuscaTecleo()
{
    ui::HourglassGuard reloj;
    // While the drop-down is visible there is no typed text to resolve; in type-ahead mode it is
    // merely put away.
    if (AdvDBLookupComboBoxMas->isVisible()) {
        if (m_modo == 0)
            AdvDBLookupComboBoxMas->hide();
        return;
    }
    const QString texto = AdvEditMas->text();
    const auto muestra = muestraGuardado(AdvEditMas, [this] { alCambiarCampo(); });
    // An emptied edit clears the reference by writing 0, and a field already at 0 does not put the
    // host in edit.
    if (texto.isEmpty()) {
        if (valorCampo() != 0)
            EscribeEleccion([this] { return editaAnfitrion(); }, [this] { escribe(0); }, muestra);
        return;
    }
    abreLista(texto);
    const int filas = m_lista->RecordCount();
    if (filas == 1) {
        m_lista->First();
        const QString clave = m_lista->FieldByName(m_campoClave).AsString();
        // When the single match is the key already stored, nothing is written and the host is not
        // put in edit. If the write is refused, the method stops before showing a name the field
        // does not hold.
        if (textoCampo() != clave && !EscribeEleccion([this] { return editaAnfitrion(); },
                                                      [&] { escribe(clave.toInt()); }, muestra))
            return;
        // Replaces the typed beginning with the full name, for example "mar" with "Martínez", and
        // marks it as unmodified so that the next exit does not search again.
        const QSignalBlocker bloqueo(AdvEditMas);
        AdvEditMas->setText(m_lista->FieldByName(m_campoDisplay).AsString());
        AdvEditMas->setModified(false);
    } else if (filas > 1) {
        mostrarCombo();
    } else {
        // Keeps the text marked as modified, so leaving the edit again repeats the search. The
        // hourglass is released before the message, which waits for the user.
        AdvEditMas->setModified(true);
        AdvEditMas->setFocus();
        reloj.release();
        ui::error(QStringLiteral("No se ha encontrado ") + m_caption +
                      QStringLiteral(" para el argumento '") + texto + QStringLiteral("'"),
                  this);
    }
}

void TFrameDBEditLU::mostrarCombo()
{
    AdvDBLookupComboBoxMas->show();
    // Focus moves before the edit is hidden, because Qt passes the focus on when the focused
    // widget is hidden. alCerrarCombo reverses the swap.
    AdvDBLookupComboBoxMas->setFocus();
    AdvEditMas->hide();
    ActionBuscar->setStateEnabled(false);
    AdvDBLookupComboBoxMas->showPopup();
}

void TFrameDBEditLU::alElegirCombo(int indice)
{
    if (m_cargando || indice < 0 || indice >= m_modelo->rowCount())
        return;
    const int clave = m_modelo->item(indice, 0)->data(Qt::UserRole).toInt();
    // Picking the record already stored leaves the host out of edit state.
    if (textoCampo() == QString::number(clave))
        return;
    // As a data-aware control: through the host's data source.
    EscribeEleccion([this] { return m_fuente && m_fuente->Edit(); }, [&] { escribe(clave); },
                    muestraGuardado(AdvEditMas, [this] { alCambiarCampo(); }));
}

void TFrameDBEditLU::alCerrarCombo()
{
    // Only type-ahead mode swaps back to the edit; in the other modes the drop-down is the
    // permanent control.
    if (m_modo == 0 && AdvDBLookupComboBoxMas->isVisible()) {
        AdvDBLookupComboBoxMas->hide();
        AdvEditMas->show();
        AdvEditMas->setFocus();
        // Whatever was typed is given up here: with the flag still set, refrescaNombre would leave
        // the search text in place of the stored name.
        AdvEditMas->setModified(false);
        refrescaNombre();
    }
    ActionBuscar->setStateEnabled(!m_soloLectura);
}

void TFrameDBEditLU::alCambiarTexto(const QString &texto)
{
    // With a filter, clearing the edit offers the short filtered list.
    if (!AdvEditMas->isModified() || m_filtro.isEmpty() || !texto.isEmpty())
        return;
    // Only asks for edit state; the field keeps its old key until a row is chosen.
    if (valorCampo() != 0)
        editaAnfitrion();
    abreLista(QString());
    mostrarCombo();
}

bool TFrameDBEditLU::eventFilter(QObject *o, QEvent *e)
{
    if (o == AdvEditMas) {
        if (e->type() == QEvent::FocusIn)
            FrameEnter();
        else if (e->type() == QEvent::FocusOut) {
            // The search runs before the list may be released below, since it works on that list.
            if (AdvEditMas->isModified() && AdvEditMas->isVisible())
                ui::guarded(this, [&] { BuscaTecleo(); });
            // The type-ahead list lives only while the field has the focus.
            QWidget *foco = QApplication::focusWidget();
            // If the search found several rows, the focus is now in the drop-down, inside this
            // frame, and the list must survive for it. It is released when the focus went to
            // another control or to none.
            if (!foco || !isAncestorOf(foco))
                FrameExit();
        }
    } else if (o == AdvDBLookupComboBoxMas) {
        // A list not open yet is read in full; an open one is read again only if something was
        // written since.
        if (e->type() == QEvent::FocusIn && (!m_lista || !m_lista->Active()))
            ui::guarded(this, [&] { abreLista(QString()); });
        else if (e->type() == QEvent::FocusIn)
            ui::guarded(this, [&] { refrescaSiCambio(); });
        else if (e->type() == QEvent::KeyRelease) {
            // On key release the combo has already handled the key, so an empty text means the
            // user has just deleted the last of it. With 0 or nothing stored there is no reference
            // to clear.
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

void TFrameDBEditLU::accionNuevo()
{
    const int actual = valorCampo();
    const int codigo = DespachoTablas::Nuevo(MarcoLookup::Linea, m_tabla, anfitrion());
    // Nothing is written when no code came back, when it is the one already stored, or when the
    // source does not allow automatic editing. That last test is needed here because
    // editaAnfitrion does not ask the source.
    if (codigo == 0 || codigo == actual || !m_fuente || !m_fuente->AutoEdit())
        return;
    AdvEditMas->setModified(false);
    // Read before the key is written, so the new row can be found when the field change reaches
    // muestraActual.
    if (m_modo != 0)
        abreLista(QString());
    EscribeEleccion([this] { return editaAnfitrion(); }, [&] { escribe(codigo); },
                    muestraGuardado(AdvEditMas, [this] { alCambiarCampo(); }));
}

void TFrameDBEditLU::accionAbrir()
{
    DespachoTablas::Abre(MarcoLookup::Linea, m_tabla, valorCampo());
    // The opened record may have been renamed meanwhile, so the list or the name is read again
    // even though the key is unchanged.
    if (m_modo != 0)
        abreLista(QString());
    else
        refrescaNombre();
}

void TFrameDBEditLU::accionBuscar()
{
    const int codigo =
        DespachoTablas::Selecciona(MarcoLookup::Linea, m_tabla, valorCampo(), anfitrion());
    // A result of 0 means no selection and leaves the field alone; clearing has its own action.
    if (codigo != 0)
        EscribeEleccion([this] { return editaAnfitrion(); }, [&] { escribe(codigo); },
                        muestraGuardado(AdvEditMas, [this] { alCambiarCampo(); }));
}

void TFrameDBEditLU::accionVaciar()
{
    EscribeEleccion([this] { return m_fuente && m_fuente->Edit(); }, [this] { escribe(0); },
                    muestraGuardado(AdvEditMas, [this] { alCambiarCampo(); }));
}

void TFrameDBEditLU::accionBuscarUltimo()
{
    if (AdvDBLookupComboBoxMas->isVisible())
        abreLista(QString());
    // "Last" is the highest key within the filter, not the latest row saved. With the filter
    // "Baja=0" the maximum is taken over the rows that meet it.
    QString sql = QStringLiteral("SELECT MAX (%1) as id FROM %2").arg(m_campoClave, m_tabla);
    if (!m_filtro.isEmpty())
        sql += QStringLiteral("\nWHERE ") + m_filtro;
    const QVariant id = DApp->Base().scalar(sql);
    // MAX over no rows is NULL, and then 0 is written, which clears the reference.
    EscribeEleccion([this] { return m_fuente && m_fuente->Edit(); },
                    [&] { escribe(id.isValid() && !id.isNull() ? id.toInt() : 0); },
                    muestraGuardado(AdvEditMas, [this] { alCambiarCampo(); }));
}

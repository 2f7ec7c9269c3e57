/*
 * Shows one table in a modal list, follows what the user types and hands back the key of the row
 * chosen. The constructor picks the database, then construye builds the widgets and abre opens,
 * filters and positions the table and joins it to the grid, in that order. Typing goes through
 * busca, which may reorder the table before moving its cursor, and accepting reads the row under
 * that same cursor. m_campoOrden has to follow the order in force, since cercano converts the text
 * to that field's type.
 */
#include "FormLis.h"

#include "Modal.h"
#include "core/DApp.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/sys/Formats.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ErrorReport.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A whole 32-bit number other than 0.
bool esNumeroNoCero(const QString &texto)
{
    // toInt fails on empty text, on letters and beyond the 32-bit range, so " 45 " passes while
    // "45b", "3000000000" and "0" do not.
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok && n != 0;
}

// The value to search a field with: numbers must be whole numbers, as the index needs.
QVariant valorDeBusqueda(const db::Field &f, const QString &texto)
{
    if (!db::isNumericType(f.DataType()))
        return texto;
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    // Raised while the user types; it travels up through busca to the ui::guarded call in
    // construye.
    if (!ok)
        throw db::Error(QStringLiteral("'%1' no es un valor entero válido").arg(texto));
    return n;
}

} // namespace

QString OrdenaTabla(db::Table &t, const QString &campos)
{
    const db::TableDef *def = db::Catalog::instance().find(t.TableName());
    if (def && !campos.contains(';'))
        for (const db::IndexDef &ix : def->indexes)
            if (ix.name.compare(campos, Qt::CaseInsensitive) == 0) {
                t.SetIndexName(ix.name);
                return ix.fields.value(0, campos);
            }
    // Reached for a ';' list, a name that is no index, or a table outside the catalog: "Fecha;
    // Codigo" is set as it stands and "Fecha" is answered.
    t.SetIndexFieldNames(campos);
    return campos.split(';').first().trimmed();
}

TFormLis::TFormLis(const DeclaracionLis &decl, const QVariant &entrada, const QString &filtro,
                   QWidget *parent)
    : QDialog(parent), m_decl(decl)
{
    setObjectName(decl.nombre);
    setWindowTitle(decl.titulo);
    if (decl.deEjercicio)
        m_base = db::Database::byName(QStringLiteral("DBEMP"));
    else
        m_base = DApp ? &DApp->Base() : nullptr;
    // Without a database the error reaches the caller before a widget or a table is made.
    if (!m_base)
        throw db::Error(QStringLiteral("No hay ningún ejercicio abierto."));
    construye();
    abre(entrada, filtro);
}

TFormLis::~TFormLis()
{
    // The grid is a child widget, deleted by the base class after the members are gone, so it lets
    // go of the source first; the source in turn goes before the table it was built on.
    DBGrid->setDataSource(nullptr);
    m_fuente.reset();
    m_tabla.reset();
}

void TFormLis::construye()
{
    auto *caja = new QVBoxLayout(this);
    auto *arriba = new QHBoxLayout;
    EditBus = new QLineEdit(this);
    EditBus->setObjectName(m_decl.nombreBusqueda);
    EditBus->setPlaceholderText(QStringLiteral("Buscar"));
    arriba->addWidget(new QLabel(QStringLiteral("Buscar:"), this));
    arriba->addWidget(EditBus, 1);
    // Pickers without modes keep ComboBoxBus null, and later code tests for that.
    if (!m_decl.modos.isEmpty()) {
        ComboBoxBus = new QComboBox(this);
        ComboBoxBus->setObjectName(QStringLiteral("ComboBoxBus"));
        for (const ModoLis &m : m_decl.modos)
            ComboBoxBus->addItem(m.titulo);
        arriba->addWidget(ComboBoxBus);
    }
    caja->addLayout(arriba);

    DBGrid = new ui::DBGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    caja->addWidget(DBGrid, 1);

    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    BitBtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    BitBtnAceptar->setObjectName(QStringLiteral("BitBtnAceptar"));
    BitBtnAceptar->setDefault(true);
    BitBtnCerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    BitBtnCerrar->setObjectName(QStringLiteral("BitBtnCerrar"));
    // Keeps Cerrar from becoming the default button when it takes the focus.
    BitBtnCerrar->setAutoDefault(false);
    botones->addWidget(BitBtnAceptar);
    botones->addWidget(BitBtnCerrar);
    caja->addLayout(botones);
    setTabOrder(EditBus, ComboBoxBus ? static_cast<QWidget *>(ComboBoxBus) : DBGrid);
    resize(640, 420);

    connect(EditBus, &QLineEdit::textChanged, this, [this](const QString &t) {
        // Clearing the box leaves the row where it is, and busca can rely on texto.at(0) existing.
        if (t.isEmpty())
            return;
        ui::guarded(this, [&] { busca(t); });
    });
    // activated comes from the user's choice and not from setCurrentIndex, so the initial mode set
    // in abre does not reorder the table through here.
    if (ComboBoxBus)
        connect(ComboBoxBus, &QComboBox::activated, this, [this](int i) {
            ui::guarded(this, [&] { alCambiarModo(i); });
        });
    connect(DBGrid, &ui::DBGrid::activated, this, &TFormLis::acepta);
    connect(BitBtnAceptar, &QPushButton::clicked, this, &TFormLis::acepta);
    connect(BitBtnCerrar, &QPushButton::clicked, this, [this] {
        m_resultado = QVariant();
        reject();
    });
}

void TFormLis::abre(const QVariant &entrada, const QString &filtro)
{
    m_tabla = std::make_unique<db::Table>(m_base, m_decl.tabla);
    // Names from other tables, read once: the lists are small master tables.
    for (const NombreLis &n : m_decl.nombres) {
        m_tabla->AddCalcField({n.campo, db::FieldType::String, n.ancho});
    }
    if (!m_decl.nombres.isEmpty()) {
        // The lambda outlives this call, so it shares the maps by pointer and copies the names.
        // mapas->at(i) belongs to nombres[i]: both follow the order of the declaration.
        auto mapas = std::make_shared<QVector<QHash<QString, QString>>>();
        for (const NombreLis &n : m_decl.nombres) {
            QHash<QString, QString> mapa;
            const db::ResultSet rs = m_base->select(
                QStringLiteral("SELECT %1, %2 FROM %3").arg(n.clave, n.resultado, n.tabla));
            // A repeated key keeps the name of its last row; a link that matches no key later
            // shows an empty name.
            for (const auto &fila : rs.rows)
                mapa.insert(fila.value(0).toString(), fila.value(1).toString());
            mapas->append(mapa);
        }
        const QList<NombreLis> nombres = m_decl.nombres;
        m_tabla->OnCalcFields = [mapas, nombres](db::Dataset &ds) {
            for (int i = 0; i < nombres.size(); ++i) {
                const QString clave = ds.FieldByName(nombres[i].enlace).AsString();
                ds.FieldByName(nombres[i].campo).SetAsString(mapas->at(i).value(clave));
            }
        };
    }
    m_tabla->SetLockRecords(false);
    m_tabla->Open();

    // The filter first, then the entry code, so that a filtered picker opens on the code
    // when it is among the rows it lists.
    QString filtros = m_decl.filtroFijo;
    // The parentheses keep an OR inside its own part: "A=1 OR A=2" with "B=3" gives "(A=1 OR A=2)
    // AND (B=3)".
    if (!filtro.isEmpty())
        filtros = filtros.isEmpty() ? filtro
                                    : QStringLiteral("(%1) AND (%2)").arg(filtros, filtro);
    if (!filtros.isEmpty()) {
        m_tabla->SetFilter(filtros);
        m_tabla->SetFiltered(true);
    }
    const db::Field &clave = m_tabla->FieldByName(m_decl.clave);
    // A numeric key of 0 or less counts as no entry unless posicionaSiempre is set; a text key
    // counts when it is not empty. An invalid entrada is refused below even with posicionaSiempre.
    const bool hayEntrada = db::isNumericType(clave.DataType())
                                ? (m_decl.posicionaSiempre || entrada.toInt() > 0)
                                : !entrada.toString().isEmpty();
    if (hayEntrada && entrada.isValid()) {
        // FindKey gets a value for the key alone, so key order is set for it, and the value takes
        // the key's type: "7" becomes 7 for a numeric key. The declared initial order comes
        // afterwards.
        OrdenaTabla(*m_tabla, m_decl.clave);
        QVariant v = entrada;
        if (db::isNumericType(clave.DataType()))
            v = entrada.toInt();
        else if (entrada.typeId() != QMetaType::QString)
            v = entrada.toString();
        m_tabla->FindKey({v});
    }

    if (ComboBoxBus) {
        ComboBoxBus->setCurrentIndex(m_decl.modoInicial);
    }
    // Also sets m_campoOrden, which cercano needs before the user can type.
    ordena(m_decl.ordenInicial);

    m_fuente = std::make_unique<db::DataSource>(m_tabla.get());
    DBGrid->setDataSource(m_fuente.get());
    QList<ui::GridColumn> cols;
    for (const ColumnaLis &c : m_decl.columnas)
        if (m_tabla->FindField(c.campo))
            cols.append({c.campo, c.titulo.isEmpty() ? c.campo : c.titulo});
    DBGrid->setColumns(cols);
    DBGrid->resizeColumnsToContents();
    DBGrid->horizontalHeader()->setStretchLastSection(true);
}

void TFormLis::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    EditBus->setFocus();
    activateWindow();
}

QString TFormLis::nombreActual() const
{
    // Empty when there is no row to read or the declaration names no field for it.
    if (!m_tabla || m_tabla->IsEmpty() || m_decl.campoNombre.isEmpty())
        return {};
    return m_tabla->FieldByName(m_decl.campoNombre).AsString();
}

void TFormLis::ordena(const QString &campos)
{
    m_campoOrden = OrdenaTabla(*m_tabla, campos.isEmpty() ? m_decl.clave : campos);
}

// Moves to the first row at or after the text in the current order.
void TFormLis::cercano(const QString &texto)
{
    // In a numeric order, text that is not a whole number throws here instead of moving the row.
    m_tabla->FindNearest({valorDeBusqueda(m_tabla->FieldByName(m_campoOrden), texto)});
}

void TFormLis::busca(const QString &texto)
{
    const int modo = ComboBoxBus ? ComboBoxBus->currentIndex() : -1;
    // Without a mode list the Auto rule, when declared, is the only way of searching.
    if (m_decl.regla != ReglaAuto::Ninguna && (ComboBoxBus ? modo == 0 : true)) {
        if (m_decl.regla == ReglaAuto::NumeroNombre) {
            // Decided again at each change of the text: "12" searches by number, "12a" and "0" by
            // name.
            ordena(esNumeroNoCero(texto) ? m_decl.ordenNumero : m_decl.ordenNombre);
            cercano(texto);
        } else if (texto.at(0).isDigit()) {
            // An exact search: typing "12" goes for receipt 12 and not for 120.
            ordena(QStringLiteral("Recibo"));
            m_tabla->FindKey({valorDeBusqueda(m_tabla->FieldByName(QStringLiteral("Recibo")),
                                              texto)});
        } else if (m_decl.relacionAuto >= 0) {
            buscaRelacion(m_decl.modos.at(m_decl.relacionAuto), texto);
        }
        return;
    }
    // No mode list, or nothing selected in it: the search runs in the order already set.
    if (modo < 0 || modo >= m_decl.modos.size()) {
        cercano(texto);
        return;
    }
    const ModoLis &m = m_decl.modos.at(modo);
    switch (m.tipo) {
    case TipoModoLis::Orden:
        // The order was set by abre or alCambiarModo, so the cursor just moves within it.
        cercano(texto);
        break;
    case TipoModoLis::Fecha: {
        QDate fecha;
        // A date still being typed does not parse, and the row stays where it was.
        if (sys::parseDate(texto, &fecha) && fecha.isValid())
            m_tabla->FindKey({fecha});
        break;
    }
    case TipoModoLis::Relacion:
        buscaRelacion(m, texto);
        break;
    }
}

void TFormLis::buscaRelacion(const ModoLis &modo, const QString &texto)
{
    db::Table rel(m_base, modo.relTabla);
    rel.SetLockRecords(false);
    rel.Open();
    OrdenaTabla(rel, modo.relNombre);
    // With no rows there is no code to read below.
    if (rel.IsEmpty())
        return;
    // Two steps: if the nearest name at or after the text has code 7, the list is put in link
    // order and searched for 7.
    rel.FindNearest({texto});
    const QVariant codigo = rel.FieldByName(modo.relClave).Value();
    ordena(modo.enlace);
    m_tabla->FindKey({codigo});
}

void TFormLis::alCambiarModo(int indice)
{
    if (indice < 0 || indice >= m_decl.modos.size())
        return;
    const ModoLis &m = m_decl.modos.at(indice);
    if (m_decl.regla != ReglaAuto::Ninguna && indice == 0)
        return; // Auto chooses the order from the text
    // Changes the order without searching again; the text in the box counts at its next change.
    ordena(m.tipo == TipoModoLis::Relacion ? m.enlace : m.orden);
}

void TFormLis::acepta()
{
    m_resultado = QVariant();
    // On an empty list the window still closes as accepted, with an invalid key.
    if (m_tabla && !m_tabla->IsEmpty())
        m_resultado = m_tabla->FieldByName(m_decl.clave).Value();
    accept();
}

QVariant EjecutaLis(const DeclaracionLis &decl, const QVariant &entrada, const QString &filtro,
                    QString *nombre)
{
    TFormLis form(decl, entrada, filtro);
    if (ui::EjecutaModal(form) != QDialog::Accepted)
        return {};
    const QVariant r = form.resultado();
    // nombre keeps its old value when the user cancels or no row was chosen.
    if (nombre && r.isValid())
        *nombre = form.nombreActual();
    return r;
}

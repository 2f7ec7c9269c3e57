/*
 * Runs pickers that search by SQL: the typed text becomes a condition with bound parameters, the
 * rows go to a grid, and the chosen row's integer key is answered, with 0 for none. A declaration
 * selects one of two ways: word searches take their WHERE clause from CondicionPalabras, mode
 * searches compare a single expression chosen in a list. Both pass through abreCon, which owns the
 * order of closing, setting text, binding and opening. Changing the text or the mode closes the
 * result, so old rows cannot be accepted for a new search. The functions in lis hold the
 * declarations and ejecuta runs one; DApp must be set by then, as it supplies the database.
 */
#include "FormLisBusca.h"

#include "Modal.h"
#include "core/Busqueda.h"
#include "core/DApp.h"
#include "core/Dominio.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dialect.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/sys/Formats.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A whole 32-bit number other than 0 (0 when the text is not one).
int numeroNoCero(const QString &texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    // "0" and "abc" both give 0, which the callers take as "no code to compare".
    return ok ? n : 0;
}

} // namespace

QString GrupoPalabras(const QString &campo, const QStringList &palabras, const QString &prefijo,
                      db::Params &params)
{
    // Adds its values to params under the given prefijo. Groups that end up in one statement get
    // different prefixes, such as "wp" and "wc", since values are bound by name.
    return CondicionPalabrasColumna(DApp->Base().dialect(), campo, palabras, prefijo, params);
}

QString GrupoPalabrasIndexado(const QString &tablaMas, const QString &campo,
                              const QStringList &palabras, const QString &prefijo,
                              db::Params &params)
{
    const QString grupo = GrupoPalabras(campo, palabras, prefijo, params);
    // A second condition over the same words, with its own "_i" prefix so that its parameters stay
    // apart from those of the group.
    const QString acota = AcotaPalabras(DApp->Base(), tablaMas, {{campo, palabras}},
                                        params, prefijo + QStringLiteral("_i"));
    // The extra condition narrows the rows and the group still decides; when there is none to add,
    // the group stands alone. The result has a top-level AND, so a caller that adds an OR has to
    // bracket it.
    return acota.isEmpty() ? grupo : acota + QStringLiteral(" AND ") + grupo;
}

// Splits at blanks, except inside double quotes: juan "de la" paz gives three words, juan, de la
// and paz. The quotes themselves are dropped. Text joined to an opening quote stays with it, so
// ab"cd ef" is the single word abcd ef.
QStringList PalabrasBusqueda(const QString &texto)
{
    QStringList palabras;
    QString actual;
    bool comillas = false;
    for (const QChar c : texto) {
        if (c == '"') {
            // A closing quote ends the word; an opening one leaves what was gathered so far in
            // actual. An empty pair "" adds nothing.
            if (comillas && !actual.isEmpty())
                palabras << actual;
            if (comillas)
                actual.clear();
            comillas = !comillas;
        } else if (c.isSpace() && !comillas) {
            // Several blanks in a row add no empty words.
            if (!actual.isEmpty())
                palabras << actual;
            actual.clear();
        } else {
            actual += c;
        }
    }
    // The last word has no blank after it to end it. A quote left open also ends here: "san jo
    // without its closing quote gives san jo as one word.
    if (!actual.trimmed().isEmpty())
        palabras << actual;
    return palabras;
}

// Answers a complete WHERE clause and fills params with the values it names. An empty answer means
// the text held no words, and the caller must not run the query then. extra takes part in the
// policy and receipt searches; the bank search does not use it.
QString CondicionPalabras(BusquedaPalabras tipo, const QString &texto, const QString &extra,
                          db::Params &params)
{
    // params is output: values from an earlier search would name parameters the new text lacks.
    params.clear();
    const db::Dialect d = DApp->Base().dialect();
    // Taken from the whole text, so "125" is searched both as a word and as a code, while "125
    // lopez" is searched as words alone.
    const int numero = numeroNoCero(texto);
    if (tipo == BusquedaPalabras::Entidades) {
        const QStringList palabras = PalabrasBusqueda(TextoBusqueda(texto));
        if (palabras.isEmpty())
            return {};
        QString w = QStringLiteral("WHERE (") +
                    GrupoPalabrasIndexado(QStringLiteral("Entidad"), QStringLiteral("mas.Nombre"),
                                          palabras, "w", params) +
                    QStringLiteral(")");
        // The words are already in brackets, so a bank is listed when its name matches or when its
        // code is the number typed.
        if (numero != 0) {
            w += QStringLiteral(" OR mas.Entidad = :codigo");
            params.append({QStringLiteral("codigo"), numero});
        }
        return w;
    }
    // The folded text is used whole for the start of a policy or receipt number and split into
    // words for descriptions and client names.
    const QString mayus = TextoBusqueda(texto);
    const QStringList palabras = PalabrasBusqueda(mayus);
    if (palabras.isEmpty())
        return {};
    // Each way of finding a row gives its keys apart, so that the number's start reads its
    // index and each word search reads only its own table: an OR over the joined rows reads
    // every row and folds both texts of each.
    const QString descripcion =
        GrupoPalabrasIndexado(QString(), QStringLiteral("pat.Descripcion"), palabras, "wp", params);
    const QString cliente =
        GrupoPalabrasIndexado(QString(), QStringLiteral("cli.Cliente"), palabras, "wc", params);
    // One SELECT of keys for each way of matching. The two word conditions are written against the
    // aliases pat and cli, so a SELECT that takes one of them has to join its table under that
    // alias.
    QStringList claves;
    if (tipo == BusquedaPalabras::Polizas) {
        // A policy matches by the start of its number, by the description of the insured risk or
        // by the name of its holder.
        claves << QStringLiteral("SELECT p.Codigo FROM Poliza p WHERE ") +
                      EmpiezaPorMayusculas(d, QStringLiteral("p.Poliza"), mayus, params,
                                           QStringLiteral("prefijo"))
               << QStringLiteral("SELECT p.Codigo FROM Poliza p JOIN Patrimo pat ON "
                                 "pat.IDPatrimonio = p.IDPatrimonio WHERE ") +
                      descripcion
               << QStringLiteral("SELECT p.Codigo FROM Poliza p JOIN Cliente cli ON cli.Codigo = "
                                 "p.Tomador WHERE ") +
                      cliente;
    } else {
        // A receipt matches by the start of its policy's number or of its own RecCia, by the risk
        // description reached through the policy, or by its holder's name. The two number searches
        // share one statement, hence the separate parameter names prefijo and prefijo2.
        claves << QStringLiteral("SELECT r.Codigo FROM Recibo r JOIN Poliza pol ON pol.Codigo = "
                                 "r.Poliza WHERE ") +
                      EmpiezaPorMayusculas(d, QStringLiteral("pol.Poliza"), mayus, params,
                                           QStringLiteral("prefijo"))
               << QStringLiteral("SELECT r.Codigo FROM Recibo r WHERE ") +
                      EmpiezaPorMayusculas(d, QStringLiteral("r.RecCia"), mayus, params,
                                           QStringLiteral("prefijo2"))
               << QStringLiteral("SELECT r.Codigo FROM Recibo r JOIN Poliza pol ON pol.Codigo = "
                                 "r.Poliza JOIN Patrimo pat ON pat.IDPatrimonio = "
                                 "pol.IDPatrimonio WHERE ") +
                      descripcion
               << QStringLiteral("SELECT r.Codigo FROM Recibo r JOIN Cliente cli ON cli.Codigo = "
                                 "r.Tomador WHERE ") +
                      cliente;
    }
    // The brackets keep the code's OR under extra. With "mas.Clase = 'I'" and the text "125" the
    // clause is WHERE mas.Clase = 'I' AND (mas.Codigo IN (...) OR mas.Codigo = :codigo); without
    // them, policy 125 would be listed whatever its class.
    QString w = extra.isEmpty() ? QStringLiteral("WHERE (")
                                : QStringLiteral("WHERE ") + extra + QStringLiteral(" AND (");
    // A key found in several ways still lists its row once, because the outer query tests
    // membership instead of joining the matches.
    w += QStringLiteral("mas.Codigo IN (") + claves.join(QStringLiteral(" UNION ")) +
         QLatin1Char(')');
    if (numero != 0) {
        w += QStringLiteral(" OR mas.Codigo = :codigo");
        params.append({QStringLiteral("codigo"), numero});
    }
    return w + QLatin1Char(')');
}

TFormLisBusca::TFormLisBusca(const DeclaracionBusca &decl, const QString &extra, QWidget *parent)
    : QDialog(parent), m_decl(decl), m_extra(extra)
{
    setObjectName(decl.nombre);
    setWindowTitle(decl.titulo);
    // The query and its source are made before construye, which hands the source to the grid and
    // connects to its signal. The query stays closed until the first search.
    m_consulta = std::make_unique<db::Query>(&DApp->Base());
    m_consulta->SetLockRecords(false);
    m_fuente = std::make_unique<db::DataSource>(m_consulta.get());
    construye();
}

TFormLisBusca::~TFormLisBusca()
{
    // Same order as the construction, reversed: the grid, which the base class deletes later, lets
    // go first, then the source, then the query under it.
    DBGrid->setDataSource(nullptr);
    m_fuente.reset();
    m_consulta.reset();
}

void TFormLisBusca::construye()
{
    // Word pickers have no mode list, so ComboBoxMas stays null there. Several object names also
    // differ between the two kinds, and code that finds widgets by name depends on them.
    const bool palabras = m_decl.palabras;
    auto *caja = new QVBoxLayout(this);
    auto *arriba = new QHBoxLayout;
    EditBus = new QLineEdit(this);
    EditBus->setObjectName(palabras ? QStringLiteral("EditBus") : QStringLiteral("EditMas"));
    arriba->addWidget(new QLabel(QStringLiteral("Buscar:"), this));
    arriba->addWidget(EditBus, 1);
    if (!palabras) {
        ComboBoxMas = new QComboBox(this);
        ComboBoxMas->setObjectName(QStringLiteral("ComboBoxMas"));
        for (const ModoBusca &m : m_decl.modos)
            ComboBoxMas->addItem(m.titulo);
        arriba->addWidget(ComboBoxMas);
    }
    caja->addLayout(arriba);
    DBGrid = new ui::DBGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setDataSource(m_fuente.get());
    QList<ui::GridColumn> cols;
    for (const ColumnaLis &c : m_decl.columnas)
        cols.append({c.campo, c.titulo.isEmpty() ? c.campo : c.titulo});
    DBGrid->setColumns(cols);
    DBGrid->horizontalHeader()->setStretchLastSection(true);
    caja->addWidget(DBGrid, 1);
    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    BitBtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    BitBtnAceptar->setObjectName(palabras ? QStringLiteral("BitBtnAceptar")
                                          : QStringLiteral("BitBtnAce"));
    // Nothing has been searched yet; actualizaAceptar enables it later.
    BitBtnAceptar->setEnabled(false);
    BitBtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    BitBtnCancelar->setObjectName(palabras ? QStringLiteral("BitBtnCancelar")
                                           : QStringLiteral("BitBtnCer"));
    BitBtnCancelar->setAutoDefault(false);
    botones->addWidget(BitBtnAceptar);
    botones->addWidget(BitBtnCancelar);
    caja->addLayout(botones);
    resize(720, 440);
    if (!palabras) {
        // Once a search found rows, Enter in the box accepts the current row.
        BitBtnAceptar->setDefault(true);
    } else {
        // In a word picker Enter in the box searches, and the grid's own activation accepts, so
        // the button does not claim the key.
        BitBtnAceptar->setAutoDefault(false);
        // Sorting runs the query again with another ORDER BY. It replaces the last line of the
        // SQL, which works because buscaPalabras puts ORDER BY on a line of its own at the end.
        DBGrid->setSortable(true, [this](const QString &campo, Qt::SortOrder orden) {
            if (!m_consulta->Active())
                return;
            ui::guarded(this, [&] {
                // Read before SQL() below closes the result, so that the same row can be found
                // again after the new order is in place.
                const int actual = codigoActual();
                QStringList sql = m_consulta->SQL(); // closes the result set
                if (!sql.isEmpty() && sql.last().startsWith(QStringLiteral("ORDER BY")))
                    sql.removeLast();
                // A descending click on the Sit column gives "ORDER BY Sit DESC". The database
                // sorts by the stored code and not by the text shown for it.
                sql << QStringLiteral("ORDER BY %1%2")
                           .arg(campo,
                                orden == Qt::DescendingOrder ? QStringLiteral(" DESC") : QString());
                // The parameters keep their values across the change of text.
                QVector<QPair<QString, QVariant>> valores;
                // m_nombresParam was filled by abreCon. The values are copied out before the text
                // is replaced and bound again by name before Open.
                for (const QString &n : m_nombresParam)
                    valores.append({n, m_consulta->ParamByName(n).Value()});
                m_consulta->SQL() = sql;
                for (const auto &v : valores)
                    m_consulta->ParamByName(v.first).SetValue(v.second);
                m_consulta->Open();
                // Set again after each opening, before the user sees the rows in their new order.
                aplicaTextos();
                if (actual != 0)
                    m_consulta->Locate(m_decl.clave, actual);
            });
        });
    }
    // Lets eventFilter see Enter in the box before the dialog's default button does.
    EditBus->installEventFilter(this);

    // The rows on show belong to the text and mode they were searched with, so a change in either
    // one discards them.
    connect(EditBus, &QLineEdit::textChanged, this, [this] { cierraResultado(); });
    if (ComboBoxMas)
        connect(ComboBoxMas, &QComboBox::currentIndexChanged, this, [this] { cierraResultado(); });
    // Moving to another row can change whether there is a code to accept.
    connect(m_fuente.get(), &db::DataSource::dataChanged, this, [this] { actualizaAceptar(); });
    connect(DBGrid, &ui::DBGrid::activated, this, &TFormLisBusca::acepta);
    connect(BitBtnAceptar, &QPushButton::clicked, this, &TFormLisBusca::acepta);
    connect(BitBtnCancelar, &QPushButton::clicked, this, [this] {
        m_resultado = 0;
        reject();
    });
}

void TFormLisBusca::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Choosing the mode fires currentIndexChanged when the index changes, which just closes a
    // query that has no rows yet. The count test leaves the list alone when the declared mode does
    // not exist.
    if (ComboBoxMas && ComboBoxMas->count() > m_decl.modoInicial)
        ComboBoxMas->setCurrentIndex(m_decl.modoInicial);
    EditBus->setFocus();
}

bool TFormLisBusca::eventFilter(QObject *o, QEvent *e)
{
    if (o == EditBus && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Return and the keypad's Enter are different keys in Qt.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // After rows were found, Enter in a mode search accepts (the default button).
            if (!m_decl.palabras && m_consulta->Active())
                return QDialog::eventFilter(o, e);
            // Returning true consumes the key; otherwise the dialog would also pass it to its
            // default button after the search.
            buscar();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TFormLisBusca::cierraResultado()
{
    // Close comes first because the button's state is worked out from the query.
    m_consulta->Close();
    actualizaAceptar();
}

void TFormLisBusca::buscar()
{
    const QString texto = EditBus->text();
    ui::guarded(this, [&] {
        if (m_decl.palabras)
            buscaPalabras(texto);
        else
            buscaModo(texto);
    });
    // Outside the guarded block, so the button is also brought up to date after a search that gave
    // up early.
    actualizaAceptar();
}

void TFormLisBusca::abreCon(const QString &sql, const db::Params &params)
{
    // The parameters are bound by name after the new text is set and before Open runs it. Their
    // names are kept because the sort in construye has to bind the same values to a changed text.
    m_consulta->Close();
    m_consulta->SetSQL(sql);
    m_nombresParam.clear();
    for (const auto &p : params) {
        m_consulta->ParamByName(p.first).SetValue(p.second);
        m_nombresParam << p.first;
    }
    m_consulta->Open();
    aplicaTextos();
}

void TFormLisBusca::aplicaTextos()
{
    // Shows a stored code as its text: with the pairs "Vigente=V" and "Anulada=A", the list is
    // "Vigente=V,Anulada=A" and a V in the field appears as Vigente. Fields missing from the
    // result are skipped. The lambda holds its own copy of the list.
    for (const TextoCodigo &t : m_decl.textos)
        if (db::Field *f = m_consulta->FindField(t.campo)) {
            const QString lista = t.pares.join(',');
            f->OnGetText = [lista](const db::Field &campo) {
                return NombreDeValor(lista, campo.AsString());
            };
        }
    // The hooks are attached after Open, so the grid is told to read its texts again.
    DBGrid->datasetModel()->refreshTexts();
}

void TFormLisBusca::buscaPalabras(const QString &texto)
{
    // Enter in an empty box does nothing, without a message.
    if (texto.isEmpty())
        return;
    db::Params params;
    const QString where = CondicionPalabras(m_decl.tipo, texto, m_extra, params);
    if (where.isEmpty())
        return; // only blanks: nothing to search
    {
        // The inner block ends the hourglass before the message box below can appear.
        ui::HourglassGuard reloj;
        // base has no WHERE of its own in a word picker. The line breaks matter: sorting removes
        // the last line when it starts with ORDER BY.
        abreCon(m_decl.base + QStringLiteral("\n") + where + QStringLiteral("\nORDER BY ") +
                    m_decl.ordenPalabras,
                params);
    }
    DBGrid->resizeColumnsToContents();
    // With rows found, the focus moves to the grid so that the keyboard can choose one; otherwise
    // it goes back to the box. An empty result may stay open here, since the accept button looks
    // at the row's code.
    if (!m_consulta->IsEmpty()) {
        DBGrid->setFocus();
    } else {
        ui::error(m_decl.noEncontrado, this);
        EditBus->setFocus();
    }
}

void TFormLisBusca::buscaModo(const QString &texto)
{
    if (m_decl.pideValor && texto.isEmpty()) {
        ui::error(QStringLiteral("Introduzca un valor para realizar la búsqueda"), this);
        return;
    }
    // ComboBoxMas exists here because buscar sends mode pickers, and not word pickers, this way.
    const int i = ComboBoxMas->currentIndex();
    if (i < 0 || i >= m_decl.modos.size())
        return;
    const ModoBusca &m = m_decl.modos.at(i);
    const QString noHay =
        QStringLiteral("No se ha encontrado información para la consulta solicitada");
    QVariant valor;
    // Turns the text into the one bound value, of the type the mode's field is compared with.
    switch (m.valor) {
    case ValorModo::Numero: {
        bool ok = false;
        const int n = texto.trimmed().toInt(&ok);
        // Text that is not a whole number, such as "12a" or an empty box, is reported as a search
        // that found nothing.
        if (!ok) {
            ui::error(noHay, this);
            return;
        }
        valor = n;
        break;
    }
    case ValorModo::Fecha: {
        QDate fecha;
        // A bad date throws instead, and the ui::guarded call in buscar receives it.
        if (!sys::parseDate(texto, &fecha) || !fecha.isValid())
            throw db::Error(QStringLiteral("'%1' no es una fecha válida").arg(texto));
        valor = fecha;
        break;
    }
    case ValorModo::Texto:
        valor = texto;
        break;
    // Meant for a field written as UPPER(...): "v" is compared as "V", so the case typed makes no
    // difference.
    case ValorModo::Mayusculas:
        valor = texto.toUpper();
        break;
    case ValorModo::Prefijo:
        valor = db::sql::likePrefix(texto);
        break;
    case ValorModo::PrefijoMayus:
        valor = db::sql::likePrefix(texto.toUpper());
        break;
    }
    // The two prefix kinds compare with LIKE, the others by equality.
    const bool like = m.valor == ValorModo::Prefijo || m.valor == ValorModo::PrefijoMayus;
    // base ends in "WHERE ", so the comparison follows directly. For Remesa by ID with "15" the
    // text ends in WHERE Codigo = :valor ORDER BY Codigo, with 15 bound to valor.
    const QString sql = m_decl.base +
                        (like ? db::sql::like(m.campo, QStringLiteral("valor"))
                              : m.campo + QStringLiteral(" = :valor")) +
                        QStringLiteral(" ORDER BY ") + m.orden;
    {
        ui::HourglassGuard reloj;
        abreCon(sql, {{QStringLiteral("valor"), valor}});
    }
    if (!m_consulta->IsEmpty()) {
        DBGrid->setFocus();
    } else {
        ui::error(noHay, this);
        // In a mode picker an open query enables the accept button and makes Enter accept, so an
        // empty result has to be closed again.
        m_consulta->Close();
    }
}

int TFormLisBusca::codigoActual() const
{
    // 0 stands for "no row" throughout this class, so the query's state is tested before the field
    // is read.
    if (!m_consulta->Active() || m_consulta->IsEmpty())
        return 0;
    return m_consulta->FieldByName(m_decl.clave).AsInteger();
}

void TFormLisBusca::actualizaAceptar()
{
    // A word picker needs a current row with a code; a mode picker just needs an open result, as
    // buscaModo closes empty ones.
    if (m_decl.palabras)
        BitBtnAceptar->setEnabled(codigoActual() != 0);
    else
        BitBtnAceptar->setEnabled(m_consulta->Active());
}

void TFormLisBusca::acepta()
{
    if (m_decl.palabras) {
        // The grid's activation arrives here without passing through the button, so the conditions
        // behind its enabled state are tested again.
        const int codigo = codigoActual();
        if (codigo == 0)
            return;
        m_resultado = codigo;
        accept();
        return;
    }
    if (!m_consulta->Active())
        return;
    m_resultado = codigoActual();
    accept();
}

namespace {

int ejecuta(const DeclaracionBusca &d, const QString &extra = {}, const QString &titulo = {})
{
    // Works on a copy: the declarations in lis are shared by later calls, and a title set for one
    // run must not stay in them.
    DeclaracionBusca decl = d;
    if (!titulo.isEmpty())
        decl.titulo = titulo;
    TFormLisBusca form(decl, extra);
    // Cancelling answers 0, the same value as "nothing chosen".
    if (ui::EjecutaModal(form) != QDialog::Accepted)
        return 0;
    return form.resultado();
}

// Pairs of shown text and stored code, which aplicaTextos joins with commas; a text therefore
// cannot contain a comma.
const QStringList kSitPoliza{"Propuesta=P", "Vigente=V", "Suspendida=S", "Anulada=A"};

// The settlements of one kind of party.
DeclaracionBusca liquidaciones(const QString &nombre, const QString &titulo, const QString &tabla,
                               const QString &campoParte, const QString &tablaParte,
                               const QString &nombreParte, const QString &alias,
                               const QString &tituloId, const QString &tituloNombre,
                               const QString &tituloColId)
{
    DeclaracionBusca d;
    d.nombre = nombre;
    d.titulo = titulo;
    // For companies this becomes SELECT liq.Codigo, liq.Fecha, liq.Cia, cia.Compania, liq.FeLiq,
    // liq.Sit FROM CiaLiq liq INNER JOIN Compania cia ON cia.Codigo=liq.Cia WHERE, and the chosen
    // mode completes it. The inner join leaves out a settlement whose party has no row.
    d.base = QStringLiteral("SELECT liq.Codigo, liq.Fecha, liq.%1, %2.%3, liq.FeLiq, liq.Sit "
                            "FROM %4 liq INNER JOIN %5 %2 ON %2.Codigo=liq.%1 WHERE ")
                 .arg(campoParte, alias, nombreParte, tabla, tablaParte);
    // An empty title shows the field name, so the party's title is dropped when it equals that
    // name, as with Proveedor.
    d.columnas = {{"Codigo", "ID Liquid."},
                  {"Fecha", ""},
                  {campoParte, tituloColId},
                  {nombreParte, tituloNombre == nombreParte ? QString() : tituloNombre},
                  {"FeLiq", "F. liquid."},
                  {"Sit", ""}};
    // Each mode gives its title, the expression compared, how the text is converted and the order.
    // The party's name is folded on both sides, by UPPER in the SQL and by PrefijoMayus in the
    // value, but sorted by the plain column.
    d.modos = {{"ID Liquidación", "liq.Codigo", ValorModo::Numero, "liq.Codigo"},
               {"Fecha", "liq.Fecha", ValorModo::Fecha, "liq.Fecha"},
               {tituloId, "liq." + campoParte, ValorModo::Numero, "liq." + campoParte},
               {tituloNombre, "UPPER(" + alias + "." + nombreParte + ")", ValorModo::PrefijoMayus,
                alias + "." + nombreParte},
               {"Fecha liquidación", "liq.FeLiq", ValorModo::Fecha, "liq.FeLiq"},
               {"Situación", "UPPER(liq.Sit)", ValorModo::Mayusculas, "liq.Sit"}};
    return d;
}

} // namespace

namespace lis {

const DeclaracionBusca &Poliza()
{
    // Built on the first call and shared by reference afterwards, like the other declarations
    // here.
    static const DeclaracionBusca d = [] {
        DeclaracionBusca d;
        d.nombre = "FormLisPoliza";
        d.titulo = "Pólizas";
        // CondicionPalabras writes its conditions against the alias mas, so the main table has to
        // keep it. The outer joins keep a policy in the list even when its company, client, risk
        // or product is missing.
        d.base = "select mas.Codigo, mas.Clase, mas.Poliza, mas.Certificado, pat.MatRef, "
                 "pat.Descripcion as Patrimonio, mas.FecAlta, mas.Sit, cia.Compania as "
                 "CompaniaNombre, cli.Cliente as TomadorNombre, prd.Ramo as ProductoNombre\n"
                 "from poliza mas\n"
                 "left outer join Compania cia on cia.Codigo = mas.Compania\n"
                 "left outer join Cliente cli on cli.Codigo = mas.Tomador\n"
                 "left outer join Patrimo pat on pat.IDPatrimonio = mas.IDPatrimonio\n"
                 "left outer join Ramo prd on prd.Codigo = mas.Ramo";
        // The field names must be those the SELECT yields, aliases included: TomadorNombre and not
        // Cliente.
        d.columnas = {{"Codigo", "Nº"},
                      {"FecAlta", "Fecha alta"},
                      {"Poliza", "Nº pól. cía"},
                      {"Sit", "Estado"},
                      {"TomadorNombre", "Tomador"},
                      {"Patrimonio", "Riesgo asegurado"},
                      {"CompaniaNombre", "Compañía"}};
        d.textos = {{"Sit", kSitPoliza}};
        d.palabras = true;
        d.tipo = BusquedaPalabras::Polizas;
        d.ordenPalabras = "mas.Poliza";
        d.noEncontrado = "No se han encontrado pólizas para el argumento especificado.";
        return d;
    }();
    return d;
}

const DeclaracionBusca &Recibo()
{
    static const DeclaracionBusca d = [] {
        DeclaracionBusca d;
        d.nombre = "FormLisRecibo";
        d.titulo = "Recibos";
        // The risk is reached through the policy, so pol is joined before pat. The alias mas is
        // now the receipt, which is what the condition's mas.Codigo refers to.
        d.base = "select mas.Codigo, pol.Poliza, pol.Certificado, pat.Descripcion as "
                 "Patrimonio, mas.Efecto, mas.SitS, cia.Compania as CompaniaNombre, "
                 "cli.Cliente as TomadorNombre, prd.Ramo as ProductoNombre, mas.TipRec, "
                 "mas.Total, mas.RecCia\n"
                 "from recibo mas\n"
                 "left outer join Poliza pol on pol.Codigo = mas.Poliza\n"
                 "left outer join Compania cia on cia.Codigo = mas.Compania\n"
                 "left outer join Cliente cli on cli.Codigo = mas.Tomador\n"
                 "left outer join Patrimo pat on pat.IDPatrimonio = pol.IDPatrimonio\n"
                 "left outer join Ramo prd on prd.Codigo = mas.Ramo";
        d.columnas = {{"Codigo", "Nº"},
                      {"RecCia", "Nº rbo. cía"},
                      {"Poliza", "Nº pól. cía"},
                      {"Efecto", ""},
                      {"Total", ""},
                      {"TipRec", "Facturado"},
                      {"SitS", "Estado"},
                      {"TomadorNombre", "Tomador"},
                      {"Patrimonio", "Riesgo asegurado"},
                      {"CompaniaNombre", "Compañía"}};
        // Different codes may share a text: C and L both read Cobrado, A and B both read Anulado.
        // Sorting by that column still keeps the codes apart.
        d.textos = {{"SitS", {"Pendiente=P", "Cobrado=C", "Anulado=A", "Cobrado=L", "Anulado=B"}},
                    {"TipRec", {"Producción=P", "Cartera=C", "Suplemento=S", "Extorno=E"}}};
        d.palabras = true;
        d.tipo = BusquedaPalabras::Recibos;
        d.ordenPalabras = "pol.Poliza";
        d.noEncontrado = "No se han encontrado recibos para el argumento especificado.";
        return d;
    }();
    return d;
}

const DeclaracionBusca &Entidad()
{
    static const DeclaracionBusca d = [] {
        DeclaracionBusca d;
        d.nombre = "FormLisEntidad";
        d.titulo = "Entidad";
        d.base = "SELECT mas.Entidad, mas.Nombre\nFROM Entidad mas";
        // This table's key is its Entidad column, so the code answered is read from there; it is
        // also the column CondicionPalabras compares with a typed number.
        d.clave = "Entidad";
        d.columnas = {{"Entidad", ""}, {"Nombre", ""}};
        d.palabras = true;
        d.tipo = BusquedaPalabras::Entidades;
        d.ordenPalabras = "mas.Entidad";
        d.noEncontrado = "No se han encontrado entidades bancarias para el argumento especificado.";
        return d;
    }();
    return d;
}

const DeclaracionBusca &Remesa()
{
    static const DeclaracionBusca d = [] {
        DeclaracionBusca d;
        d.nombre = "FormLisRemesa";
        d.titulo = "Remesas banco norma csb 19";
        // A mode picker's base stops right after "WHERE ", trailing space included, because
        // buscaModo appends the comparison to it.
        d.base = "SELECT Codigo, Fecha, Titulo, Entidad, Cuenta, Imputa, Sit FROM RecBan WHERE ";
        d.columnas = {{"Codigo", "ID Remesa"},
                      {"Fecha", ""},
                      {"Titulo", "Título"},
                      {"Entidad", ""},
                      {"Cuenta", "C.C.C."},
                      {"Imputa", "F. imputac."},
                      {"Sit", ""}};
        // One table and no joins, so the expressions need no alias. Typing "a" under Situación
        // compares UPPER(Sit) with "A".
        d.modos = {{"ID Remesa", "Codigo", ValorModo::Numero, "Codigo"},
                   {"Fecha", "Fecha", ValorModo::Fecha, "Fecha"},
                   {"Título", "UPPER(Titulo)", ValorModo::PrefijoMayus, "Titulo"},
                   {"Entidad", "Entidad", ValorModo::Numero, "Entidad"},
                   {"Cuenta", "Cuenta", ValorModo::Numero, "Cuenta"},
                   {"Fecha imputación", "Imputa", ValorModo::Fecha, "Imputa"},
                   {"Situación", "UPPER(Sit)", ValorModo::Mayusculas, "Sit"}};
        return d;
    }();
    return d;
}

const DeclaracionBusca &LiqCompania()
{
    static const DeclaracionBusca d =
        liquidaciones("FormLisLiqCompania", "Liquidaciones compañías", "CiaLiq", "Cia", "Compania",
                      "Compania", "cia", "ID Compañía", "Compañía", "ID Cía.");
    return d;
}

const DeclaracionBusca &LiqSubagente()
{
    // Here the party's field, table and name column all differ: liq.Sub is joined to
    // Subagent.Codigo and sub.Subagente is shown.
    static const DeclaracionBusca d =
        liquidaciones("FormLisLiqSubagente", "Liquidaciones sub/agentes y cobradores", "SubLiq",
                      "Sub", "Subagent", "Subagente", "sub", "ID Sub/agente o cobrador",
                      "Sub/agente o cobrador", "ID Sub.");
    return d;
}

const DeclaracionBusca &LiqProveedor()
{
    // The name's title and its column are both "Proveedor", the case in which liquidaciones leaves
    // the column title empty.
    static const DeclaracionBusca d =
        liquidaciones("FormLisLiqProveedor", "Liquidaciones proveedores", "ProLiq", "Pro",
                      "Proveedo", "Proveedor", "pro", "ID Proveedor", "Proveedor", "ID Prov.");
    return d;
}

const DeclaracionBusca &Siniestro()
{
    static const DeclaracionBusca d = [] {
        DeclaracionBusca d;
        d.nombre = "FormLisSiniestro";
        d.titulo = "Siniestros";
        // Two different values are called Poliza: the claim's link to the policy and the policy's
        // own number. The first is renamed IDPol so that the grid can show both. The inner joins
        // leave out a claim without a matching policy or client.
        d.base = "SELECT sin.Codigo, sin.SinCia, sin.FecSin, sin.Poliza as IDPol, pol.Poliza, "
                 "cli.Cliente, sin.MatRef, sin.Riesgo, sin.Sit FROM Siniestr sin INNER JOIN "
                 "Poliza pol ON pol.Codigo=sin.Poliza INNER JOIN Cliente cli ON "
                 "cli.Codigo=sin.Tomador WHERE ";
        d.columnas = {
            {"Codigo", "ID Siniestro"},   {"FecSin", "F. Siniestro"},     {"IDPol", "ID Póliza"},
            {"Poliza", "Nº Póliza cía."}, {"SinCia", "Nº Sintr. cía."},   {"Cliente", "Tomador"},
            {"MatRef", "Matr./Ref."},     {"Riesgo", "Riesgo asegurado"}, {"Sit", ""}};
        // The policy code is compared as the claim's own column: a select-list name is
        // not known to a WHERE clause.
        d.modos = {{"ID Siniestro", "sin.Codigo", ValorModo::Numero, "sin.Codigo"},
                   {"Fecha siniestro", "sin.FecSin", ValorModo::Fecha, "sin.FecSin"},
                   {"Nº Siniestro cía.", "sin.SinCia", ValorModo::Prefijo, "sin.SinCia"},
                   {"ID Póliza", "sin.Poliza", ValorModo::Numero, "sin.Poliza"},
                   {"Nº Póliza cía.", "pol.Poliza", ValorModo::Prefijo, "pol.Poliza"},
                   {"Tomador", "UPPER(cli.Cliente)", ValorModo::PrefijoMayus, "cli.Cliente"},
                   {"Matrícula/Referencia", "sin.MatRef", ValorModo::Prefijo, "sin.MatRef"},
                   {"Riesgo asegurado", "sin.Riesgo", ValorModo::Prefijo, "sin.Riesgo"},
                   {"Situación", "sin.Sit", ValorModo::Texto, "sin.Sit"}};
        return d;
    }();
    return d;
}

} // namespace lis

// Like the other Selecciona functions below, it blocks until the window closes and answers the
// chosen code, or 0.
int SeleccionaPoliza()
{
    return ejecuta(lis::Poliza());
}
int SeleccionaPolizaIndividual()
{
    // The condition goes in as extra, which CondicionPalabras joins with AND to the whole search;
    // a policy's code typed in full is held to it too.
    return ejecuta(lis::Poliza(), "mas.Clase = 'I'", "Pólizas individuales");
}
// The argument has no name because its value plays no part in the search.
int SeleccionaPolizaColectiva(int)
{
    return ejecuta(lis::Poliza(), "mas.Clase = 'C'", "Pólizas colectivas");
}
int SeleccionaRecibo(int)
{
    return ejecuta(lis::Recibo());
}
int SeleccionaReciboCondicion(int, const QString &condicion)
{
    // condicion is SQL written against the receipt query's aliases, for example mas for the
    // receipt and pol for its policy. An empty one gives the same search as SeleccionaRecibo.
    return ejecuta(lis::Recibo(), condicion);
}
int SeleccionaEntidad()
{
    return ejecuta(lis::Entidad());
}
int SeleccionaRemesa()
{
    return ejecuta(lis::Remesa());
}
int SeleccionaLiqCompania()
{
    return ejecuta(lis::LiqCompania());
}
int SeleccionaLiqSubagente()
{
    return ejecuta(lis::LiqSubagente());
}
int SeleccionaLiqProveedor()
{
    return ejecuta(lis::LiqProveedor());
}
int SeleccionaSiniestro()
{
    return ejecuta(lis::Siniestro());
}

/*
 * Maintains the Grupo table, whose codes have two or four digits, together with the guarantee rows
 * in GruGar that belong to a four-digit code. DatosCambiados narrows those rows to the record
 * shown and notes their code in m_codigoGar. The add, change and remove methods put the main
 * record into edit and touch only cached rows. On saving, the fields are checked, the regulator's
 * branch is cleared for short codes, and DespuesDeGuardar writes the cached rows and moves them to
 * the final code. The rows and m_codigoGar must therefore stay in step.
 */
#include "reference/FormGrupo.h"

#include "core/Acciones.h"
#include "core/DApp.h"
#include "core/Registros.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ErrorReport.h"
#include "ui/DespachoTablas.h"
#include "ui/FrameDBLookupComboBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

constexpr int kArea = 8;
// Rows of a branch not saved yet: no code of digits can clash with it.
const QString kSinCodigo = QStringLiteral("+");

ParametrosMaestro parametros()
{
    ParametrosMaestro p;
    p.nombre = QStringLiteral("FormGrupo");
    p.titulo = QStringLiteral("Ramos");
    p.tabla = QStringLiteral("Grupo");
    p.campoClave = QStringLiteral("Codigo");
    p.campoNombre = QStringLiteral("Grupo");
    p.area = kArea;
    p.ayuda = QStringLiteral("ramos");
    // The user types this key and it is kept as text, which is why ComprobacionesCampos has to
    // check its form.
    p.claveTecleada = true;
    p.claveTexto = true;
    p.etiquetaClave = QStringLiteral("Código grupo/ramo");
    p.etiquetaNombre = QStringLiteral("Grupo/ramo");
    p.anchoNombre = 30;
    p.columnas = {{QStringLiteral("Codigo"), QStringLiteral("Nº grupo/ramo"), 90},
                  {QStringLiteral("Grupo"), QStringLiteral("Grupo/Ramo"), 200},
                  {QStringLiteral("RamoDgs"), QStringLiteral("Ramo DGSFP"), 200}};
    p.faltaNombre = QStringLiteral("Falta indicar nombre grupo/ramo.");
    p.mensajeDuplicado = [](db::Dataset &m) {
        return QStringLiteral("Ya existe el grupo/ramo <%1>.")
            .arg(m.FieldByName(QStringLiteral("Grupo")).AsString());
    };
    p.relaciones = {
        {QStringLiteral("Ramo"), QStringLiteral("Grupo"), QStringLiteral("· Productos.")}};
    p.cabeceraBorrado = QStringLiteral(
        "Operación cancelada. El Grupo/Ramo seleccionado está relacionado con registros en:");
    p.preguntaBorrar = QStringLiteral("¿Eliminar grupo/ramo?");
    return p;
}

} // namespace

TFormGrupo::TFormGrupo(QWidget *parent) : TFormMaestro(parametros(), parent)
{
    Mas->AddCalcField({QStringLiteral("RamoDgs"), db::FieldType::String, 40});
    // Fills the grid's RamoDgs column by looking the text up from the stored id; id 0 means no
    // branch is assigned and gives a blank without a lookup.
    Mas->OnCalcFields = [](db::Dataset &ds) {
        const int id = ds.FieldByName(QStringLiteral("IDRamoDGS")).AsInteger();
        ds.FieldByName(QStringLiteral("RamoDgs"))
            .SetAsString(id == 0
                             ? QString()
                             : LeeTexto(QStringLiteral("tblRamoDGS"), QStringLiteral("IDRamoDGS"),
                                        id, QStringLiteral("RamoDGS")));
    };
    Gar = std::make_unique<db::Table>(&DApp->Base(), QStringLiteral("GruGar"));
    Gar->SetIndexFieldNames(QStringLiteral("Grupo"));
    // Row changes wait in the cache until DespuesDeGuardar applies them, so they are saved or
    // dropped along with the main record.
    Gar->SetCachedUpdates(true);
    Gar->AddCalcField({QStringLiteral("GarantiaNombre"), db::FieldType::String, 80});
    // Takes the name from the m_garantias map instead of querying for each row; a code missing
    // from the map shows as blank.
    Gar->OnCalcFields = [this](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("GarantiaNombre"))
            .SetAsString(m_garantias.value(ds.FieldByName(QStringLiteral("Garantia")).AsInteger()));
    };
    // Stamps a new row with the code the rows were read for. On an unsaved branch that is "+",
    // which DespuesDeGuardar later replaces.
    Gar->OnNewRecord = [this](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("Grupo")).SetAsString(m_codigoGar);
    };
    dsGar = new db::DataSource(Gar.get(), this);
}

// Abandons a row in edit first, then the cached changes, and only then closes the table, so
// closing the window doesn't write unsaved guarantees.
TFormGrupo::~TFormGrupo()
{
    if (Gar && Gar->Active()) {
        if (Gar->Editing())
            Gar->Cancel();
        Gar->CancelUpdates();
        Gar->Close();
    }
}

// One query feeds both the name map and the combo, whose item data is the guarantee's code. With
// no guarantees the combo's data converts to 0, which AnadeGarantia and CambiaGarantia refuse.
void TFormGrupo::cargaGarantias()
{
    m_garantias.clear();
    ComboGarantia->clear();
    const db::ResultSet r = DApp->Base().select(
        QStringLiteral("SELECT Codigo, Garantia FROM Garantia ORDER BY Garantia"));
    for (const auto &fila : r.rows) {
        m_garantias.insert(fila.value(0).toInt(), fila.value(1).toString());
        ComboGarantia->addItem(fila.value(1).toString(), fila.value(0).toInt());
    }
}

void TFormGrupo::ConstruyeRegistro(QGridLayout *rejilla, int &fila)
{
    FrameRamoDGS = new TFrameDBLookupComboBox(this);
    FrameRamoDGS->setObjectName(QStringLiteral("FrameRamoDGS"));
    FrameRamoDGS->Configura(dsMas, QStringLiteral("tblRamoDGS"), QStringLiteral("IDRamoDGS"),
                            QStringLiteral("Ramo DGSFP"), QStringLiteral("IDRamoDGS"),
                            {QStringLiteral("RamoDGS"), QStringLiteral("IDRamoDGS")},
                            {QStringLiteral("RamoDGS")});
    for (ui::Action *a : {FrameRamoDGS->ActionBuscar, FrameRamoDGS->ActionBuscarUltimo,
                          FrameRamoDGS->ActionAbrir, FrameRamoDGS->ActionNuevo})
        a->setVisible(false);
    rejilla->addWidget(FrameRamoDGS, fila++, 0, 1, 3);

    PanelGarantias = new QWidget(this);
    auto *caja = new QVBoxLayout(PanelGarantias);
    caja->setContentsMargins(0, 6, 0, 0);
    LabelGarantias = new QLabel(QStringLiteral("Garantías preconfiguradas"), PanelGarantias);
    caja->addWidget(LabelGarantias);
    DBGridGar = new ui::DBGrid(dsGar, PanelGarantias);
    DBGridGar->setObjectName(QStringLiteral("DBGridGar"));
    // The only column is a calculated name, so rows are changed through the buttons below and not
    // by typing in the grid.
    DBGridGar->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridGar->setColumns({{QStringLiteral("GarantiaNombre"), QStringLiteral("Garantía"), 300}});
    DBGridGar->setMinimumHeight(150);
    caja->addWidget(DBGridGar, 1);
    auto *botones = new QHBoxLayout;
    ComboGarantia = new QComboBox(PanelGarantias);
    ComboGarantia->setObjectName(QStringLiteral("ComboGarantia"));
    ComboGarantia->setMinimumContentsLength(20);
    botones->addWidget(ComboGarantia, 1);
    auto boton = [&](const QString &texto, std::function<void()> f) {
        auto *b = new QPushButton(texto, PanelGarantias);
        // In a dialog, Qt lets an auto-default button answer the Enter key; without this, Enter in
        // a field could change the guarantees.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, std::move(f));
        botones->addWidget(b);
    };
    boton(QStringLiteral("Añadir"),
          [this] { AnadeGarantia(ComboGarantia->currentData().toInt()); });
    boton(QStringLiteral("Cambiar"),
          [this] { CambiaGarantia(ComboGarantia->currentData().toInt()); });
    boton(QStringLiteral("Quitar"), [this] { QuitaGarantia(); });
    caja->addLayout(botones);
    rejilla->addWidget(PanelGarantias, fila++, 0, 1, 3);
    // The names must be loaded before the table opens, because the calculated column reads them
    // from the map.
    cargaGarantias();
    Gar->Open();
}

// Returns true if the main record is already in edit or could be put there; false stops the caller
// before it touches a row.
bool TFormGrupo::editaRama()
{
    return Mas->Editing() || dsMas->Edit();
}

// Adds a cached row for the branch. If the branch can't go into edit, the exception leaves the
// lambda before Append, so the rows stay as they were.
bool TFormGrupo::AnadeGarantia(int garantia)
{
    if (garantia == 0)
        return false;
    return ui::guarded(this, [&] {
        if (!editaRama())
            throw db::Abort{};
        Gar->Append();
        Gar->FieldByName(QStringLiteral("Garantia")).SetAsInteger(garantia);
        Gar->Post();
    });
}

// Rewrites the guarantee of the current row, so an empty table is refused first: there is no row
// to edit.
bool TFormGrupo::CambiaGarantia(int garantia)
{
    if (garantia == 0 || Gar->IsEmpty())
        return false;
    return ui::guarded(this, [&] {
        if (!editaRama())
            throw db::Abort{};
        Gar->Edit();
        Gar->FieldByName(QStringLiteral("Garantia")).SetAsInteger(garantia);
        Gar->Post();
    });
}

bool TFormGrupo::QuitaGarantia()
{
    if (Gar->IsEmpty())
        return false;
    return ui::guarded(this, [&] {
        if (!editaRama())
            throw db::Abort{};
        Gar->Delete();
    });
}

void TFormGrupo::ComprobacionesCampos()
{
    const QString codigo = Mas->FieldByName(QStringLiteral("Codigo")).AsString();
    if (codigo.isEmpty())
        Rechaza(QStringLiteral("Falta indicar Código grupo/ramo."), DBEditID);
    if (Vacio(QStringLiteral("Grupo")))
        Rechaza(QStringLiteral("Falta indicar nombre grupo/ramo."), DBEditMas);
    // Accepts exactly two or four digits: "12" and "1234" pass, "123" and "12A" don't. "07" passes
    // here and is caught by the leading-zero check below.
    static const QRegularExpression digitos(QStringLiteral("^(\\d\\d|\\d\\d\\d\\d)$"));
    if (!digitos.match(codigo).hasMatch())
        Rechaza(QStringLiteral("Código debe ser de 2 dígitos para grupo o 4 dígitos para ramo."),
                DBEditID);
    if (codigo.startsWith(QLatin1Char('0')))
        Rechaza(QStringLiteral("Código de grupo/ramo no puede empezar por cero."), DBEditID);
}

// The regulator's branch applies only to four-digit codes. If 1234 is shortened to 12, its
// selector is hidden, so the old id would otherwise be saved unseen.
void TFormGrupo::AntesDeEscribir()
{
    if (Mas->FieldByName(QStringLiteral("Codigo")).AsString().size() != 4)
        Mas->FieldByName(QStringLiteral("IDRamoDGS")).SetAsInteger(0);
}

void TFormGrupo::DespuesDeGuardar()
{
    // Inside the save: the rows follow the branch's code, and a group keeps none.
    const QString codigo = Mas->FieldByName(QStringLiteral("Codigo")).AsString();
    // Must come before the UPDATE: cached rows still carry m_codigoGar and have to be in the table
    // to be moved. For a new branch 1234, they are written under "+" and then changed to 1234.
    if (Gar->UpdatesPending())
        Gar->ApplyUpdates();
    if (m_codigoGar != codigo)
        EjecutaSQL(QStringLiteral("UPDATE GruGar SET Grupo = :n WHERE Grupo = :a"),
                   {{QStringLiteral("n"), codigo}, {QStringLiteral("a"), m_codigoGar}});
    // Runs after the move, so rows of a branch shortened to a two-digit group are found under the
    // new code and removed.
    if (codigo.size() != 4)
        EjecutaSQL(QStringLiteral("DELETE FROM GruGar WHERE Grupo = :n"),
                   {{QStringLiteral("n"), codigo}});
    // Whether this transaction commits or not, the rows are read again for the record shown.
    DApp->Base().whenTransactionEnds([this](bool hecho) {
        // An empty code differs from "+" and from any code that passes the checks, so the next
        // DatosCambiados sets the range again even when the record's code is unchanged.
        if (hecho)
            m_codigoGar.clear(); // read the rows again as they were written
    });
}

// Rows are tied to the branch by code alone; left behind, they would reappear under a later branch
// given the same code.
void TFormGrupo::DespuesDeEliminar(const QVariant &clave)
{
    EjecutaSQL(QStringLiteral("DELETE FROM GruGar WHERE Grupo = :n"),
               {{QStringLiteral("n"), clave}});
}

// Shows the branch selector and the guarantees only for a four-character code, then points the
// rows at the current record. The first test covers calls made before the panel is built.
void TFormGrupo::DatosCambiados()
{
    if (!Mas->Active() || !PanelGarantias)
        return;
    const bool vacio = Mas->IsEmpty() && !Mas->Editing();
    const QString codigo =
        vacio ? QString() : Mas->FieldByName(QStringLiteral("Codigo")).AsString();
    const bool rama = codigo.size() == 4;
    FrameRamoDGS->setVisible(rama);
    PanelGarantias->setVisible(rama);
    if (!Gar->Active())
        return;
    QString clave;
    // A new record uses "+" whatever code is being typed. An existing record in edit returns
    // early, so retyping 1234 as 1250 keeps the rows of 1234 on screen until the save.
    if (Mas->State() == db::DatasetState::Insert)
        clave = kSinCodigo;
    else if (Mas->Editing())
        return; // the rows stay as the user is changing them
    else
        clave = vacio ? kSinCodigo : codigo;
    // Changes still cached once the main record is out of edit are dropped, so they can't carry
    // over to another record.
    if (!Mas->Editing() && Gar->UpdatesPending())
        Gar->CancelUpdates();
    // Setting the range only when the code differs leaves the rows alone on repeated notices for
    // the same record.
    if (clave != m_codigoGar) {
        m_codigoGar = clave;
        Gar->SetRange({clave}, {clave});
    }
}

void VentanaGrupos()
{
    VentanaMaestro(new TFormGrupo);
}

int NuevoGrupo()
{
    return EjecutaMaestro(new TFormGrupo, TFormMaestro::Modo::Nuevo);
}

// An int can stand for this text key because the checks bar a leading zero, so no digits are lost
// in the conversion.
int AbreGrupo(int codigo)
{
    return EjecutaMaestro(new TFormGrupo, TFormMaestro::Modo::Abrir, codigo);
}

namespace {
RegistroAccion regAccion("ActionRamo", [](TAnfitrion &) { VentanaGrupos(); });
RegistroDespacho regDespacho("Grupo", {[](int c) { AbreGrupo(c); },
                                       [](const Anfitrion &) { return NuevoGrupo(); }, kArea});
} // namespace

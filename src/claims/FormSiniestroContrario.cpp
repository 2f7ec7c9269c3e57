/*
 * Shows and edits the opposing party of a claim, a row of SinCon, in a record window built on
 * TFormRegistro. Construye binds the controls to the dataset Mas through dsMas and adds calculated
 * fields that bring in the party's own claim. The product type among them decides, in SegunTipo,
 * the captions and whether the driver group is visible, and it also governs the copying of
 * policyholder to driver. On saving, ReglasEntidad composes the full names and checks that the
 * party can be identified. The functions at the end create, open and delete a party; a new one
 * receives its claim number from the caller.
 */
#include "claims/FormSiniestroContrario.h"

#include "claims/FormSiniestro.h"
#include "core/Acciones.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "core/Piezas.h"
#include "core/Registros.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/FocusEntry.h"
#include "ui/CamposRegistro.h"
#include "ui/FrameDBLookupComboBox.h"
#include "ui/IntroCampos.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

using namespace campos;

// The registration, the record parameters, the modal helpers and the delete permission all use
// this one number, so a change here moves them together.
constexpr int kArea = 49;
const RegistroArea regArea(kArea, QStringLiteral("Contrarios de siniestros"), "ActionMenSiniestro");

// The record's name field is Tomador, which the user does not type: ReglasEntidad composes it from
// surname and first name.
ParametrosRegistro parametros()
{
    ParametrosRegistro p;
    p.raiz = QStringLiteral("FormSiniestroContrario");
    p.entidad = QStringLiteral("SiniestroContrario");
    p.tabla = QStringLiteral("SinCon");
    p.campoNombre = QStringLiteral("Tomador");
    p.titulo = QStringLiteral("Contrario");
    p.area = kArea;
    p.noExiste = QStringLiteral("Contrario no existe");
    // Copied from noExiste, so it has to stay after the line that sets it.
    p.noExisteModal = p.noExiste;
    p.cabeceraBorrado = QStringLiteral(
        "Operación cancelada. El contrario seleccionado está relacionado con registros en:");
    p.preguntaBorrar = QStringLiteral("¿Eliminar contrario?");
    p.avisoBorrado = QStringLiteral("Contrario eliminado.");
    p.masculino = true;
    p.claveNumerada = false; // the database numbers it
    p.ayuda = QStringLiteral("40100");
    p.camposComunicado = {QStringLiteral("SinCon")};
    p.pistas = PistasRegistroDel(QStringLiteral("contrario"), true);
    return p;
}

// One factory for creating, opening and deleting, so the three work with the same window class and
// the same parameters.
TFormRegistro *creaContrario()
{
    return new TFormSiniestroContrario;
}

} // namespace

// Only the parameters are handed over here. The controls are made in Construye, a virtual that a
// base constructor could not reach while this object is still being built.
TFormSiniestroContrario::TFormSiniestroContrario(QWidget *parent)
    : TFormRegistro(parametros(), parent)
{
}

// Puts the surname first: "Pérez" and "Ana" give "Pérez, Ana". ReglasEntidad reads an empty result
// as "no name given", so two empty pieces must not leave a lone separator.
QString TFormSiniestroContrario::NombreCompleto(const QString &apellidos, const QString &nombre)
{
    return UnePiezas({apellidos, nombre}, QStringLiteral(", "));
}

// Read from the calculated field, not from the database. With the dataset closed it answers an
// empty text, which callers comparing with "A" treat like any other product.
QString TFormSiniestroContrario::TipoProducto() const
{
    if (!Mas->Active())
        return {};
    return texto(*Mas, "ProductoTipo");
}

// The order matters: the calculated fields come before the edits bound to them, and the signal
// handlers come after the labels and groups that SegunTipo changes.
void TFormSiniestroContrario::Construye()
{
    setObjectName(QStringLiteral("FormSiniestroContrario"));
    resize(1000, 760);
    // The own claim's data, read once per claim.
    for (const char *c : {"SiniestroCia", "PolizaCompania", "TomadorSiniestro", "RiesgoSiniestro"})
        Mas->AddCalcField({QString::fromLatin1(c), db::FieldType::String, 150});
    // Has no control of its own; TipoProducto reads it to choose captions, show the driver group
    // and allow the copy.
    Mas->AddCalcField({QStringLiteral("ProductoTipo"), db::FieldType::String, 1});
    // Holds a text such as "100 años", eight characters, so ten leave room.
    Mas->AddCalcField({QStringLiteral("ConductorEdad"), db::FieldType::String, 10});
    Mas->AddCalcField({QStringLiteral("ConductorAntiguedad"), db::FieldType::String, 10});
    // The closure keeps the last claim number and its row between calls, because calculation can
    // run many times for one record. Claims 12, 12 and 15 in turn cost two queries, not three.
    // Starting at -1 makes the first record query even when its claim number is 0.
    Mas->OnCalcFields = [leido = -1, fila = QStringList()](db::Dataset &ds) mutable {
        const int siniestro = entero(ds, "Siniestro");
        if (siniestro != leido) {
            leido = siniestro;
            // The outer joins keep the claim's row when its policy, client or product is missing;
            // those columns then come out empty. The column order is part of the contract with the
            // field list further down.
            const db::ResultSet r = DApp->Base().select(
                QStringLiteral("SELECT sin.SinCia, pol.Poliza, cli.Cliente, sin.Riesgo, prd.Tipo\n"
                               "FROM Siniestr sin\n"
                               "LEFT OUTER JOIN Poliza pol ON pol.Codigo = sin.Poliza\n"
                               "LEFT OUTER JOIN Cliente cli ON cli.Codigo = sin.Tomador\n"
                               "LEFT OUTER JOIN Ramo prd ON prd.Codigo = sin.Ramo\n"
                               "WHERE sin.Codigo = :s"),
                {{QStringLiteral("s"), siniestro}});
            fila.clear();
            // Fills five places even when the claim is not found, so the previous claim's data
            // cannot linger in the fields.
            for (int i = 0; i < 5; ++i)
                fila << (r.rows.isEmpty() ? QString() : r.rows[0].value(i).toString());
        }
        // Pairs by position: column 0, SinCia, goes to SiniestroCia, and column 4, Tipo, to
        // ProductoTipo. Adding or moving a column means changing the SELECT, the loop count and
        // this list together.
        int i = 0;
        for (const char *c : {"SiniestroCia", "PolizaCompania", "TomadorSiniestro",
                              "RiesgoSiniestro", "ProductoTipo"})
            campo(ds, c).SetAsString(fila.value(i++));
        // Worked out on each calculation, outside the claim's cache, since the dates belong to
        // this record and can be edited. Whole years count: born on 10/05/1990, the driver has "33
        // años" on 09/05/2024 and "34 años" a day later. Without a date the text is empty.
        const QDate hoy = QDate::currentDate();
        campo(ds, "ConductorEdad")
            .SetAsString(TFormSiniestro::TextoAnos(
                TFormSiniestro::AnosCumplidos(campo(ds, "NacCond").AsDate(), hoy)));
        campo(ds, "ConductorAntiguedad")
            .SetAsString(TFormSiniestro::TextoAnos(
                TFormSiniestro::AnosCumplidos(campo(ds, "CarCond").AsDate(), hoy)));
    };

    auto edit = [this](const char *c, QWidget *padre, int ancho = 0) {
        return EditCampo(QString::fromLatin1(c), padre, ancho);
    };
    auto memo = [this](const char *c, QWidget *padre) {
        return MemoCampo(QString::fromLatin1(c), padre);
    };
    auto combo = [this](const char *nombre, const char *c, const char *etiqueta, const char *tabla,
                        const char *clave, const QStringList &campos, const QStringList &columnas,
                        QWidget *padre) {
        return ComboCampo(QString::fromLatin1(nombre), QString::fromLatin1(c),
                          QString::fromUtf8(etiqueta), QString::fromLatin1(tabla),
                          QString::fromLatin1(clave), campos, columnas, padre);
    };
    auto via = [&](const char *c, QWidget *padre) {
        auto *v = new ui::DBComboBox(dsMas, QString::fromLatin1(c), padre);
        v->setNameValueItems(ListaTiposVia());
        v->setMaxVisibleItems(16);
        return v;
    };

    // The own claim, then the opposing party.
    QWidget *cab = Cabecera();
    auto *g = new QGridLayout(cab);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(1);
    int col = 0;
    for (const auto &[c, r] :
         {std::pair{"SiniestroCia", "Nº siniestro cía"},
          std::pair{"PolizaCompania", "Nº póliza cía"}, std::pair{"TomadorSiniestro", "Tomador"},
          std::pair{"RiesgoSiniestro", "Riesgo"}}) {
        auto *e = edit(c, cab);
        // These show the claim's calculated values, which are not columns of the party and so
        // cannot be edited here.
        e->setFieldReadOnly(true);
        ui::addFieldAbove(g, 0, col++, QString::fromUtf8(r), e);
    }
    auto *contrario = new QGroupBox(QStringLiteral("Contrario"), cab);
    auto *gc = new QGridLayout(contrario);
    gc->setVerticalSpacing(1);
    DBEditPoliza = edit("Poliza", contrario, 160);
    ui::addFieldAbove(gc, 0, 0, QStringLiteral("Nº póliza cía contrario"), DBEditPoliza);
    ui::addFieldAbove(gc, 0, 1, QStringLiteral("Nº siniestro cía contrario"),
                      edit("SinCia", contrario, 160));
    // The frame carries its own caption, so it spans the two grid rows that a captioned edit
    // takes, label above and control below. That is also why the next line of fields starts at row
    // 2.
    gc->addWidget(combo("FrameCompania", "Compania", "Compañía", "Compania", "Codigo",
                        {"Compania", "Codigo", "Cif"}, {"Compania", "Codigo", "Cif"}, contrario),
                  0, 2, 2, 1);
    ui::addFieldAbove(gc, 0, 3, QStringLiteral("Gestor"), edit("Agencia", contrario));
    ui::addFieldAbove(gc, 0, 4, QStringLiteral("Teléfono gestor"), edit("TlfAge", contrario, 120));
    ui::addFieldAbove(gc, 2, 0, QStringLiteral("Riesgo contrario"), edit("Riesgo", contrario), 3);
    // Kept as a member because SegunTipo rewrites the caption once the product type is known.
    LabelMatRef =
        ui::addFieldAbove(gc, 2, 3, QStringLiteral("Matr./Ref."), edit("MatRef", contrario, 160));
    gc->setColumnStretch(2, 1);
    gc->setColumnStretch(3, 1);
    g->addWidget(contrario, 2, 0, 1, 4);

    // The tabs on the left, the notes on the right.
    Cuerpo()->removeWidget(PageControlDet);
    auto *divisor = new QSplitter(Qt::Horizontal, this);
    // The tab control becomes a child of the splitter, which takes its former place in the body
    // further down.
    divisor->addWidget(PageControlDet);
    auto *notas = new QGroupBox(QStringLiteral("Notas"), divisor);
    (new QVBoxLayout(notas))->addWidget(memo("Obs", notas));
    divisor->addWidget(notas);
    // With 3 against 1, the tabs take about three parts of any extra width and the notes one.
    divisor->setStretchFactor(0, 3);
    divisor->setStretchFactor(1, 1);
    Cuerpo()->addWidget(divisor, 1);

    // "&1 Tomador": the policyholder and the driver.
    auto *tomador = new QWidget;
    tomador->setObjectName(QStringLiteral("TabSheetTomador"));
    auto *lt = new QVBoxLayout(tomador);
    // Builds the same personal block for policyholder and driver from their column names. It
    // answers the grid so that the caller can add rows; the block ends before row 6. It captures
    // locals by reference, so it must not outlive Construye.
    auto persona = [&](QGroupBox *grupo, const char *nif, const char *nom, const char *ape,
                       const char *tlf, const char *v, const char *dir, const char *pos,
                       const char *pais, const char *prv, const char *pob, const char *sufijo) {
        auto *p = new QGridLayout(grupo);
        p->setVerticalSpacing(1);
        auto *eNif = edit(nif, grupo, 100);
        ui::addFieldAbove(p, 0, 0, QStringLiteral("Nif o Cif"), eNif);
        ui::addFieldAbove(p, 0, 1, QStringLiteral("Nombre"), edit(nom, grupo));
        ui::addFieldAbove(p, 0, 2, QStringLiteral("Apellidos"), edit(ape, grupo));
        ui::addFieldAbove(p, 0, 3, QStringLiteral("Teléfono"), edit(tlf, grupo, 120));
        ui::addFieldAbove(p, 2, 0, QStringLiteral("Via"), via(v, grupo));
        ui::addFieldAbove(p, 2, 1, QStringLiteral("Dirección"), edit(dir, grupo), 2);
        ui::addFieldAbove(p, 2, 3, QStringLiteral("C. postal"), edit(pos, grupo, 80));
        const QString s = QString::fromLatin1(sufijo);
        // The suffix keeps the two blocks' names apart: FramePaisTom and FramePaisCond. The
        // temporary byte array lives until the end of the whole call, and combo turns the pointer
        // into a QString within it, so the pointer must not be stored for later.
        auto *fPais = combo(("FramePais" + s).toLatin1().constData(), pais, "País", "tblPais",
                            "IDPais", {"Pais", "IDPais"}, {"Pais", "IDPais"}, grupo);
        auto *fPrv =
            combo(("FrameProvincia" + s).toLatin1().constData(), prv, "Provincia", "Provinci",
                  "Codigo", {"Provincia", "Codigo", "IDPais"}, {"Provincia", "Codigo"}, grupo);
        auto *fPob = combo(("FramePoblacion" + s).toLatin1().constData(), pob, "Población",
                           "Poblacio", "Codigo", {"Poblacion", "Codigo", "Provincia", "Postal"},
                           {"Poblacion", "Postal", "Codigo"}, grupo);
        p->addWidget(fPais, 4, 0);
        p->addWidget(fPrv, 4, 1);
        p->addWidget(fPob, 4, 2, 1, 2);
        p->setColumnStretch(1, 1);
        p->setColumnStretch(2, 1);
        // Registers one set of postal code, country, province and town per person, so the
        // policyholder's geography stays separate from the driver's.
        AgregaGeografia({QString::fromLatin1(pos), QString::fromLatin1(pais),
                         QString::fromLatin1(prv), QString::fromLatin1(pob)},
                        fPais, fPrv, fPob);
        NifConLetra(eNif);
        return p;
    };
    GroupTomador = new QGroupBox(QStringLiteral("Tomador contrario"), tomador);
    persona(GroupTomador, "NifTom", "NomTom", "ApeTom", "TlfTom", "ViaTom", "DirTom", "PosTom",
            "IDPaisTom", "PrvTom", "PobTom", "Tom");
    // persona does not hand back its edits, so this one is looked up by object name, "DBEdit" plus
    // the column. If that naming changes, findChild answers null. It must run after persona has
    // filled the group.
    DBEditNifTom = GroupTomador->findChild<ui::DBEdit *>(QStringLiteral("DBEditNifTom"));
    lt->addWidget(GroupTomador);
    GroupConductor = new QGroupBox(QStringLiteral("Conductor contrario"), tomador);
    GroupConductor->setObjectName(QStringLiteral("GroupConductor"));
    // The returned grid is needed to add the licence and birth fields, which only the driver has,
    // at row 6.
    QGridLayout *pc = persona(GroupConductor, "NifCond", "NomCond", "ApeCond", "TlfCond", "ViaCond",
                              "DirCond", "PosCond", "IDPaisCond", "PrvCond", "PobCond", "Cond");
    DBEditNifCond = GroupConductor->findChild<ui::DBEdit *>(QStringLiteral("DBEditNifCond"));
    ui::addFieldAbove(pc, 6, 0, QStringLiteral("Tipo carnet"),
                      edit("TipCarCond", GroupConductor, 50));
    ui::addFieldAbove(pc, 6, 1, QStringLiteral("Fecha carnet"),
                      new ui::DBDateEdit(dsMas, QStringLiteral("CarCond"), GroupConductor));
    ui::addFieldAbove(pc, 6, 2, QStringLiteral("Fecha nacimiento"),
                      new ui::DBDateEdit(dsMas, QStringLiteral("NacCond"), GroupConductor));
    // Groups the two calculated texts so that age and licence years share one cell and one
    // caption.
    auto *anos = new QWidget(GroupConductor);
    auto *la = new QHBoxLayout(anos);
    la->setContentsMargins(0, 0, 0, 0);
    for (const char *c : {"ConductorEdad", "ConductorAntiguedad"}) {
        auto *e = edit(c, anos, 70);
        e->setFieldReadOnly(true);
        la->addWidget(e);
    }
    ui::addFieldAbove(pc, 6, 3, QStringLiteral("Edad / Años carnet"), anos);
    lt->addWidget(GroupConductor);
    lt->addStretch();
    PageControlDet->addTab(tomador, QStringLiteral("&1 Tomador"));
    // The copy waits until focus enters the driver group, when the policyholder above has normally
    // been typed.
    ui::onEnter(GroupConductor, [this] { CopiaTomadorAConductor(); });

    // "&2 Detalle".
    auto *detalle = new QWidget;
    auto *d = new QGridLayout(detalle);
    ui::addFieldAbove(d, 0, 0, QStringLiteral("Descripción del siniestro"), memo("Des", detalle));
    ui::addFieldAbove(d, 2, 0, QStringLiteral("Daños"), memo("Dano", detalle));
    ui::addFieldAbove(d, 0, 1, QStringLiteral("Nombre lesionados y descripción lesiones"),
                      memo("DesLes", detalle));
    auto *lesion = new ui::DBComboBox(dsMas, QStringLiteral("Lesion"), detalle);
    // Each item pairs the text shown with the value stored, so the user picks "Sí" and the boolean
    // column gets true.
    lesion->setNameValueItems({QStringLiteral("No=false"), QStringLiteral("Sí=true")});
    ui::addFieldAbove(d, 2, 1, QStringLiteral("Lesionados"), lesion);
    PageControlDet->addTab(detalle, QStringLiteral("&2 Detalle"));

    // "&3 Peritación y servicio".
    auto *peritacion = new QWidget;
    auto *p = new QGridLayout(peritacion);
    ui::addFieldAbove(p, 0, 0, QStringLiteral("Fecha peritación"),
                      new ui::DBDateEdit(dsMas, QStringLiteral("FecPer"), peritacion));
    auto *perito = combo("FramePerito", "Perito", "Perito", "Perito", "Codigo",
                         {"Perito", "Codigo", "Estado"}, {"Perito", "Codigo"}, peritacion);
    p->addWidget(perito, 0, 1, 2, 1);
    ui::addFieldAbove(p, 2, 0, QStringLiteral("Notas peritación"), memo("InfPer", peritacion), 2);
    LabelTaller =
        ui::addFieldAbove(p, 0, 2, QStringLiteral("Taller"),
                          new ui::DBDateEdit(dsMas, QStringLiteral("FecTal"), peritacion));
    auto *taller = combo("FrameTaller", "Taller", "Empresa servicios/Taller", "Taller", "Codigo",
                         {"Nombre", "Codigo", "Estado"}, {"Nombre", "Codigo"}, peritacion);
    p->addWidget(taller, 0, 3, 2, 1);
    ui::addFieldAbove(p, 2, 2, QStringLiteral("Notas servicio"), memo("InfTal", peritacion), 2);
    p->setColumnStretch(1, 1);
    p->setColumnStretch(3, 1);
    PageControlDet->addTab(peritacion, QStringLiteral("&3 Peritación y servicio"));
    AgregaPestanasEnlace();

    // Offers the entries whose Estado is 'A' plus the one already on the record, so an old record
    // still shows its assessor or workshop after that entry leaves state 'A'. Perito 7 gives
    // "Codigo = 7 Or Estado = 'A'". The filter depends on the current record and has to be rebuilt
    // when the data changes. This 'A' has nothing to do with product type "A".
    auto filtros = [this, perito, taller] {
        if (!Mas->Active())
            return;
        perito->EstableceFiltro(QStringLiteral("Codigo = ") +
                                QString::number(entero(*Mas, "Perito")) +
                                QStringLiteral(" Or Estado = 'A'"));
        taller->EstableceFiltro(QStringLiteral("Codigo = ") +
                                QString::number(entero(*Mas, "Taller")) +
                                QStringLiteral(" Or Estado = 'A'"));
        SegunTipo();
    };
    connect(dsMas, &db::DataSource::dataChanged, this, filtros);
    // A new party gets its claim number as a field change, and the product type depends on that
    // number, so the layout is chosen again here. Other fields are ignored, and the signal may
    // come without a field.
    connect(dsMas, &db::DataSource::fieldChanged, this, [this](db::Field *f) {
        if (f && f->FieldName().compare(QLatin1String("Siniestro"), Qt::CaseInsensitive) == 0)
            SegunTipo();
    });

    // "&Siniestro": the party's claim.
    auto *sin = new ui::Action(QStringLiteral("&Siniestro"), this);
    sin->setObjectName(QStringLiteral("ActionSiniestro"));
    // A claim number of 0 means there is no claim to open, and the action then does nothing.
    connect(sin, &QAction::triggered, this, [this] {
        const int s = entero(*Mas, "Siniestro");
        if (s != 0)
            ui::guarded(this, [&] { AbreSiniestro(s); });
    });
    BarraHerramientas->insertAction(alMas->action(QStringLiteral("ActionCerrar")), sin);
    // Unavailable while a party is being inserted or the dataset is closed; it stays available
    // while an existing one is being edited.
    connect(dsMas, &db::DataSource::stateChanged, this, [this, sin] {
        sin->setStateEnabled(Mas->Active() && Mas->State() != db::DatasetState::Insert);
    });
    // A party is only ever created from its claim.
    for (const char *n : {"ActionNuevo", "ActionImprimir", "ActionEnviarSMS", "ActionEnviarCorreo"})
        alMas->action(QString::fromLatin1(n))->setProperty("sinServicio", true);
}

// Type "A" gets the plate and workshop captions and the driver group; other types, and an empty
// one, get the general captions and no driver. Hiding the group does not clear the driver's
// values.
void TFormSiniestroContrario::SegunTipo()
{
    const bool autos = TipoProducto() == QLatin1String("A");
    LabelMatRef->setText(autos ? QStringLiteral("Matrícula") : QStringLiteral("Referencia"));
    GroupConductor->setVisible(autos);
    LabelTaller->setText(autos ? QStringLiteral("Taller") : QStringLiteral("Empresa de servicios"));
}

// Saves typing when the policyholder was also driving. It works only on a record being inserted
// for product type "A", so opening a stored party never alters its driver.
void TFormSiniestroContrario::CopiaTomadorAConductor()
{
    if (!Mas->Active() || Mas->State() != db::DatasetState::Insert ||
        TipoProducto() != QLatin1String("A"))
        return;
    // A value in any of these four means the driver has been started, and nothing is copied. If
    // all are blank, each entry into the group copies again, so a policyholder typed after a first
    // visit still arrives. The country is no use as a test, since NuevoRegistro sets it to 0.
    for (const char *c : {"NifCond", "ApeCond", "NomCond", "DirCond"})
        if (!texto(*Mas, c).isEmpty())
            return;
    // Destination first, origin second, the order the loop unpacks. Licence and birth data have no
    // policyholder counterpart and are left to the user.
    const std::pair<const char *, const char *> pares[] = {
        {"NifCond", "NifTom"},       {"NomCond", "NomTom"}, {"ApeCond", "ApeTom"},
        {"ViaCond", "ViaTom"},       {"DirCond", "DirTom"}, {"PosCond", "PosTom"},
        {"IDPaisCond", "IDPaisTom"}, {"PrvCond", "PrvTom"}, {"PobCond", "PobTom"},
        {"TlfCond", "TlfTom"}};
    ui::guarded(this, [&] {
        // Moves the raw values instead of texts, so one loop serves both text columns and numeric
        // codes.
        for (const auto &[destino, origen] : pares)
            campo(*Mas, destino).SetValue(campo(*Mas, origen).Value());
    });
}

// Gives the codes and the injury flag a definite starting value. The claim number is not set here
// but by NuevoSiniestroContrario.
void TFormSiniestroContrario::NuevoRegistro(db::Dataset &ds)
{
    for (const char *c : {"Compania", "IDPaisTom", "IDPaisCond", "Perito", "Taller"})
        campo(ds, c).SetAsInteger(0);
    campo(ds, "Lesion").SetAsBoolean(false);
    // Goes back to the policyholder tab for the new record; the test covers defaults being set
    // while there is no tab control.
    if (PageControlDet)
        PageControlDet->setCurrentIndex(0);
}

// Composes the names first, because the check below reads the freshly built Tomador. Since the
// name is rewritten on each run, it follows later corrections to its parts.
void TFormSiniestroContrario::ReglasEntidad()
{
    campo(*Mas, "Tomador")
        .SetAsString(NombreCompleto(texto(*Mas, "ApeTom"), texto(*Mas, "NomTom")));
    campo(*Mas, "Conductor")
        .SetAsString(NombreCompleto(texto(*Mas, "ApeCond"), texto(*Mas, "NomCond")));
    // Comprueba receives the condition that must hold: at least one of name, risk or policy
    // number. A first name alone is enough; a record with only a plate or a driver is refused,
    // with the policy number as the control to attend to.
    Comprueba(!(texto(*Mas, "Tomador").isEmpty() && texto(*Mas, "Riesgo").isEmpty() &&
                texto(*Mas, "Poliza").isEmpty()),
              QStringLiteral("Debe introducir alguno de estos datos: Tomador (nombre, apellidos) "
                             "contrario, riesgo contrario o nº póliza contrario."),
              DBEditPoliza);
}

// Names the table, its column pointing to this party and the line for the user, which completes
// the heading set in cabeceraBorrado. A new table that refers to SinCon needs its own entry here.
QList<RelacionBorrado> TFormSiniestroContrario::Relaciones()
{
    return {{QStringLiteral("RegCom"), QStringLiteral("SinCon"),
             QStringLiteral("· Registro de comunicados.")}};
}

// Both questions must be accepted; the second is not asked if the first is declined.
bool TFormSiniestroContrario::ConfirmaBorrado()
{
    return ui::confirm(QStringLiteral("¿Eliminar contrario?"), this) &&
           ui::confirm(QStringLiteral("¿Está seguro?"), this);
}

// A stored party being edited reads like "Contrario Pérez, Ana - Siniestro Nº12 (Modificado)". The
// name comes from Tomador, so a retyped surname appears only after ReglasEntidad has run.
// Insertion is answered earlier because a new record has no composed name yet.
QString TFormSiniestroContrario::TextoTitulo()
{
    if (!Mas->Active())
        return QStringLiteral("Contrario");
    if (Mas->State() == db::DatasetState::Insert)
        return QStringLiteral("Contrario (Nuevo)");
    QString t = QStringLiteral("Contrario ") + texto(*Mas, "Tomador") +
                QStringLiteral(" - Siniestro Nº") + texto(*Mas, "Siniestro");
    if (Mas->Editing())
        t += QStringLiteral(" (Modificado)");
    return t;
}

QWidget *TFormSiniestroContrario::PrimerControl()
{
    return DBEditPoliza;
}

// The callback sets the claim number on the new record, which ties the party to its claim and lets
// the window find the product type. The caller must pass an existing claim, as nothing here checks
// it.
int NuevoSiniestroContrario(int siniestro)
{
    return NuevoRegistroModal(kArea, creaContrario, [siniestro](TFormRegistro &f) {
        f.Mas->FieldByName(QStringLiteral("Siniestro")).SetAsInteger(siniestro);
    });
}

int AbreSiniestroContrario(int codigo)
{
    return AbreRegistroModal(kArea, codigo, creaContrario);
}

// Permission is asked before anything else, so without it the record is not touched. A refusal
// answers false, and callers cannot tell it from another false answer.
bool EliminaSiniestroContrario(int codigo, QWidget *parent)
{
    if (!Autorizado(kArea, 3))
        return false;
    return EliminaRegistro(codigo, creaContrario, parent);
}

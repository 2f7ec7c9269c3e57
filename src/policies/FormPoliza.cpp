/*
 * Shows and edits one policy together with its cover, premiums, receipts, claims and further
 * details. Construye assembles the pages and then hangs field rules on the Mas dataset, so that
 * setting one field moves others and the Muestra methods adjust what is visible. Detail tables
 * follow Mas through its Codigo and put it in edit before they change, while guarantees, receipts,
 * claims and links come from separate queries. The free functions ask for the kind of policy, then
 * open the window and preset its new row through InsertaClase.
 */
#include "policies/FormPoliza.h"
#include "policies/QRPol.h"
#include "ui/FormInformeCriterios.h"
#include "ui/ListaTareas.h"

#include "claims/FormSiniestro.h"
#include "clients/FormVenCliGestion.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Dominio.h"
#include "core/Fechas.h"
#include "core/Nif.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "core/Rejilla.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dialect.h"
#include "platform/db/Errors.h"
#include "platform/db/LookupField.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DBText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/FocusEntry.h"
#include "platform/ui/HourglassGuard.h"
#include "policies/FormDlgPolReemplazo.h"
#include "policies/FormPolGarModificar.h"
#include "policies/FormPolNueva.h"
#include "policies/FormPolizaLista.h"
#include "policies/FormPolizaVinculo.h"
#include "policies/ImportesPoliza.h"
#include "policies/ReemplazoPoliza.h"
#include "receipts/FormRecibo.h"
#include "receipts/NombresRecibo.h"
#include "reference/FormMaestro.h"
#include "ui/AccionesRegistro.h"
#include "ui/DespachoTablas.h"
#include "ui/FormLisBusca.h"
#include "ui/FrameDBEditLU.h"
#include "ui/FrameDBLookupComboBox.h"
#include "ui/Modal.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTime>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The permission area of policies. Autorizado and TienePermiso are asked with it, and the actions
// and the openers carry it too, so one constant keeps the window's rights together.
constexpr int kArea = 22;
// The IDDocumentoEnlace value for documents of a policy. The joint filter in Construye and the
// Enlace text in ConstruyeAcciones write the same 8 out, so a change here has to reach those two
// as well.
constexpr int kEnlaceDocumento = 8;
const QString kAyudaGrid = QStringLiteral(
    "Haga clic derecho con ratón o pulse tecla de menú contextual para más opciones.");

// Takes "Name=value" pairs and returns them sorted by name in the user's language. Only the text
// before the first '=' is compared, so the stored letter travels with its name: the four states
// come out as Anulada, Propuesta, Suspendida, Vigente.
QStringList ordenados(QStringList pares)
{
    std::stable_sort(pares.begin(), pares.end(), [](const QString &a, const QString &b) {
        return QString::localeAwareCompare(a.section(QLatin1Char('='), 0, 0),
                                           b.section(QLatin1Char('='), 0, 0)) < 0;
    });
    return pares;
}

// The settings the base window works from. Table and name column are both called Poliza: the table
// is keyed by Codigo, the contract number, while the column holds the number given by the insurer.
ParametrosRegistro parametros()
{
    ParametrosRegistro p;
    p.raiz = QStringLiteral("FormPoliza");
    p.entidad = QStringLiteral("Poliza");
    p.tabla = QStringLiteral("Poliza");
    p.campoNombre = QStringLiteral("Poliza");
    p.titulo = QStringLiteral("Póliza");
    p.area = kArea;
    p.noExiste = QStringLiteral("Póliza no existe");
    p.noExisteModal = QStringLiteral("Póliza no existe");
    p.cabeceraBorrado = QStringLiteral("Operación cancelada. La propuesta o póliza seleccionada "
                                       "está relacionada con registros en:");
    p.preguntaBorrar = QStringLiteral("¿Eliminar Póliza?");
    p.entidadErrores = QStringLiteral("Póliza");
    p.avisoBorrado = QStringLiteral("Póliza eliminada.");
    p.ayuda = QStringLiteral("polizas");
    p.enlaceDocumento = kEnlaceDocumento;
    p.camposComunicado = {QStringLiteral("Pol")};
    p.tituloDocumentos = QStringLiteral("&9 Archivex");
    p.tituloComunicados = QStringLiteral("&0 Comunicados");
    p.pistas = {
        {QStringLiteral("ActionNuevo"), QStringLiteral("Alta nueva póliza/propuesta")},
        {QStringLiteral("ActionGuardar"), QStringLiteral("Guardar información de póliza")},
        {QStringLiteral("ActionGuardarCerrar"),
         QStringLiteral("Guardar información y cerrar ventana de póliza")},
        {QStringLiteral("ActionCancelar"), QStringLiteral("Cancelar cambios realizados en póliza")},
        {QStringLiteral("ActionEliminar"), QStringLiteral("Eliminar póliza")},
        {QStringLiteral("ActionActualizar"), QStringLiteral("Actualizar información de póliza")},
        {QStringLiteral("ActionImprimir"), QStringLiteral("Imprimir póliza")},
        {QStringLiteral("ActionEnviar"), QStringLiteral("Enviar documento combinado con póliza")},
        {QStringLiteral("ActionEnviarCorreo"), QStringLiteral("Enviar correo electrónico")},
        {QStringLiteral("ActionEnviarSMS"), QStringLiteral("Enviar mensaje SMS a móvil")},
        {QStringLiteral("ActionCerrar"), QStringLiteral("Cerrar ventana póliza")},
        {QStringLiteral("ActionAyuda"), QStringLiteral("Ayuda pólizas")},
    };
    return p;
}

// The factory the openers receive. The window is made without a parent, and its AbreModal hook
// turns the code it is given into the int that AbrePolizaModal wants.
TFormRegistro *creaPoliza()
{
    auto *f = new TFormPoliza;
    f->AbreModal = [](const QVariant &codigo) { AbrePolizaModal(codigo.toInt()); };
    return f;
}

// Reference columns use 0 for "none", which is why callers compare the result with 0 before they
// follow a link.
int entero(const db::Dataset &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo)).AsInteger();
}

QDate fecha(const db::Dataset &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo)).AsDate();
}

} // namespace

// Names the class letters that InsertaClase stores. An empty or unknown letter gives an empty
// text, so a row without a class shows nothing instead of failing.
QString NombreClasePoliza(const QString &clase)
{
    if (clase == QLatin1String("I"))
        return QStringLiteral("Individual");
    if (clase == QLatin1String("C"))
        return QStringLiteral("Colectiva");
    if (clase == QLatin1String("A"))
        return QStringLiteral("Certificado a colectiva");
    return {};
}

// Only the settings go to the base here; pages, tables and field rules are made in Construye.
TFormPoliza::TFormPoliza(QWidget *parent) : TFormRegistro(parametros(), parent) {}

TFormPoliza::~TFormPoliza()
{
    // Closing datasets can make their data sources signal, and the connected handlers would then
    // work on widgets and queries that are being taken down. The sources are silenced before the
    // first dataset goes.
    for (db::DataSource *s : findChildren<db::DataSource *>())
        s->blockSignals(true);
    // The queries are released while their data sources, which are children of the window, still
    // exist.
    qGar.reset();
    qRec.reset();
    qSin.reset();
    qVin.reset();
    // The detail tables follow dsMas, so they are closed before the base part of the window is
    // destroyed. The null test covers a window whose pages were not built.
    for (auto *t : {&tPri, &tRie, &tAse, &tApe})
        if (*t && (*t)->Active())
            (*t)->Close();
}

// The type letter of a product, with "N" standing for no product. Code 0 gives "N", and so does a
// code with no row in Ramo. An existing product whose Tipo is empty returns the empty text. The
// second lookup runs only when the first came back empty, so the usual case costs one read.
QString TFormPoliza::ProductoTipo(int ramo) const
{
    if (ramo == 0)
        return QStringLiteral("N");
    const QString t =
        LeeTexto(QStringLiteral("Ramo"), QStringLiteral("Codigo"), ramo, QStringLiteral("Tipo"));
    return t.isEmpty() && !ExisteRegistro(QStringLiteral("Ramo"), QStringLiteral("Codigo"), ramo)
               ? QStringLiteral("N")
               : t;
}

// Builds the window in an order that matters: calculated fields, header and pages first, then the
// lists and actions that refer to those pages, and the field rules near the end. The detail tables
// are configured right after ConstruyeDetalle returns, because it is that call which fills tRie,
// tAse and tApe.
void TFormPoliza::Construye()
{
    setObjectName(QStringLiteral("FormPoliza"));
    resize(1400, 900);
    // These columns exist only in the dataset. They are worked out from Ramo, Clase, ReeA and
    // ReeS, and serve the title, the driver rules and the search by registration.
    Mas->AddCalcField({QStringLiteral("ProductoTipo"), db::FieldType::String, 1});
    Mas->AddCalcField({QStringLiteral("ClaseNombre"), db::FieldType::String, 24});
    Mas->AddCalcField({QStringLiteral("ReemplazoNombre"), db::FieldType::String, 24});
    Mas->OnCalcFields = [this](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("ProductoTipo"))
            .SetAsString(ProductoTipo(entero(ds, "Ramo")));
        ds.FieldByName(QStringLiteral("ClaseNombre"))
            .SetAsString(NombreClasePoliza(ds.FieldByName(QStringLiteral("Clase")).AsString()));
        // ReeA holds the policy this one replaced and ReeS the one that replaced it. A policy in
        // the middle of a chain has both set and reads "Reemplazo y Reemplazada"; with ReeA alone
        // it is "Reemplazo".
        const bool a = entero(ds, "ReeA") != 0, s = entero(ds, "ReeS") != 0;
        ds.FieldByName(QStringLiteral("ReemplazoNombre"))
            .SetAsString(a && s ? QStringLiteral("Reemplazo y Reemplazada")
                         : a    ? QStringLiteral("Reemplazo")
                         : s    ? QStringLiteral("Reemplazada")
                                : QString());
    };
    // Affects display only: the header shows the short "Certificado", while ClaseNombre keeps the
    // long name for the window title. The stored letter stays "A".
    Mas->FieldByName(QStringLiteral("Clase")).OnGetText = [](const db::Field &f) {
        const QString c = f.AsString();
        return c == QLatin1String("A") ? QStringLiteral("Certificado") : NombreClasePoliza(c);
    };
    // A missing percentage stays blank, apart from a real 0, which reads "0 %". Decimals are
    // rounded for display only: 12.4 shows as "12 %" and the field keeps 12.4.
    Mas->FieldByName(QStringLiteral("Bon")).OnGetText = [](const db::Field &f) {
        return f.IsNull() ? QString() : QString::number(f.AsFloat(), 'f', 0) + QStringLiteral(" %");
    };

    // Tabs are added here as 1 and 4, then 5, 6 and 7. ConstruyeListas later inserts 2 and 3
    // straight after the guarantees and appends 8, so the digits in the captions end up in order.
    ConstruyeCabecera();
    ConstruyeGarantias();
    ConstruyeMas();

    // The date is read at each call, so a row added after midnight in a window left open gets the
    // new day.
    const auto fechaHoy = [](db::Dataset &ds, const char *campo) {
        ds.FieldByName(QString::fromLatin1(campo)).SetAsDate(QDate::currentDate());
    };
    TabSheetRiesgos =
        ConstruyeDetalle(QStringLiteral("PolRie"),
                         {{QStringLiteral("FecAlta"), QStringLiteral("Fecha alta"), 110},
                          {QStringLiteral("FecBaja"), QStringLiteral("Fecha baja"), 110},
                          {QStringLiteral("Riesgo"), QStringLiteral("Riesgo adicional"), 320},
                          {QStringLiteral("Valor"), QStringLiteral("Valor"), 100},
                          {QStringLiteral("Motivo"), QStringLiteral("Motivo"), 60}},
                         QStringLiteral("Riesgo"));
    tRie->OnNewRecord = [fechaHoy](db::Dataset &ds) { fechaHoy(ds, "FecAlta"); };
    PageControlDet->addTab(TabSheetRiesgos, QStringLiteral("&5 Riesgos adicionales"));

    TabSheetAsegurados =
        ConstruyeDetalle(QStringLiteral("PolAse"),
                         {{QStringLiteral("FecAlta"), QStringLiteral("Fecha alta"), 110},
                          {QStringLiteral("FecBaja"), QStringLiteral("Fecha baja"), 110},
                          {QStringLiteral("Nif"), QStringLiteral("Nif"), 90},
                          {QStringLiteral("Apellidos"), QStringLiteral("Apellidos"), 200},
                          {QStringLiteral("Nombre"), QStringLiteral("Nombre"), 140},
                          {QStringLiteral("FecNac"), QStringLiteral("F. Nacimiento"), 115},
                          {QStringLiteral("Capital"), QStringLiteral("Capital"), 100}},
                         QStringLiteral("Asegurado"));
    tAse->OnNewRecord = [fechaHoy](db::Dataset &ds) { fechaHoy(ds, "FecAlta"); };
    // Replaces the typed number by what LetraNif makes of it. An empty result leaves the typed
    // text alone. Setting the field fires this handler again, and the comparison ends that second
    // round once the text no longer changes.
    tAse->FieldByName(QStringLiteral("Nif")).OnChange = [](db::Field &f) {
        const QString nif = LetraNif(f.AsString());
        if (!nif.isEmpty() && nif != f.AsString())
            f.SetAsString(nif);
    };
    // Asegurado is the joined name that BuscaAsegurado looks in, so it is renewed whenever the row
    // is posted. Surnames "Pérez" with name "Ana" give "Pérez, Ana"; without a name the surnames
    // stand alone, with no comma.
    tAse->BeforePost = [](db::Dataset &ds) {
        const QString ape = ds.FieldByName(QStringLiteral("Apellidos")).AsString();
        const QString nom = ds.FieldByName(QStringLiteral("Nombre")).AsString();
        ds.FieldByName(QStringLiteral("Asegurado"))
            .SetAsString(nom.isEmpty() ? ape : ape + QStringLiteral(", ") + nom);
    };
    EditBuscaAsegurado = new QLineEdit(TabSheetAsegurados);
    EditBuscaAsegurado->setObjectName(QStringLiteral("EditBuscaAsegurado"));
    EditBuscaAsegurado->setPlaceholderText(QStringLiteral("Escriba Nif o Apellidos, Nombre"));
    EditBuscaAsegurado->setMaximumWidth(320);
    // Placed above the grid in the page that ConstruyeDetalle returned. The cast protects against
    // a page whose layout is not a box.
    if (auto *l = qobject_cast<QBoxLayout *>(TabSheetAsegurados->layout()))
        l->insertWidget(0, EditBuscaAsegurado);
    connect(EditBuscaAsegurado, &QLineEdit::textChanged, this,
            [this](const QString &t) { ui::guarded(this, [&] { BuscaAsegurado(t); }); });
    PageControlDet->addTab(TabSheetAsegurados, QStringLiteral("&6 Asegurados"));

    TabSheetApendices = ConstruyeDetalle(
        QStringLiteral("PolApe"),
        {{QStringLiteral("Fecha"), QStringLiteral("Fecha"), 110},
         {QStringLiteral("Efecto"), QStringLiteral("Fecha efecto"), 110},
         {QStringLiteral("Concepto"), QStringLiteral("Concepto"), 320},
         {QStringLiteral("Recibido"), QStringLiteral("Fecha recibido"), 115},
         {QStringLiteral("Sit"), QStringLiteral("Sit"), 40}},
        QStringLiteral("Apéndice"),
        {QStringLiteral("Fecha"), QStringLiteral("Concepto"), QStringLiteral("Sit")});
    // A new appendix starts today and pending, "P". Date, concept and state are the columns
    // declared as required in the call above, so two of the three are already filled.
    tApe->OnNewRecord = [fechaHoy](db::Dataset &ds) {
        fechaHoy(ds, "Fecha");
        ds.FieldByName(QStringLiteral("Sit")).SetAsString(QStringLiteral("P"));
    };
    // The grid offers the two letters as a list. The rule on the field below holds values from
    // elsewhere to the same two letters.
    if (auto *g = TabSheetApendices->findChild<ui::DBGrid *>())
        g->setChoices(QStringLiteral("Sit"), {{QStringLiteral("P"), QStringLiteral("P")},
                                              {QStringLiteral("T"), QStringLiteral("T")}});
    tApe->FieldByName(QStringLiteral("Sit")).OnValidate = [](db::Field &, const QVariant &v) {
        const QString s = v.toString().toUpper();
        if (s != QLatin1String("P") && s != QLatin1String("T"))
            throw db::Error(QStringLiteral("Introduzca (P) Pendiente o (T) Terminado."));
    };
    PageControlDet->addTab(TabSheetApendices, QStringLiteral("&7 Apéndices"));
    Tareas = TListaTareas::EnVentana(this, 1, QStringLiteral("TareaPoliza"),
                                     [this](ui::DBGrid *g, const QList<QAction *> &a,
                                            ui::Action *ab) { return PestanaGrid(g, a, ab); });
    // Has to follow ConstruyeGarantias, because it finds the place of its tabs by looking up the
    // guarantees page in PageControlDet.
    ConstruyeListas();
    // The documents of the policy, of its insured object and of its holder and drivers.
    DeclaraDocumentosVarios(
        *this, {QStringLiteral("(IDDocumentoEnlace = 8\nAND IDEnlace = :ID)\nOR\n"
                               "(IDDocumentoEnlace = 18\nAND IDEnlace = :IDPatrimonio)\nOR\n"
                               "(IDDocumentoEnlace = 1\nAND IDEnlace = :IDTomador)\nOR\n"
                               "(IDDocumentoEnlace = 1\nAND IDEnlace = :IDConductorHab)\nOR\n"
                               "(IDDocumentoEnlace = 1\nAND IDEnlace = :IDConductorOca)"),
                QStringLiteral("mas.IDEnlace"), [this]() -> db::Params {
                    // Read anew through the lambda, so the documents follow the current row of
                    // Mas. The link types in the filter are 8 for the policy, 18 for the insured
                    // object and 1 for a client, the last used for the holder and both drivers.
                    // ConstruyeAcciones names them by the same numbers.
                    return {{QStringLiteral("ID"), CodigoRegistro()},
                            {QStringLiteral("IDPatrimonio"), entero(*Mas, "IDPatrimonio")},
                            {QStringLiteral("IDTomador"), entero(*Mas, "Tomador")},
                            {QStringLiteral("IDConductorHab"), entero(*Mas, "ConHab")},
                            {QStringLiteral("IDConductorOca"), entero(*Mas, "ConOca")}};
                }});
    AgregaPestanasEnlace();
    ConstruyeAcciones();
    PestanasConNotas(QStringLiteral("Nota"), Tareas, 220);
    // Ten tabs: the notes and tasks take what the tabs leave.
    if (auto *divisor = qobject_cast<QSplitter *>(PageControlDet->parentWidget()))
        divisor->setStretchFactor(0, 5);
    // Set after the pages, because the handlers use frames, ComboNBM and tabs created above.
    ReglasDeCampos();

    // Two facts are noted when an edit begins, before the user changes anything: whether the cycle
    // starts on the policy's start date, and what type the product has. The rules for FecAlta and
    // Ramo compare against them. For a new row NuevoRegistro sets both itself.
    connect(dsMas, &db::DataSource::stateChanged, this, [this] {
        if (Mas->State() == db::DatasetState::Edit) {
            // When both dates are the same day, a later change of the start date carries the cycle
            // along. A cycle set apart, say start 1 March and cycle 1 June, stays where it is.
            CicloSigueAlta = fecha(*Mas, "FechaCiclo") == fecha(*Mas, "FecAlta");
            TipoProductoAnterior = Mas->FieldByName(QStringLiteral("ProductoTipo")).AsString();
        }
        MuestraTodo();
    });
    connect(dsMas, &db::DataSource::dataChanged, this, &TFormPoliza::MuestraTodo);

    // Entering a lookup field from outside it runs its entering rule.
    const QList<QPair<QWidget *, QString>> entradas = {
        {FrameCompania, QStringLiteral("Compania")},
        {FrameRamo, QStringLiteral("Ramo")},
        {FrameSubAgente, QStringLiteral("SubAgente")},
        {FrameInspector, QStringLiteral("Inspector")},
        {FrameCobrador, QStringLiteral("Cobrador")},
        {FramePatrimonio, QStringLiteral("IDPatrimonio")},
        {FrameMandato, QStringLiteral("IDClienteMandato")},
        {FrameConHab, QStringLiteral("ConHab")}};
    // The lambda copies the field name, since the list of pairs is gone by the time the focus
    // arrives.
    for (const auto &[marco, campo] : entradas)
        ui::onEnter(marco, [this, campo] { ui::guarded(this, [&] { EntraEnCampo(campo); }); });
}

// The SQL condition that limits what a lookup offers. For insurer, sub-agent, collector and
// inspector it is "active, or the one already set", so an old policy still shows a party that has
// since been cancelled: with insurer 7 it reads "Codigo = 7 Or Estado = 'A'". Since the current
// value is part of the text, the condition goes stale when the field or the row changes, and
// CargaFiltros and EntraEnCampo set it again. An unlisted field gives an empty condition.
QString TFormPoliza::FiltroDe(const QString &campo) const
{
    auto actual = [this](const char *c) { return QString::number(entero(*Mas, c)); };
    if (campo == QLatin1String("Compania"))
        return QStringLiteral("Codigo = ") + actual("Compania") +
               QStringLiteral(" Or Estado = 'A'");
    // Products are limited to those of the policy's insurer. With product 12 of insurer 3 the list
    // holds product 12 in whatever state, plus the active products of insurer 3.
    if (campo == QLatin1String("Ramo"))
        return QStringLiteral("Codigo = ") + actual("Ramo") + QStringLiteral(" Or (Compania = ") +
               actual("Compania") + QStringLiteral(" And Estado ='A')");
    if (campo == QLatin1String("SubAgente") || campo == QLatin1String("Cobrador"))
        return QStringLiteral("Codigo = ") + actual(campo.toLatin1().constData()) +
               QStringLiteral(" Or Estado = 'A'");
    if (campo == QLatin1String("Inspector"))
        return QStringLiteral("IDInspector = ") + actual("Inspector") +
               QStringLiteral(" Or Estado = 'A'");
    // Insured objects and mandates belong to the holder, so both conditions change with Tomador.
    // The rule on that field therefore sets these two filters again by itself.
    if (campo == QLatin1String("IDPatrimonio"))
        return QStringLiteral("IDCliente = ") + actual("Tomador") +
               QStringLiteral(" AND Estado = 'A'");
    if (campo == QLatin1String("IDClienteMandato"))
        return QStringLiteral("IDCliente = ") + actual("Tomador") +
               QStringLiteral(" AND Cancelado = ") + db::sql::boolLiteral(false);
    return {};
}

// Runs when the focus enters a lookup from outside. On a new row it proposes a value taken from
// what is already filled in, but only while the field is still 0, so a choice already made is
// kept. On a saved policy it only renews the filter.
void TFormPoliza::EntraEnCampo(const QString &campo)
{
    if (!Mas->Active())
        return;
    const bool insertando = Mas->State() == db::DatasetState::Insert;
    auto pon = [this](const char *c, const QVariant &v) {
        Mas->FieldByName(QString::fromLatin1(c)).SetValue(v);
    };
    const int tomador = entero(*Mas, "Tomador");
    const int sub = entero(*Mas, "SubAgente");
    const bool cobCia = Mas->FieldByName(QStringLiteral("CobCia")).AsBoolean();
    const bool cobBan = Mas->FieldByName(QStringLiteral("CobBan")).AsBoolean();
    if (campo == QLatin1String("SubAgente")) {
        // The holder's own agent is proposed, and the office's code, CodigoMediador, when the
        // client has none. Without a holder nothing is proposed, so the order in which the user
        // fills the header matters.
        if (insertando && tomador != 0 && sub == 0) {
            int agente = LeeEntero(QStringLiteral("Cliente"), QStringLiteral("Codigo"), tomador,
                                   QStringLiteral("Agente"));
            if (agente == 0)
                agente = CodigoMediador;
            pon("SubAgente", agente);
        }
        // Comes after the proposal because the filter names the field's current value. A proposed
        // sub-agent who is no longer active is thus still among the rows.
        FrameSubAgente->EstableceFiltro(FiltroDe(campo));
    } else if (campo == QLatin1String("Inspector")) {
        // Taken from the sub-agent, so it needs that field filled first.
        if (insertando && sub != 0 && entero(*Mas, "Inspector") == 0)
            pon("Inspector", LeeEntero(QStringLiteral("Subagent"), QStringLiteral("Codigo"), sub,
                                       QStringLiteral("Inspector")));
        FrameInspector->EstableceFiltro(FiltroDe(campo));
    } else if (campo == QLatin1String("Cobrador")) {
        // The sub-agent collects by default only when no other way of collection is set. Setting a
        // collector makes its rule clear the insurer and bank marks and the mandate, so proposing
        // one here without these tests would undo the user's choice.
        if (insertando && sub != 0 && entero(*Mas, "IDClienteMandato") == 0 && !cobCia && !cobBan)
            pon("Cobrador", sub);
        FrameCobrador->EstableceFiltro(FiltroDe(campo));
    } else if (campo == QLatin1String("IDClienteMandato")) {
        // Proposes the holder's uncancelled mandate with the lowest number, unless a collector has
        // been chosen. A holder without mandates leaves the collection fields as they are.
        if (insertando && entero(*Mas, "Cobrador") == 0) {
            const db::ResultSet r = Mas->database()->select(
                QStringLiteral("SELECT IDClienteMandato FROM CliMan WHERE Cancelado = ") +
                    db::sql::boolLiteral(false) +
                    QStringLiteral(" AND IDCliente = :c ORDER BY IDClienteMandato"),
                {{QStringLiteral("c"), tomador}});
            if (!r.rows.isEmpty()) {
                // A mandate means the office debits the holder's bank: bank collection only.
                // "Cobro cía" too would make the receipts the insurer's, never remitted.
                pon("Cobrador", 0);
                Mas->FieldByName(QStringLiteral("CobBan")).SetAsBoolean(true);
                // Setting the mandate runs its field rule, which copies the bank account from
                // CliMan into the policy.
                pon("IDClienteMandato", r.rows.first().first());
            }
        }
        FrameMandato->EstableceFiltro(FiltroDe(campo));
    } else if (campo == QLatin1String("ConHab")) {
        // For products of type "A" the holder is proposed as the usual driver. ProductoTipo reads
        // the type of the product now in the row, so the product has to be chosen before.
        if (insertando && ProductoTipo(entero(*Mas, "Ramo")) == QLatin1String("A") &&
            tomador != 0 && entero(*Mas, "ConHab") == 0)
            pon("ConHab", tomador);
    } else if (campo == QLatin1String("Compania")) {
        FrameCompania->EstableceFiltro(FiltroDe(campo));
    } else if (campo == QLatin1String("Ramo")) {
        FrameRamo->EstableceFiltro(FiltroDe(campo));
    } else if (campo == QLatin1String("IDPatrimonio")) {
        FramePatrimonio->EstableceFiltro(FiltroDe(campo));
    }
}

// Lets the user pick a date for a cell of the detail row. A dismissed calendar or an unchanged
// date returns before Edit, because editing the detail would also put the policy in edit and mark
// it as modified for nothing.
void TFormPoliza::SeleccionaFechaDetalle(db::Table *t, const QString &campo)
{
    if (!t || !t->Active() || t->IsEmpty())
        return;
    const QDate actual = t->FieldByName(campo).AsDate();
    const QDate elegida = SeleccionaFecha(actual, this);
    if (!elegida.isValid() || elegida == actual)
        return;
    // Edit runs the table's BeforeEdit, which puts the policy in edit too; the new date is then
    // saved or dropped with it.
    if (!t->Editing())
        t->Edit();
    t->FieldByName(campo).SetAsDate(elegida);
}

// Runs at each change of the search box and moves the current row of the insured table. An emptied
// box does nothing, so the last row found stays current.
void TFormPoliza::BuscaAsegurado(const QString &texto)
{
    if (texto.isEmpty() || !tAse || !tAse->Active())
        return;
    // The name first, then the NIF; both as typed, capitals and all.
    if (!tAse->Locate(QStringLiteral("Asegurado"), texto, db::LocatePartialKey))
        tAse->Locate(QStringLiteral("Nif"), texto, db::LocatePartialKey);
}

// Lays out the header in six equal columns. The frames start at grid row 2, which leaves rows 0
// and 1 to the first line of fields. The frames are kept in members because filters, entering
// rules and the Muestra methods reach them later.
void TFormPoliza::ConstruyeCabecera()
{
    auto *g = new QGridLayout(Cabecera());
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(3);
    QWidget *cab = Cabecera();
    auto *src = dsMas;

    EditCodigo = new ui::DBEdit(src, QStringLiteral("Codigo"), cab);
    EditCodigo->setObjectName(QStringLiteral("DBEditCodigo"));
    EditCodigo->setMaximumWidth(90);
    ui::addFieldAbove(g, 0, 0, QStringLiteral("Nº contrato"), EditCodigo);
    auto *clase = new ui::DBText(src, QStringLiteral("Clase"), cab);
    clase->setObjectName(QStringLiteral("DBTextClase"));
    ui::addFieldAbove(g, 0, 1, QStringLiteral("Clase"), clase);
    DBEditPoliza = new ui::DBEdit(src, QStringLiteral("Poliza"), cab);
    DBEditPoliza->setObjectName(QStringLiteral("DBEditPoliza"));
    ui::addFieldAbove(g, 0, 2, QStringLiteral("Nº póliza compañía"), DBEditPoliza);
    DBEditCertificado = new ui::DBEdit(src, QStringLiteral("Certificado"), cab);
    DBEditCertificado->setObjectName(QStringLiteral("DBEditCertificado"));
    // The label is kept as well as the field: MuestraDatosClase hides the two together for an
    // individual policy.
    LabelCertificado = ui::addFieldAbove(g, 0, 3, QStringLiteral("Certificado"), DBEditCertificado);
    FrameSit = new ui::DBComboBox(src, QStringLiteral("Sit"), cab);
    FrameSit->setObjectName(QStringLiteral("FrameSit"));
    // The letters are what the code tests elsewhere: "A" opens the cancellation panel, and the
    // rule on Poliza switches a new row between "P" and "V". Sorting changes only the order of the
    // list.
    FrameSit->setNameValueItems(
        ordenados({QStringLiteral("Propuesta=P"), QStringLiteral("Vigente=V"),
                   QStringLiteral("Suspendida=S"), QStringLiteral("Anulada=A")}));
    ui::addFieldAbove(g, 0, 4, QStringLiteral("Estado"), FrameSit);
    FrameForPago = new ui::DBComboBox(src, QStringLiteral("ForPago"), cab);
    FrameForPago->setObjectName(QStringLiteral("FrameForPago"));
    // The first letter of the stored value goes to SiguienteVencimiento to work out the receipt's
    // expiry, so a new payment form needs handling there and in the receipts list too.
    FrameForPago->setNameValueItems(ordenados(
        {QStringLiteral("Anual=A"), QStringLiteral("Semestral=S"),
         QStringLiteral("Cuatrimestral=C"), QStringLiteral("Trimestral=T"),
         QStringLiteral("Bimestral=B"), QStringLiteral("Mensual=M"), QStringLiteral("Único=U")}));
    ui::addFieldAbove(g, 0, 5, QStringLiteral("Forma de pago"), FrameForPago);

    // Here campos lists more than columnas: Estado, and for products also Compania, are named by
    // the conditions of FiltroDe although the user does not see them as columns.
    auto combo = [&](const char *nombre, const char *campo, const char *etiqueta, const char *tabla,
                     const char *clave, QStringList campos, QStringList columnas) {
        auto *f = new TFrameDBLookupComboBox(cab);
        f->setObjectName(QString::fromLatin1(nombre));
        f->Configura(src, QString::fromLatin1(tabla), QString::fromLatin1(campo),
                     QString::fromUtf8(etiqueta), QString::fromLatin1(clave), campos, columnas);
        return f;
    };
    FrameCompania = combo("FrameCompania", "Compania", "Compañía", "Compania", "Codigo",
                          {"Compania", "Codigo", "Cif", "Estado"}, {"Compania", "Codigo", "Cif"});
    g->addWidget(FrameCompania, 2, 0, 1, 3);
    FrameRamo = combo("FrameRamo", "Ramo", "Producto", "Ramo", "Codigo",
                      {"Ramo", "Grupo", "Estado", "Compania", "Codigo"}, {"Ramo", "Grupo"});
    g->addWidget(FrameRamo, 2, 3, 1, 3);

    // Builds the lookups that show a name for a stored code. Mode 1 goes to the insured object
    // here and to the bank mandate in ConstruyeMas, the two lists that FiltroDe narrows to the
    // holder; the client lookups get 0.
    auto editLU = [&](const char *nombre, const char *campo, const char *etiqueta,
                      const char *tabla, const char *clave, const char *mostrado, QStringList lista,
                      int modo, QWidget *padre) {
        auto *f = new TFrameDBEditLU(padre);
        f->setObjectName(QString::fromLatin1(nombre));
        f->Configura(QString::fromUtf8(etiqueta), QString::fromLatin1(tabla),
                     QString::fromLatin1(campo), QString::fromLatin1(clave),
                     QString::fromLatin1(mostrado), lista, src, true, modo);
        return f;
    };
    FrameTomador = editLU("FrameTomador", "Tomador", "Tomador", "Cliente", "Codigo", "Cliente",
                          {"Cliente", "Nif", "Codigo"}, 0, cab);
    g->addWidget(FrameTomador, 3, 0, 1, 3);
    FramePatrimonio =
        editLU("FramePatrimonio", "IDPatrimonio", "Patrimonio/Riesgo asegurado", "Patrimo",
               "IDPatrimonio", "Descripcion", {"Descripcion", "Tipo"}, 1, cab);
    g->addWidget(FramePatrimonio, 3, 3, 1, 3);

    FrameSubAgente =
        combo("FrameSubAgente", "SubAgente", "Subagente", "Subagent", "Codigo",
              {"Subagente", "Codigo", "Nif", "Estado"}, {"Subagente", "Codigo", "Nif"});
    g->addWidget(FrameSubAgente, 4, 0, 1, 3);
    FrameConHab = editLU("FrameConHab", "ConHab", "Cond. habitual", "Cliente", "Codigo", "Cliente",
                         {"Cliente", "Nif", "Codigo"}, 0, cab);
    g->addWidget(FrameConHab, 4, 3, 1, 2);
    FrameConOca = editLU("FrameConOca", "ConOca", "Cond. ocasional", "Cliente", "Codigo", "Cliente",
                         {"Cliente", "Nif", "Codigo"}, 0, cab);
    g->addWidget(FrameConOca, 4, 5, 1, 1);

    auto fechaCampo = [&](const char *campo, const char *etiqueta, int col) {
        auto *d = new ui::DBDateEdit(src, QString::fromLatin1(campo), cab);
        d->setObjectName(QStringLiteral("DBDateEdit") + QString::fromLatin1(campo));
        ui::addFieldAbove(g, 5, col, QString::fromUtf8(etiqueta), d);
        return d;
    };
    // Proposal date and time share the first cell of the row, so this pair is put together by hand
    // instead of through fechaCampo.
    auto *pro = new QWidget(cab);
    auto *lp = new QHBoxLayout(pro);
    lp->setContentsMargins(0, 0, 0, 0);
    lp->addWidget(new ui::DBDateEdit(src, QStringLiteral("FecPro"), pro));
    auto *hora = new ui::DBEdit(src, QStringLiteral("HorAlta"), pro);
    hora->setMaximumWidth(60);
    lp->addWidget(hora);
    lp->addStretch();
    ui::addFieldAbove(g, 5, 0, QStringLiteral("Fecha hora propuesta"), pro);
    fechaCampo("FecAlta", "Fecha de alta", 1);
    fechaCampo("FechaCiclo", "F. inicio ciclo", 2);
    fechaCampo("EfeRecibo", "Efecto rbo actual", 3);
    fechaCampo("VtoRecibo", "Vto rbo actual", 4);
    fechaCampo("VtoPoliza", "F. Vto. Pól.", 5);
    for (int c = 0; c < 6; ++c)
        g->setColumnStretch(c, 1);
}

namespace {

// Both statements return the same columns, with Ramo renamed to Poliza in the second, and both
// take a parameter called Poliza. The grid and RefrescaGarantias can therefore switch between
// them; only the value of the parameter differs, the policy's code or the product's.
const QString kSqlGarantias =
    QStringLiteral("SELECT mas.Codigo, mas.Garantia, mas.Poliza, mas.Valor, gar.Garantia as "
                   "GarantiaNombre\nFROM PolGar mas\nINNER JOIN Garantia gar ON gar.Codigo = "
                   "mas.Garantia\nWHERE Poliza = :Poliza ORDER BY gar.Garantia");
// After a change of product, until the save: the guarantees the policy will have.
const QString kSqlGarantiasProducto =
    QStringLiteral("SELECT mas.Codigo, mas.Garantia, mas.Ramo AS Poliza, mas.Valor, gar.Garantia "
                   "as GarantiaNombre\nFROM RamGar mas\nINNER JOIN Garantia gar ON gar.Codigo "
                   "= mas.Garantia\nWHERE mas.Ramo = :Poliza ORDER BY gar.Garantia");

} // namespace

// Builds the amounts, the guarantees and the premium breakdown. The last two work differently:
// guarantees are shown by the read-only query qGar and changed by actions that then read it again,
// whereas the breakdown is a detail table typed in the grid, whose changes belong to the edit of
// the policy.
void TFormPoliza::ConstruyeGarantias()
{
    TabSheetGarantias = new QWidget;
    auto *v = new QVBoxLayout(TabSheetGarantias);
    auto *src = dsMas;

    // The amounts of the current period and of a year.
    auto *gbImp = new QGroupBox(QStringLiteral("Importes"), TabSheetGarantias);
    auto *gi = new QGridLayout(gbImp);
    gi->setHorizontalSpacing(6);
    gi->addWidget(new QLabel(QStringLiteral("Período"), gbImp), 1, 0);
    gi->addWidget(new QLabel(QStringLiteral("Anual"), gbImp), 2, 0);
    // Each entry fills one column, the period in row 1 and the year in row 2. Columns 3 and 4 are
    // skipped because the bonus percentage and the bonus-malus level go there, for the period
    // only.
    const struct
    {
        const char *periodo, *anual, *titulo;
        int columna;
    } importes[] = {{"Prima", "PrimaAnual", "Prima Neta", 1},
                    {"Bonifica", "BonificaAnual", "Bonifica", 2},
                    {"Consorcio", "ConsorcioAnual", "Consorcio", 5},
                    {"Impuesto", "ImpuestoAnual", "Impuestos", 6},
                    {"RecExt", "RecExtAnual", "IPS / R.E.", 7},
                    {"Total", "TotalAnual", "TOTAL", 8}};
    for (const auto &im : importes) {
        gi->addWidget(new QLabel(QString::fromUtf8(im.titulo), gbImp), 0, im.columna);
        for (const char *c : {im.periodo, im.anual}) {
            auto *e = new ui::DBEdit(src, QString::fromLatin1(c), gbImp);
            e->setObjectName(QStringLiteral("DBEdit") + QString::fromLatin1(c));
            e->setAlignment(Qt::AlignRight);
            // Comparing pointers is enough, since c is a copy of one of the two pointers in im.
            gi->addWidget(e, c == im.periodo ? 1 : 2, im.columna);
        }
    }
    // The bonus percentage and the bonus-malus level stand beside the bonus.
    gi->addWidget(new QLabel(QStringLiteral("Bon"), gbImp), 0, 3);
    auto *bon = new ui::DBEdit(src, QStringLiteral("Bon"), gbImp);
    bon->setMaximumWidth(60);
    gi->addWidget(bon, 1, 3);
    gi->addWidget(new QLabel(QStringLiteral("Niv. B/M"), gbImp), 0, 4);
    // The levels of the policy's product.
    ComboNBM = new TComboBusqueda(src, QStringLiteral("NBM"), QStringLiteral("NBM"),
                                  QStringLiteral("Codigo"), QStringLiteral("Nivel"), gbImp);
    ComboNBM->setObjectName(QStringLiteral("ComboNBM"));
    ComboNBM->setMinimumWidth(70);
    gi->addWidget(ComboNBM, 1, 4);
    for (int c = 1; c <= 8; ++c)
        gi->setColumnStretch(c, c == 3 || c == 4 ? 0 : 1);
    v->addWidget(gbImp);

    auto *h = new QHBoxLayout;
    v->addLayout(h, 1);
    qGar = std::make_unique<db::Query>(Mas->database());
    qGar->SetSQL(kSqlGarantias);
    // The list is only read, so it asks for no record locks.
    qGar->SetLockRecords(false);
    auto *dsGar = new db::DataSource(qGar.get(), this);
    auto *gridGar = new ui::DBGrid(dsGar);
    gridGar->setObjectName(QStringLiteral("DBGridGarantias"));
    gridGar->setColumns({{QStringLiteral("Codigo"), QStringLiteral("Código"), 60},
                         {QStringLiteral("GarantiaNombre"), QStringLiteral("Garantía"), 260},
                         {QStringLiteral("Valor"), QStringLiteral("Valor"), 140}});
    // Cells cannot be typed in: guarantees change through the actions below, which open their own
    // windows or delete rows.
    gridGar->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto accion = [this](const char *nombre, const char *texto, const char *pista) {
        auto *a = new ui::Action(QString::fromUtf8(texto), kArea, 2, this);
        a->setObjectName(QString::fromLatin1(nombre));
        a->setToolTip(QString::fromUtf8(pista));
        return a;
    };
    ActionGarantiaNueva = accion("ActionGarantiaNueva", "Añadir", "Añadir garantía");
    ActionGarantiaProducto = accion("ActionGarantiaProducto", "Añadir garantías del producto",
                                    "Añadir todas las garantías del producto");
    ActionGarantiaModificar = accion("ActionGarantiaModificar", "Modificar", "Modificar garantía");
    ActionGarantiaEliminar = accion("ActionGarantiaEliminar", "Quitar", "Quitar garantía");
    ActionGarantiaEliminarToda =
        accion("ActionGarantiaEliminarToda", "Quitar todas", "Quitar todas las garantías");
    // The list is read again before the tabs are brought up to date, since the query does not
    // notice rows written by another window.
    connect(ActionGarantiaNueva, &QAction::triggered, this, [this] {
        ui::guarded(this, [&] {
            NuevaGarantiaPoliza(CodigoVentana(), this);
            RefrescaGarantias();
            ActualizaPestanas();
        });
    });
    connect(ActionGarantiaProducto, &QAction::triggered, this, [this] {
        const QString nombre = LeeTexto(QStringLiteral("Ramo"), QStringLiteral("Codigo"),
                                        entero(*Mas, "Ramo"), QStringLiteral("Ramo"));
        // Asked before the guard and the hourglass, so a "No" leaves the policy and the list
        // untouched.
        if (ui::message(ui::Icon::Question,
                        QStringLiteral("¿Desea incluir todas las garantías del producto '") +
                            nombre + QStringLiteral("'?"),
                        ui::Yes | ui::No, this) == ui::No)
            return;
        ui::guarded(this, [&] {
            ui::HourglassGuard reloj;
            CopiaGarantiasProducto();
            RefrescaGarantias();
            ActualizaPestanas();
        });
    });
    connect(ActionGarantiaModificar, &QAction::triggered, this, [this] {
        ui::guarded(this, [&] {
            if (!qGar->Active() || qGar->IsEmpty())
                return;
            // Changing a guarantee does not alter how many there are, so only the list is renewed
            // and not the tabs.
            AbreGarantiaPoliza(qGar->FieldByName(QStringLiteral("Codigo")).AsInteger(), this);
            RefrescaGarantias();
        });
    });
    connect(ActionGarantiaEliminar, &QAction::triggered, this, [this] {
        if (!qGar->Active() || qGar->IsEmpty() ||
            !ui::confirm(QStringLiteral("¿Eliminar garantía?"), this))
            return;
        ui::guarded(this, [&] {
            ui::HourglassGuard reloj;
            // Codigo here is the key of the PolGar row. That holds only while the list comes from
            // PolGar, which is why ActualizaAccionesGarantia disables this action when the
            // product's guarantees are shown instead.
            DApp->BorraRegistros(QStringLiteral("PolGar"), QStringLiteral("Codigo"),
                                 qGar->FieldByName(QStringLiteral("Codigo")).AsInteger());
            RefrescaGarantias();
            ActualizaPestanas();
        });
    });
    connect(ActionGarantiaEliminarToda, &QAction::triggered, this, [this] {
        if (!qGar->Active() || qGar->IsEmpty() ||
            !ui::confirm(QStringLiteral("¿Quitar todas las garantías?"), this))
            return;
        ui::guarded(this, [&] {
            // The same helper keyed by Poliza instead of Codigo, which removes the policy's
            // guarantees in one call.
            DApp->BorraRegistros(QStringLiteral("PolGar"), QStringLiteral("Poliza"),
                                 CodigoVentana());
        });
        Actualizar();
    });
    auto *gbGar = new QGroupBox(QStringLiteral("Garantías"), TabSheetGarantias);
    auto *lg = new QVBoxLayout(gbGar);
    lg->addWidget(PestanaGrid(gridGar,
                              {ActionGarantiaNueva, ActionGarantiaProducto, ActionGarantiaModificar,
                               ActionGarantiaEliminar, ActionGarantiaEliminarToda},
                              ActionGarantiaModificar),
                  1);
    lg->addWidget(new QLabel(QStringLiteral("Nota garantías"), gbGar));
    auto *notaGar = new ui::DBMemo(src, QStringLiteral("NotaGar"), gbGar);
    notaGar->setMaximumHeight(60);
    lg->addWidget(notaGar);
    h->addWidget(gbGar, 1);

    // A detail of dsMas: the rows shown are those whose Poliza equals the Codigo of the current
    // policy, and they change by themselves when Mas moves to another row.
    tPri = std::make_unique<db::Table>(Mas->database(), QStringLiteral("PolPri"));
    tPri->SetIndexFieldNames(QStringLiteral("Poliza"));
    tPri->SetMasterSource(dsMas, QStringLiteral("Codigo"), QStringLiteral("Poliza"));
    // PrimaNombre is looked up from the Prima table through its Codigo and is not stored in
    // PolPri. The grid shows it and keeps it closed to typing.
    db::AddLookupField(*tPri, {QStringLiteral("PrimaNombre"), db::FieldType::String, 30},
                       {QStringLiteral("Prima"), QStringLiteral("Prima"), QStringLiteral("Codigo"),
                        QStringLiteral("Prima")});
    tPri->OnNewRecord = [](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("Importe")).SetAsFloat(0);
        ds.FieldByName(QStringLiteral("Bonifica")).SetAsFloat(0);
    };
    auto *dsPri = new db::DataSource(tPri.get(), this);
    auto *gridPri = new ui::DBGrid(dsPri);
    gridPri->setObjectName(QStringLiteral("DBGridDesglose"));
    gridPri->setColumns({{QStringLiteral("PrimaNombre"), QStringLiteral("Prima"), 200},
                         {QStringLiteral("Importe"), QStringLiteral("Importe"), 100},
                         {QStringLiteral("Bonifica"), QStringLiteral("Bonificación"), 100}});
    // The amounts are typed in the grid; the premium type is the product's.
    gridPri->setEditable(true, {QStringLiteral("PrimaNombre")});
    auto *modificar = new ui::Action(QStringLiteral("Modificar"), kArea, 2, this);
    modificar->setObjectName(QStringLiteral("ActionPrimaModificar"));
    connect(modificar, &QAction::triggered, this, [this, gridPri] {
        // Throwing on an empty breakdown makes guarded report failure, so no cell editor opens
        // where there is no row.
        if (ui::guarded(this, [&] {
                if (tPri->IsEmpty())
                    throw db::Abort{};
                tPri->Edit();
            }))
            gridPri->editCurrentRow();
    });
    // AgregaDetalle takes a delete action, but this tab offers none: the action is hidden and left
    // out of the list given to PestanaGrid.
    auto *eliminar = new ui::Action(QStringLiteral("Eliminar"), kArea, 2, this);
    eliminar->setObjectName(QStringLiteral("ActionPrimaEliminar"));
    eliminar->setVisible(false);
    auto *producto = new ui::Action(QStringLiteral("Añadir Primas del producto"), kArea, 2, this);
    producto->setObjectName(QStringLiteral("ActionPrimaProducto"));
    // The same copy that CambioDeProducto uses, here on request and without emptying the breakdown
    // first.
    connect(producto, &QAction::triggered, this, [this] {
        if (ui::message(ui::Icon::Question,
                        QStringLiteral("¿Desea incluir todas las primas desglosadas del producto?"),
                        ui::Yes | ui::No, this) == ui::No)
            return;
        ui::guarded(this, [&] { CopiaPrimasProducto(); });
    });
    auto *gbPri = new QGroupBox(QStringLiteral("Desglose de prima"), TabSheetGarantias);
    auto *lp = new QVBoxLayout(gbPri);
    lp->addWidget(PestanaGrid(gridPri, {producto, modificar}, modificar), 1);
    lp->addWidget(new QLabel(QStringLiteral("Nota prima desglosada"), gbPri));
    auto *notaPri = new ui::DBMemo(src, QStringLiteral("NotaPri"), gbPri);
    notaPri->setMaximumHeight(60);
    lp->addWidget(notaPri);
    h->addWidget(gbPri, 1);
    AgregaDetalle(tPri.get(), modificar, eliminar);
    // A breakdown change is saved or cancelled with the policy, and renews its premium.
    auto editaPoliza = [this](db::Dataset &) {
        // While the policy itself is being deleted its detail rows go with it, and opening an edit
        // on Mas in the middle of that would be out of place. Otherwise the edit starts here, so
        // that "Guardar" and "Cancelar" cover the breakdown too.
        if (!m_borrando && !Mas->Editing())
            Mas->Edit();
    };
    tPri->BeforeInsert = editaPoliza;
    tPri->BeforeEdit = editaPoliza;
    tPri->BeforeDelete = editaPoliza;
    // The premium is summed again after the row has been posted, so the sum includes the amounts
    // just typed.
    tPri->AfterPost = [this](db::Dataset &) { SumaDesglosePrima(); };
    tPri->AfterDelete = [this](db::Dataset &) {
        // With the whole policy on its way out there is no premium left to renew.
        if (!m_borrando)
            SumaDesglosePrima();
    };
    PageControlDet->addTab(TabSheetGarantias, QStringLiteral("&1 Garantías / Primas"));
}

// Builds a complete tab for a table that hangs from the policy: the table linked to dsMas, an
// editable grid, the row actions, the required columns and the merged document. The finished table
// ends up in tRie, tAse or tApe, which the caller configures next. The page is returned without
// being added to PageControlDet, so the caller chooses its caption and place.
QWidget *TFormPoliza::ConstruyeDetalle(const QString &tabla, const QList<ui::GridColumn> &columnas,
                                       const QString &nombre, const QStringList &obligatorios)
{
    auto t = std::make_unique<db::Table>(Mas->database(), tabla);
    t->SetIndexFieldNames(QStringLiteral("Poliza"));
    t->SetMasterSource(dsMas, QStringLiteral("Codigo"), QStringLiteral("Poliza"));
    // A detail change is saved or cancelled with the policy.
    auto editaPoliza = [this](db::Dataset &) {
        // The flag keeps the deletion of a policy, which takes its detail rows along, from
        // reopening an edit on it.
        if (!m_borrando && !Mas->Editing())
            Mas->Edit();
    };
    t->BeforeInsert = editaPoliza;
    t->BeforeEdit = editaPoliza;
    t->BeforeDelete = editaPoliza;
    auto *ds = new db::DataSource(t.get(), this);
    auto *grid = new ui::DBGrid(ds);
    grid->setObjectName(QStringLiteral("DBGrid") + tabla);
    grid->setColumns(columnas);
    // The rows are typed in the grid.
    grid->setEditable(true);
    // The lambdas need a pointer that outlives this function. Moving the unique_ptr into a member
    // at the end does not move the table itself, so tt stays valid as long as that member holds
    // it.
    db::Table *tt = t.get();
    auto *nuevo = new ui::Action(QStringLiteral("Nuevo"), kArea, 2, this);
    nuevo->setObjectName(QStringLiteral("Action") + tabla + QStringLiteral("Nuevo"));
    nuevo->setToolTip(QStringLiteral("Nuevo ") + nombre.toLower());
    auto *modificar = new ui::Action(QStringLiteral("Modificar"), kArea, 2, this);
    modificar->setObjectName(QStringLiteral("Action") + tabla + QStringLiteral("Modificar"));
    auto *eliminar = new ui::Action(QStringLiteral("Eliminar"), kArea, 2, this);
    eliminar->setObjectName(QStringLiteral("Action") + tabla + QStringLiteral("Eliminar"));
    // The row being typed is saved first. If saveRow refuses it, nothing is appended and the user
    // stays on the row that needs attention.
    connect(nuevo, &QAction::triggered, this, [this, tt, grid] {
        if (grid->saveRow() && ui::guarded(this, [&] { tt->Append(); }))
            grid->editCurrentRow();
    });
    connect(modificar, &QAction::triggered, this, [this, tt, grid] {
        // As in the breakdown, the throw turns an empty table into a false result, which keeps the
        // cell editor closed.
        if (ui::guarded(this, [&] {
                if (tt->IsEmpty())
                    throw db::Abort{};
                tt->Edit();
            }))
            grid->editCurrentRow();
    });
    connect(eliminar, &QAction::triggered, this, [this, tt] {
        ui::guarded(this, [&] {
            if (!tt->IsEmpty())
                tt->Delete();
        });
    });
    // Turns the names in obligatorios into messages built from the column titles, for example
    // "Falta indicar Concepto." A name that is not among the columns adds no rule, so a required
    // field has to be shown in the grid.
    QList<CampoRequerido> requeridos;
    for (const ui::GridColumn &col : columnas)
        if (obligatorios.contains(col.field))
            requeridos.append(
                {col.field, QStringLiteral("Falta indicar ") + col.title + QLatin1Char('.'), grid});
    AgregaDetalle(tt, modificar, eliminar, nombre, requeridos);
    // Date cells carry the calendar button while the tab's row actions are offered.
    QStringList fechas;
    // Asks the table for the type of each column, so a date column added to the caller's list gets
    // its calendar button without further changes here.
    for (const ui::GridColumn &col : columnas)
        if (tt->FieldByName(col.field).DataType() == db::FieldType::Date)
            fechas << col.field;
    grid->setEllipsis(fechas, [this, tt, nuevo, modificar](const QString &campo) {
        if (nuevo->isVisible() || modificar->isVisible())
            SeleccionaFechaDetalle(tt, campo);
    });
    // The merged document of the selected row, with the policy's rows as its list.
    auto *enviar = AccionPestana(
        *this, (QStringLiteral("Action") + tabla + QStringLiteral("Enviar")).toLatin1().constData(),
        "Enviar documento", "Enviar documento combinado", kArea, 5, "",
        ServiciosDeEnlace().enviaCombinado ? std::function<void()>([this, tt, tabla] {
            if (tt->IsEmpty())
                return;
            // Passes the key of the selected detail row, plus a condition such as "Poliza=120"
            // that limits the list to rows of the same policy.
            ServiciosDeEnlace().enviaCombinado(
                this, tabla, tt->FieldByName(QStringLiteral("Codigo")).AsInteger(),
                QStringLiteral("Poliza=") + QString::number(CodigoRegistro()));
        })
                                           : std::function<void()>());
    // The action follows the table's rows, so it is off on an empty tab. Using the action as the
    // context of the connection ends it when the action is destroyed.
    connect(ds, &db::DataSource::dataChanged, enviar,
            [enviar, tt] { enviar->setStateEnabled(tt->Active() && !tt->IsEmpty()); });
    QWidget *pagina = PestanaGrid(grid, {nuevo, modificar, eliminar, enviar}, modificar);
    pagina->setObjectName(QStringLiteral("TabSheet") + tabla);
    // Risks and insured persons carry an active and a cancelled count, which ActualizaCuentas
    // writes into these labels. It tells the two apart by FecBaja, a date that the appendix
    // columns do not include.
    if (tabla != QLatin1String("PolApe")) {
        auto *cuenta = new QLabel(pagina);
        cuenta->setObjectName(QStringLiteral("LabelCuenta") + tabla);
        if (auto *l = qobject_cast<QBoxLayout *>(pagina->layout()))
            l->addWidget(cuenta);
        (tabla == QLatin1String("PolRie") ? LabelRiesgos : LabelAsegurados) = cuenta;
    }
    // Any table other than PolRie and PolAse lands in tApe, so a further detail needs a member and
    // a branch of its own, or it would replace the appendices.
    if (tabla == QLatin1String("PolRie"))
        tRie = std::move(t);
    else if (tabla == QLatin1String("PolAse"))
        tAse = std::move(t);
    else
        tApe = std::move(t);
    return pagina;
}

// Builds the page with the collection data on the left and the other parties, loan, replacement
// links and cancellation on the right. Which of the collector and mandate frames is seen depends
// on the two collection marks, through MuestraFormaCobro.
void TFormPoliza::ConstruyeMas()
{
    TabSheetMas = new QWidget;
    TabSheetMas->setObjectName(QStringLiteral("TabSheetMas"));
    auto *h = new QHBoxLayout(TabSheetMas);
    auto *src = dsMas;

    auto *cobro = new QGroupBox(QStringLiteral("Cobro"), TabSheetMas);
    auto *gc = new QGridLayout(cobro);
    auto *cobCia =
        new ui::DBCheckBox(QStringLiteral("Cobro cía"), src, QStringLiteral("CobCia"), cobro);
    cobCia->setObjectName(QStringLiteral("DBCheckBoxCobCia"));
    auto *cobBan =
        new ui::DBCheckBox(QStringLiteral("Cobro banco"), src, QStringLiteral("CobBan"), cobro);
    cobBan->setObjectName(QStringLiteral("DBCheckBoxCobBan"));
    auto *aviso =
        new ui::DBCheckBox(QStringLiteral("Aviso cobro"), src, QStringLiteral("AviCobro"), cobro);
    auto *marcas = new QHBoxLayout;
    marcas->addWidget(cobCia);
    marcas->addWidget(cobBan);
    marcas->addWidget(aviso);
    marcas->addStretch();
    gc->addLayout(marcas, 0, 0, 1, 2);
    auto combo = [&](const char *nombre, const char *campo, const char *etiqueta, const char *tabla,
                     const char *clave, QStringList campos, QStringList columnas, QWidget *padre) {
        auto *f = new TFrameDBLookupComboBox(padre);
        f->setObjectName(QString::fromLatin1(nombre));
        f->Configura(src, QString::fromLatin1(tabla), QString::fromLatin1(campo),
                     QString::fromUtf8(etiqueta), QString::fromLatin1(clave), campos, columnas);
        return f;
    };
    FrameCobrador =
        combo("FrameCobrador", "Cobrador", "Cobrador", "Subagent", "Codigo",
              {"Subagente", "Codigo", "Nif", "Estado"}, {"Subagente", "Codigo", "Nif"}, cobro);
    gc->addWidget(FrameCobrador, 1, 0, 1, 2);
    FrameMandato = new TFrameDBEditLU(cobro);
    FrameMandato->setObjectName(QStringLiteral("FrameMandato"));
    FrameMandato->Configura(QStringLiteral("Mandato bancario"), QStringLiteral("CliMan"),
                            QStringLiteral("IDClienteMandato"), QStringLiteral("IDClienteMandato"),
                            QStringLiteral("ClienteMandato"), {QStringLiteral("ClienteMandato")},
                            src, true, 1);
    gc->addWidget(FrameMandato, 2, 0, 1, 2);
    FrameCobro = new ui::DBComboBox(src, QStringLiteral("Cobro"), cobro);
    // The value of "No especificado" is the single blank after the '='.
    FrameCobro->setNameValueItems({QStringLiteral("No especificado= "),
                                   QStringLiteral("Domicilio tomador=D"),
                                   QStringLiteral("Domicilio de la póliza=P"),
                                   QStringLiteral("Domicilio correo de la póliza=B")});
    ui::addFieldRow(gc, 3, QStringLiteral("Domicilio cobro"), FrameCobro);
    FrameCorreoa = new ui::DBComboBox(src, QStringLiteral("Correoa"), cobro);
    FrameCorreoa->setNameValueItems({QStringLiteral("No especificado= "),
                                     QStringLiteral("Domicilio tomador=T"),
                                     QStringLiteral("Domicilio correo del tomador=C"),
                                     QStringLiteral("Domicilio de la póliza=P"),
                                     QStringLiteral("Domicilio correo de la póliza=B")});
    ui::addFieldRow(gc, 4, QStringLiteral("Enviar correo a"), FrameCorreoa);
    FrameRecibo = new ui::DBComboBox(src, QStringLiteral("Recibo"), cobro);
    FrameRecibo->setObjectName(QStringLiteral("FrameRecibo"));
    FrameRecibo->setNameValueItems({QStringLiteral("Agencia y Colaborador=T"),
                                    QStringLiteral("Sólo agencia=A"),
                                    QStringLiteral("Sólo colaborador=S")});
    ui::addFieldRow(gc, 5, QStringLiteral("Recibos con comisión a"), FrameRecibo);
    FrameViaCobro = new ui::DBComboBox(src, QStringLiteral("ViaCobro"), cobro);
    FrameViaCobro->setNameValueItems(ListaTiposVia());
    FrameViaCobro->setMaxVisibleItems(16);
    ui::addFieldRow(gc, 6, QStringLiteral("Via"), FrameViaCobro);
    ui::addEditRow(gc, 7, QStringLiteral("Dirección"), src, QStringLiteral("DirCobro"));
    ui::addEditRow(gc, 8, QStringLiteral("C. P."), src, QStringLiteral("PosCobro"), 8);
    auto *pais = new TComboBusqueda(src, QStringLiteral("IDPaisCobro"), QStringLiteral("tblPais"),
                                    QStringLiteral("IDPais"), QStringLiteral("Pais"), cobro);
    auto *prv = new TComboBusqueda(src, QStringLiteral("PrvCobro"), QStringLiteral("Provinci"),
                                   QStringLiteral("Codigo"), QStringLiteral("Provincia"), cobro);
    auto *pob = new TComboBusqueda(src, QStringLiteral("PobCobro"), QStringLiteral("Poblacio"),
                                   QStringLiteral("Codigo"), QStringLiteral("Poblacion"), cobro);
    ui::addFieldRow(gc, 9, QStringLiteral("País"), pais);
    ui::addFieldRow(gc, 10, QStringLiteral("Provincia"), prv);
    ui::addFieldRow(gc, 11, QStringLiteral("Población"), pob);
    // Postal code, country, province and town are handed over as one group, with the combos in the
    // same order as their fields.
    AgregaGeografia({QStringLiteral("PosCobro"), QStringLiteral("IDPaisCobro"),
                     QStringLiteral("PrvCobro"), QStringLiteral("PobCobro")},
                    pais, prv, pob);
    gc->setColumnStretch(1, 1);
    gc->setRowStretch(12, 1);
    h->addWidget(cobro, 1);

    auto *otros = new QGroupBox(QStringLiteral("Otros datos"), TabSheetMas);
    auto *go = new QGridLayout(otros);
    FrameInspector = combo("FrameInspector", "Inspector", "Inspector", "tblInspector",
                           "IDInspector", {"Inspector", "IDInspector", "Nif", "Estado"},
                           {"Inspector", "IDInspector", "Nif"}, otros);
    go->addWidget(FrameInspector, 0, 0, 1, 2);
    FrameProveedor =
        combo("FrameProveedor", "Proveedor", "Proveedor", "Proveedo", "Codigo",
              {"Proveedor", "Codigo", "Nif", "Estado"}, {"Proveedor", "Codigo", "Nif"}, otros);
    go->addWidget(FrameProveedor, 1, 0, 1, 2);
    FrameBeneficiario = new TFrameDBEditLU(otros);
    FrameBeneficiario->setObjectName(QStringLiteral("FrameBeneficiario"));
    FrameBeneficiario->Configura(
        QStringLiteral("Beneficiario"), QStringLiteral("Cliente"), QStringLiteral("Beneficiario"),
        QStringLiteral("Codigo"), QStringLiteral("Cliente"),
        {QStringLiteral("Cliente"), QStringLiteral("Nif"), QStringLiteral("Codigo")}, src, true, 0);
    go->addWidget(FrameBeneficiario, 2, 0, 1, 2);
    ui::addEditRow(go, 3, QStringLiteral("Ref. Prestamo"), src, QStringLiteral("RefPrestamo"));
    ui::addFieldRow(go, 4, QStringLiteral("F. vto préstamo"),
                    new ui::DBDateEdit(src, QStringLiteral("VtoPrestamo"), otros));
    ui::addFieldRow(go, 5, QStringLiteral("F. capital flotante"),
                    new ui::DBDateEdit(src, QStringLiteral("FecFlo"), otros));
    ui::addFieldRow(go, 6, QStringLiteral("F. cargo"),
                    new ui::DBDateEdit(src, QStringLiteral("FecCargo"), otros));
    // For the two links of a replacement, from this policy to the one it replaced and to the one
    // that replaced it. They point back into the table Poliza by Codigo and display the insurer's
    // number.
    auto ree = [&](const char *nombre, const char *campo, const char *etiqueta) {
        auto *f = new TFrameDBEditLU(otros);
        f->setObjectName(QString::fromLatin1(nombre));
        f->Configura(QString::fromUtf8(etiqueta), QStringLiteral("Poliza"),
                     QString::fromLatin1(campo), QStringLiteral("Codigo"), QStringLiteral("Poliza"),
                     {QStringLiteral("Poliza")}, src, false, 0);
        // The links only show the policy and open it.
        for (ui::Action *a :
             {f->ActionNuevo, f->ActionBuscar, f->ActionVaciar, f->ActionBuscarUltimo})
            if (a)
                a->setVisible(false);
        // Hiding the actions takes away the ways to choose another policy; this closes the field
        // itself as well.
        f->SoloLectura(true);
        return f;
    };
    FrameReeA = ree("FrameReeA", "ReeA", "Póliza reemplazada");
    go->addWidget(FrameReeA, 9, 0, 1, 2);
    FrameReeS = ree("FrameReeS", "ReeS", "Reemplazada por");
    go->addWidget(FrameReeS, 10, 0, 1, 2);

    // The cancellation fields sit in a widget of their own so that MuestraDatosAnulacion can show
    // or hide them together.
    PanelAnulacion = new QWidget(otros);
    PanelAnulacion->setObjectName(QStringLiteral("PanelAnulacion"));
    auto *ga = new QGridLayout(PanelAnulacion);
    ga->setContentsMargins(0, 0, 0, 0);
    DBDateEditFecBaja = new ui::DBDateEdit(src, QStringLiteral("FecBaja"), PanelAnulacion);
    ui::addFieldRow(ga, 0, QStringLiteral("Fecha de baja"), DBDateEditFecBaja);
    FrameMotivoAnula = new ui::DBComboBox(src, QStringLiteral("MotivoAnula"), PanelAnulacion);
    FrameMotivoAnula->setNameValueItems(MotivosAnulacionEstandar());
    ui::addFieldRow(ga, 1, QStringLiteral("Motivo anulación"), FrameMotivoAnula);
    ui::addEditRow(ga, 2, QStringLiteral("Detalle anulación"), src, QStringLiteral("DetalleAnula"));
    ga->setColumnStretch(1, 1);
    go->addWidget(PanelAnulacion, 11, 0, 1, 2);
    go->setColumnStretch(1, 1);
    go->setRowStretch(12, 1);
    h->addWidget(otros, 1);

    PageControlDet->addTab(TabSheetMas, QStringLiteral("&4 Más"));
}

// Hangs the rules on the fields of Mas. They run when code sets a field as well as when the user
// types, so one assignment can set off a chain: a new proposal date may move the start date, that
// moves the cycle and the receipt's effect, and the effect moves its expiry. Many rules test the
// present value before setting it, which avoids needless changes and brings rules that act on one
// another to an end.
void TFormPoliza::ReglasDeCampos()
{
    auto campo = [this](const char *n) -> db::Field & {
        return Mas->FieldByName(QString::fromLatin1(n));
    };
    auto insertando = [this] { return Mas->State() == db::DatasetState::Insert; };
    const QDate hoy = QDate::currentDate();

    // The period's total follows its parts, each with its sign.
    auto total = [campo] {
        const ImportesPeriodo i{campo("Prima").AsMoney(),     campo("Bonifica").AsMoney(),
                                campo("Consorcio").AsMoney(), campo("Impuesto").AsMoney(),
                                campo("RecExt").AsMoney(),    {}};
        campo("Total").SetAsMoney(TotalPeriodo(i));
    };
    // Only the amounts of the period take part. The annual amounts have no rule here, so typing
    // one leaves the totals alone.
    for (const char *c : {"Prima", "Bonifica", "Impuesto", "Consorcio", "RecExt"})
        campo(c).OnChange = [total](db::Field &) { total(); };
    // An insurer with receipts or claims of this policy stays.
    campo("Compania").OnValidate = [this, insertando](db::Field &, const QVariant &) {
        // A new policy has no receipts or claims yet, so its insurer can change freely, also when
        // InsertaClase copies it from a collective policy.
        if (insertando())
            return;
        // The tables are counted at the moment of the change, so receipts made from another window
        // since this one was opened are taken into account. Throwing refuses the new value.
        const int codigo = entero(*Mas, "Codigo");
        if (DApp->CuentaRegistros(QStringLiteral("Recibo"), QStringLiteral("Poliza"), codigo) > 0)
            throw db::Error(QStringLiteral("No se puede cambiar compañía, póliza tiene recibos."));
        if (DApp->CuentaRegistros(QStringLiteral("Siniestr"), QStringLiteral("Poliza"), codigo) > 0)
            throw db::Error(
                QStringLiteral("No se puede cambiar compañía, póliza tiene siniestros."));
    };
    // Products belong to one insurer, so the old product cannot stay. Clearing it runs the
    // product's own rule in turn; on a saved policy that includes CambioDeProducto, with its
    // message to the user.
    campo("Compania").OnChange = [campo](db::Field &) {
        if (campo("Ramo").AsInteger() != 0)
            campo("Ramo").SetAsInteger(0);
    };
    // Product 0 means none and passes, which lets the insurer's rule clear the field. Only "C" and
    // "M" are refused, so an unknown code or another state goes through.
    campo("Ramo").OnValidate = [](db::Field &, const QVariant &v) {
        if (v.toInt() == 0)
            return;
        const QString e = LeeTexto(QStringLiteral("Ramo"), QStringLiteral("Codigo"), v.toInt(),
                                   QStringLiteral("Estado"));
        if (e == QLatin1String("C"))
            throw db::Error(QStringLiteral(
                "Producto seleccionado está cancelado y no se puede asignar a pólizas."));
        if (e == QLatin1String("M"))
            throw db::Error(QStringLiteral(
                "Producto seleccionado está en mantenimiento y no se puede asignar a pólizas."));
    };
    // Drivers are dropped when the type changes to one other than "A": going from "A" to "D"
    // clears both, while changing between two "A" products keeps them. On a new row the previous
    // type is empty, so the first product chosen clears nothing.
    campo("Ramo").OnChange = [this, campo](db::Field &f) {
        const QString tipo = ProductoTipo(f.AsInteger());
        if (!TipoProductoAnterior.isEmpty() && TipoProductoAnterior != tipo &&
            tipo != QLatin1String("A")) {
            campo("ConHab").SetAsInteger(0);
            campo("ConOca").SetAsInteger(0);
        }
        TipoProductoAnterior = tipo;
        MuestraConductores();
        // The bonus-malus levels are kept by product, so the list has to follow it.
        ComboNBM->setFiltro(QStringLiteral("Ramo = ") + QString::number(f.AsInteger()));
        // Only a saved policy has guarantees and a breakdown to replace; on a new row the product
        // is simply taken.
        if (Mas->State() == db::DatasetState::Edit)
            CambioDeProducto();
    };
    // On a new row the insurer's number decides the state: with a number the policy is in force,
    // "V", and with the number erased it is a proposal, "P". On a saved policy the state is left
    // to the user, so correcting the number changes nothing else.
    campo("Poliza").OnChange = [insertando, campo](db::Field &f) {
        if (!insertando())
            return;
        const QString sit = f.AsString().isEmpty() ? QStringLiteral("P") : QStringLiteral("V");
        if (campo("Sit").AsString() != sit)
            campo("Sit").SetAsString(sit);
    };
    campo("Clase").OnChange = [this](db::Field &) { MuestraDatosClase(); };
    // Date and reason describe a cancellation, so they are removed as soon as the state is
    // something other than "A". Going back to "A" shows the panel again with these two empty.
    campo("Sit").OnChange = [this, campo](db::Field &f) {
        if (f.AsString() != QLatin1String("A")) {
            if (!campo("FecBaja").IsNull())
                campo("FecBaja").Clear();
            if (campo("MotivoAnula").AsInteger() != 0)
                campo("MotivoAnula").SetAsInteger(0);
        }
        MuestraDatosAnulacion();
    };
    // This window edits MotivoAnula. A value left in the separate column Motivo would otherwise
    // outlive the reason it went with.
    campo("MotivoAnula").OnChange = [campo](db::Field &) {
        if (campo("Motivo").AsInteger() != 0)
            campo("Motivo").SetAsInteger(0);
    };
    // A cycle date typed by hand decides whether it still follows the start date. Setting it equal
    // to FecAlta ties the two again, and a different day releases them. When the rule on FecAlta
    // sets the cycle, the dates are equal, so the tie is kept.
    campo("FechaCiclo").OnChange = [this, campo](db::Field &f) {
        CicloSigueAlta = f.AsDate() == campo("FecAlta").AsDate();
    };
    // The start date follows the proposal date only while it still has its default value. Once the
    // user has typed another start date, correcting the proposal leaves it in place.
    campo("FecPro").OnChange = [campo, hoy](db::Field &f) {
        const QDate alta = campo("FecAlta").AsDate();
        if (alta != f.AsDate() && alta == hoy)
            campo("FecAlta").SetAsDate(f.AsDate());
    };
    // Carries a new start date on to the cycle, if that is tied to it, and to the effect of the
    // current receipt.
    campo("FecAlta").OnChange = [this, campo, hoy](db::Field &f) {
        const QDate alta = f.AsDate();
        if (CicloSigueAlta && campo("FechaCiclo").AsDate() != alta)
            campo("FechaCiclo").SetAsDate(alta);
        // The effect moves when it has its default value, is empty, or lies before the new start.
        // With an effect of 1 June, a start of 1 March leaves it alone, while a start of 1 July
        // moves it to 1 July, since a receipt cannot take effect before the policy does.
        db::Field &efe = campo("EfeRecibo");
        // An empty effect is earlier than any start date.
        if (alta.isValid() && efe.AsDate() != alta &&
            (efe.AsDate() == hoy || !efe.AsDate().isValid() || alta > efe.AsDate()))
            efe.SetAsDate(alta);
    };
    // Without a payment form or an effect there is nothing to count from, and the expiry stays as
    // it was. The test also protects the at(0) below, which needs at least one letter.
    auto vencimiento = [campo] {
        const QString pago = campo("ForPago").AsString();
        const QDate efe = campo("EfeRecibo").AsDate();
        if (pago.isEmpty() || !efe.isValid())
            return;
        campo("VtoRecibo").SetAsDate(SiguienteVencimiento(pago.at(0), efe));
    };
    campo("EfeRecibo").OnChange = [vencimiento](db::Field &) { vencimiento(); };
    // Once a saved policy has receipts, a new payment form leaves the expiry of the current one
    // untouched. On a new row, or with no receipts yet, it is worked out again.
    campo("ForPago").OnChange = [this, vencimiento, insertando](db::Field &) {
        if (insertando() || !PolizaTieneRecibos(CodigoRegistro()))
            vencimiento();
    };
    // Insured object and mandate belong to the previous holder, so they go with him. Clearing the
    // mandate also runs its rule, which empties the copied bank account.
    campo("Tomador").OnChange = [this, campo](db::Field &) {
        if (campo("IDPatrimonio").AsInteger() != 0)
            campo("IDPatrimonio").SetAsInteger(0);
        if (campo("IDClienteMandato").AsInteger() != 0)
            campo("IDClienteMandato").SetAsInteger(0);
        // The new holder's objects and mandates are what those lists offer, also to "last"
        // and the menu's other actions, which do not enter the field.
        FramePatrimonio->EstableceFiltro(FiltroDe(QStringLiteral("IDPatrimonio")));
        FrameMandato->EstableceFiltro(FiltroDe(QStringLiteral("IDClienteMandato")));
    };
    // Together with the rule on Cobrador this keeps a collector and the two marks from being set
    // at once. Ticking a mark clears the collector. Setting collector 5 unticks the marks, and
    // since an unticked mark asks for nothing more, the exchange stops there.
    for (const char *c : {"CobCia", "CobBan"})
        campo(c).OnChange = [this, campo](db::Field &f) {
            if (f.AsBoolean() && campo("Cobrador").AsInteger() != 0)
                campo("Cobrador").SetAsInteger(0);
            MuestraFormaCobro();
        };
    // The mandate's account is copied; its holder's names stay empty.
    campo("IDClienteMandato").OnChange = [this, campo](db::Field &f) {
        // Emptied first in every case, so that nothing of an earlier account remains when the new
        // mandate is 0 or its row is not found.
        for (const char *c : {"Pdc", "Entidad", "Sucursal", "Control", "Cuenta", "NomTitular",
                              "ApeTitular", "NifTitular"})
            if (!campo(c).IsNull())
                campo(c).Clear();
        if (f.AsInteger() == 0)
            return;
        const db::ResultSet r = Mas->database()->select(
            QStringLiteral("SELECT Pdc, Entidad, Sucursal, DigitoControl, Cuenta FROM CliMan "
                           "WHERE IDClienteMandato = :m"),
            {{QStringLiteral("m"), f.AsInteger()}});
        if (r.rows.isEmpty())
            return;
        // In the order of the SELECT above, because values are taken by position. The check digits
        // are called DigitoControl in CliMan and Control in the policy.
        const char *destino[] = {"Pdc", "Entidad", "Sucursal", "Control", "Cuenta"};
        for (int i = 0; i < 5; ++i)
            campo(destino[i]).SetValue(r.rows.first().value(i));
    };
    // Only a real collector clears the other ways of collection. Setting 0, as the rules for the
    // marks do, returns at once and so does not undo the mark just ticked.
    campo("Cobrador").OnChange = [campo](db::Field &f) {
        if (f.AsInteger() <= 0)
            return;
        if (campo("CobCia").AsBoolean())
            campo("CobCia").SetAsBoolean(false);
        if (campo("CobBan").AsBoolean())
            campo("CobBan").SetAsBoolean(false);
        if (campo("IDClienteMandato").AsInteger() != 0)
            campo("IDClienteMandato").SetAsInteger(0);
    };
}

// Gives a new row its defaults: an individual proposal starting today, paid yearly, with the
// amounts at 0 and no parties. InsertaClase runs afterwards and puts the chosen class, the holder
// or the collective's data over them.
void TFormPoliza::NuevoRegistro(db::Dataset &ds)
{
    // Set before the fields, because assigning these runs the rules that read them. What was noted
    // for the previously edited policy would otherwise decide about the new one.
    CicloSigueAlta = true;
    TipoProductoAnterior.clear();
    auto pon = [&](const char *c, const QVariant &v) {
        ds.FieldByName(QString::fromLatin1(c)).SetValue(v);
    };
    const QDate hoy = QDate::currentDate();
    pon("Clase", QStringLiteral("I"));
    for (const char *c : {"Compania", "Proveedor", "Inspector", "SubAgente", "Cobrador"})
        pon(c, 0);
    pon("Recibo", QStringLiteral("T"));
    // Comes before the dates: the start date below sets the receipt's effect, and the expiry
    // worked out from that effect needs the payment form.
    pon("ForPago", QStringLiteral("A"));
    pon("FecPro", hoy);
    pon("FecCargo", hoy);
    pon("HorAlta", QTime::currentTime());
    pon("FecAlta", hoy);
    pon("FechaCiclo", hoy);
    pon("Sit", QStringLiteral("P"));
    pon("Emision", 1);
    for (const char *c :
         {"Tomador", "Beneficiario", "IDClienteMandato", "IDPaisCobro", "PrvCobro", "PobCobro"})
        pon(c, 0);
    for (const char *c : {"CobBan", "CobCia", "AviCobro", "GenRec"})
        ds.FieldByName(QString::fromLatin1(c)).SetAsBoolean(false);
    pon("Correoa", QStringLiteral("T"));
    pon("Cobro", QStringLiteral("D"));
    for (const char *c :
         {"Prima", "Total", "Bonifica", "Consorcio", "RecExt", "Impuesto", "PrimaAnual",
          "TotalAnual", "BonificaAnual", "ConsorcioAnual", "RecExtAnual", "ImpuestoAnual"})
        ds.FieldByName(QString::fromLatin1(c)).SetAsFloat(0);
    // 0 and not null, since the code reads these links as "none" when they equal 0.
    for (const char *c : {"ReeA", "ReeS", "MotivoAnula"})
        pon(c, 0);
    // Starts on a page that belongs to the policy row itself. The tabs listed in PestanasDetalle
    // show rows that need a saved policy.
    PageControlDet->setCurrentWidget(TabSheetMas);
    // A new row has no guarantees yet, and the open query would go on showing those of the policy
    // seen before.
    if (qGar && qGar->Active())
        qGar->Close();
    if (Tareas)
        Tareas->Cierra();
}

// Turns the new row into one of the given class. A certificate, "A", takes the code of its
// collective policy and copies number, insurer, product and parties from it, and the tomador
// argument is not used. The other classes take the holder, and colectiva is not used. A row is
// inserted only if none is pending, so it works for a window just opened on a new row as well as
// from AccionNuevo.
void TFormPoliza::InsertaClase(const QString &clase, int tomador, int colectiva)
{
    if (Mas->State() != db::DatasetState::Insert)
        Mas->Insert();
    db::Field &c = Mas->FieldByName(QStringLiteral("Clase"));
    c.SetAsString(clase);
    if (clase == QLatin1String("A")) {
        // The link is set even if the collective's row is not found below; the remaining fields
        // then keep their defaults.
        Mas->FieldByName(QStringLiteral("Colectiva")).SetAsInteger(colectiva);
        const db::ResultSet r = Mas->database()->select(
            QStringLiteral("SELECT Poliza, Compania, Ramo, SubAgente, Cobrador, Proveedor, "
                           "Inspector FROM Poliza WHERE Codigo = :c"),
            {{QStringLiteral("c"), colectiva}});
        if (!r.rows.isEmpty()) {
            // The insurer before the product: a new insurer clears the product.
            const char *campos[] = {"Poliza",   "Compania",  "Ramo",     "SubAgente",
                                    "Cobrador", "Proveedor", "Inspector"};
            // Goes through the fields in the order of the SELECT and runs their rules. Copying a
            // number that is not empty changes the new certificate from proposal to in force, and
            // a copied collector clears the insurer and bank marks.
            for (int i = 0; i < 7; ++i)
                Mas->FieldByName(QString::fromLatin1(campos[i])).SetValue(r.rows.first()[i]);
        }
    } else {
        Mas->FieldByName(QStringLiteral("Tomador")).SetAsInteger(tomador);
    }
    MuestraTodo();
    // While the window is still being opened it is not visible, and the focus is left to the
    // opener.
    if (isVisible())
        DBEditPoliza->setFocus();
}

// "Nuevo" inside an open window. Pending changes are settled first, then the kind is asked, and
// the row is inserted only after the questions are answered. Giving up at any of them leaves the
// present policy on screen. This differs from NuevaPoliza, which opens a window.
void TFormPoliza::AccionNuevo()
{
    if (!PreguntaGuardarRegistro())
        return;
    const int tipo = PreguntaTipoPoliza();
    if (tipo == kPolizaNinguna)
        return;
    // A replacement starts from an existing individual policy and has its own dialog, so no row is
    // inserted in this window.
    if (tipo == kPolizaReemplazo) {
        const int codigo = SeleccionaPolizaIndividual();
        if (codigo == 0) {
            ui::info(QStringLiteral("No se ha seleccionado Póliza a reemplazar."), this);
            return;
        }
        ReemplazaPolizaDe(codigo, this);
        return;
    }
    int colectiva = 0;
    // A certificate cannot exist without its collective policy, so without one the action ends
    // here with a message.
    if (tipo == kPolizaCertificado) {
        colectiva = SeleccionaPolizaColectiva(0);
        if (colectiva == 0) {
            ui::info(QStringLiteral("No se ha seleccionado Póliza colectiva."), this);
            return;
        }
    }
    ui::guarded(this, [&] {
        Mas->Insert();
        // The holder is passed as 0: from this window the user chooses one in the new row.
        InsertaClase(tipo == kPolizaIndividual  ? QStringLiteral("I")
                     : tipo == kPolizaColectiva ? QStringLiteral("C")
                                                : QStringLiteral("A"),
                     0, colectiva);
    });
}

// Ties tabs to the table and column in which their rows are counted. The guarantees tab is listed
// without a table. The captions repeat those given when the tabs were added, so the two places
// have to be changed together.
QList<PestanaContada> TFormPoliza::PestanasContadas()
{
    return {{TabSheetGarantias, QStringLiteral("&1 Garantías / Primas"), {}, {}},
            {TabSheetRecibos, QStringLiteral("&2 Recibos"), QStringLiteral("Recibo"),
             QStringLiteral("Poliza")},
            {TabSheetSiniestros, QStringLiteral("&3 Siniestros"), QStringLiteral("Siniestr"),
             QStringLiteral("Poliza")},
            {TabSheetVinculos, QStringLiteral("&8 Vínculos"), QStringLiteral("PolVinD"),
             QStringLiteral("Poliza")},
            {TabSheetRiesgos, QStringLiteral("&5 Riesgos adicionales"), QStringLiteral("PolRie"),
             QStringLiteral("Poliza")},
            {TabSheetAsegurados, QStringLiteral("&6 Asegurados"), QStringLiteral("PolAse"),
             QStringLiteral("Poliza")},
            {TabSheetApendices, QStringLiteral("&7 Apéndices"), QStringLiteral("PolApe"),
             QStringLiteral("Poliza")}};
}

// The pages whose rows hang from a saved policy. "Más" is absent because it edits fields of the
// policy itself, and a new row needs it.
QList<QWidget *> TFormPoliza::PestanasDetalle()
{
    return {TabSheetGarantias,  TabSheetRecibos,   TabSheetSiniestros, TabSheetRiesgos,
            TabSheetAsegurados, TabSheetApendices, TabSheetVinculos,   Tareas};
}

// Reads the guarantees again from the source that applies now. Usually that is PolGar with the
// policy's code; while a change of product is being edited it is RamGar with the product's code.
// The query is closed before its text is replaced.
void TFormPoliza::RefrescaGarantias()
{
    if (!qGar || !Mas->Active())
        return;
    // A product change is pending only while its edit lasts.
    if (Mas->State() != db::DatasetState::Edit)
        m_garantiasProducto = false;
    if (qGar->Active())
        qGar->Close();
    // An unsaved new row has no code to read by, so the query stays closed and the list empty.
    if (Mas->State() != db::DatasetState::Insert) {
        qGar->SetSQL(m_garantiasProducto ? kSqlGarantiasProducto : kSqlGarantias);
        // The parameter keeps the name Poliza in both statements but receives the product's code
        // in the second.
        qGar->ParamByName(QStringLiteral("Poliza"))
            .SetValue(m_garantiasProducto ? entero(*Mas, "Ramo") : CodigoRegistro());
        qGar->Open();
    }
    ActualizaAccionesGarantia();
}

// Decides which guarantee actions can be used. On an unsaved row or with a change of product
// pending, none can. On a saved policy with an empty list only the two that add are on, and with
// rows the other three as well. The pending change matters because the rows shown then come from
// RamGar, and their Codigo would point to an unrelated row of PolGar.
void TFormPoliza::ActualizaAccionesGarantia()
{
    if (!ActionGarantiaNueva)
        return;
    const bool guardada = Mas->Active() && Mas->State() != db::DatasetState::Insert;
    const bool libre = guardada && !m_garantiasProducto;
    const bool filas = libre && qGar->Active() && !qGar->IsEmpty();
    ActionGarantiaNueva->setStateEnabled(libre);
    ActionGarantiaProducto->setStateEnabled(libre);
    for (ui::Action *a :
         {ActionGarantiaModificar, ActionGarantiaEliminar, ActionGarantiaEliminarToda})
        a->setStateEnabled(filas);
}

// Runs from the rule on Ramo when the product of a saved policy changes during an edit. It empties
// the breakdown, fills it with the new product's premium types and shows the product's guarantees
// in place of the policy's.
void TFormPoliza::CambioDeProducto()
{
    // The new product's guarantees replace the policy's when the edit is saved; its premium
    // types replace the breakdown in the cache. "Cancelar" drops both.
    m_garantiasProducto = true;
    // The loop below needs the table open, since the rows to be removed are those of the current
    // policy.
    if (!tPri->Active())
        tPri->Open();
    // Keeps the grid from redrawing at each row removed.
    tPri->DisableControls();
    // Delete leaves the next row current, so the loop ends when none is left. Each deletion also
    // runs the table's rules, which renew the premium.
    while (!tPri->IsEmpty())
        tPri->Delete();
    tPri->EnableControls();
    CopiaPrimasProducto();
    PageControlDet->setCurrentWidget(TabSheetGarantias);
    // Mas is in edit here, so RefrescaGarantias keeps the flag set above and reads the product's
    // guarantees.
    RefrescaGarantias();
    ui::info(QStringLiteral("Ha cambiado el producto de la póliza, compruebe las Garantías.") +
                 QLatin1Char('\n') +
                 QStringLiteral("Si quiere descartar los cambios haga clic en botón 'Cancelar' o "
                                "pulse en su teclado 'ALT + A'"),
             this);
}

// Brings what depends on the current row up to date: filters, bonus-malus levels, guarantees,
// tasks and visibility. It is needed for each policy shown, because the filters contain the
// present values of its fields.
void TFormPoliza::CargaFiltros()
{
    if (!Mas->Active())
        return;
    FrameCompania->EstableceFiltro(FiltroDe(QStringLiteral("Compania")));
    FrameRamo->EstableceFiltro(FiltroDe(QStringLiteral("Ramo")));
    FrameSubAgente->EstableceFiltro(FiltroDe(QStringLiteral("SubAgente")));
    FrameCobrador->EstableceFiltro(FiltroDe(QStringLiteral("Cobrador")));
    FrameInspector->EstableceFiltro(FiltroDe(QStringLiteral("Inspector")));
    FramePatrimonio->EstableceFiltro(FiltroDe(QStringLiteral("IDPatrimonio")));
    FrameMandato->EstableceFiltro(FiltroDe(QStringLiteral("IDClienteMandato")));
    ComboNBM->setFiltro(QStringLiteral("Ramo = ") + QString::number(entero(*Mas, "Ramo")));
    // Placed after the filter of ComboNBM is set, so that combo too reloads with the levels of the
    // current product.
    for (TComboBusqueda *c : findChildren<TComboBusqueda *>())
        c->recarga();
    RefrescaGarantias();
    // Tasks are read by the policy's code, which an unsaved row does not have yet.
    if (Mas->State() != db::DatasetState::Insert)
        Tareas->Carga(CodigoRegistro());
    MuestraTodo();
}

// Reads again what does not come with the policy's own row: guarantees, counts and tasks. Filters
// are left alone, since the row has not changed.
void TFormPoliza::RefrescaListas()
{
    RefrescaGarantias();
    ActualizaCuentas();
    if (Mas->Active() && Mas->State() != db::DatasetState::Insert)
        Tareas->Carga(CodigoRegistro());
}

// Only the guarantees need closing by hand; the receipts, claims and links queries are tied to
// their tabs through ConsultaPestana.
void TFormPoliza::CierraListas()
{
    if (qGar && qGar->Active())
        qGar->Close();
}

QWidget *TFormPoliza::PrimerControl()
{
    return DBEditPoliza;
}

// Composes the window title. For contract 120 with insurer number 55, of class "I", it reads
// "Póliza Nº120 - ", the holder's name, " - Póliza 55 Individual", with the replacement text after
// it and " (Modificada)" during an edit.
QString TFormPoliza::TextoTitulo()
{
    if (!Mas->Active() || Mas->State() == db::DatasetState::Insert)
        return QStringLiteral("Póliza (Nueva)");
    // The holder's name is taken from what the frame already displays, first from its edit and
    // then from its combo. The database is asked only when both are empty and the policy does have
    // a holder.
    QString tomador =
        FrameTomador && FrameTomador->AdvEditMas ? FrameTomador->AdvEditMas->text() : QString();
    if (tomador.isEmpty() && FrameTomador && FrameTomador->AdvDBLookupComboBoxMas)
        tomador = FrameTomador->AdvDBLookupComboBoxMas->currentText();
    if (tomador.isEmpty() && entero(*Mas, "Tomador") != 0)
        tomador = LeeTexto(QStringLiteral("Cliente"), QStringLiteral("Codigo"),
                           entero(*Mas, "Tomador"), QStringLiteral("Cliente"));
    QString t = QStringLiteral("Póliza Nº") +
                Mas->FieldByName(QStringLiteral("Codigo")).AsString() + QStringLiteral(" - ") +
                tomador + QStringLiteral(" - ") + QStringLiteral("Póliza ") +
                Mas->FieldByName(QStringLiteral("Poliza")).AsString() + QLatin1Char(' ') +
                Mas->FieldByName(QStringLiteral("ClaseNombre")).AsString() + QLatin1Char(' ') +
                Mas->FieldByName(QStringLiteral("ReemplazoNombre")).AsString();
    if (Mas->State() == db::DatasetState::Edit)
        t += QStringLiteral(" (Modificada)");
    return t;
}

// An individual policy has no certificate number, so the field and its label go and the policy
// number takes the wider size, 185 instead of 117. The choice of who gets receipts with commission
// is open only to the other classes.
void TFormPoliza::MuestraDatosClase()
{
    // Dataset signals can arrive before the header exists or while Mas is closed, hence the test;
    // the three methods that follow start in the same way.
    if (!DBEditCertificado || !Mas->Active())
        return;
    const bool individual =
        Mas->FieldByName(QStringLiteral("Clase")).AsString() == QLatin1String("I");
    FrameRecibo->setEnabled(!individual);
    DBEditCertificado->setVisible(!individual);
    LabelCertificado->setVisible(!individual);
    DBEditPoliza->setFixedWidth(individual ? 185 : 117);
}

// The panel goes by the state in the row, saved or not, so choosing "Anulada" shows date and
// reason at once.
void TFormPoliza::MuestraDatosAnulacion()
{
    if (!PanelAnulacion || !Mas->Active())
        return;
    PanelAnulacion->setVisible(Mas->FieldByName(QStringLiteral("Sit")).AsString() ==
                               QLatin1String("A"));
}

// Drivers are asked only for products of type "A". The type is read from the product's code and
// not from the calculated field, so it also holds inside the rule on Ramo.
void TFormPoliza::MuestraConductores()
{
    if (!FrameConHab || !Mas->Active())
        return;
    const bool vehiculo = ProductoTipo(entero(*Mas, "Ramo")) == QLatin1String("A");
    FrameConHab->setVisible(vehiculo);
    FrameConOca->setVisible(vehiculo);
}

// Shows the frame that goes with the way of collection: the mandate for the bank, the collector
// when neither mark is set, and neither frame when only the insurer collects. With both marks set
// the mandate is shown.
void TFormPoliza::MuestraFormaCobro()
{
    if (!FrameMandato || !Mas->Active())
        return;
    const bool banco = Mas->FieldByName(QStringLiteral("CobBan")).AsBoolean();
    const bool cia = Mas->FieldByName(QStringLiteral("CobCia")).AsBoolean();
    FrameMandato->setVisible(banco);
    FrameCobrador->setVisible(!banco && !cia);
}

// Runs at each change of state or data. The four methods change widgets and not fields, so they do
// not cause the very signals they answer to.
void TFormPoliza::MuestraTodo()
{
    MuestraDatosClase();
    MuestraDatosAnulacion();
    MuestraConductores();
    MuestraFormaCobro();
}

// ---- openers ----------------------------------------------------------------------------

namespace {

// A static object whose constructor registers the policy under its table name when the program
// starts, so general code can open or create one without knowing this window.
RegistroDespacho regDespacho("Poliza",
                             {[](int codigo) { AbrePolizaModal(codigo); },
                              [](const Anfitrion &) { return NuevaPolizaCliente(0); }, kArea});

// The entries go by position: new, open, new in a modal window, open in a modal window. The two
// that create pass holder 0, meaning none.
RegistroVentanaRegistro regVentana("Poliza",
                                   {[] { NuevaPoliza(0); }, AbrePoliza,
                                    [] { return NuevaPolizaCliente(0); }, AbrePolizaModal});

// Lets a menu or button named ActionPolizaNueva start a policy with no holder preset.
RegistroAccion regNueva("ActionPolizaNueva", [](TAnfitrion &) { NuevaPoliza(0); });

// The set-up of a kind in a window just opened on a new row; false: nothing to open.
std::function<void(TFormRegistro &)> preparaTipo(int tipo, int tomador, bool &abrir, QWidget *dueno)
{
    // Stays false on the paths that have no window to open: no choice, a replacement, or a
    // certificate without its collective policy. Callers look at it before they use the returned
    // function.
    abrir = false;
    if (tipo == kPolizaNinguna)
        return {};
    // The replacement is carried out completely here through its own dialog, so nothing is left
    // for the caller to open.
    if (tipo == kPolizaReemplazo) {
        const int codigo = SeleccionaPolizaIndividual();
        if (codigo != 0)
            ReemplazaPolizaDe(codigo, dueno);
        return {};
    }
    int colectiva = 0;
    if (tipo == kPolizaCertificado) {
        colectiva = SeleccionaPolizaColectiva(0);
        if (colectiva == 0)
            return {};
    }
    abrir = true;
    const QString clase = tipo == kPolizaIndividual  ? QStringLiteral("I")
                          : tipo == kPolizaColectiva ? QStringLiteral("C")
                                                     : QStringLiteral("A");
    // Runs later, once the window exists, so it holds copies of its values. The cast relies on
    // creaPoliza being the factory passed along with it, as both callers do.
    return [clase, tomador, colectiva](TFormRegistro &f) {
        static_cast<TFormPoliza &>(f).InsertaClase(clase, tomador, colectiva);
    };
}

} // namespace

// The check answers with a text that says why the policy cannot be replaced, and an empty text
// lets the dialog open.
void ReemplazaPolizaDe(int codigo, QWidget *dueno)
{
    const QString error = CompruebaPolizaAReemplazar(codigo);
    if (!error.isEmpty()) {
        ui::error(error, dueno);
        return;
    }
    TFormDlgPolReemplazo d(codigo, dueno);
    ui::EjecutaModal(d);
}

// The permission is checked before the kind is asked, so a user without it is not led through
// questions that end in nothing.
void NuevaPoliza(int tomador)
{
    if (!Autorizado(kArea, 1))
        return;
    bool abrir = false;
    auto presets = preparaTipo(PreguntaTipoPoliza(), tomador, abrir, nullptr);
    if (abrir)
        NuevoRegistro(kArea, creaPoliza, presets);
}

void AbrePoliza(int codigo)
{
    AbreRegistro(kArea, QStringLiteral("Poliza"), codigo, creaPoliza);
}

// The modal counterpart of NuevaPoliza. It returns 0 without permission, when the user gives up,
// and also after a replacement, since that is done in a separate dialog; a caller cannot take 0 to
// mean that nothing was created.
int NuevaPolizaCliente(int tomador)
{
    if (!Autorizado(kArea, 1))
        return 0;
    bool abrir = false;
    auto presets = preparaTipo(PreguntaTipoPoliza(), tomador, abrir, nullptr);
    if (!abrir)
        return 0;
    return NuevoRegistroModal(kArea, creaPoliza, presets);
}

int AbrePolizaModal(int codigo)
{
    return AbreRegistroModal(kArea, codigo, creaPoliza);
}

QList<report::ReportClass> TFormPoliza::Informes()
{
    return {report::reportClass<TQRPolFic>(QStringLiteral("TQRPolFic")),
            report::reportClass<TQRPolLis>(QStringLiteral("TQRPolLis"))};
}

namespace {

QString texto(const db::Dataset &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo)).AsString();
}

} // namespace

// Adds the tabs for receipts, claims and links. Their rows are opened in other windows and not
// edited here, so they use queries without locks and closed grids. The ID in their statements is
// the policy, and ConsultaPestana ties each query to its tab.
void TFormPoliza::ConstruyeListas()
{
    auto consulta = [this](const QString &sql) {
        auto q = std::make_unique<db::Query>(Mas->database(), sql);
        q->SetLockRecords(false);
        return q;
    };
    auto rejilla = [this](db::Query *q, const char *nombre, const QList<ui::GridColumn> &cols) {
        auto *g = new ui::DBGrid(new db::DataSource(q, this));
        g->setObjectName(QString::fromLatin1(nombre));
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setColumns(cols);
        return g;
    };
    auto segunda = [](const char *que) {
        return QStringLiteral("Haga doble clic o pulse 'Intro' para abrir ") +
               QString::fromUtf8(que);
    };
    // The key of the selected row, or 0 when the query is closed or has no rows. The open actions
    // test for 0 and then do nothing.
    auto clave = [](db::Query *q, const char *campo) {
        return q->Active() && !q->IsEmpty() ? entero(*q, campo) : 0;
    };

    // Receipts.
    qRec = consulta(QStringLiteral(
        "SELECT mas.Codigo, mas.Efecto, mas.Vto, mas.TipRec, mas.Total, mas.SitA, mas.SitS, "
        "mas.SitC, mas.CobCia, mas.CobBan, mas.ForPago, mas.Motivo, mot.Motivo AS MotivoAnula\n"
        "FROM Recibo mas\n"
        "LEFT OUTER JOIN Motivo mot ON mot.Codigo = mas.Motivo AND mas.Motivo <> 0\n"
        "WHERE mas.Poliza = :ID\nORDER BY mas.Efecto DESC"));
    // Texts for the letters stored in the receipt. The number is the width of the column, so a
    // longer text needs it raised.
    for (const auto &[c, n] :
         {std::pair{"Cobro", 20}, std::pair{"SitCia", 12}, std::pair{"SitSub", 12},
          std::pair{"SitCob", 12}, std::pair{"FormaPago", 12}, std::pair{"Facturacion", 16}})
        qRec->AddCalcField({QString::fromLatin1(c), db::FieldType::String, n});
    qRec->OnCalcFields = [](db::Dataset &ds) {
        auto pon = [&](const char *c, const QString &v) {
            ds.FieldByName(QString::fromLatin1(c)).SetAsString(v);
        };
        // The insurer's mark is looked at first, so a receipt with both marks reads "Cobro
        // compañía". With neither it is collected by hand.
        pon("Cobro", ds.FieldByName(QStringLiteral("CobCia")).AsBoolean()
                         ? QStringLiteral("Cobro compañía")
                     : ds.FieldByName(QStringLiteral("CobBan")).AsBoolean()
                         ? QStringLiteral("Cobro remesa banco")
                         : QStringLiteral("Cobro manual"));
        pon("SitCia", NombreSituacionRecibo(texto(ds, "SitA")));
        pon("SitSub", NombreSituacionRecibo(texto(ds, "SitS")));
        pon("SitCob", NombreSituacionRecibo(texto(ds, "SitC")));
        static const std::pair<const char *, const char *> formas[] = {
            {"A", "Anual"},     {"S", "Semestral"}, {"C", "Cuatrimestral"}, {"T", "Trimestral"},
            {"B", "Bimensual"}, {"M", "Mensual"},   {"U", "Único"}};
        // Returns the text for a letter, or an empty text for one that is not listed. The texts
        // are read as UTF-8 because of accents such as the one in "Único".
        auto busca = [](const auto &lista, const QString &c) {
            for (const auto &[k, v] : lista)
                if (c == QLatin1String(k))
                    return QString::fromUtf8(v);
            return QString();
        };
        pon("FormaPago", busca(formas, texto(ds, "ForPago")));
        pon("Facturacion", NombreTipoRecibo(texto(ds, "TipRec")));
    };
    DBGridRec = rejilla(qRec.get(), "DBGridRec",
                        {{QStringLiteral("Codigo"), QStringLiteral("Nº recibo"), 70},
                         {QStringLiteral("Efecto"), QStringLiteral("F. efecto"), 80},
                         {QStringLiteral("Vto"), QStringLiteral("F. vto"), 80},
                         {QStringLiteral("Facturacion"), QStringLiteral("Facturación"), 90},
                         {QStringLiteral("FormaPago"), QStringLiteral("Forma pago"), 90},
                         {QStringLiteral("Cobro"), QStringLiteral("Cobro"), 130},
                         {QStringLiteral("SitCia"), QStringLiteral("Sit. Cía/Pro"), 110},
                         {QStringLiteral("SitSub"), QStringLiteral("Sit. Sub/Cli"), 110},
                         {QStringLiteral("SitCob"), QStringLiteral("Sit. Cob/Cli"), 110},
                         {QStringLiteral("Total"), QStringLiteral("Total"), 80},
                         {QStringLiteral("MotivoAnula"), QStringLiteral("Motivo anulación"), 160}});
    auto *recNuevo =
        AccionPestana(*this, "ActionReciboNuevo", "Nuevo", "Nuevo recibo", 0, 0, "Ctrl+N",
                      ConPregunta(*this, [this] { NuevoReciboPoliza(CodigoRegistro()); }));
    auto *recAbrir = AccionPestana(*this, "ActionReciboAbrir", "Abrir", "Abrir recibo", 35, 0,
                                   "Ctrl+A", ConPregunta(*this, [this, clave] {
                                       if (const int r = clave(qRec.get(), "Codigo"))
                                           AbreRecibo(r);
                                   }));
    TabSheetRecibos =
        PestanaGrid(DBGridRec, {recNuevo, recAbrir}, recAbrir, segunda("Recibo seleccionado."));
    // Placed relative to the guarantees tab instead of at a fixed number, so it still falls right
    // if tabs are added before it.
    PageControlDet->insertTab(PageControlDet->indexOf(TabSheetGarantias) + 1, TabSheetRecibos,
                              QStringLiteral("&2 Recibos"));

    // Claims.
    qSin = consulta(QStringLiteral(
        "SELECT mas.Codigo, mas.FecSin, mas.SinCia, mas.Sit, cs.Clave, mas.FecAlta, mas.FecBaja\n"
        "FROM Siniestr mas\nLEFT OUTER JOIN SinCla cs ON cs.Codigo = mas.Clave\n"
        "WHERE mas.Poliza = :ID\nORDER BY mas.FecSin DESC"));
    qSin->AddCalcField({QStringLiteral("Estado"), db::FieldType::String, 10});
    qSin->AddCalcField({QStringLiteral("Abierto"), db::FieldType::Integer, 0});
    // Works out the state and the days a claim has been open. A closed claim counts up to its
    // closing date and any other up to today: opened 1 March and closed 15 March gives 14.
    qSin->OnCalcFields = [](db::Dataset &ds) {
        const bool cerrado = texto(ds, "Sit") == QLatin1String("C");
        ds.FieldByName(QStringLiteral("Estado"))
            .SetAsString(cerrado                                  ? QStringLiteral("Cerrado")
                         : texto(ds, "Sit") == QLatin1String("A") ? QStringLiteral("Abierto")
                                                                  : QString());
        const QDate alta = fecha(ds, "FecAlta");
        const QDate hasta = cerrado ? fecha(ds, "FecBaja") : QDate::currentDate();
        // If either date is missing the number is left null, which shows as a blank and cannot be
        // mistaken for a claim of 0 days.
        db::Field &dias = ds.FieldByName(QStringLiteral("Abierto"));
        if (alta.isValid() && hasta.isValid())
            dias.SetAsInteger(int(alta.daysTo(hasta)));
        else
            dias.Clear();
    };
    // The unit is added for display only, so the field itself stays a number. The rule is hung on
    // each opening of the query.
    qSin->AfterOpen = [](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("Abierto")).OnGetText = [](const db::Field &f) {
            return f.IsNull() ? QString()
                              : QString::number(f.AsInteger()) + QStringLiteral(" Días");
        };
    };
    DBGridSin = rejilla(qSin.get(), "DBGridSin",
                        {{QStringLiteral("Codigo"), QStringLiteral("Nº siniestro"), 80},
                         {QStringLiteral("FecSin"), QStringLiteral("Fecha siniestro"), 100},
                         {QStringLiteral("SinCia"), QStringLiteral("Nº siniestro cía"), 130},
                         {QStringLiteral("Clave"), QStringLiteral("Clave"), 200},
                         {QStringLiteral("Estado"), QStringLiteral("Estado"), 80},
                         {QStringLiteral("Abierto"), QStringLiteral("Abierto"), 80}});
    auto *sinNuevo =
        AccionPestana(*this, "ActionSiniestroNuevo", "Nuevo", "Nuevo siniestro", 0, 0, "Ctrl+N",
                      ConPregunta(*this, [this] { NuevoSiniestroPoliza(CodigoRegistro()); }));
    auto *sinAbrir = AccionPestana(*this, "ActionSiniestroAbrir", "Abrir", "Abrir siniestro", 0, 0,
                                   "Ctrl+A", ConPregunta(*this, [this, clave] {
                                       if (const int c = clave(qSin.get(), "Codigo"))
                                           AbreSiniestro(c);
                                   }));
    TabSheetSiniestros =
        PestanaGrid(DBGridSin, {sinNuevo, sinAbrir}, sinAbrir, segunda("Siniestro seleccionado."));
    PageControlDet->insertTab(PageControlDet->indexOf(TabSheetRecibos) + 1, TabSheetSiniestros,
                              QStringLiteral("&3 Siniestros"));

    // Links.
    qVin = consulta(QStringLiteral("SELECT vin.Codigo, vin.Titulo\nFROM PolVinD mas\n"
                                   "LEFT OUTER JOIN PolVin vin ON vin.Codigo = mas.Vinculo\n"
                                   "WHERE mas.Poliza = :ID"));
    DBGridVin = rejilla(qVin.get(), "DBGridVin",
                        {{QStringLiteral("Codigo"), QStringLiteral("Nº vínculo"), 80},
                         {QStringLiteral("Titulo"), QStringLiteral("Vínculo"), 300}});
    auto *vinAbrir = AccionPestana(*this, "ActionVinculoAbrir", "Abrir", "Abrir vínculo", 0, 0,
                                   "Ctrl+A", [this, clave] {
                                       if (const int v = clave(qVin.get(), "Codigo"))
                                           TFormPolizaVinculo::CreaConCodigo(nullptr, v);
                                   });
    TabSheetVinculos =
        PestanaGrid(DBGridVin, {vinAbrir}, vinAbrir, segunda("Vínculo seleccionado."));
    PageControlDet->addTab(TabSheetVinculos, QStringLiteral("&8 Vínculos"));

    ConsultaPestana(TabSheetRecibos, qRec.get());
    ConsultaPestana(TabSheetSiniestros, qSin.get());
    ConsultaPestana(TabSheetVinculos, qVin.get());
    // The actions are found by object name, so these texts have to match the names given to
    // AccionPestana above. They follow whether the query has a row.
    SigueFilas(*this, qRec.get(), {QStringLiteral("ActionReciboAbrir")});
    SigueFilas(*this, qSin.get(), {QStringLiteral("ActionSiniestroAbrir")});
    SigueFilas(*this, qVin.get(), {QStringLiteral("ActionVinculoAbrir")});

    // On entering one of the three list tabs its columns are fitted and the grid takes the focus,
    // so the keyboard works on the rows at once. The two tabs with counters have them renewed,
    // since the rows may have changed meanwhile.
    connect(PageControlDet, &QTabWidget::currentChanged, this, [this](int i) {
        QWidget *p = PageControlDet->widget(i);
        for (auto [pagina, grid] :
             {std::pair{TabSheetRecibos, DBGridRec}, std::pair{TabSheetSiniestros, DBGridSin},
              std::pair{TabSheetVinculos, DBGridVin}})
            if (p == pagina) {
                AjustaColumnas(*grid, 0);
                grid->setFocus();
            }
        if (p == TabSheetRiesgos || p == TabSheetAsegurados)
            ActualizaCuentas();
    });
}

// Adds what the toolbar offers beyond the common record actions and tells, in the documents list,
// whose each document is. The enabled state of the new actions is worked out by one lambda on each
// signal of dsMas.
void TFormPoliza::ConstruyeAcciones()
{
    // The documents list tells whose each one is.
    qDoc->AddCalcField({QStringLiteral("Enlace"), db::FieldType::String, 20});
    // Link type 1 is any client, so the code is compared with the people of the policy. The holder
    // comes first: if the holder is also the usual driver, the document reads "Tomador". A client
    // who matches none gets an empty text.
    qDoc->OnCalcFields = [this](db::Dataset &ds) {
        const int enlace = entero(ds, "IDDocumentoEnlace"), id = entero(ds, "IDEnlace");
        QString t;
        if (enlace == 8)
            t = QStringLiteral("Póliza");
        else if (enlace == 18)
            t = QStringLiteral("Patrimonio");
        else if (enlace == 1)
            t = id == entero(*Mas, "Tomador")  ? QStringLiteral("Tomador")
                : id == entero(*Mas, "ConHab") ? QStringLiteral("Conductor habitual")
                : id == entero(*Mas, "ConOca") ? QStringLiteral("Conductor ocasional")
                                               : QString();
        ds.FieldByName(QStringLiteral("Enlace")).SetAsString(t);
    };
    DBGridDoc->setColumns({{QStringLiteral("IDDocumento"), QStringLiteral("Nº documento"), 90},
                           {QStringLiteral("FechaHora"), QStringLiteral("Fecha hora"), 130},
                           {QStringLiteral("Enlace"), QStringLiteral("Enlace"), 130},
                           {QStringLiteral("DocumentoClase"), QStringLiteral("Clase"), 140},
                           {QStringLiteral("Documento"), QStringLiteral("Documento"), 300}});

    auto *gestion = AccionPestana(*this, "ActionGestionCliente", "Gestión c&liente",
                                  "Abrir gestión cliente", 59, 0, "", [this] {
                                      if (const int t = entero(*Mas, "Tomador"))
                                          AbreGestionClienteModal(t);
                                  });
    auto *matricula = AccionPestana(*this, "ActionBuscarPolizaMatricula",
                                    "Buscar todas las pólizas de la matrícula/referencia",
                                    "Buscar todas las pólizas de la matrícula/referencia", 0, 0, "",
                                    [this] { BuscaPolizasMatricula(); });
    auto *correspondencia = AccionPestana(
        *this, "ActionCorrespondenciaIncluir", "Incluir en correspondencia ...",
        "Incluir póliza en correspondencia", 64, 0, "", [this] {
            if (CodigoRegistro() != 0)
                IncluyeEnCorrespondencia(entero(*Mas, "Tomador"), CodigoRegistro(), 0, 0);
        });
    // Goes in just before the close action, which therefore keeps its place after it.
    BarraHerramientas->insertAction(alMas->action(QStringLiteral("ActionCerrar")), gestion);
    BotonDesplegable(
        *this, "ActionAccesoDirecto", QStringLiteral("Acceso &directo"),
        QStringLiteral("Acceso directo póliza"),
        {gestion, matricula, correspondencia, alMas->action(QStringLiteral("ActionEnviarSMS"))});
    // Brings the actions into line with the current row. Mas may be closed when a signal arrives,
    // so its fields are read only while it is active.
    auto sigue = [this, gestion, matricula] {
        const bool guardada = Mas->Active() && Mas->State() != db::DatasetState::Insert;
        gestion->setStateEnabled(guardada);
        const QString tipo = Mas->Active() ? Texto("ProductoTipo") : QString();
        const QString matRef = Mas->Active() ? Texto("MatRef") : QString();
        // The caption names what is searched: the registration for type "A", the reference for
        // type "D", followed by the value itself. Other types keep the general wording, and the
        // action is off for them.
        matricula->setText(
            tipo == QLatin1String("A")
                ? QStringLiteral("Buscar todas las pólizas de la matrícula ") + matRef
            : tipo == QLatin1String("D")
                ? QStringLiteral("Buscar todas las pólizas de la referencia ") + matRef
                : QStringLiteral("Buscar todas las pólizas de la matrícula/referencia"));
        matricula->setStateEnabled((tipo == QLatin1String("A") || tipo == QLatin1String("D")) &&
                                   !matRef.isEmpty() && TienePermiso(kArea, 2));
        // Counting runs four queries, two for each label. Limiting it to Browse spares them while
        // the user is typing in the policy.
        if (Mas->Active() && Mas->State() == db::DatasetState::Browse)
            ActualizaCuentas();
    };
    connect(dsMas, &db::DataSource::stateChanged, this, sigue);
    connect(dsMas, &db::DataSource::dataChanged, this, sigue);
}

// The action is off without a reference, but the field is read again here, so an empty one does
// not start a search over the whole table.
void TFormPoliza::BuscaPolizasMatricula()
{
    const QString matRef = Texto("MatRef");
    if (!matRef.isEmpty())
        BuscaPolizasMatRef(matRef);
}

// Writes texts such as "3 Activo/s   1 Cancelado/s" under the risks and insured tabs. A row
// without FecBaja is active and one with it is cancelled. The figures come from the database and
// not from the grid.
void TFormPoliza::ActualizaCuentas()
{
    const bool guardada =
        Mas->Active() && Mas->State() != db::DatasetState::Insert && CodigoRegistro() != 0;
    for (auto [etiqueta, tabla] :
         {std::pair{LabelRiesgos, "PolRie"}, std::pair{LabelAsegurados, "PolAse"}}) {
        // The labels are made in ConstruyeDetalle, so a call before that finds them null and
        // passes on.
        if (!etiqueta)
            continue;
        // A new or missing policy has nothing to count; the text is erased so that the figures of
        // the previous one do not remain.
        if (!guardada) {
            etiqueta->clear();
            continue;
        }
        const QString t = QString::fromLatin1(tabla);
        const int activos = DApp->CuentaRegistros(t, QStringLiteral("Poliza"), CodigoRegistro(),
                                                  QStringLiteral("AND FecBaja IS NULL"));
        const int cancelados = DApp->CuentaRegistros(t, QStringLiteral("Poliza"), CodigoRegistro(),
                                                     QStringLiteral("AND FecBaja IS NOT NULL"));
        etiqueta->setText(QString::number(activos) + QStringLiteral(" Activo/s   ") +
                          QString::number(cancelados) + QStringLiteral(" Cancelado/s"));
    }
}

QDialog *TFormPoliza::CreaOpcionesImprimir()
{
    // The window is the dialog's parent and destroys it with itself if nobody has done so before.
    return new TFormPolizaImprimirOpcion(this);
}

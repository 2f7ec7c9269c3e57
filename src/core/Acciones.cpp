/*
 * Holds the fixed table of the program's actions and three registries that are filled at run time:
 * the opener of each action, the names that window units have claimed, and the extra permission
 * areas. Window units add to them through RegistroAccion and RegistroArea objects built while the
 * program starts; later code looks up a definition with BuscaAccion and its opener with AbridorDe,
 * and the two are joined only by the action's name. The registries live inside functions, so they
 * exist as soon as the first unit needs them. They take no lock, so calls that change them must
 * not overlap with others.
 */
#include "Acciones.h"

#include <QHash>
#include <QSet>

namespace {

using M = ModoApertura;
// Short names that keep the table rows narrow. The mode also decides what a permission area
// offers: the seed in Accesos.cpp gives S, N and R all six operations, and Mo and X only "Abrir".
// Row order matters there too, because the first row with a given tag names the area and sets its
// operations. Tag 15 stands on three rows and becomes the one area "Clientes"; tag 146 is first
// met on a Mo row, so its area has only "Abrir" although the next row is N. Moving rows that share
// a tag changes the permissions of new data directories.
constexpr M S = M::Unica, Mo = M::Modal, N = M::Nueva, R = M::Rutina, X = M::Ninguno;

// padre: nullptr for a main menu; "" for a grouping action that no menu uses;
// "BarraVertical" for the navigation bar; "Ventanas1" for the window menu.
const std::vector<TAccionDef> kAcciones = {
    {"ActionMenFichero", nullptr, "&Ficheros", 0, "", X, true},
    {"ActionMenGeneral", "ActionMenFichero", "&Datos generales", 0, "", X, true},
    {"ActionPoblacion", "ActionMenGeneral", "Poblaciones", 3, "", R, false},
    {"ActionProvincia", "ActionMenGeneral", "Pro&vincias", 4, "", R, false},
    {"ActionPais", "ActionMenGeneral", "Países", 0, "", R, false},
    {"ActionIdioma", "ActionMenGeneral", "Idiomas", 0, "", R, false},
    {"ActionProfesion", "ActionMenGeneral", "Pro&fesiones y actividades", 5, "", R, false},
    {"ActionBanco", "ActionMenGeneral", "&Bancos y cajas de ahorros", 6, "", R, false},
    {"ActionForma", "ActionMenGeneral", "For&mas de pago", 7, "", S, false},
    {"ActionRamo", "ActionMenGeneral", "&Ramos", 8, "", R, false},
    {"ActionPrima", "ActionMenGeneral", "Pr&imas", 9, "", R, false},
    {"ActionGarantia", "ActionMenGeneral", "&Garantías", 10, "", R, false},
    {"ActionUso", "ActionMenGeneral", "&Usos de riesgos", 11, "", R, false},
    {"ActionClase", "ActionMenGeneral", "&Clases de riesgos", 12, "", R, false},
    {"ActionMotivo", "ActionMenGeneral", "Mo&tivos de anulación", 13, "", R, false},
    {"ActionClave", "ActionMenGeneral", "Claves de &siniestros", 14, "", R, false},
    {"ActionArchivexCla", "ActionMenGeneral", "Archivex clasificación", 130, "", R, false},
    {"ActionCompania", "ActionMenFichero", "&Compañías", 16, "", S, false},
    {"ActionProducto", "ActionMenFichero", "P&roductos y comisiones", 17, "", S, false},
    {"ActionAgente", "ActionMenFichero", "&Sub/agentes y cobradores", 18, "", S, false},
    {"ActionInspector", "ActionMenFichero", "&Inspectores", 135, "", S, false},
    {"ActionProveedor", "ActionMenFichero", "Pro&veedores", 19, "", S, false},
    {"ActionPerito", "ActionMenFichero", "P&eritos", 20, "", S, false},
    {"ActionTaller", "ActionMenFichero", "Talleres y empresas de servicios", 21, "", S, false},
    {"ActionSalir", "ActionMenFichero", "&Salir", 0, "", X, false},

    {"ActionMenCrm", nullptr, "CRM", 0, "", X, true},
    {"ActionCliente", "ActionMenCrm", "C&lientes", 15, "F2", S, false},
    {"ActionClienteMandato", "ActionMenCrm", "Mandatos bancarios", 15, "", S, false},
    {"ActionPatrimonioLista", "ActionMenCrm", "Patrimonios/Riesgos", 15, "", S, false},
    {"ActionGesCliente", "ActionMenCrm", "&Gestión clientes", 59, "F8", R, false},
    {"ActionInfCliente", "ActionMenCrm", "Informe clientes", 68, "", N, false},
    {"ActionInfTomador", "ActionMenCrm", "Informe tomador", 69, "", S, false},

    {"ActionMenPoliza", nullptr, "&Pólizas", 0, "", X, true},
    {"ActionPolizaLista", "ActionMenPoliza", "&Propuestas y pólizas", 22, "F5", S, false},
    {"ActionProduccion", "ActionMenPoliza", "Introducir producción", 29, "", S, false},
    {"ActionVinPoliza", "ActionMenPoliza", "&Vínculos", 31, "", S, false},
    {"ActionInfPolCompania", "ActionMenPoliza", "Informe propuestas y pólizas &compañías", 32, "",
     S, false},
    {"ActionInfPolProveedor", "ActionMenPoliza", "Informe propuestas y pólizas &proveedores", 34,
     "", S, false},
    {"ActionInfPolInspector", "ActionMenPoliza", "Informe propuestas y pólizas inspectores", 136,
     "", S, false},
    {"ActionInfPolAgente", "ActionMenPoliza",
     "Informe propuestas y pólizas &Sub/Agentes y cobradores", 33, "", S, false},
    {"ActionInfPolApendice", "ActionMenPoliza", "Informe apéndices pólizas ", 131, "", S, false},

    {"ActionMenRecibo", nullptr, "&Recibos", 0, "", X, true},
    {"ActionReciboLista", "ActionMenRecibo", "&Recibos", 35, "F6", S, false},
    {"ActionCartera", "ActionMenRecibo", "Introducir &cartera", 36, "", S, false},
    {"ActionGenerar", "ActionMenRecibo", "G&enerar recibos de producción y cartera", 37, "", S,
     false},
    {"ActionCobro", "ActionMenRecibo", "Co&bros, anulaciones y comisiones", 39, "", R, false},
    {"ActionRemBanco", "ActionMenRecibo", "&Remesa recibos banco", 43, "", R, false},
    {"ActionFacAgente", "ActionMenRecibo", "Facturación sub/agentes y cobradores", 44, "", S,
     false},
    {"ActionLiqCompania", "ActionMenRecibo", "Liquidaciones compañías", 40, "", R, false},
    {"ActionLiqProveedor", "ActionMenRecibo", "Liquidaciones proveedores", 42, "", R, false},
    {"ActionLiqAgente", "ActionMenRecibo", "Liquidaciones sub/agentes y cobradores", 41, "", R,
     false},
    {"ActionInfRecCompania", "ActionMenRecibo", "Informe recibos &compañías", 45, "", S, false},
    {"ActionInfRecProveedor", "ActionMenRecibo", "Informe recibos &proveedor", 47, "", S, false},
    {"ActionInfRecInspector", "ActionMenRecibo", "Informe recibos inspectores", 137, "", S, false},
    {"ActionInfRecAgente", "ActionMenRecibo", "Informe recibos &sub/agentes y cobradores", 46, "",
     S, false},

    {"ActionMenSiniestro", nullptr, "&Siniestros", 0, "", X, true},
    {"ActionSiniestroLista", "ActionMenSiniestro", "&Siniestros", 48, "F7", S, false},
    {"ActionInfSinCompania", "ActionMenSiniestro", "Informe siniestros &compañías", 53, "", S,
     false},
    {"ActionInfSinProveedor", "ActionMenSiniestro", "Informe siniestros &proveedores", 55, "", S,
     false},
    {"ActionInfSinAgente", "ActionMenSiniestro", "Informe siniestros &sub/agentes", 54, "", S,
     false},
    {"ActionInfPagSinCompania", "ActionMenSiniestro", "Informe pagos siniestros &compañías", 56, "",
     S, false},
    {"ActionInfPagSinProveedor", "ActionMenSiniestro", "Informe pagos siniestros &proveedores", 58,
     "", S, false},
    {"ActionInfPagSinAgente", "ActionMenSiniestro", "Informe pagos siniestros &sub/agentes", 57, "",
     S, false},

    {"ActionMenMediador", nullptr, "&Mediador", 0, "", X, true},
    {"ActionTarea", "ActionMenMediador", "Mis &tareas", 102, "F12", S, false},
    {"ActionInfTarea", "ActionMenMediador", "Informe tareas", 152, "", N, false},
    {"ActionContacto", "ActionMenMediador", "Contactos", 101, "", S, false},
    {"ActionEntrega", "ActionMenMediador", "&Entregas a cuenta", 60, "", R, false},
    {"ActionAnticipo", "ActionMenMediador", "&Anticipos a compañías y proveedores", 61, "", R,
     false},
    {"ActionCadenix", "ActionMenMediador", "Cadenix", 132, "", S, false},
    {"ActionTabComMediador", "ActionMenMediador", "Tabla comisiones &mediador", 62, "", S, false},
    {"ActionTabComAgente", "ActionMenMediador", "Tabla comisiones &sub/agente y cobrador", 63, "",
     S, false},
    {"ActionCorrespondencia", "ActionMenMediador", "C&orrespondencia", 64, "", R, false},
    {"ActionAviso", "ActionMenMediador", "A&viso de cobro", 65, "", S, false},
    {"ActionDocumento", "ActionMenMediador", "&Documentos combinados", 66, "", S, false},
    {"ActionRegComunicado", "ActionMenMediador", "&Registro comunicados", 67, "", R, false},
    {"ActionInfRetencion", "ActionMenMediador", "Informe retenciones", 70, "", S, false},
    {"ActionEmiRecibo", "ActionMenMediador", "Emisión recibos", 71, "", Mo, false},
    {"ActionDGSFP", "ActionMenMediador", "D.G.S.F.P.", 0, "", X, true},
    {"ActionAnuPriCapital", "ActionDGSFP", "Anualizar primas y capitales", 146, "", Mo, false},
    {"ActionInfEstContable", "ActionDGSFP", "Información estadístico-contable", 146, "", N, false},
    {"ActionLibRegColaborador", "ActionDGSFP", "Libro-registro de colaboradores", 142, "", N,
     false},
    {"ActionLibRegPoliza", "ActionDGSFP", "Libro-registro de pólizas y suplementos", 143, "", N,
     false},
    {"ActionLibRegPrima", "ActionDGSFP", "Libro-registro de primas cobradas", 144, "", N, false},
    {"ActionLibRegSiniestro", "ActionDGSFP", "Libro-registro de siniestros", 145, "", N, false},

    {"ActionMenAnalisis", nullptr, "&Análisis", 0, "", X, true},
    {"ActionAnaCiaFacGloSimple", "ActionMenAnalisis", "Compañías facturación global", 72, "", S,
     false},
    {"ActionAnaCiaFacCobrador", "ActionMenAnalisis", "Compañías facturación cobradores", 72, "", S,
     false},
    {"ActionAnaCiaSitGloSimple", "ActionMenAnalisis", "Compañías situación global", 108, "", S,
     false},
    {"ActionAnaProFacGloSimple", "ActionMenAnalisis", "Proveedores facturación global", 74, "", S,
     false},
    {"ActionAnaProSitGloSImple", "ActionMenAnalisis", "Proveedores situación global", 110, "", S,
     false},
    {"ActionAnaAgeFacGloSimple", "ActionMenAnalisis", "Sub/agentes facturación global", 73, "", S,
     false},
    {"ActionAnaAgeSitGloSimple", "ActionMenAnalisis", "Sub/agentes situación global", 109, "", S,
     false},

    {"ActionMenArchivex", nullptr, "&Archivex", 0, "", X, true},
    {"ActionDigitalizar", "ActionMenArchivex", "&Digitalizar", 111, "", S, false},
    {"ActionArchivexImportar", "ActionMenArchivex", "Importar", 111, "", R, false},
    {"ActionGesArchivex", "ActionMenArchivex", "&Gestión Archivex", 112, "", S, false},
    {"ActionInfArchivex", "ActionMenArchivex", "&Informes archivex", 113, "", N, false},

    {"ActionMenContabilidad", nullptr, "Conta&bilidad", 0, "", X, true},
    {"ActionConAsiento", "ActionMenContabilidad", "&Asientos", 78, "F9", S, false},
    {"ActionConFactura", "ActionMenContabilidad", "&Factura", 79, "F10", S, false},
    {"ActionConTesoreria", "ActionMenContabilidad", "&Tesorería", 80, "", S, false},
    {"ActionConVencimiento", "ActionMenContabilidad", "&Vencimientos", 81, "", S, false},
    {"ActionConEjercicio", "ActionMenContabilidad", "&Ejercicios", 92, "", Mo, false},
    {"ActionConCuenta", "ActionMenContabilidad", "&Cuentas", 75, "", Mo, false},
    {"ActionConSubcuenta", "ActionMenContabilidad", "&Subcuenta", 76, "", S, false},
    {"ActionConDepartamento", "ActionMenContabilidad", "&Departamentos y proyectos", 77, "", S,
     false},
    {"ActionConDiario", "ActionMenContabilidad", "&Diaro", 82, "", S, false},
    {"ActionConMayor", "ActionMenContabilidad", "&Mayor", 83, "", S, false},
    {"ActionConDiaResumen", "ActionMenContabilidad", "Diario &resumen", 84, "", S, false},
    {"ActionConSumSaldo", "ActionMenContabilidad", "&Sumas y saldos", 85, "", S, false},
    {"ActionConBalPerGanancia", "ActionMenContabilidad", "&Pérdidas y ganancias", 87, "", S, false},
    {"ActionConBalSituacion", "ActionMenContabilidad", "Si&tuación", 86, "", S, false},
    {"ActionMenConConBalance", "ActionMenContabilidad", "&Configurar balances", 0, "", X, true},
    {"ActionConBalConPerGanancia", "ActionMenConConBalance", "&Pérdidas y ganancias", 89, "", Mo,
     false},
    {"ActionConBalConSiaution", "ActionMenConConBalance", "Si&tuación", 88, "", Mo, false},
    {"ActionConFisLibFactura", "ActionMenContabilidad", "&Libro de facturas recibidas y emitidas",
     90, "", Mo, false},
    {"ActionConFisOpeTercero", "ActionMenContabilidad", "&Operaciones con terceros", 91, "", Mo,
     false},
    {"ActionMenConUtilidad", "ActionMenContabilidad", "&Utilidades", 0, "", X, true},
    {"ActionConActSaldo", "ActionMenConUtilidad", "Actualizar &saldos", 95, "", Mo, false},
    {"ActionConAsiPredefinido", "ActionMenConUtilidad", "&Asientos predefinidos", 93, "", S, false},
    {"ActionConRenAsiento", "ActionMenConUtilidad", "&Renumerar asientos", 94, "", Mo, false},
    {"ActionConSubcuentaSustituir", "ActionMenConUtilidad", "Sustituir subcuentas", 147, "", Mo,
     false},
    {"ActionComContabilidad", "ActionMenConUtilidad", "Comprobar contabilidad", 107, "", Mo, false},

    {"ActionMenUtilidad", nullptr, "&Utilidades", 0, "", X, true},
    {"ActionConfiguracion", "ActionMenUtilidad", "&Configuración", 2, "", Mo, false},
    {"ActionUsuario", "ActionMenUtilidad", "&Usuarios", 1, "", Mo, false},
    {"ActionMensajePredefinido", "ActionMenUtilidad", "Mensajes predefinidos", 151, "", R, false},
    {"ActionMenParlex", "ActionMenUtilidad", "Parlex", 0, "", X, true},
    {"ActionPlxConfiguracion", "ActionMenParlex", "Configuración", 141, "", Mo, false},
    {"ActionPlxEstado", "ActionMenParlex", "Estado", 140, "", Mo, false},
    {"ActionPerAplicacion", "ActionMenUtilidad", "Personali&zar aplicación", 97, "", Mo, false},
    {"ActionManFichero", "ActionMenUtilidad", "&Mantenimiento ficheros", 99, "", Mo, false},
    {"ActionActualizar", "ActionMenUtilidad", "Actuali&zar aplicación", 96, "", X, false},
    {"ActionDietario", "ActionMenUtilidad", "&Dietario", 100, "", S, false},
    {"ActionCalculadora", "ActionMenUtilidad", "&Calculadora", 103, "", R, false},
    {"ActionLetNif", "ActionMenUtilidad", "&Letra de NIF", 104, "", R, false},
    {"ActionDigControl", "ActionMenUtilidad", "Dí&gito de control", 105, "", R, false},
    {"ActionCamMoneda", "ActionMenUtilidad", "Cambia &moneda PTS <=> EUROS", 106, "Ctrl+E", X,
     false},

    {"ActionVentanaCerrarTodas", "Ventanas1", "Cerrar todas las ventanas", 0, "", X, false},

    {"ActionMenAYuda", nullptr, "&Ayuda", 0, "", X, true},
    {"ActionAyuMediador", "ActionMenAYuda", "Soporte", 0, "", X, false},
    {"ActionAyuCasopractico", "ActionMenAYuda", "Casos prácticos", 0, "", X, false},
    {"ActionAyuConsulta", "ActionMenAYuda", "Consultas", 0, "", X, false},
    {"ActionAyuActualizacion", "ActionMenAYuda", "Actualizaciones", 0, "", X, false},
    {"ActionAyuSugerencia", "ActionMenAYuda", "Sugerencias", 0, "", X, false},
    {"ActionAyuSoporteRemoto", "ActionMenAYuda", "Soporte remoto", 0, "", X, false},
    {"ActionAyuAcerca", "ActionMenAYuda", "Acerca de TRAMONTA", 0, "", Mo, false},

    // Grouping actions that no menu uses: they carry only the common handler.
    {"ActionMenLiquidacion", "", "Liquidaciones", 0, "", X, true},
    {"ActionMenAnaCompania", "", "Compañías", 0, "", X, true},
    {"ActionMenAnaAgente", "", "Sub/agentes", 0, "", X, true},
    {"ActionMenAnaProveedor", "", "Proveedores", 0, "", X, true},
    {"ActionMenAnaCiaFacturacion", "", "Facturación", 0, "", X, true},
    {"ActionMenAnaAgeFacturacion", "", "Facturación", 0, "", X, true},
    {"ActionMenAnaProFacturacion", "", "Facturación", 0, "", X, true},
    {"ActionMenAnaCiaSituacion", "", "Situación", 0, "", X, true},
    {"ActionMenAnaAgeSituacion", "", "Situación", 0, "", X, true},
    {"ActionMenAnaProSituacion", "", "Situación", 0, "", X, true},
    {"ActionMenConFichero", "", "Ficheros", 0, "", X, true},
    {"ActionMenConGestion", "", "Gestión", 0, "", X, true},
    {"ActionMenConListado", "", "Listados", 0, "", X, true},
    {"ActionMenConBalance", "", "Balances", 0, "", X, true},
    {"ActionMenConFiscalidad", "", "Fiscalidad", 0, "", X, true},

    // The navigation bar.
    {"ActionClienteBuscar", "BarraVertical", "Buscar cliente", 0, "Ctrl+Alt+C", X, false},
    {"ActionClienteNuevo", "BarraVertical", "Añadir cliente nuevo", 0, "", R, false},
    {"ActionClienteBuscarExtendido", "BarraVertical", "Buscar cliente (F8)", 0, "", R, false},
    {"ActionPolizaBuscar", "BarraVertical", "Buscar póliza", 0, "Ctrl+Alt+P", X, false},
    {"ActionPolizaNueva", "BarraVertical", "Añadir póliza nueva", 0, "", R, false},
    {"ActionReciboBuscar", "BarraVertical", "Recibo buscar", 0, "Ctrl+Alt+R", X, false},
    {"ActionReciboNuevo", "BarraVertical", "Añadir nuevo recibo", 0, "", R, false},
    {"ActionSiniestroBuscar", "BarraVertical", "Siniestro buscar", 0, "Ctrl+Alt+S", X, false},
    {"ActionSiniestroNuevo", "BarraVertical", "Añadir nuevo siniestro", 0, "", R, false},
};

// Openers by action name. It is shared by RegistraAccion, which writes it, and AbridorDe, which
// reads it.
QHash<QString, AbridorAccion> &registro()
{
    // A static inside the function is built on the first call. Units start in no fixed order, and
    // a RegistroAccion in another unit may run before the globals of this one exist; a plain
    // global map could then be used before its constructor had run.
    static QHash<QString, AbridorAccion> r;
    return r;
}

} // namespace

// Hands out the table itself, not a copy, in the order of the rows above, which Accesos.cpp relies
// on. Unlike the registries, kAcciones is an ordinary global, filled when this unit starts. The
// constructor of a global in another unit must therefore not call this or BuscaAccion, as it could
// find the table still empty.
const std::vector<TAccionDef> &TablaAcciones()
{
    return kAcciones;
}

// Returns a pointer into the constant table, so it stays valid while the program runs and the
// caller must not delete it. An unknown name gives nullptr, which callers have to check.
const TAccionDef *BuscaAccion(const QString &nombre)
{
    // A plain scan from the top; if two rows had one name, the later could not be reached. The
    // comparison is exact and case-sensitive, so unusual spellings such as ActionMenAYuda or
    // ActionAnaProSitGloSImple have to be repeated as they stand. The names are pure ASCII, which
    // is why Latin-1 is enough here, while the titles have accents and are read as UTF-8.
    for (const TAccionDef &a : kAcciones)
        if (nombre == QLatin1String(a.nombre))
            return &a;
    return nullptr;
}

// Climbs from an action through its parents to the main menu and returns that menu's caption
// without the "&" marks. ActionPoblacion goes to ActionMenGeneral, then to ActionMenFichero, and
// gives "Ficheros". A main menu gives its own caption. Actions outside the main menus get one of
// three fixed names: "BarraVertical", "Ventana" or "Menus".
QString CategoriaAccion(const TAccionDef &def)
{
    const TAccionDef *a = &def;
    // Ends at a null parent, which marks a main menu, and also at an empty one, which marks a
    // grouping action. The null test has to come first, since the second test reads the character.
    // Nothing here detects a circle, so parents in the table must never lead back to the action
    // itself.
    while (a->padre && *a->padre) {
        const QString padre = QString::fromUtf8(a->padre);
        // These two parents have no row of their own in the table. They must be caught before the
        // lookup, or it would fail and their actions would end up under "Menus".
        if (padre == QLatin1String("BarraVertical") || padre == QLatin1String("Ventanas1"))
            return padre == QLatin1String("Ventanas1") ? QStringLiteral("Ventana") : padre;
        const TAccionDef *p = BuscaAccion(padre);
        // With a parent that has no row, the climb stops at the last action found. Its parent is
        // not null, so the result below is "Menus".
        if (!p)
            break;
        a = p;
    }
    // Tells the two ways out of the loop apart: null means a main menu was reached.
    // ActionMenLiquidacion has an empty parent, never enters the loop and falls through to
    // "Menus".
    if (!a->padre)
        return QString::fromUtf8(a->titulo).remove(QLatin1Char('&'));
    return QStringLiteral("Menus");
}

// Sets, replaces or takes away the opener of an action. It neither looks at the claimed names nor
// checks that the table has such an action, so a misspelled name is stored without complaint and
// the real action stays without its opener. RegistroAccion and RegistraAccionPropia put their own
// checks in front of it.
void RegistraAccion(const QString &nombre, AbridorAccion abridor)
{
    // An empty opener means removal, so the map holds no empty entries. Inserting under a name
    // already present replaces the earlier opener.
    if (abridor)
        registro().insert(nombre, std::move(abridor));
    else
        registro().remove(nombre);
}

// Returns the opener by value, so the caller's copy remains usable if the registry changes while
// it runs.
AbridorAccion AbridorDe(const QString &nombre)
{
    // For a name without an opener, value() gives a default-constructed AbridorAccion and, unlike
    // operator[], adds nothing to the map. The caller has to test the result before calling it.
    return registro().value(nombre);
}

namespace {
// The actions some window's unit registered at start.
QSet<QString> &registradas()
{
    // Kept apart from the openers on purpose: removing an opener with RegistraAccion does not free
    // the name, so a second RegistroAccion for it still stops the program. It is built on first
    // use for the same reason as the opener map.
    static QSet<QString> s;
    return s;
}
} // namespace

// Meant for a global object in a window's unit, which makes the window known without any central
// list. The object keeps nothing itself; destroying it does not undo the registration.
RegistroAccion::RegistroAccion(const char *nombre, AbridorAccion abridor)
{
    // Two windows for one action would race for it: stop at start.
    const QString n = QString::fromUtf8(nombre);
    // Without this test the later unit would silently replace the opener of the earlier one, and
    // which came later depends on the order in which the units start. qFatal ends the program, so
    // the lines below run only for a name not yet claimed.
    if (registradas().contains(n))
        qFatal("Acción registrada dos veces: %s", nombre);
    registradas().insert(n);
    RegistraAccion(n, std::move(abridor));
}

// Registers an opener for an action the main window handles itself, and stops the program if a
// window unit has already claimed that action. It does not claim the name, so a second call for
// the same action just replaces the first opener. For the same reason a RegistroAccion built
// afterwards would not notice the clash: this has to be called once the global objects have been
// constructed.
void RegistraAccionPropia(const QString &nombre, AbridorAccion abridor)
{
    if (registradas().contains(nombre))
        qFatal("Acción del menú principal registrada también por una ventana: %s",
               qPrintable(nombre));
    RegistraAccion(nombre, std::move(abridor));
}

namespace {
// The areas in the order they were registered. Accesos.cpp goes through them after the actions and
// skips a code that an action already carries as its tag.
std::vector<AreaPermiso> &areas()
{
    static std::vector<AreaPermiso> a;
    return a;
}
} // namespace

// Adds a permission area that no action stands for. menu should be the name of a main menu, such
// as "ActionMenRecibo", which Accesos.cpp turns into module 3; a name it does not know falls into
// module 8. The code is not checked here, but the seed makes rows only for codes from 1 to 200.
void RegistraArea(int codigo, const QString &nombre, const char *menu)
{
    // Several windows may test the same area, so a repeated code is ignored instead of stopping
    // the program as a repeated action does. The first registration wins, and between units that
    // order is not fixed; callers sharing a code should therefore give the same name and menu.
    for (const AreaPermiso &a : areas())
        if (a.codigo == codigo)
            return;
    areas().push_back({codigo, nombre, QString::fromLatin1(menu)});
}

// Lets a window's unit register its area with a global object, as RegistroAccion does for actions.
RegistroArea::RegistroArea(int codigo, const QString &nombre, const char *menu)
{
    RegistraArea(codigo, nombre, menu);
}

// The list is complete only after the global objects of all units have been constructed. The
// reference itself stays good, but a later RegistraArea can move the elements, so pointers and
// iterators into the list must not be kept across one.
const std::vector<AreaPermiso> &AreasRegistradas()
{
    return areas();
}

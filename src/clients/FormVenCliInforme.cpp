/*
 * Builds and runs the client report: a column of criteria on the left, a grid of matching clients
 * on the right. Analizar turns the criteria into SQL conditions with bound values and legends,
 * keeps them in m_condiciones, and has abre add them to a fixed base statement and open it in the
 * chosen order. Ordena calls abre again over the same conditions, so a new order never rereads the
 * criteria. Opening a client, correspondence, sending and exporting all work on the open result
 * and do nothing while it is closed; cierra empties it, both before each new analysis and on
 * Limpiar.
 */
#include "clients/FormVenCliInforme.h"

#include "clients/FormCliente.h"
#include "clients/FormVenCliGestion.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "core/Rejilla.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/report/DatasetRows.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"
#include "ui/ConsultaInforme.h"
#include "ui/EnviarInforme.h"
#include "ui/FormInformeCriterios.h"
#include "ui/FrameBotInforme.h"
#include "ui/FrameComboBoxVer.h"
#include "ui/FrameEnteroEditVer.h"
#include "ui/FrameMultiSelVer.h"
#include "ui/FramePeriodoVer.h"
#include "ui/FrameStringGridVer.h"
#include "ui/MarcosFiltro.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Ends in a WHERE so that each criterion can be added as a fragment starting with " AND ". The
// outer joins keep a client whose town, agent or profession is not filled in. Towns, provinces and
// countries are joined twice, for the home address and for the postal one. Where a code and its
// text would share a name the code takes the ID prefix: IDPoblacion is the client's column,
// Poblacion the town's name.
const QString kBase = QStringLiteral(
    "SELECT mas.Codigo as IDCliente, mas.Cliente, mas.Apellidos, mas.Nombre, mas.Nif, "
    "mas.Persona as Contacto, mas.Via, mas.Direccion, mas.Postal, mas.Telefono1, mas.Telefono2, "
    "mas.Fax, mas.Movil, mas.Email as Correo, mas.Fecha, mas.Sexo, mas.Estado,\n"
    "mas.FechaNac, mas.FechaCar, \n"
    "mas.Poblacion as IDPoblacion, pob.Poblacion,\n"
    "mas.Provincia as IDProvincia, prv.Provincia,\n"
    "mas.IDPais,\n"
    "mas.Agente as IDAgente, sub.Subagente as Agente,\n"
    "mas.Profesion as IDProfesion, prf.Profesion as Profesion,\n"
    "mas.IDTipo, mas.PerFisJur,\n"
    "idi.Idioma, pai.Pais, nac.Pais as Nacionalidad,\n"
    "mas.Felicitacion, mas.Publicidad,\n"
    "mas.ViaCorreo, mas.DirCorreo, mas.PosCorreo, ppob.Poblacion as PobCorreo, pprv.Provincia as "
    "PrvCorreo, ppai.Pais as PaiCorreo, mas.IDCorreoPais\n"
    "FROM Cliente mas\n"
    "LEFT OUTER JOIN Poblacio pob ON pob.Codigo=mas.Poblacion\n"
    "LEFT OUTER JOIN Provinci prv ON prv.Codigo=mas.Provincia\n"
    "LEFT OUTER JOIN tblPais pai ON pai.IDPais=mas.IDPais\n"
    "LEFT OUTER JOIN Poblacio ppob ON ppob.Codigo=mas.PobCorreo\n"
    "LEFT OUTER JOIN Provinci pprv ON pprv.Codigo=mas.PrvCorreo\n"
    "LEFT OUTER JOIN tblPais ppai ON ppai.IDPais=mas.IDCorreoPais\n"
    "LEFT OUTER JOIN Profesio prf ON prf.Codigo=mas.Profesion\n"
    "LEFT OUTER JOIN Subagent sub ON sub.Codigo=mas.Agente\n"
    "LEFT OUTER JOIN tblPais nac ON nac.IDPais=mas.IDNacionalidad\n"
    "LEFT OUTER JOIN tblIdioma idi ON idi.IDIdioma=mas.IDIdioma\n"
    "WHERE mas.Codigo>0");

// Analizar reads the position in this list, not the code before the equals sign: 0 sets no
// condition, 1 is yes and 2 is no. Reordering the entries would swap the conditions.
const QStringList kSiNo = {QStringLiteral("0=(Todos)"), QStringLiteral("true=Sí"),
                           QStringLiteral("false=No")};

// The yes/no criteria on the client's own columns (named with the client's alias: the
// statement also selects town, province and country columns of the same names).
struct SiNo
{
    // si and no are whole fragments, each with its leading " AND ", added as they stand. A no made
    // of several tests joined by OR needs its own parentheses, or the OR would break out of the
    // conditions added before it.
    const char *caption, *si, *no;
};
// The position ties each entry to FrameSiNo[i]: construye takes the caption from here and Analizar
// the fragment. Another criterion needs the size here, the array of frames and both loops of 8
// changed together. For an address, yes asks for all the parts and no is met by one missing part,
// such as a null postal code.
const SiNo kSiNoCriterios[8] = {
    {"Dirección correcta",
     " AND mas.Via is not null AND mas.Direccion is not null AND mas.Postal is not null AND "
     "mas.Poblacion <> 0 AND mas.Provincia <> 0 AND mas.IDPais <> 0",
     " AND (mas.Via is null OR mas.Direccion is null OR mas.Postal is null OR mas.Poblacion = 0 "
     "OR mas.Provincia = 0 OR mas.IDPais = 0)"},
    {"Dirección postal correcta",
     " AND mas.ViaCorreo is not null AND mas.DirCorreo is not null AND mas.PosCorreo is not null "
     "AND mas.PobCorreo <> 0 AND mas.PrvCorreo <> 0 AND mas.IDCorreoPais <> 0",
     " AND (mas.ViaCorreo is null OR mas.DirCorreo is null OR mas.PosCorreo is null OR "
     "mas.PobCorreo = 0 OR mas.PrvCorreo = 0 OR mas.IDCorreoPais = 0)"},
    {"Tienen Teléfono 1", " AND mas.Telefono1 is not null", " AND mas.Telefono1 is null"},
    {"Tienen Teléfono 2", " AND mas.Telefono2 is not null", " AND mas.Telefono2 is null"},
    {"Tienen Fax", " AND mas.Fax is not null", " AND mas.Fax is null"},
    {"Tienen Movíl", " AND mas.Movil is not null", " AND mas.Movil is null"},
    {"Tienen Correo electrónico", " AND mas.Email is not null", " AND mas.Email is null"},
    {"Tienen Nif", " AND mas.Nif is not null", " AND mas.Nif is null"},
};

// The policy criterion: its main fragment and the prefixes of the line-of-business lists.
// A holder-less policy must not empty a NOT IN list, so those subqueries leave it out.
struct Polizas
{
    // Except in the entry that closes itself, principal leaves its last subquery open, so that
    // polizas can add the insurer and product lists inside it before the closing parenthesis. con
    // and sin are left open in the same way for the line-of-business condition.
    const char *principal, *con, *sin;
};
// Left open after a WHERE that already holds a condition, so whatever follows can start with " And
// ". Entries 1 and 5 of kPolizas share it.
const char *const kSinPolizas1 = " AND mas.Codigo NOT IN (SELECT DISTINCT Tomador FROM Poliza "
                                 "WHERE Tomador IS NOT NULL AND Codigo >= 0";
// Indexed by the position chosen in FrameClientes, so both must keep the same order. Entry 0 sets
// nothing. Entry 3, clients without policies, is already closed and has no con or sin, which is
// why polizas returns before using them. Entry 5 closes its first subquery and leaves the second
// open, so the insurer and product lists narrow the NOT IN part.
const Polizas kPolizas[6] = {
    {"", "", ""},
    {" AND mas.Codigo IN (SELECT DISTINCT Tomador FROM Poliza WHERE Codigo >= 0",
     " AND mas.Codigo IN (SELECT DISTINCT Tomador FROM Poliza WHERE Codigo >= 0", kSinPolizas1},
    {" AND mas.Codigo IN (SELECT DISTINCT Tomador FROM Poliza pol WHERE Sit IN ('P', 'V', 'S')",
     " AND mas.Codigo IN (SELECT DISTINCT Tomador FROM Poliza WHERE Sit IN ('P', 'V')",
     " AND mas.Codigo NOT IN (SELECT DISTINCT Tomador FROM Poliza WHERE Tomador IS NOT NULL AND "
     "Sit IN ('P', 'V')"},
    {" AND mas.Codigo NOT IN (SELECT DISTINCT Tomador FROM Poliza WHERE Tomador IS NOT NULL)", "",
     ""},
    {" AND mas.Codigo IN (SELECT DISTINCT Tomador FROM Poliza WHERE Sit='A'",
     " AND mas.Codigo IN (SELECT DISTINCT Tomador FROM Poliza WHERE Sit='A'",
     " AND mas.Codigo NOT IN (SELECT DISTINCT Tomador FROM Poliza WHERE Tomador IS NOT NULL AND "
     "Sit='A'"},
    {" AND mas.Codigo IN (SELECT DISTINCT Tomador FROM Poliza WHERE Sit='A') And mas.Codigo NOT "
     "IN (SELECT DISTINCT Tomador FROM Poliza WHERE Tomador IS NOT NULL AND Sit<>'A'",
     " AND mas.Codigo IN (SELECT DISTINCT Tomador FROM Poliza WHERE Codigo >= 0", kSinPolizas1},
};

// Each field is a column of kBase or one of the calculated fields added in the constructor. The
// order matters beyond the display: marcaOrden calls this again and takes the position in the list
// as the column number of the grid's model.
QList<ui::GridColumn> columnas()
{
    return {{"IDCliente", "Nº Cliente", 65},
            {"Cliente", "Cliente", 220},
            {"Nif", "NIF o CIF", 85},
            {"Contacto", "Contacto", 140},
            {"Felicitacion", "Felicitación", 70},
            {"Publicidad", "Publicidad", 65},
            {"PerFisJur", "F/J", 110},
            {"IDTipo", "Tipo", 150},
            {"Profesion", "Profesión", 120},
            {"Via", "Via", 30},
            {"Direccion", "Dirección", 200},
            {"Postal", "Cód. postal", 70},
            {"Poblacion", "Población", 130},
            {"Provincia", "Provincia", 100},
            {"Pais", "País", 90},
            {"Nacionalidad", "Nacionalidad", 90},
            {"Idioma", "Idioma", 80},
            {"Telefono1", "Teléfono 1", 85},
            {"Telefono2", "Teléfono 2", 85},
            {"Fax", "Fax", 85},
            {"Movil", "Móvil", 85},
            {"Correo", "Correo electrónico", 170},
            {"Fecha", "Fe alta cliente", 85},
            {"Antiguedad", "Antigüedad", 70},
            {"SexoDetalle", "Sexo", 60},
            {"CivilDetalle", "E. civil", 80},
            {"FechaNac", "Fe nacim.", 80},
            {"Edad", "Edad", 60},
            {"FechaCar", "Fe carnet", 80},
            {"IDAgente", "Nº Agente", 65},
            {"Agente", "Sub/Agente", 160},
            {"ViaCorreo", "Correo / Via", 75},
            {"DirCorreo", "Correo / Dirección", 180},
            {"PosCorreo", "Correo / Cód. postal", 110},
            {"PobCorreo", "Correo / Población", 130},
            {"PrvCorreo", "Correo / Provincia", 110},
            {"PaiCorreo", "Correo / País", 90}};
}

const char *const kSexos[] = {"", "H", "M"};
const char *const kCiviles[] = {"", "S", "C", "E", "D"};

// The texts of the calculated fields, which the code and their SQL share.
const QHash<QString, QString> &sexosCliInforme()
{
    // OnCalcFields looks codes up with value(), so a null or unknown code shows an empty text.
    // calculoSql builds its SQL from the same table, which keeps the order of the rows in step
    // with the texts shown.
    static const QHash<QString, QString> h{{"H", "Hombre"}, {"M", "Mujer"}};
    return h;
}

const QHash<QString, QString> &civilesCliInforme()
{
    // Used like the table of sexes, by OnCalcFields for the text and by calculoSql for the order;
    // a code added here reaches both.
    static const QHash<QString, QString> h{{"S", "Soltero/a"},
                                           {"C", "Casado/a"},
                                           {"V", "Viudo/a"},
                                           {"E", "Separado/a"},
                                           {"D", "Divorciado/a"}};
    return h;
}

// The columns that exist only in the program, so the database cannot order by their names. abre
// checks the requested order against this list; a new calculated field needs an entry here, its
// AddCalcField, its value in OnCalcFields and its expression in calculoSql.
const char *const kCalculadosCliInforme[] = {"SexoDetalle", "CivilDetalle", "Edad", "Antiguedad"};

// Display text of Edad and Antiguedad: 34 shows as "34 años" and a null date as nothing. The field
// itself stays an integer, so ordering compares numbers.
QString anios(const db::Field &f)
{
    return f.IsNull() ? QString() : QString::number(f.AsInteger()) + QStringLiteral(" años");
}

} // namespace

// Divides the days between the dates by an average year and drops the fraction. From 1 January
// 2000 to 1 January 2020 there are 7305 days, exactly 20 years; one day earlier, 7304 days give
// 19.99 and so 19. calculoSql repeats this formula in SQL, so the two must change together or the
// rows would be ordered by other ages than those shown.
int TFormVenCliInforme::AniosEntre(const QDate &desde, const QDate &hasta)
{
    return int(double(desde.daysTo(hasta)) / 365.25);
}

// Sets up the query and its calculated fields before the widgets, because construye hands m_fuente
// to the grid. Limpiar comes after construye, since it touches all the criteria frames, and leaves
// the window closed with its actions disabled.
TFormVenCliInforme::TFormVenCliInforme(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormVenCliInforme"));
    setWindowTitle(QStringLiteral("Informe clientes"));
    setAttribute(Qt::WA_DeleteOnClose);
    PideArchivo = PideArchivoCsv;
    m_base = kBase;
    auto consulta = std::make_unique<ConsultaInforme>(&DApp->Base());
    // m_consulta is a second, non-owning pointer to the object that m_mas holds from the next line
    // on. It is kept for PonClaves, which ponClaves calls on the concrete type.
    m_consulta = consulta.get();
    m_mas = std::move(consulta);
    m_mas->SetLockRecords(false);
    m_camposCalc = std::make_unique<CamposFila>();
    // Ages are counted up to this day, both here and in SQL. Analizar sets it again, so a window
    // left open overnight uses the new day from its next analysis, while reordering keeps the day
    // of the rows shown.
    m_hoy = QDate::currentDate();
    m_mas->AddCalcField({QStringLiteral("SexoDetalle"), db::FieldType::String, 10});
    m_mas->AddCalcField({QStringLiteral("CivilDetalle"), db::FieldType::String, 10});
    m_mas->AddCalcField({QStringLiteral("Edad"), db::FieldType::Integer});
    m_mas->AddCalcField({QStringLiteral("Antiguedad"), db::FieldType::Integer});
    // The fields are found once per opening: a result can hold every client. calculoSql
    // gives each of them as SQL.
    m_mas->OnCalcFields = [this](db::Dataset &ds) {
        CamposFila &c = *m_camposCalc;
        c(ds, "SexoDetalle").SetAsString(sexosCliInforme().value(c(ds, "Sexo").AsString()));
        c(ds, "CivilDetalle").SetAsString(civilesCliInforme().value(c(ds, "Estado").AsString()));
        // A null date gives a null age, not 0, so the column stays blank for clients without a
        // date of birth.
        const auto anios = [&](const db::Field &f, db::Field &a) {
            if (f.IsNull())
                a.SetValue(QVariant());
            else
                a.SetAsInteger(AniosEntre(f.AsDate(), m_hoy));
        };
        anios(c(ds, "FechaNac"), c(ds, "Edad"));
        anios(c(ds, "Fecha"), c(ds, "Antiguedad"));
    };
    // Runs at each opening, so also after each change of order, and sets how the coded columns
    // read. The values underneath stay as stored; only the text changes.
    m_mas->AfterOpen = [](db::Dataset &ds) {
        const QStringList tipos = TiposCliente();
        // Null reads "No especificado", while a code other than 1 or 2 reads as an empty text.
        ds.FieldByName(QStringLiteral("PerFisJur")).OnGetText = [](const db::Field &f) {
            if (f.IsNull())
                return QStringLiteral("No especificado");
            return f.AsInteger() == 1   ? QStringLiteral("Física")
                   : f.AsInteger() == 2 ? QStringLiteral("Jurídica")
                                        : QString();
        };
        // The kinds come as "name=code" pairs, so the part after the first equals sign is compared
        // and the part before it is shown. The lambda holds its own copy of the list, because
        // tipos ends with this function and the text is asked for later, as the rows are painted.
        // A code missing from the list shows nothing.
        ds.FieldByName(QStringLiteral("IDTipo")).OnGetText = [tipos](const db::Field &f) {
            if (f.IsNull())
                return QString();
            const QString codigo = f.AsString();
            for (const QString &t : tipos)
                if (t.section(QLatin1Char('='), 1) == codigo)
                    return t.section(QLatin1Char('='), 0, 0);
            return QString();
        };
        for (const char *c : {"Felicitacion", "Publicidad"})
            ds.FieldByName(QString::fromLatin1(c)).OnGetText = [](const db::Field &f) {
                return f.IsNull() ? QString()
                                  : (f.AsBoolean() ? QStringLiteral("Sí") : QStringLiteral("No"));
            };
        for (const char *c : {"Edad", "Antiguedad"})
            ds.FieldByName(QString::fromLatin1(c)).OnGetText = anios;
    };
    m_fuente = new db::DataSource(m_mas.get(), this);
    m_filas = std::make_unique<report::DatasetRows>(*m_mas);
    construye();
    Limpiar();
    resize(1400, 900);
}

// Closes the result while the grid and the data source still exist. They are children of the
// window, deleted by the QWidget base only after the members of this class are gone.
TFormVenCliInforme::~TFormVenCliInforme()
{
    m_mas->Close();
}

// Creates the criteria in the order they appear, then the grid with the legend and the count below
// it, and connects the signals last. The frames that build conditions receive the column with its
// mas. alias, because the base statement has other columns of the same names.
void TFormVenCliInforme::construye()
{
    auto *todo = new QVBoxLayout(this);
    todo->setContentsMargins(2, 2, 2, 2);
    FrameBotInforme = new TFrameBotInforme(this);
    todo->addWidget(FrameBotInforme);

    auto *divisor = new QSplitter(Qt::Horizontal, this);
    todo->addWidget(divisor, 1);
    auto *criterios = new QGroupBox(QStringLiteral("Condiciones"), divisor);
    auto *vc = new QVBoxLayout(criterios);
    vc->setContentsMargins(2, 2, 2, 2);
    ScrollBoxCri = new QScrollArea(criterios);
    ScrollBoxCri->setObjectName(QStringLiteral("ScrollBoxCri"));
    ScrollBoxCri->setWidgetResizable(true);
    ScrollBoxCri->setFrameShape(QFrame::NoFrame);
    ScrollBoxCri->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent: setWidget below passes it to the scroll area, which then owns it and
    // the frames inside.
    auto *interior = new QWidget;
    auto *vi = new QVBoxLayout(interior);
    vi->setSpacing(2);
    // The pairs are "code=text". The rest of the class reads the position chosen, so the order of
    // the pairs is part of the contract with kPolizas, kSexos, kCiviles and the yes/no tests.
    auto combo = [&](const QString &caption, const QString &campo, const QStringList &pares,
                     const QString &defecto) {
        auto *f = new TFrameComboBoxVer(interior);
        f->Configura(caption, campo, pares, defecto);
        vi->addWidget(f);
        return f;
    };
    auto multi = [&](const QString &caption, const QString &tabla, const QString &clave,
                     const QString &nombre, const QString &campo) {
        auto *f = new TFrameMultiSelVer(interior);
        f->Configura(caption, tabla, clave, nombre, campo);
        f->ListBoxMas->setMaximumHeight(70);
        vi->addWidget(f);
        return f;
    };
    auto periodo = [&](const QString &caption, const QString &campo, int tipo) {
        auto *f = new TFramePeriodoVer(interior);
        f->Configura(caption, campo, tipo, false);
        vi->addWidget(f);
        return f;
    };
    FrameClientes =
        combo(QStringLiteral("Clientes"), QString(),
              {QStringLiteral("=(No aplicar)"), QStringLiteral("1=con póliza/s"),
               QStringLiteral("2=con póliza/s en propta, vigor o suspendida"),
               QStringLiteral("3=sin póliza/s"), QStringLiteral("4=con póliza/s anulada/s"),
               QStringLiteral("5=con todas las pólizas anuladas")},
              QStringLiteral("(No aplicar)"));
    // The position is itself the number of policies: cuentaPolizas uses it directly as the count,
    // so "3=3 pólizas" must stay at position 3. Both %1 marks are filled by the single arg.
    QStringList numeros{QStringLiteral("0=(Todos)"), QStringLiteral("1=1 póliza")};
    for (int i = 2; i <= 10; ++i)
        numeros << QStringLiteral("%1=%1 pólizas").arg(i);
    FrameNumPolizas =
        combo(QStringLiteral("Nº pólizas"), QString(), numeros, QStringLiteral("(Todos)"));
    // Completes the count above it: position 0 compares with =, position 1 with >=. Its own label
    // is hidden, as it reads on from the previous frame.
    FrameSoloOMas =
        combo(QString(), QString(), {QStringLiteral("0=sólo"), QStringLiteral("1=o más")},
              QStringLiteral("sólo"));
    FrameSoloOMas->LabelMas->hide();
    FrameConRamo = multi(QStringLiteral("Con póliza/s del ramo/s"), QStringLiteral("Grupo"),
                         QStringLiteral("Codigo"), QStringLiteral("Grupo"), QString());
    FrameSinRamo = multi(QStringLiteral("Sin póliza/s del ramo/s"), QStringLiteral("Grupo"),
                         QStringLiteral("Codigo"), QStringLiteral("Grupo"), QString());
    // Line-of-business codes are text: polizas tests their length and compares them with LIKE.
    // Read as a number, a code such as 05 would become 5 and lose the length that marks it as a
    // whole line.
    FrameConRamo->CodigosComoTexto = FrameSinRamo->CodigosComoTexto = true;
    FrameFelicitacion = combo(QStringLiteral("Felicitación"), QStringLiteral("mas.Felicitacion"),
                              kSiNo, QStringLiteral("(Todos)"));
    FramePublicidad = combo(QStringLiteral("Publicidad"), QStringLiteral("mas.Publicidad"), kSiNo,
                            QStringLiteral("(Todos)"));
    FrameSexo =
        combo(QStringLiteral("Sexo"), QStringLiteral("mas.Sexo"),
              {QStringLiteral("0=(Todos)"), QStringLiteral("H=Hombre"), QStringLiteral("M=Mujer")},
              QStringLiteral("(Todos)"));
    FrameEstCivil = combo(QStringLiteral("Est. civil"), QStringLiteral("mas.Estado"),
                          {QStringLiteral("0=(Todos)"), QStringLiteral("S=Soltero/a"),
                           QStringLiteral("C=Casado/a"), QStringLiteral("E=Separado/a"),
                           QStringLiteral("D=Divorciado/a")},
                          QStringLiteral("(Todos)"));
    FrameNacimiento = periodo(QStringLiteral("Cumplños/Edad/Fe. Nacimto"),
                              QStringLiteral("mas.FechaNac"), TFramePeriodoVer::Nacimiento);
    FrameCarnet = periodo(QStringLiteral("Fecha carnet conducir"), QStringLiteral("mas.FechaCar"),
                          TFramePeriodoVer::Carnet);
    FrameAlta = periodo(QStringLiteral("Cliente dia-mes/Antigdad/Fe. alta"),
                        QStringLiteral("mas.Fecha"), TFramePeriodoVer::Alta);
    FrameTipo = new TFrameMultiSelVerC(interior);
    {
        // Sorted by the name before the equals sign, by the rules of the user's language, so that
        // accented names fall where they are expected. The codes travel inside the pairs, so
        // sorting does not separate them.
        QStringList tipos = TiposCliente();
        std::stable_sort(tipos.begin(), tipos.end(), [](const QString &a, const QString &b) {
            return QString::localeAwareCompare(a.section(QLatin1Char('='), 0, 0),
                                               b.section(QLatin1Char('='), 0, 0)) < 0;
        });
        FrameTipo->Configura(QStringLiteral("Tipo"), QStringLiteral("mas.IDTipo"), tipos);
    }
    FrameTipo->ListBoxMas->setMaximumHeight(70);
    // The long kind names must not widen the criteria column.
    FrameTipo->ComboBoxMas->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    FrameTipo->ComboBoxMas->setMinimumContentsLength(20);
    vi->addWidget(FrameTipo);
    FrameSubagente =
        multi(QStringLiteral("Sub/Agente/s"), QStringLiteral("Subagent"), QStringLiteral("Codigo"),
              QStringLiteral("Subagente"), QStringLiteral("mas.Agente"));
    FrameProfesion = multi(QStringLiteral("Profesión/Actividad"), QStringLiteral("Profesio"),
                           QStringLiteral("Codigo"), QStringLiteral("Profesion"),
                           QStringLiteral("mas.Profesion"));
    {
        auto *caja = new QWidget(interior);
        auto *v = new QVBoxLayout(caja);
        v->setContentsMargins(2, 2, 2, 2);
        v->setSpacing(1);
        auto *l = new QLabel(QStringLiteral("Código postal (08001, 08002, ...)"), caja);
        EditPostal = new QLineEdit(caja);
        EditPostal->setObjectName(QStringLiteral("EditPostal"));
        l->setBuddy(EditPostal);
        v->addWidget(l);
        v->addWidget(EditPostal);
        vi->addWidget(caja);
    }
    FramePoblacion =
        multi(QStringLiteral("Población"), QStringLiteral("Poblacio"), QStringLiteral("Codigo"),
              QStringLiteral("Poblacion"), QStringLiteral("mas.Poblacion"));
    FrameProvincia =
        multi(QStringLiteral("Provincia"), QStringLiteral("Provinci"), QStringLiteral("Codigo"),
              QStringLiteral("Provincia"), QStringLiteral("mas.Provincia"));
    FramePais = multi(QStringLiteral("País"), QStringLiteral("tblPais"), QStringLiteral("IDPais"),
                      QStringLiteral("Pais"), QStringLiteral("mas.IDPais"));
    FrameNacionalidad =
        multi(QStringLiteral("Nacionalidad"), QStringLiteral("tblPais"), QStringLiteral("IDPais"),
              QStringLiteral("Pais"), QStringLiteral("mas.IDNacionalidad"));
    FrameIdioma =
        multi(QStringLiteral("Idioma"), QStringLiteral("tblIdioma"), QStringLiteral("IDIdioma"),
              QStringLiteral("Idioma"), QStringLiteral("mas.IDIdioma"));
    // The columns of this frame and the next carry no alias: their conditions go inside a subquery
    // over Poliza, not beside the client's own.
    FrameCompania =
        multi(QStringLiteral("Compañía"), QStringLiteral("Compania"), QStringLiteral("Codigo"),
              QStringLiteral("Compania"), QStringLiteral("Compania"));
    FrameProducto = multi(QStringLiteral("Producto"), QStringLiteral("Ramo"),
                          QStringLiteral("Codigo"), QStringLiteral("Ramo"), QStringLiteral("Ramo"));
    FrameNumCliente = new TFrameEnteroEditVer(interior);
    FrameNumCliente->Configura(QStringLiteral("Nº cliente"), QStringLiteral("mas.Codigo"));
    vi->addWidget(FrameNumCliente);
    // One combo for each entry of kSiNoCriterios, in its order. The captions hold accents in
    // UTF-8, hence fromUtf8.
    for (int i = 0; i < 8; ++i)
        FrameSiNo[i] = combo(QString::fromUtf8(kSiNoCriterios[i].caption), QString(), kSiNo,
                             QStringLiteral("(Todos)"));
    vi->addStretch(1);
    ScrollBoxCri->setWidget(interior);
    vc->addWidget(ScrollBoxCri);
    criterios->setFixedWidth(340);

    auto *derecha = new QWidget(divisor);
    auto *vd = new QVBoxLayout(derecha);
    vd->setContentsMargins(0, 0, 0, 0);
    DBGridMas = new ui::DBGrid(m_fuente, derecha);
    DBGridMas->setObjectName(QStringLiteral("DBGridMas"));
    DBGridMas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridMas->setToolTip(
        QStringLiteral("Haga clic sobre el título de las columnas para cambiar el orden"));
    DBGridMas->setColumns(columnas());
    // The direction offered by the grid is dropped: a click on a title always orders upwards, and
    // a second click on it does not reverse the rows.
    DBGridMas->setSortable(true, [this](const QString &campo, Qt::SortOrder) { Ordena(campo); });
    vd->addWidget(DBGridMas, 1);
    auto *abajo = new QHBoxLayout;
    MemoLey = new QPlainTextEdit(derecha);
    MemoLey->setObjectName(QStringLiteral("MemoLey"));
    MemoLey->setReadOnly(true);
    MemoLey->setMaximumHeight(80);
    FrameStringGridVer = new TFrameStringGridVer(derecha);
    FrameStringGridVer->setMaximumHeight(80);
    {
        // Wide enough for the caption and the number beside it, with its scroll bar.
        QTableWidget *g = FrameStringGridVer->StringGridMas;
        g->setColumnWidth(0, 110);
        // The minimum adds up what the table needs: both columns, the width of a vertical scroll
        // bar and the frame on each side, with 4 pixels to spare.
        FrameStringGridVer->setMinimumWidth(g->columnWidth(0) + g->columnWidth(1) +
                                            g->verticalScrollBar()->sizeHint().width() +
                                            2 * g->frameWidth() + 4);
    }
    abajo->addWidget(MemoLey, 3);
    abajo->addWidget(FrameStringGridVer, 1);
    vd->addLayout(abajo);
    divisor->setStretchFactor(1, 1);

    FrameBotInforme->Configura(DBGridMas);
    FrameBotInforme->ActionCorrespondencia->setVisible(true);
    FrameBotInforme->ActionExportar->setVisible(true);
    connect(FrameBotInforme->ActionAnalizar, &QAction::triggered, this, [this] { Analizar(); });
    connect(FrameBotInforme->ActionLimpiar, &QAction::triggered, this, [this] { Limpiar(); });
    connect(FrameBotInforme->ActionAbrir, &QAction::triggered, this, [this] { Abrir(); });
    connect(FrameBotInforme->ActionCorrespondencia, &QAction::triggered, this,
            [this] { Correspondencia(); });
    connect(FrameBotInforme->ActionEnviar, &QAction::triggered, this, [this] { Enviar(); });
    connect(FrameBotInforme->ActionExportar, &QAction::triggered, this, [this] { Exportar(); });
    connect(FrameBotInforme->ActionCerrar, &QAction::triggered, this, [this] { close(); });
    connect(FrameBotInforme->ActionAyuda, &QAction::triggered, this,
            [this] { AbreAyuda(this, QStringLiteral("informe-clientes")); });
    connect(DBGridMas, &ui::DBGrid::activated, this, [this] { Abrir(); });
    // Connected once all the frames exist, because DependenciasPoliza reaches several created
    // after FrameClientes.
    connect(FrameClientes->ComboBoxMas, &QComboBox::currentIndexChanged, this,
            [this] { DependenciasPoliza(); });
}

// Positions 1, 2, 4 and 5 are the choices that select clients through their policies, so only they
// can be narrowed by line of business, insurer or product. The count looks at policies in the
// states P, V and S, the same as choice 2, and is enabled for that one alone.
void TFormVenCliInforme::DependenciasPoliza()
{
    const int i = FrameClientes->ComboBoxMas->currentIndex();
    const bool poliza = i == 1 || i == 2 || i == 4 || i == 5;
    for (QWidget *w :
         std::initializer_list<QWidget *>{FrameConRamo, FrameSinRamo, FrameCompania, FrameProducto})
        w->setEnabled(poliza);
    FrameNumPolizas->setEnabled(i == 2);
    FrameSoloOMas->setEnabled(i == 2);
}

void TFormVenCliInforme::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    DependenciasPoliza();
}

// Returns the window to its state without a result: no filter, no rows, no legend and the result's
// actions disabled. The legend must go too, because Leyenda reads it back from MemoLey for the
// report.
void TFormVenCliInforme::cierra()
{
    m_mas->SetFiltered(false);
    m_mas->Close();
    MemoLey->clear();
    FrameBotInforme->HabilitaAcciones(false);
}

bool TFormVenCliInforme::Abierto() const
{
    return m_mas->Active();
}

// Resets the criteria and drops the result with them, so the grid never shows rows for conditions
// no longer on screen. DependenciasPoliza is called outright, since a combo already at its default
// sends no change signal.
void TFormVenCliInforme::Limpiar()
{
    for (TFrameComboBoxVer *f : {FrameClientes, FrameNumPolizas, FrameSoloOMas, FrameFelicitacion,
                                 FramePublicidad, FrameSexo, FrameEstCivil})
        f->Limpia();
    for (TFrameComboBoxVer *f : FrameSiNo)
        f->Limpia();
    for (TFrameMultiSelVer *f :
         {FrameConRamo, FrameSinRamo, FrameSubagente, FrameProfesion, FramePoblacion,
          FrameProvincia, FramePais, FrameNacionalidad, FrameIdioma, FrameCompania, FrameProducto})
        f->Limpia();
    FrameTipo->Limpia();
    for (TFramePeriodoVer *f : {FrameNacimiento, FrameCarnet, FrameAlta})
        f->Limpia();
    FrameNumCliente->Limpia();
    EditPostal->clear();
    DependenciasPoliza();
    cierra();
    ScrollBoxCri->verticalScrollBar()->setValue(0);
    FrameClientes->ComboBoxMas->setFocus();
}

// Adds " AND column IN (...)" with one bound value for each code chosen; an empty list adds
// nothing and so does not restrict. Codes that read as whole numbers are bound as numbers, to
// match numeric columns, unless the frame asks for text. With agents 3 and 7 chosen, mas.Agente is
// compared with the numbers 3 and 7. The caller names the column, so the same routine serves the
// client's columns and those inside a policy subquery.
void TFormVenCliInforme::registros(ConsultaCriterios &c, TFrameMultiSelBase *f,
                                   const QString &columna)
{
    QVariantList codigos;
    for (const QString &codigo : ListaCodigos::Codigos(f->ListBoxMas)) {
        bool ok = false;
        const qlonglong n = codigo.toLongLong(&ok);
        codigos << (ok && !f->CodigosComoTexto ? QVariant(n) : QVariant(codigo));
    }
    if (!codigos.isEmpty())
        c.condicion(QStringLiteral(" AND ") + columna + QStringLiteral(" IN (") + c.lista(codigos) +
                    QLatin1Char(')'));
}

// The live-policy count, in the statement, so that the rows can be read a page at a time. The
// count offers one or more policies only ("(Todos)" sets no count).
void TFormVenCliInforme::cuentaPolizas(ConsultaCriterios &c)
{
    const int n = FrameNumPolizas->ComboBoxMas->currentIndex();
    if (n <= 0)
        return;
    // Position 3 with "o más" gives ">=" and the value 3. The value is bound once and its mark is
    // used in both texts below, so swapping one for the other leaves the list of values unchanged.
    const QString comparacion =
        (FrameSoloOMas->ComboBoxMas->currentIndex() == 1 ? QStringLiteral(">=")
                                                         : QStringLiteral("=")) +
        c.valor(n);
    const QString agrupada = QStringLiteral(" AND mas.Codigo IN (SELECT Tomador FROM Poliza WHERE "
                                            "Sit IN ('P', 'V', 'S') GROUP BY Tomador HAVING "
                                            "COUNT(Codigo) ") +
                             comparacion + QLatin1Char(')');
    c.condicion(agrupada);
    // The same count client by client, for a page that walks the clients in another order
    // and stops once it has its rows (see abre).
    m_cuentaPorCliente = {agrupada,
                          QStringLiteral(" AND (SELECT COUNT(*) FROM Poliza tramonta_vivas WHERE "
                                         "tramonta_vivas.Tomador = mas.Codigo AND "
                                         "tramonta_vivas.Sit IN ('P', 'V', 'S')) ") +
                              comparacion};
}

// Adds the conditions on the client's policies and returns true when the live-policy count is
// already among them, so that Analizar does not add it twice. The main fragment comes first,
// narrowed by insurer and product, then the lines of business to have and those to lack, each as a
// subquery of its own.
bool TFormVenCliInforme::polizas(ConsultaCriterios &c)
{
    const int item = FrameClientes->ComboBoxMas->currentIndex();
    if (item <= 0)
        return false;
    c.leyenda(FrameClientes->LabelMas->text() + QStringLiteral(": ") +
              FrameClientes->ComboBoxMas->currentText());
    const Polizas &p = kPolizas[qBound(0, item, 5)];
    const bool estrecha =
        FrameCompania->ListBoxMas->count() > 0 || FrameProducto->ListBoxMas->count() > 0;
    // A count of one or more live policies already says the client holds a live policy: the
    // count alone then, so that the database works out the holders once, not twice.
    const bool cuenta = item == 2 && !estrecha && FrameNumPolizas->ComboBoxMas->currentIndex() > 0;
    if (cuenta) {
        cuentaPolizas(c);
    } else {
        c.condicion(QString::fromLatin1(p.principal));
        // Clients without policies: the fragment is already closed and there is nothing to narrow,
        // so going on would add a stray parenthesis.
        if (item == 3)
            return false;
        // The insurer and product lists narrow the last subquery the main fragment opened.
        for (TFrameMultiSelVer *f : {FrameCompania, FrameProducto})
            if (f->ListBoxMas->count() > 0) {
                c.leyenda(f->Leyenda);
                registros(c, f,
                          f == FrameCompania ? QStringLiteral("Compania") : QStringLiteral("Ramo"));
            }
        // Closes the subquery the main fragment left open. With choice 1 and one insurer the
        // result is "... FROM Poliza WHERE Codigo >= 0 AND Compania IN (...))".
        c.condicion(QStringLiteral(")"));
    }
    // The chosen groups are joined by OR inside one pair of parentheses, so a policy in one of
    // them is enough. With the codes 01 and 0203 the test is Grupo LIKE 01% or Grupo LIKE 0203:
    // the first takes in all its groups, the second, without a wildcard, only itself. The two
    // closing parentheses end the subquery over Ramo and the one the prefix opened over Poliza.
    const auto ramos = [&](TFrameMultiSelVer *f, const char *prefijo) {
        const QStringList codigos = ListaCodigos::Codigos(f->ListBoxMas);
        if (codigos.isEmpty())
            return;
        c.leyenda(f->Leyenda);
        QString g = QStringLiteral(" AND (");
        for (int i = 0; i < codigos.size(); ++i) {
            if (i > 0)
                g += QStringLiteral(" OR ");
            // A two-character code is a whole line of business: every group under it.
            g += QStringLiteral(" Grupo LIKE ") +
                 c.valor(codigos[i].size() == 2 ? codigos[i] + QLatin1Char('%') : codigos[i]);
        }
        g += QLatin1Char(')');
        c.condicion(QString::fromLatin1(prefijo) +
                    QStringLiteral(" And Ramo IN (SELECT Codigo FROM Ramo WHERE Codigo >= 0") + g +
                    QStringLiteral("))"));
    };
    ramos(FrameConRamo, p.con);
    ramos(FrameSinRamo, p.sin);
    return cuenta;
}

// Gathers the conditions, opens the result and returns true only when there are rows. The former
// result is closed first, so a criterion that fails its check leaves the window empty rather than
// showing rows of an earlier search.
bool TFormVenCliInforme::Analizar()
{
    cierra();
    // Forgets the count of the previous analysis. cuentaPolizas sets it only when a count is
    // chosen, and ponClaves would otherwise work with the old texts.
    m_cuentaPorCliente = {};
    ConsultaCriterios c;
    // Sex and civil status: their program codes; the two yes/no flags are 0/1 columns.
    const auto codigo = [&](TFrameComboBoxVer *f, const QString &columna, const char *const *cods,
                            int n) {
        const int i = f->ComboBoxMas->currentIndex();
        if (i <= 0 || i >= n)
            return;
        c.leyenda(f->Leyenda);
        c.condicion(QStringLiteral(" AND ") + columna + QLatin1Char('=') +
                    c.valor(QString::fromLatin1(cods[i])));
    };
    const auto flag = [&](TFrameComboBoxVer *f, const QString &columna) {
        const int i = f->ComboBoxMas->currentIndex();
        if (i <= 0)
            return;
        c.leyenda(f->Leyenda);
        // Position 1 is yes and is compared with 1; position 2 is no and is compared with 0.
        c.condicion(QStringLiteral(" AND ") + columna + QLatin1Char('=') + c.valor(i == 1 ? 1 : 0));
    };
    codigo(FrameSexo, QStringLiteral("mas.Sexo"), kSexos, 3);
    codigo(FrameEstCivil, QStringLiteral("mas.Estado"), kCiviles, 5);
    flag(FrameFelicitacion, QStringLiteral("mas.Felicitacion"));
    flag(FramePublicidad, QStringLiteral("mas.Publicidad"));

    for (TFramePeriodoVer *f : {FrameNacimiento, FrameCarnet, FrameAlta}) {
        // Valida must run before Condicion and Leyenda are read. An invalid period ends the
        // analysis before the database is touched.
        if (!f->Valida())
            return false;
        if (!f->Condicion.isEmpty()) {
            c.leyenda(f->Leyenda);
            c.condicion(f->Condicion);
        }
    }
    registros(c, FrameTipo, QStringLiteral("mas.IDTipo"));
    registros(c, FrameSubagente, QStringLiteral("mas.Agente"));
    registros(c, FrameProfesion, QStringLiteral("mas.Profesion"));

    if (const QString postal = EditPostal->text(); !postal.trimmed().isEmpty()) {
        // Each code between the commas is one value, without its blanks.
        QVariantList codigos;
        // "08001, 08002" becomes two values, 08001 and 08002. They stay text, because as numbers
        // they would lose the leading zero and match nothing.
        for (QString p : postal.split(QLatin1Char(','))) {
            p.remove(QLatin1Char(' '));
            codigos << p;
        }
        c.condicion(QStringLiteral(" AND mas.Postal IN(") + c.lista(codigos) + QLatin1Char(')'));
        c.leyenda(QStringLiteral("Código postal: ") + postal);
    }
    registros(c, FramePoblacion, QStringLiteral("mas.Poblacion"));
    registros(c, FrameProvincia, QStringLiteral("mas.Provincia"));
    registros(c, FramePais, QStringLiteral("mas.IDPais"));
    registros(c, FrameNacionalidad, QStringLiteral("mas.IDNacionalidad"));
    registros(c, FrameIdioma, QStringLiteral("mas.IDIdioma"));

    if (!FrameNumCliente->Valida())
        return false;
    c.condicion(FrameNumCliente->Condicion);

    for (int i = 0; i < 8; ++i) {
        const int item = FrameSiNo[i]->ComboBoxMas->currentIndex();
        if (item <= 0)
            continue;
        c.leyenda(FrameSiNo[i]->LabelMas->text() + QStringLiteral(": ") +
                  FrameSiNo[i]->ComboBoxMas->currentText());
        c.condicion(QString::fromUtf8(item == 1 ? kSiNoCriterios[i].si : kSiNoCriterios[i].no));
    }
    const bool cuenta = polizas(c);

    // Checked before the count is added below, so a number of policies alone does not pass as a
    // condition. This keeps an empty form from listing the whole client table.
    if (c.vacia()) {
        ui::error(QStringLiteral("No se han fijado condiciones para realizar la consulta."), this);
        return false;
    }

    // Needed when polizas used its main fragment, for instance because an insurer narrows it; the
    // count then goes in as a condition of its own. Without a number chosen it adds nothing.
    if (!cuenta)
        cuentaPolizas(c);

    // Stays false unless the opening runs to its end and finds rows, so a failure and an empty
    // result both go through the same closing path below.
    bool hay = false;
    ui::guarded(this, [&] {
        ui::HourglassGuard reloj;
        DBGridMas->setUpdatesEnabled(false);
        // Gives the grid its updates back when the block is left, also by an exception; otherwise
        // the grid would stay frozen after a failed query.
        struct Deshiela
        {
            QWidget *w;
            ~Deshiela() { w->setUpdatesEnabled(true); }
        } deshiela{DBGridMas};
        // Kept beyond this call because abre runs again at each change of order and needs the same
        // conditions and values. It must be set before abre, which uses it unchecked.
        m_condiciones = std::make_unique<ConsultaCriterios>(c);
        // Set before abre, since the SQL of the ages and OnCalcFields both count up to this day.
        m_hoy = QDate::currentDate();
        abre();
        FechaConsulta = QDateTime::currentDateTime();
        hay = !m_mas->IsEmpty();
        if (hay) {
            QTableWidget *g = FrameStringGridVer->StringGridMas;
            g->setRowCount(3);
            g->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Clientes")));
            auto *n = new QTableWidgetItem(QString::number(Filas()));
            n->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            g->setItem(0, 1, n);
        }
    });
    if (!hay) {
        cierra();
        if (!m_mas->Active())
            ui::error(
                QStringLiteral("No se han encontrado clientes para las condiciones especificadas."),
                this);
        return false;
    }
    // One legend per line; Leyenda splits the text at the same line breaks when the report is
    // sent.
    MemoLey->setPlainText(c.leyendas().join(QLatin1Char('\n')));
    marcaOrden();
    FrameBotInforme->HabilitaAcciones(true);
    DBGridMas->setFocus();
    return true;
}

int TFormVenCliInforme::Filas() const
{
    return m_mas->Active() ? m_mas->RecordCount() : 0;
}

// Gives a calculated field as an SQL expression, so that the database can order by it; other
// fields give an empty text. It uses the result's names, such as Sexo and Fecha, without the mas.
// alias, because the expression is applied over the finished statement. Each branch must give what
// OnCalcFields gives, or the rows would seem out of order.
QString TFormVenCliInforme::calculoSql(const QString &campo) const
{
    // As OnCalcFields gives each field, over the result's columns.
    using namespace CalculoSql;
    auto es = [&](const char *n) {
        return campo.compare(QLatin1String(n), Qt::CaseInsensitive) == 0;
    };
    if (es("SexoDetalle"))
        return Caso(QStringLiteral("Sexo"), sexosCliInforme());
    if (es("CivilDetalle"))
        return Caso(QStringLiteral("Estado"), civilesCliInforme());
    // AniosEntre: the days between over 365.25, truncated.
    auto anios = [&](const char *fecha) {
        return Entero(Real(Dias(QLatin1String(fecha), m_hoy)) + QStringLiteral("/365.25"));
    };
    if (es("Edad"))
        return anios("FechaNac");
    if (es("Antiguedad"))
        return anios("Fecha");
    return {};
}

// The rows are ordered by the database and read a page at a time, the client's code last;
// texts without regard to case and blanks first, as a sorted result always showed them. A
// column the program works out (sex, civil status, age, seniority) is ordered by its SQL,
// added as a column after the result's own.
void TFormVenCliInforme::abre()
{
    QString calculado;
    for (const char *c : kCalculadosCliInforme)
        if (m_orden.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
            calculado = QString::fromLatin1(c);
    QString sql = m_base + m_condiciones->sql();
    QString orden, clave = QStringLiteral("mas.Codigo");
    bool enMemoria = false;
    if (!calculado.isEmpty()) {
        // Before the first opening the result's columns are not known yet: the rows read
        // are sorted.
        const QString con =
            CalculoSql::ConCalculados(sql, *m_mas, {qMakePair(calculado, calculoSql(calculado))});
        enMemoria = con.isEmpty();
        if (!enMemoria) {
            sql = con;
            // Sex and civil status are ordered as texts, age and seniority as numbers; as text, 10
            // years would come before 9.
            const bool texto = !calculado.compare(QLatin1String("SexoDetalle")) ||
                               !calculado.compare(QLatin1String("CivilDetalle"));
            orden =
                CalculoSql::Termino(CalculoSql::Columna(calculado), texto) + QStringLiteral(", ");
            // The statement is now wrapped, so the alias mas can no longer be reached from
            // outside; the code is named by its column in the result.
            clave = QStringLiteral("IDCliente");
        }
    } else if (m_orden.compare(QStringLiteral("Cliente"), Qt::CaseInsensitive) == 0) {
        orden = QStringLiteral("mas.Cliente, ");
    } else if (m_orden.compare(QStringLiteral("IDCliente"), Qt::CaseInsensitive)) {
        // A column already read is named by its place: several tables have a "Poblacion".
        const db::Field *f = m_mas->FindField(m_orden);
        // Index counts from 0 and places in ORDER BY from 1, so the third column, with index 2, is
        // ordered as 3. When the field is not found, its name is used as it is.
        orden = CalculoSql::Termino(f ? QString::number(f->Index() + 1) : m_orden,
                                    f && f->DataType() == db::FieldType::String) +
                QStringLiteral(", ");
    }
    m_mas->Close();
    // Either the program sorts or the database does. Sorting in memory needs all the rows, so
    // paging is then switched off with an empty key; otherwise the index is cleared, so that an
    // earlier one does not reorder the pages.
    m_mas->SetIndexFieldNames(enMemoria ? calculado : QString());
    m_mas->SetPagingKey(enMemoria ? QString() : QStringLiteral("IDCliente"));
    m_mas->SetSQL(sql + QStringLiteral("\nORDER BY ") + orden + clave);
    // After SetSQL, because the parameters belong to the new statement. The names are stored with
    // their one-character mark, which mid(1) removes for ParamByName.
    for (const auto &[nombre, valor] : m_condiciones->valores())
        m_mas->ParamByName(nombre.mid(1)).SetValue(valor);
    ponClaves(enMemoria || orden.isEmpty() ? QString() : calculado);
    m_mas->Open();
}

void TFormVenCliInforme::ponClaves(const QString &calculado)
{
    // Ordered by another column than the code, each page orders the clients' codes first and
    // joins only its own rows; the live-policy count is then taken client by client as the
    // walk goes (an index look-up each), where grouping every live policy would cost each
    // page the whole table. The number of rows is still counted over the statement, which
    // groups them once.
    m_consulta->PonClaves(std::nullopt);
    ConsultaInforme::Claves claves;
    QString termino;
    ConsultaInforme::Claves::Termino t;
    if (!calculado.isEmpty()) {
        termino = calculoSql(calculado);
        t = {CalculoSql::Columna(calculado), QStringLiteral("tramonta_o0"),
             !calculado.compare(QLatin1String("SexoDetalle")) ||
                 !calculado.compare(QLatin1String("CivilDetalle")),
             true};
    } else if (m_orden.compare(QStringLiteral("Cliente"), Qt::CaseInsensitive) == 0) {
        termino = QStringLiteral("Cliente");
        t = {termino, QStringLiteral("tramonta_o0"), false,
             DApp->Base().dialect() == db::Dialect::SQLite};
    } else if (const db::Field *f = m_mas->FindField(m_orden)) {
        termino = f->FieldName();
        t = {termino, QStringLiteral("tramonta_o0"), f->DataType() == db::FieldType::String, true};
    } else {
        return;
    }
    // Starts from the base statement with its conditions, without the ORDER BY or the calculated
    // column that abre adds; the order is handed over apart, in claves.orden.
    QString cuerpo = m_base + m_condiciones->sql();
    // Swaps the grouped count for the one taken client by client. The bound value is the same in
    // both, so the values passed below still fit.
    if (!m_cuentaPorCliente.first.isEmpty())
        cuerpo.replace(m_cuentaPorCliente.first, m_cuentaPorCliente.second);
    // When the statement cannot be rewritten to walk by keys nothing is returned, and the result
    // opens with the ordinary paging.
    const auto interior = InteriorPorClaves(cuerpo, QStringLiteral("mas.Codigo"), {termino});
    if (!interior)
        return;
    claves.interior = *interior;
    claves.orden = {t};
    claves.clave = QStringLiteral("IDCliente");
    claves.valores = m_condiciones->valores();
    claves.cuentaEnSentencia = true;
    m_consulta->PonClaves(std::move(claves));
}

QString TFormVenCliInforme::Sentencia() const
{
    return m_mas->SQLText();
}

QStringList TFormVenCliInforme::Leyenda() const
{
    const QString t = MemoLey->toPlainText();
    // Splitting an empty text would give a list with one empty line, so that case returns an empty
    // list.
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
}

// Notes the column even when nothing is open, so the next analysis starts in that order. With an
// open result it runs the same search again and goes back to the client that was current; 0 marks
// an empty result, with nothing to look for. The controls are disabled meanwhile, so the grid does
// not follow the closing and reopening.
void TFormVenCliInforme::Ordena(const QString &campo)
{
    m_orden = campo;
    ui::guarded(this, [&] {
        ui::HourglassGuard reloj;
        if (m_mas->Active()) {
            const int cliente = m_mas->IsEmpty()
                                    ? 0
                                    : m_mas->FieldByName(QStringLiteral("IDCliente")).AsInteger();
            m_mas->DisableControls();
            abre();
            if (cliente != 0)
                m_mas->Locate(QStringLiteral("IDCliente"), cliente);
            m_mas->EnableControls();
        }
    });
    marcaOrden();
}

// Shows the order in two ways, the arrow and a bold title. Each title is set again, not just the
// new one, so that the former column loses its bold. The arrow always points up, as abre orders no
// other way.
void TFormVenCliInforme::marcaOrden()
{
    DBGridMas->setSortIndicatorFor(m_orden, Qt::AscendingOrder);
    QFont f = DBGridMas->horizontalHeader()->font();
    const QList<ui::GridColumn> cols = columnas();
    for (int i = 0; i < cols.size(); ++i) {
        f.setBold(cols[i].field.compare(m_orden, Qt::CaseInsensitive) == 0);
        DBGridMas->model()->setHeaderData(i, Qt::Horizontal, f, Qt::FontRole);
    }
}

void TFormVenCliInforme::Abrir()
{
    if (!m_mas->Active() || m_mas->IsEmpty())
        return;
    // The permission is that of the client management action, found by name, so this window
    // follows the rights set for it and refuses with a message.
    const TAccionDef *gestion = BuscaAccion(QStringLiteral("ActionGesCliente"));
    if (gestion && !TienePermiso(gestion->tag, 0)) {
        ui::error(QStringLiteral("No autorizado a realizar esta operación"), this);
        return;
    }
    const int cliente = m_mas->FieldByName(QStringLiteral("IDCliente")).AsInteger();
    ui::guarded(this, [&] { AbreGestionCliente(cliente); });
}

// Adds each client of the result to a mailing batch and then opens it. With batch 0 no client is
// added, though abre is still called. The loop walks the whole result, not only the rows the grid
// has read.
void TFormVenCliInforme::Correspondencia()
{
    const ServiciosCorrespondencia *s = ServiciosCorrespondencia::registrados();
    if (!s || !m_mas->Active())
        return;
    const int lote = s->selecciona();
    if (lote != 0) {
        ui::HourglassGuard reloj;
        m_mas->DisableControls();
        // Returns to the first row and reconnects the grid when the loop ends or fails. It lives
        // inside the if block, so the grid is working again before the batch is opened.
        struct Vuelve
        {
            db::Query &q;
            ~Vuelve()
            {
                q.First();
                q.EnableControls();
            }
        } vuelve{*m_mas};
        for (m_mas->First(); !m_mas->Eof(); m_mas->Next())
            s->anadeCliente(lote, m_mas->FieldByName(QStringLiteral("IDCliente")).AsInteger(), 0, 0,
                            0);
    }
    s->abre(lote);
}

void TFormVenCliInforme::Enviar()
{
    if (!m_mas->Active())
        return;
    // The options form is a child of the window and would otherwise last as long as it does, one
    // more for each sending. Libera deletes it once EnviarInforme returns or throws; until then
    // the call may use it.
    auto *opciones = new TFormVenCliInfEnvOpcion(this);
    struct Libera
    {
        TFormVenCliInfEnvOpcion *d;
        ~Libera() { delete d; }
    } libera{opciones};
    EnviarInforme(m_filas.get(), NombreUsuario, TextoLeyendaInforme(Leyenda()), FechaConsulta,
                  FechaConsulta, QString(),
                  {report::reportClass<TQRCliInfAbreviado>(QStringLiteral("TQRCliInfAbreviado"))},
                  opciones);
}

// With a file name it exports straight to it; without one it asks through PideArchivo, and an
// empty answer cancels. The export goes through the grid, so it is DBGridMas and not the query
// that is handed over.
void TFormVenCliInforme::Exportar(const QString &archivo)
{
    if (!m_mas->Active())
        return;
    const QString nombre = archivo.isEmpty() ? PideArchivo(this) : archivo;
    if (nombre.isEmpty())
        return;
    ui::guarded(this, [&] {
        ui::HourglassGuard reloj;
        ExportaRejilla(*DBGridMas, nombre);
    });
}

namespace {
// Registers the report under its action name when the program loads, before any window exists. The
// window is created only for a user allowed to open it, and is passed without an owner here;
// WA_DeleteOnClose, set in its constructor, frees it on closing.
const RegistroAccion regAccion("ActionInfCliente", [](TAnfitrion &inicio) {
    if (AutorizadoAbrir(68))
        inicio.MuestraHija(new TFormVenCliInforme);
});
} // namespace

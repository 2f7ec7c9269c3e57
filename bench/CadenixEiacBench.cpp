// An EIAC file of 20,000 policies and one of 20,000 receipts through the EIAC reader (both
// check passes into the work tables, the policy import that finds or creates each policy's
// product, client, mandate, insured object and guarantees, each policy its own unit, and
// the receipt import with its commission split and policy refresh, each receipt its own unit,
// units committed a page at a time) beside a raw program doing the same reads and writes: the
// same XML parsed, the same look-ups by key, the next codes, the work rows, and the rows the
// import wrote inserted again with statements prepared once, a page of units per commit. At
// the durability the program has (SQLite's own synchronous setting; run PostgreSQL on a server
// with fsync on). Same run, printed as ratios. SQLite always;
// PostgreSQL as well when TRAMONTA_TEST_PG holds a connection text.

#include "ComunBench.h"
#include "core/Busqueda.h"
#include "import/CadenixTablas.h"
#include "import/eiac/CadenixEiac.h"
#include "platform/db/BulkWriter.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <pugixml.hpp>

namespace {

constexpr int kCompania = 12;

using bench::falla;
using bench::Insercion;
using bench::Preparada;

// Every other policy insures a car and pays from an account; the others a home.
void escribeFicheros(const QString &polizas, const QString &recibos, int n)
{
    QByteArray p = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProcesosEIAC><Objetos>\n";
    QByteArray r = p;
    for (int i = 1; i <= n; ++i) {
        const QString num = QStringLiteral("E%1").arg(i, 7, 10, QLatin1Char('0'));
        const bool coche = i % 2 == 0;
        const QString riesgo =
            coche ? QStringLiteral("<RiesgoAutos><Vehiculo><Matricula>%1BCD</Matricula><Marca>"
                                   "Seat</Marca><Modelo>Ibiza</Modelo><ClaseVehiculo>TU"
                                   "</ClaseVehiculo><Valor>12000.00</Valor></Vehiculo>"
                                   "</RiesgoAutos>")
                        .arg(i)
                  : QStringLiteral("<RiesgoHogar><ClaseInmueble>PI</ClaseInmueble>"
                                   "<SituacionRiesgo><ClaseVia>CL</ClaseVia><NombreVia>Mayor"
                                   "</NombreVia><OtrosDatosVia>%1</OtrosDatosVia><CodigoPostal>"
                                   "28001</CodigoPostal><Provincia>28</Provincia><Poblacion>"
                                   "Madrid</Poblacion></SituacionRiesgo></RiesgoHogar>")
                        .arg(i);
        const QString cuenta =
            coche ? QStringLiteral("<GestionCobro><ClaseGestion>MB</ClaseGestion><DatosFormaPago>"
                                   "<DatosCuentaCorriente><IBAN>ES%1</IBAN><Entidad>2100"
                                   "</Entidad></DatosCuentaCorriente></DatosFormaPago>"
                                   "</GestionCobro>")
                        .arg(i, 22, 10, QLatin1Char('0'))
                  : QString();
        p += QStringLiteral(
                 "<Poliza><DatosPoliza><IdPoliza>%1</IdPoliza><DatosRamo><RamoEntidad>%2"
                 "</RamoEntidad><ModalidadRamo>01</ModalidadRamo><DescripcionRamo>Ramo"
                 "</DescripcionRamo><RamoDGS>241</RamoDGS></DatosRamo></DatosPoliza>%3"
                 "<SituacionPoliza>VI</SituacionPoliza><FraccionPago>AN</FraccionPago><Fechas>"
                 "<FechaEfectoInicial>2025-01-01</FechaEfectoInicial><FechaEfectoActual>"
                 "2025-01-01</FechaEfectoActual><FechaVencimiento>2026-01-01</FechaVencimiento>"
                 "</Fechas><Tomador><PersonaFisica><IdPersona>%4X</IdPersona><Apellido1>García"
                 "</Apellido1><Apellido2>Pérez</Apellido2><Nombre>Ana</Nombre><Sexo>MU</Sexo>"
                 "<FechaNacimiento>1980-01-02</FechaNacimiento><Domicilio><ClaseVia>CL"
                 "</ClaseVia><NombreVia>Sol</NombreVia><CodigoPostal>28001</CodigoPostal>"
                 "<Provincia>28</Provincia><Poblacion>Madrid</Poblacion></Domicilio>"
                 "</PersonaFisica></Tomador><DatosRiesgos><Riesgo><IdRiesgo>%1</IdRiesgo>%5"
                 "<DatosCoberturas><C><DescripcionCobertura>Básica</DescripcionCobertura>"
                 "<CapitalAsegurado>60000.00</CapitalAsegurado><FechaInicio>2025-01-01"
                 "</FechaInicio></C><C><DescripcionCobertura>Robo</DescripcionCobertura>"
                 "<FechaInicio>2025-01-01</FechaInicio></C></DatosCoberturas></Riesgo>"
                 "</DatosRiesgos><DatosImportes><Importes><PrimaNeta>300.00</PrimaNeta>"
                 "<PrimaTotal>330.00</PrimaTotal></Importes></DatosImportes></Poliza>\n")
                 .arg(num, coche ? QStringLiteral("A") : QStringLiteral("H"), cuenta)
                 .arg(i, 8, 10, QLatin1Char('0'))
                 .arg(riesgo)
                 .toUtf8();
        r += QStringLiteral(
                 "<Recibo><DatosPoliza><IdPoliza>%1</IdPoliza></DatosPoliza><DatosRecibo>"
                 "<IdRecibo>R%2</IdRecibo><ClaseRecibo>CA</ClaseRecibo><Fechas>"
                 "<FechaEfectoActual>2026-01-01</FechaEfectoActual><FechaVencimiento>2027-01-01"
                 "</FechaVencimiento></Fechas><SituacionRecibo>PE</SituacionRecibo>"
                 "<DatosImportes><Importes><PrimaNeta>300.00</PrimaNeta><PrimaTotal>330.00"
                 "</PrimaTotal><DatosCargos><G><ClaseCargo>CO</ClaseCargo><Importe>3.00"
                 "</Importe></G><G><ClaseCargo>IP</ClaseCargo><Importe>27.00</Importe></G>"
                 "</DatosCargos></Importes></DatosImportes><DatosComisiones><C><ClaseComision>"
                 "ME</ClaseComision><ComisionBruta>45.00</ComisionBruta><ComisionLiquida>38.25"
                 "</ComisionLiquida></C></DatosComisiones></DatosRecibo></Recibo>\n")
                 .arg(num)
                 .arg(i)
                 .toUtf8();
    }
    p += "</Objetos></ProcesosEIAC>\n";
    r += "</Objetos></ProcesosEIAC>\n";
    for (const auto &[ruta, texto] : {std::pair{polizas, p}, std::pair{recibos, r}}) {
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly))
            falla("No se puede escribir el fichero.");
        f.write(texto);
    }
}

struct Escrito
{
    db::ResultSet clientes, mandatos, objetos, polizas, garantias, recibos;
};

// The rows the import added (those after the `desde` rows the data directory held), taken
// out for the raw side to write again.
db::ResultSet tomaYVacia(db::Database &b, const QString &tabla, const QString &clave, int desde = 0)
{
    db::ResultSet rs = b.select(
        QStringLiteral("SELECT * FROM %1 WHERE %2 > %3 ORDER BY %2").arg(tabla, clave).arg(desde));
    b.exec(QStringLiteral("DELETE FROM %1 WHERE %2 > %3").arg(tabla, clave).arg(desde));
    return rs;
}

// A data directory of a large broker: that many policies, each with its client, already
// recorded. Measures what the import's first searches cost when they read the policies and
// clients whole (as they did), for the figures: they now look each number up by its index.
void yaGrabadas(db::Database &b, int existentes)
{
    {
        db::BulkWriter cli(
            b, QStringLiteral("Cliente"),
            {QStringLiteral("Codigo"), QStringLiteral("Nif"), QStringLiteral("Cliente")});
        db::BulkWriter pol(b, QStringLiteral("Poliza"),
                           {QStringLiteral("Codigo"), QStringLiteral("Poliza"),
                            QStringLiteral("Compania"), QStringLiteral("Tomador")});
        cli.setRowsPerStatement(200);
        pol.setRowsPerStatement(200);
        for (int i = 1; i <= existentes; ++i) {
            cli.add({i, QStringLiteral("Y%1").arg(i, 8, 10, QLatin1Char('0')),
                     QStringLiteral("Cliente anterior")});
            pol.add({i, QStringLiteral("A%1").arg(i, 9, 10, QLatin1Char('0')), kCompania, i});
        }
        cli.finish();
        pol.finish();
    }
    bench::Pico pico;
    QElapsedTimer t;
    t.start();
    QHash<QString, int> polizas, clientes;
    for (const auto &f : b.select(QStringLiteral("SELECT Codigo, Poliza FROM Poliza ORDER BY "
                                                 "Codigo"))
                             .rows)
        polizas.insert(f.value(1).toString().toUpper(), f.value(0).toInt());
    for (const auto &f : b.select(QStringLiteral("SELECT Codigo, Nif FROM Cliente ORDER BY "
                                                 "Codigo"))
                             .rows)
        clientes.insert(f.value(1).toString().toUpper(), f.value(0).toInt());
    std::printf("  %d policies and clients already recorded; reading them whole, as the first "
                "searches did: %.0f ms, %.0f MB\n",
                existentes, double(t.nsecsElapsed()) / 1e6, pico.mb());
}

const char *const kTablasEscritas[] = {"Cliente", "CliMan", "Patrimo", "Poliza", "PolGar",
                                       "Recibo"};

// Both sides start from the same directory: PostgreSQL's statistics and tables as the
// directory held before the import (the engine's side runs first, and its rows, taken out
// for the raw side, would otherwise leave it statistics of full tables and pages to reuse).
void aLaPar(db::Database &b)
{
    if (b.dialect() == db::Dialect::PostgreSQL)
        for (const char *t : kTablasEscritas)
            b.exec(QStringLiteral("VACUUM ANALYZE %1.%2").arg(b.schemaName(), QLatin1String(t)));
}

// Before the raw side over a directory that was empty: the tables the import wrote made
// again, as the engine's side had them. Emptied and analysed, PostgreSQL would keep the
// statistics of their columns taken while the engine filled them (an analysis of an empty
// table leaves them), and their indexes' pages: the raw side's look-ups would be planned once
// for the lot where the engine's were planned for each value until the server's statistics
// job came, and its inserts would reuse pages the engine had to add.
void vaciasComoNuevas(db::Database &b)
{
    if (b.dialect() != db::Dialect::PostgreSQL)
        return;
    for (const char *t : kTablasEscritas)
        b.exec(QStringLiteral("DROP TABLE %1.%2").arg(b.schemaName(), QLatin1String(t)));
    b.ensureSchema(db::Scope::Data);
    CreaIndicesBusqueda(b);
}

// The raw side's parts, in milliseconds.
struct Partes
{
    double polizas = 0;                         // the policies with their check
    double compruebaPolizas = 0, compruebaRecibos = 0; // each check alone
    QString servidorPolizas, servidorRecibos; // PostgreSQL: the server's statements and plans
};

// The same XML parsed and walked, the same keys looked up and the same rows written.
// Gives the whole time, and its parts in `partes`.
double crudo(db::Database &b, db::Database &tmp, const QString &fPolizas, const QString &fRecibos,
             const Escrito &e, Partes &partes)
{
    std::optional<bench::PlanesServidor> servidor(std::in_place, b);
    QElapsedTimer t;
    t.start();
    Preparada cliente(b, QStringLiteral("SELECT Codigo FROM Cliente WHERE Nif = ?"));
    Preparada mandato(b, QStringLiteral("SELECT IDClienteMandato FROM CliMan WHERE IDCliente = ?"));
    Preparada objeto(b, QStringLiteral("SELECT IDPatrimonio FROM Patrimo WHERE IDCliente = ?"));
    Preparada poliza(b, QStringLiteral("SELECT Codigo FROM Poliza WHERE Poliza = ?"));
    Preparada maxCli(b, QStringLiteral("SELECT MAX(Codigo) FROM Cliente"));
    Preparada maxMan(b, QStringLiteral("SELECT MAX(IDClienteMandato) FROM CliMan"));
    Preparada maxPat(b, QStringLiteral("SELECT MAX(IDPatrimonio) FROM Patrimo"));
    Preparada maxPol(b, QStringLiteral("SELECT MAX(Codigo) FROM Poliza"));
    Preparada maxRec(b, QStringLiteral("SELECT MAX(Codigo) FROM Recibo"));
    Preparada leePol(b, QStringLiteral("SELECT Codigo, ForPago, Compania, Ramo, Subagente, "
                                       "Proveedor, Inspector, Cobrador, Tomador, FecAlta FROM "
                                       "Poliza WHERE Codigo = ?"));
    // The policy's current receipt, every column the import refreshes.
    Preparada refresca(b, QStringLiteral("UPDATE Poliza SET RecCia = ?, EfeRecibo = ?, "
                                         "VtoRecibo = ?, Total = ?, Prima = ?, Comision = ?, "
                                         "Consorcio = ?, RecExt = ?, Impuesto = ?, ForPago = ? "
                                         "WHERE Codigo = ?"));
    Insercion insCli(b, QStringLiteral("Cliente"), e.clientes);
    Insercion insMan(b, QStringLiteral("CliMan"), e.mandatos);
    Insercion insPat(b, QStringLiteral("Patrimo"), e.objetos);
    Insercion insPol(b, QStringLiteral("Poliza"), e.polizas);
    Insercion insGar(b, QStringLiteral("PolGar"), e.garantias);
    Insercion insRec(b, QStringLiteral("Recibo"), e.recibos);
    // The check passes' reads: each number by its end, through the index on the end of the
    // insurer's numbers (a policy already there, a receipt's policy, a receipt already there).
    const QString finPol = FinalBusqueda(b.dialect(), QStringLiteral("Poliza"));
    const QString finRec = FinalBusqueda(b.dialect(), QStringLiteral("RecCia"));
    Preparada hayPoliza(b, QStringLiteral("SELECT 1 FROM Poliza WHERE Compania = ? AND %1 >= ? "
                                          "AND %1 < ? ORDER BY %1 LIMIT 1")
                               .arg(finPol));
    Preparada polizaDelRecibo(b, QStringLiteral("SELECT Codigo, Sit FROM Poliza WHERE Compania "
                                                "= ? AND %1 >= ? AND %1 < ? ORDER BY %1 LIMIT 2")
                                     .arg(finPol));
    Preparada hayRecibo(b, QStringLiteral("SELECT 1 FROM Recibo WHERE Compania = ? AND %1 >= ? "
                                          "AND %1 < ? ORDER BY %1 LIMIT 1")
                               .arg(finRec));
    // A number's end as the index keeps it: reversed, and the range of what starts so.
    auto porFinal = [](const QString &numero) -> QVector<QVariant> {
        QString r = numero;
        std::reverse(r.begin(), r.end());
        QString hasta = r;
        hasta.back() = QChar(hasta.back().unicode() + 1);
        return {kCompania, r, hasta};
    };
    QSqlDatabase c = b.connection();
    // Each document in its own savepoint, as the engine keeps it (one that fails is rolled
    // back alone and the page's others stay).
    QSqlQuery documento(c);
    // PostgreSQL: the plans made again as the tables grow, every 500 documents (the engine's
    // connection does it as the tables it writes grow).
    int documentos = 0;
    auto abre = [&] {
        if (b.dialect() == db::Dialect::PostgreSQL && documentos++ % 500 == 0)
            documento.exec(QStringLiteral("DISCARD PLANS"));
        documento.exec(QStringLiteral("SAVEPOINT documento"));
    };
    auto cierra = [&] { documento.exec(QStringLiteral("RELEASE SAVEPOINT documento")); };

    // Policies: the document, its work rows, then each policy with its rows.
    auto texto = [](pugi::xml_node n, std::initializer_list<const char *> ruta) {
        for (const char *c : ruta)
            n = n.child(c);
        return QString::fromUtf8(n.child_value());
    };
    QElapsedTimer comprueba;
    comprueba.start();
    pugi::xml_document doc;
    if (!doc.load_file(qPrintable(fPolizas)))
        falla("XML");
    const pugi::xml_node objetos = doc.document_element().child("Objetos");
    RecreaTablaCadenix(tmp, TCadenixEiac::TablaPolizas());
    // SQLite: the checks read the directory in transactions of a page of objects, as the
    // engine does (outside one, each statement takes the lock and looks at the file again).
    auto lecturas = [&] {
        return b.dialect() == db::Dialect::SQLite ? std::optional<bench::PaginaCruda>(c)
                                                  : std::nullopt;
    };
    {
        db::BulkWriter w(tmp, kTablaCadenixPoliza,
                         {QStringLiteral("Correcto"), QStringLiteral("PolCia")});
        std::optional<bench::PaginaCruda> lee = lecturas();
        for (pugi::xml_node p = objetos.first_child(); p; p = p.next_sibling()) {
            const QString numero = texto(p, {"DatosPoliza", "IdPoliza"});
            hayPoliza.fila(b, porFinal(numero));
            hayPoliza.q.next();
            w.add({true, numero});
            if (lee)
                lee->siguiente();
        }
        lee.reset();
        w.finish();
    }
    partes.compruebaPolizas = double(comprueba.nsecsElapsed()) / 1e6;
    // The products, guarantees and their pairs the import searches, read once as it reads
    // them at its first search, and looked up in memory for each policy.
    QHash<QString, int> productos, garantias;
    QSet<QString> pares;
    for (const auto &f : b.select(QStringLiteral("SELECT Codigo, CodRCia FROM Ramo")).rows)
        productos.insert(f.value(1).toString(), f.value(0).toInt());
    for (const auto &f : b.select(QStringLiteral("SELECT Codigo, Garantia FROM Garantia")).rows)
        garantias.insert(f.value(1).toString(), f.value(0).toInt());
    for (const auto &f : b.select(QStringLiteral("SELECT Ramo, Garantia FROM RamGar")).rows)
        pares.insert(f.value(0).toString() + QLatin1Char('/') + f.value(1).toString());
    int iMan = 0, iGar = 0, k = 0;
    std::optional<bench::PaginaCruda> pagina(std::in_place, c);
    const int cManCli = e.mandatos.columnIndex(QStringLiteral("IDCliente"));
    for (pugi::xml_node p = objetos.first_child(); p; p = p.next_sibling(), ++k) {
        const QString nif = texto(p, {"Tomador", "PersonaFisica", "IdPersona"});
        const QString numero = texto(p, {"DatosPoliza", "IdPoliza"});
        const int producto =
            productos.value(texto(p, {"DatosPoliza", "DatosRamo", "RamoEntidad"}) +
                            texto(p, {"DatosPoliza", "DatosRamo", "ModalidadRamo"}));
        for (pugi::xml_node r = p.child("DatosRiesgos").first_child(); r; r = r.next_sibling())
            for (pugi::xml_node cob = r.child("DatosCoberturas").first_child(); cob;
                 cob = cob.next_sibling()) {
                const int g = garantias.value(texto(cob, {"DescripcionCobertura"}));
                const bool par = pares.contains(QString::number(producto) + QLatin1Char('/') +
                                                QString::number(g));
                Q_UNUSED(par);
            }
        const auto &cr = e.clientes.rows[k];
        abre();
        cliente.fila(b, {nif});
        cliente.q.next();
        maxCli.fila(b, {});
        maxCli.q.next();
        insCli.fila(b, cr);
        if (iMan < int(e.mandatos.rows.size()) &&
            e.mandatos.rows[iMan][cManCli].toInt() == cr[0].toInt()) {
            mandato.fila(b, {cr[0]});
            mandato.q.next();
            maxMan.fila(b, {});
            maxMan.q.next();
            insMan.fila(b, e.mandatos.rows[iMan++]);
        }
        objeto.fila(b, {cr[0]});
        objeto.q.next();
        maxPat.fila(b, {});
        maxPat.q.next();
        insPat.fila(b, e.objetos.rows[k]);
        poliza.fila(b, {numero});
        poliza.q.next();
        maxPol.fila(b, {});
        maxPol.q.next();
        insPol.fila(b, e.polizas.rows[k]);
        for (int g = 0; g < 2; ++g)
            insGar.fila(b, e.garantias.rows[iGar++]);
        cierra();
        pagina->siguiente();
    }
    pagina.reset();
    partes.polizas = double(t.nsecsElapsed()) / 1e6;
    partes.servidorPolizas = servidor->texto();
    servidor.emplace(b);

    // Receipts: the document, the work rows, then each receipt with its policy refresh.
    comprueba.restart();
    if (!doc.load_file(qPrintable(fRecibos)))
        falla("XML");
    const pugi::xml_node recibos = doc.document_element().child("Objetos");
    RecreaTablaCadenix(tmp, TCadenixEiac::TablaRecibos());
    {
        db::BulkWriter w(
            tmp, kTablaCadenixRecibo,
            {QStringLiteral("IDPoliza"), QStringLiteral("PolCia"), QStringLiteral("RecCia")});
        int i = 0;
        std::optional<bench::PaginaCruda> lee = lecturas();
        for (pugi::xml_node r = recibos.first_child(); r; r = r.next_sibling(), ++i) {
            const QString numero = texto(r, {"DatosRecibo", "IdRecibo"});
            polizaDelRecibo.fila(b, porFinal(texto(r, {"DatosPoliza", "IdPoliza"})));
            polizaDelRecibo.q.next();
            const QVariant codigo = polizaDelRecibo.q.value(0);
            hayRecibo.fila(b, porFinal(numero));
            hayRecibo.q.next();
            w.add({codigo, texto(r, {"DatosPoliza", "IdPoliza"}), numero});
            if (lee)
                lee->siguiente();
        }
        lee.reset();
        w.finish();
    }
    partes.compruebaRecibos = double(comprueba.nsecsElapsed()) / 1e6;
    // What the receipt import reads once per pass: each receipt's policy from the work rows,
    // the insurer's retention, the sub-agent's rates and the product's commission group.
    QHash<QString, int> porRecibo;
    for (const auto &f :
         tmp.select(QStringLiteral("SELECT RecCia, IDPoliza FROM %1").arg(kTablaCadenixRecibo))
             .rows)
        if (!porRecibo.contains(f.value(0).toString()))
            porRecibo.insert(f.value(0).toString(), f.value(1).toInt());
    b.scalar(QStringLiteral("SELECT Retencion FROM Compania WHERE Codigo = :c"),
             {{QStringLiteral(":c"), kCompania}});
    b.select(QStringLiteral("SELECT Comision, GruCom, Ret, ComisionPro, ComisionCar FROM Subagent "
                            "WHERE Codigo = 1"));
    QSet<QString> grupos;
    k = 0;
    documentos = 0;
    pagina.emplace(c);
    for (pugi::xml_node r = recibos.first_child(); r; r = r.next_sibling(), ++k) {
        const QVariant codigo = porRecibo.value(texto(r, {"DatosRecibo", "IdRecibo"}));
        abre();
        leePol.fila(b, {codigo});
        leePol.q.next();
        const QString ramo = leePol.q.value(3).toString();
        if (!grupos.contains(ramo)) {
            grupos.insert(ramo);
            b.select(QStringLiteral("SELECT PNCT, A1, A2, A3, A4, A5, A6, A7, A8, ComCob, MaxCob, "
                                    "MinCob FROM RamCom WHERE Ramo = :r AND GruCom = 0 ORDER BY "
                                    "Codigo"),
                     {{QStringLiteral(":r"), ramo}});
        }
        refresca.fila(b, {texto(r, {"DatosRecibo", "IdRecibo"}), QDate(2026, 1, 1),
                          QDate(2027, 1, 1), 330.0, 300.0, 45.0, 3.0, 27.0, 0.0,
                          QStringLiteral("A"), codigo});
        maxRec.fila(b, {});
        maxRec.q.next();
        insRec.fila(b, e.recibos.rows[k]);
        cierra();
        pagina->siguiente();
    }
    pagina.reset();
    const double total = double(t.nsecsElapsed()) / 1e6;
    partes.servidorRecibos = servidor->texto();
    return total;
}

void mide(const char *nombre, db::Database &b, db::Database &tmp, const QString &carpeta, int n,
          int existentes)
{
    b.ensureSchema(db::Scope::Data);
    CreaIndicesBusqueda(b); // as a data directory has them
    b.exec(QStringLiteral("INSERT INTO Compania (Codigo, Compania, Retencion) VALUES (:c, "
                          "'Aseguradora', 15)"),
           {{QStringLiteral(":c"), kCompania}});
    b.exec(QStringLiteral("INSERT INTO Subagent (Codigo, Comision, ComisionPro, ComisionCar, Ret) "
                          "VALUES (1, 'F', 10, 5, 15)"));
    const QString fPolizas = QDir(carpeta).filePath(QStringLiteral("polizas.xml"));
    const QString fRecibos = QDir(carpeta).filePath(QStringLiteral("recibos.xml"));
    escribeFicheros(fPolizas, fRecibos, n);
    std::printf("%s:\n", nombre);
    if (existentes > 0)
        yaGrabadas(b, existentes);
    aLaPar(b);

    QElapsedTimer t;
    t.start();
    auto lector = [&] {
        auto l = std::make_unique<TCadenixEiac>();
        l->Entorno.base = &b;
        l->Entorno.tmp = &tmp;
        l->Entorno.codigoMediador = 1;
        return l;
    };
    const QString cia = QString::number(kCompania);
    // Each pass's own peak over the memory it started with (the file is read one object at a
    // time: each stays flat as the file grows); the whole run's, over the memory at its start.
    double fases[4], picos[4], picoMotor = 0;
    const bench::Pico total; // gives freed memory back first
    const double inicio = bench::memoriaMb("VmRSS");
    auto fase = [&](int i, const std::function<void()> &f) {
        bench::Pico p;
        const double antes = bench::memoriaMb("VmRSS");
        QElapsedTimer tf;
        tf.start();
        f();
        fases[i] = double(tf.nsecsElapsed()) / 1e6;
        picos[i] = p.mb();
        picoMotor = std::max(picoMotor, antes + picos[i] - inicio);
    };
    auto importaPolizas = lector();
    auto importaRecibos = lector();
    std::optional<bench::PlanesServidor> servidor(std::in_place, b);
    fase(0, [&] { lector()->ComprobarPolizas(fPolizas, cia); });
    fase(1, [&] { importaPolizas->ImportarPolizas(fPolizas, cia, QDate(2025, 3, 1)); });
    const QString servidorPolizas = servidor->texto();
    servidor.emplace(b);
    fase(2, [&] { lector()->ComprobarRecibos(fRecibos, cia); });
    fase(3, [&] { importaRecibos->ImportarRecibos(fRecibos, cia, QDate(2026, 1, 1)); });
    const QString servidorRecibos = servidor->texto();
    const double eiac = double(t.nsecsElapsed()) / 1e6;
    if (importaPolizas->Importados != n || importaRecibos->Importados != n)
        falla("No todo se importó.");

    Escrito e;
    e.clientes = tomaYVacia(b, QStringLiteral("Cliente"), QStringLiteral("Codigo"), existentes);
    e.mandatos = tomaYVacia(b, QStringLiteral("CliMan"), QStringLiteral("IDClienteMandato"));
    e.objetos = tomaYVacia(b, QStringLiteral("Patrimo"), QStringLiteral("IDPatrimonio"));
    e.polizas = tomaYVacia(b, QStringLiteral("Poliza"), QStringLiteral("Codigo"), existentes);
    e.garantias = tomaYVacia(b, QStringLiteral("PolGar"), QStringLiteral("Codigo"));
    e.recibos = tomaYVacia(b, QStringLiteral("Recibo"), QStringLiteral("Codigo"));
    if (int(e.clientes.rows.size()) != n || int(e.objetos.rows.size()) != n)
        falla("Filas inesperadas.");
    if (existentes == 0)
        vaciasComoNuevas(b);
    aLaPar(b);
    Partes partes;
    const double raw = crudo(b, tmp, fPolizas, fRecibos, e, partes);
    std::printf("  %d policies, %d receipts\n  raw %.0f ms, EIAC %.0f ms, ratio %.2fx\n"
                "  (checks %.0f and %.0f ms, policy import %.0f ms, receipt import %.0f ms;\n"
                "  raw: policies with their check %.0f ms, receipts with theirs %.0f ms;\n"
                "  policies with their check %.2fx, receipts with theirs %.2fx;\n"
                "  checks alone: raw %.0f and %.0f ms, %.2fx and %.2fx)\n"
                "  EIAC peak memory %.0f MB (each pass's own: checks %.0f and %.0f MB, policy "
                "import %.0f MB, receipt import %.0f MB); durability: %s\n",
                n, n, raw, eiac, eiac / raw, fases[0], fases[2], fases[1], fases[3],
                partes.polizas, raw - partes.polizas, (fases[0] + fases[1]) / partes.polizas,
                (fases[2] + fases[3]) / (raw - partes.polizas), partes.compruebaPolizas,
                partes.compruebaRecibos, fases[0] / partes.compruebaPolizas,
                fases[2] / partes.compruebaRecibos, picoMotor, picos[0], picos[2], picos[1],
                picos[3], qPrintable(bench::durabilidad(b)));
    if (!servidorPolizas.isEmpty())
        std::printf("  server, policies with their check: EIAC %s; raw %s\n"
                    "  server, receipts with their check: EIAC %s; raw %s\n",
                    qPrintable(servidorPolizas), qPrintable(partes.servidorPolizas),
                    qPrintable(servidorRecibos), qPrintable(partes.servidorRecibos));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen"); // the passes show the hourglass
    QApplication app(argc, argv);
    const int n = bench::filas(20000);
    // TRAMONTA_BENCH_EXISTENTES: policies (with their clients) the data directory holds before.
    const int existentes = qEnvironmentVariableIntValue("TRAMONTA_BENCH_EXISTENTES");
    QTemporaryDir dir;
    const QString datos = QDir(dir.path()).filePath(QStringLiteral("Datos"));
    const QString privado = QDir(dir.path()).filePath(QStringLiteral("Privado"));
    QDir().mkpath(datos);
    QDir().mkpath(privado);
    db::Database tmp(QStringLiteral("DBTMP"));
    tmp.open(db::Location::scratch(privado));
    tmp.ensureSchema(db::Scope::Private);
    {
        db::Database lite(QStringLiteral("DBSEG"));
        lite.open(db::Location::sqlite(datos));
        mide("SQLite", lite, tmp, dir.path(), n, existentes);
    }
    const QString pgConn = QString::fromLocal8Bit(qgetenv("TRAMONTA_TEST_PG"));
    if (!pgConn.isEmpty()) {
        const QString esquema =
            QStringLiteral("bench%1datos")
                .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
        db::Database pg(QStringLiteral("DBSEG"));
        pg.open(db::Location::postgres(pgConn, esquema));
        mide("PostgreSQL", pg, tmp, dir.path(), n, existentes);
        pg.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(esquema));
    }
    return 0;
}

/*
 * Rebuilds the indexes table by table from two fixed lists, one for the data and one repeated for
 * each year's books. Ejecuta counts the entries to size the bars, passes the data tables through
 * procesa, makes the search indexes again, and only then reads Empresa to open and process each
 * year. Without compaction, the data and each year have a transaction of their own, so a failure
 * undoes only the database being worked on. Progress leaves through optional callbacks called on
 * the same thread, and m_enCurso keeps the section where an exception stopped the run.
 */
#include "RegeneraIndices.h"

#include "core/Busqueda.h"
#include "core/Ejercicio.h"
#include "platform/db/Catalog.h"
#include "platform/db/Database.h"

#include <optional>

// Ejecuta derives the bar maxima and the total from this list, so a new line needs no other count
// changed. The first line matters: it is the one passed as primera, and on SQLite the file is
// compacted only if the catalog has that table.
const std::vector<TRegeneraIndices::Entrada> &TRegeneraIndices::EntradasGenerales()
{
    static const std::vector<Entrada> e = {
        {Generales, "Proveedores de seguros", "Proveedo"},
        {Generales, "Clientes", "Cliente"},
        {Generales, "Clientes - Patrimonios", "Patrimo"},
        {Generales, "Clientes - Mandatos", "CliMan"},
        {Generales, "Compañías", "Compania"},
        {Generales, nullptr, "CiaCon"},
        {Generales, "Productos y comisiones", "Ramo"},
        {Generales, nullptr, "RamGar"},
        {Generales, nullptr, "RamPri"},
        {Generales, nullptr, "nbm"},
        {Generales, "Tabs de comisiones", "RamCom"},
        {Generales, "Sub/agentes y cobradores", "Subagent"},
        {Generales, "Inspectores", "tblInspector"},
        {Generales, "Peritos", "Perito"},
        {Generales, "Talleres y empresas de mantenimiento", "Taller"},
        {Generales, "Poblaciones", "Poblacio"},
        {Generales, "Provincias", "Provinci"},
        {Generales, "Países", "tblPais"},
        {Generales, "Idiomas", "tblIdioma"},
        {Generales, "Provfesiones o actividades", "Profesio"},
        {Generales, "Entidades y sucursales bancarias", "Entidad"},
        {Generales, nullptr, "Sucursal"},
        {Generales, "Ramos", "Grupo"},
        {Generales, nullptr, "GruGar"},
        {Generales, "Ramos DGS", "tblRamoDGS"},
        {Generales, "Motivos anulación pólizas/recibos", "Motivo"},
        {Generales, "Claves siniestros", "Sincla"},
        {Generales, "Garantías", "Garantia"},
        {Generales, "Primas", "Prima"},
        {Generales, "Usos de riesgos", "Usorie"},
        {Generales, "Clases de riesgos", "Clarie"},
        {Generales, "Formas de pago", "Pago"},
        {Polizas, "Propuestas y pólizas", "Poliza"},
        {Polizas, "Propuestas y pólizas / Primas", "PolPri"},
        {Polizas, "Propuestas y pólizas / Garantías", "PolGar"},
        {Polizas, "Propuestas y pólizas / Apéndices", "PolApe"},
        {Polizas, "Propuestas y pólizas / Asegurados", "PolAse"},
        {Polizas, "Propuestas y pólizas / Riesgos", "PolRie"},
        {Polizas, "Propuestas y pólizas / Anualidades", "tblPolizaAnual"},
        {Polizas, "Propuestas y pólizas / Filtros o consultas", "PolFil"},
        {Polizas, nullptr, "PolFilDe"},
        {Polizas, "Propuestas y pólizas / Vínculos", "PolVin"},
        {Polizas, nullptr, "PolVinD"},
        {Recibos, "Recibos", "Recibo"},
        {Recibos, "Recibos / Primas", "RecPri"},
        {Recibos, "Recibos / Filtro", "RecFil"},
        {Recibos, nullptr, "RecFilDe"},
        {Recibos, "Recibos banco norma CSB 19", "RecBan"},
        {Recibos, nullptr, "RecBanD"},
        {Recibos, "Facturación recibos sub/agente y cobrador", "RecFac"},
        {Recibos, nullptr, "RecFacD"},
        {Siniestros, "Siniestros", "Siniestr"},
        {Siniestros, "Siniestros / Contrarios", "SinCon"},
        {Siniestros, "Siniestros / Pagos", "SinPag"},
        {Siniestros, "Siniestros / Filtros y consultas", "SinFil"},
        {Siniestros, nullptr, "SinFilDe"},
        {Mediador, "Liquidaciones compañías", "CiaLiq"},
        {Mediador, nullptr, "CiaLiqCo"},
        {Mediador, nullptr, "CiaLiqAn"},
        {Mediador, nullptr, "CiaLiqRb"},
        {Mediador, nullptr, "CiaLiqTe"},
        {Mediador, "Liquidaciones sub/agentes y cobradores", "SubLiq"},
        {Mediador, nullptr, "SubLiqCo"},
        {Mediador, nullptr, "SubLiqAn"},
        {Mediador, nullptr, "SubLiqRb"},
        {Mediador, nullptr, "SubLiqTe"},
        {Mediador, "Liquidaciones proveedores", "ProLiq"},
        {Mediador, nullptr, "ProLiqCo"},
        {Mediador, nullptr, "ProLiqAn"},
        {Mediador, nullptr, "ProLiqRb"},
        {Mediador, nullptr, "ProLiqTe"},
        {Mediador, "Entregas a cuenta", "Entrega"},
        {Mediador, "Anticipos", "Anticipo"},
        {Mediador, "Correspondencia", "Correspo"},
        {Mediador, nullptr, "CorDet"},
        {Mediador, "Registro comunicaciones", "RegCom"},
        {Mediador, nullptr, "RegComD"},
        {Mediador, "Avisos de cobro", "AviCob"},
        {Mediador, nullptr, "AviCobDe"},
        {Mediador, "Dietario", "Dietario"},
        {Mediador, nullptr, "DieCue"},
        {Mediador, "Tareas", "tblTarea"},
        {Mediador, "Contactos", "tblContacto"},
        {Mediador, "Usuarios", "Usuario"},
        {Mediador, nullptr, "Acceso"},
        {Mediador, nullptr, "Permiso"},
        {Mediador, "Mensajes predefinidos", "MenPredefinido"},
        {Mediador, "Empresas / Ejercicios contables", "Empresa"},
        {Mediador, "Balances de situación", "Sit"},
        {Mediador, nullptr, "Situa"},
        {Mediador, "Balances de pérdidas y ganancias", "pg"},
        {Mediador, nullptr, "PerGan"},
        {Mediador, "ARCHIVEX / Documentos", "tblDocumento"},
        {Mediador, "ARCHIVEX / Enlace", "tblDocumentoEnlace"},
        {Mediador, "ARCHIVEX / Clasificación", "tblDocumentoClase"},
    };
    return e;
}

// These texts are suffixes with a leading space: " cuentas" becomes "Ejercicio 2023 cuentas" for
// the year 2023. The whole list is run once per row of Empresa.
const std::vector<TRegeneraIndices::Entrada> &TRegeneraIndices::EntradasEjercicio()
{
    static const std::vector<Entrada> e = {
        {Contabilidad, " cuentas", "Cuenta"},
        {Contabilidad, " asientos", "Asi"},
        {Contabilidad, nullptr, "Asiento"},
        {Contabilidad, " facturas", "Factura"},
        {Contabilidad, " vencimientos", "ConVto"},
        {Contabilidad, " proyectos", "ConPry"},
        {Contabilidad, " departamentos", "ConDpt"},
        {Contabilidad, " asientos predefinidos", "AsiPre"},
        {Contabilidad, nullptr, "AsiPreD"},
    };
    return e;
}

// Only a reference is kept, so the database must outlive this object.
TRegeneraIndices::TRegeneraIndices(db::Database &base) : m_base(base) {}

void TRegeneraIndices::Ejecuta()
{
    // The counters start again here, so the same object can be run more than once.
    m_enCurso = NumGrupos;
    m_hechas = 0;
    m_total = 0;
    for (int g = 0; g < NumGrupos; ++g) {
        m_posicion[g] = 0;
        m_maximo[g] = 0;
    }
    for (const Entrada &e : EntradasGenerales())
        ++m_maximo[e.grupo];
    // Contabilidad is still 0 at this point, because the number of years is not read until the
    // data tables are done. Its bar is announced as 0 of 0, and the total covers the 95 data
    // entries alone.
    for (int g = 0; g < NumGrupos; ++g) {
        m_total += m_maximo[g];
        if (Barra)
            Barra(Grupo(g), 0, m_maximo[g]);
    }
    if (Contador)
        Contador(0, m_total);

    // Without compaction (which runs outside transactions) a database's tables are rebuilt
    // in one transaction: a failure leaves its indexes as they were.
    bool primera = true;
    {
        // Left empty when compacting; tables finished before a failure then keep their new
        // indexes. Otherwise it covers the search indexes below as well, so a failure there also
        // undoes the table rebuilds.
        std::optional<db::Transaction> t;
        if (!Compactar)
            t.emplace(m_base);
        for (const Entrada &e : EntradasGenerales()) {
            procesa(m_base, e, e.texto ? QString::fromUtf8(e.texto) : QString(), primera);
            primera = false;
        }
        // What follows belongs to no section's bar.
        m_enCurso = NumGrupos;
        // Rebuilding a table drops every index it has, those of the number searches too.
        CreaIndicesBusqueda(m_base);
        // And those of the word searches (on SQLite, triggers a rebuilt table lost).
        Aviso = CreaIndicesPalabras(m_base, [this](const QString &tabla) {
            if (Texto)
                Texto(QStringLiteral("Índice de búsqueda por palabras de ") + tabla);
        });
        // Committed before any year is opened, so a failure in the books does not undo the work on
        // the data.
        if (t)
            t->commit();
    }

    const db::ResultSet anios =
        m_base.select(QStringLiteral("SELECT Codigo, Ejercicio FROM Empresa ORDER BY Codigo"));
    // With no years the run ends normally: m_enCurso is already NumGrupos and the Contabilidad bar
    // stays at 0 of 0.
    if (anios.rows.isEmpty())
        return;
    const int porAnio = int(EntradasEjercicio().size());
    // Three years give 9 x 3 = 27 entries, and the total grows from 95 to 122. Contador reports
    // the new total with the next table done.
    m_maximo[Contabilidad] = porAnio * int(anios.rows.size());
    m_total += m_maximo[Contabilidad];
    if (Barra)
        Barra(Contabilidad, 0, m_maximo[Contabilidad]);
    m_enCurso = Contabilidad; // opening a year's books is part of it
    for (const auto &fila : anios.rows) {
        const int codigo = fila[0].toInt();
        const int anio = fila[1].toInt();
        db::Database libros(QStringLiteral("DBINDICEEJ"));
        // The last argument is true when the row's code differs from its year: code 2023 for year
        // 2023 passes false, code 7 for year 2023 passes true.
        libros.open(UbicacionEjercicio(m_base.location(), anio, codigo != anio));
        bool primeraDelAnio = true;
        // Declared after libros so that it is destroyed first: on an exception the transaction
        // ends while its database still exists. Years already committed stay rebuilt.
        std::optional<db::Transaction> t;
        if (!Compactar)
            t.emplace(libros);
        for (const Entrada &e : EntradasEjercicio()) {
            procesa(libros, e,
                    e.texto
                        ? QStringLiteral("Ejercicio %1%2").arg(anio).arg(QString::fromUtf8(e.texto))
                        : QString(),
                    primeraDelAnio);
            primeraDelAnio = false;
        }
        if (t)
            t->commit();
    }
    // Reached only when nothing was thrown; after an exception the value set by the failing step
    // remains for EnCurso().
    m_enCurso = NumGrupos;
}

void TRegeneraIndices::procesa(db::Database &base, const Entrada &e, const QString &texto,
                               bool primera)
{
    // Set before any work that can throw, while the counters move only at the end, so a failing
    // table is named by its section and not counted as done.
    m_enCurso = e.grupo;
    if (!texto.isEmpty() && Texto)
        Texto(texto);
    // A table the program does not keep has nothing to rebuild.
    if (const db::TableDef *def = db::Catalog::instance().find(QString::fromLatin1(e.tabla))) {
        // SQLite compacts a whole file at once: once per database is enough.
        if (Compactar && (base.dialect() == db::Dialect::PostgreSQL || primera)) {
            if (Compactando)
                Compactando(true);
            // The destructor reports the end of the compaction even when compact() throws, and
            // before the indexes are rebuilt. As it may run during an exception, the callback must
            // not throw: that would end the program.
            struct Fin
            {
                const std::function<void(bool)> &f;
                ~Fin()
                {
                    if (f)
                        f(false);
                }
            } fin{Compactando};
            base.compact(def->name);
        }
        base.rebuildIndexes(*def);
    }
    // Entries the catalog lacks count too, because the maxima were taken from the lists.
    // Siniestros, with 5 entries, reaches 5 of 5 even if one of them was skipped.
    ++m_posicion[e.grupo];
    if (Barra)
        Barra(e.grupo, m_posicion[e.grupo], m_maximo[e.grupo]);
    ++m_hechas;
    if (Contador)
        Contador(m_hechas, m_total);
}

#include "PlanContable.h"

#include "platform/db/Catalog.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Seed.h"

#include <QFile>
#include <QStringList>
#include <algorithm>

const std::vector<PlanContable> &PlanesContables()
{
    static const std::vector<PlanContable> planes = {
        {1, QStringLiteral("tblCuenta1990"), QStringLiteral(":/charts/pgc1990.csv")},
        {2, QStringLiteral("tblCuenta2008"), QStringLiteral(":/charts/pgc2008.csv")},
        {3, QStringLiteral("tblCuenta2008P"), QStringLiteral(":/charts/pgc2008p.csv")},
    };
    return planes;
}

namespace {

struct Cuenta
{
    QString cuenta;
    QString titulo;
    bool aux = false;
};

// Reads the whole file first, so that a bad line writes nothing.
std::vector<Cuenta> leePlan(const QString &recurso)
{
    QFile f(recurso);
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("No se ha encontrado el plan contable %1.").arg(recurso));
    const QStringList lineas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));

    auto malformada = [&recurso](int n) {
        return db::Error(
            QStringLiteral("Plan contable %1: línea %2 incorrecta.").arg(recurso).arg(n));
    };
    std::vector<Cuenta> cuentas;
    bool cabecera = true;
    for (int i = 0; i < lineas.size(); ++i) {
        const QString linea = lineas[i].trimmed();
        if (linea.isEmpty() || linea.startsWith(QLatin1Char('#')))
            continue;
        const QStringList campos = linea.split(QLatin1Char(';'));
        if (cabecera) {
            if (campos != QStringList{"Cuenta", "Titulo", "Aux"})
                throw malformada(i + 1);
            cabecera = false;
            continue;
        }
        if (campos.size() != 3)
            throw malformada(i + 1);
        Cuenta c{campos[0].trimmed(), campos[1].trimmed(), campos[2].trimmed() == "1"};
        bool digitos = !c.cuenta.isEmpty() && c.cuenta.size() <= 12;
        for (QChar ch : c.cuenta)
            digitos = digitos && ch.isDigit();
        if (!digitos || c.titulo.isEmpty() || (campos[2] != "0" && campos[2] != "1"))
            throw malformada(i + 1);
        cuentas.push_back(c);
    }
    if (cabecera || cuentas.empty())
        throw db::Error(QStringLiteral("El plan contable %1 está vacío.").arg(recurso));
    return cuentas;
}

} // namespace

int CargaPlanContable(db::Database &db, const QString &tabla, const QString &recurso)
{
    // The table name goes into the statement, so it must be one of the catalog's charts.
    const db::TableDef *def = db::Catalog::instance().find(tabla);
    if (!def || !def->column(QStringLiteral("Cuenta")) || !def->column(QStringLiteral("Titulo")) ||
        !def->column(QStringLiteral("Aux")))
        throw db::Error(QStringLiteral("La tabla %1 no es un plan contable.").arg(tabla));

    const std::vector<Cuenta> cuentas = leePlan(recurso);
    // Many rows per statement: a chart is a thousand rows, written at every new data directory.
    constexpr int kPorSentencia = 100;
    db::Transaction tx(db);
    for (size_t i = 0; i < cuentas.size(); i += kPorSentencia) {
        QStringList filas;
        db::Params p;
        for (size_t j = i; j < std::min(cuentas.size(), i + kPorSentencia); ++j) {
            filas << QStringLiteral("(?, ?, ?)");
            p.append({QString(), cuentas[j].cuenta});
            p.append({QString(), cuentas[j].titulo});
            p.append({QString(), cuentas[j].aux});
        }
        db.exec(QStringLiteral("INSERT INTO %1 (Cuenta, Titulo, Aux) VALUES %2")
                    .arg(def->name, filas.join(QStringLiteral(", "))),
                p);
    }
    tx.commit();
    return int(cuentas.size());
}

// The chart templates of every data directory: a template is filled when it is empty.
static const db::SeedRegistration
    semillaPlanes(QStringLiteral("Planes contables"), [](db::Database &base) {
        for (const PlanContable &p : PlanesContables())
            if (base.scalar(QStringLiteral("SELECT Count(*) FROM %1").arg(p.tabla)).toInt() == 0)
                CargaPlanContable(base, p.tabla, p.recurso);
    });

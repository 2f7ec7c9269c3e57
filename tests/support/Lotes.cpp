/*
 * Provokes two troubles a batch pass must cope with: a row that refuses its update, through a
 * database trigger, and a row changed by another connection between a page's read and its write.
 * The second relies on the hook afterPageRead(), which is shared by the whole process, so only one
 * OtroPuesto can have a change waiting at a time.
 */
#include "Lotes.h"

#include "platform/db/GroupedWrite.h"

#include <QUuid>
#include <atomic>

namespace test {

void FallaAlActualizar(db::Database &base, const QString &tabla, int codigo)
{
    // Table and code are in the name, so triggers for several rows can coexist: Recibo and 3 give
    // falla_recibo_3.
    const QString nombre = QStringLiteral("falla_%1_%2").arg(tabla.toLower()).arg(codigo);
    if (base.dialect() == db::Dialect::SQLite) {
        base.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE ON %2 WHEN OLD.Codigo = %3 "
                                 "BEGIN SELECT RAISE(ABORT, 'fallo de prueba'); END")
                      .arg(nombre, tabla)
                      .arg(codigo));
        return;
    }
    const QString esquema = base.location().schema;
    base.exec(QStringLiteral("CREATE OR REPLACE FUNCTION %1.falla_prueba() RETURNS trigger "
                             "LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'fallo de prueba'; "
                             "END $$")
                  .arg(esquema));
    base.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE ON %2.%3 FOR EACH ROW WHEN "
                             "(OLD.Codigo = %4) EXECUTE FUNCTION %2.falla_prueba()")
                  .arg(nombre, esquema, tabla)
                  .arg(codigo));
}

OtroPuesto::OtroPuesto(const db::Location &donde)
{
    static std::atomic<int> n{0};
    m_base = std::make_unique<db::Database>(QStringLiteral("OTRO%1").arg(++n));
    m_base->open(donde);
}

OtroPuesto::~OtroPuesto()
{
    // The hook holds a bare pointer to this object's database, so it must not outlive it.
    db::afterPageRead() = {};
}

void OtroPuesto::trasLeerPagina(const QString &sql)
{
    db::Database *b = m_base.get();
    db::afterPageRead() = [b, sql] {
        db::afterPageRead() = {}; // once
        b->exec(sql);
    };
}

} // namespace test

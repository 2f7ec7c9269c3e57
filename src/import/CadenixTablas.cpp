/*
 * Declares the incident table of the scratch database and recreates work tables empty. The
 * declaration is registered in the catalog at start-up, and RecreaInformeCadenix later looks it up
 * there by name.
 */
#include "import/CadenixTablas.h"

#include "platform/db/Database.h"

namespace {

const db::CatalogRegistration regInforme([] {
    db::TableDef t;
    t.name = kTablaCadenixInforme;
    t.scope = db::Scope::Private;
    t.col("Tipo", db::FieldType::Integer)
        .col("Referencia", db::FieldType::String, 20)
        .col("Mensaje", db::FieldType::String, 200)
        .col("Detalle", db::FieldType::String, 200)
        .col("Registro", db::FieldType::Memo)
        // Where the record is in the file ("Línea 12"), apart from its message.
        .col("Ubicacion", db::FieldType::String, 40);
    return t;
});

} // namespace

void RecreaTablaCadenix(db::Database &tmp, const db::TableDef &def)
{
    tmp.dropTable(def.name);
    tmp.createTable(def);
}

void RecreaInformeCadenix(db::Database &tmp)
{
    RecreaTablaCadenix(tmp, *db::Catalog::instance().find(kTablaCadenixInforme));
}

// The cut comes before the trimming, so blanks left at the cut go too: "AB  CD" at width 4 gives
// "AB". A width of 0 or less cuts nothing.
QVariant TextoAncho(const QString &texto, int ancho)
{
    QString s = ancho > 0 ? texto.left(ancho) : texto;
    qsizetype fin = s.size();
    while (fin > 0 && s.at(fin - 1) == QLatin1Char(' '))
        --fin;
    s.truncate(fin);
    return s.isEmpty() ? QVariant() : QVariant(s);
}

#include "reference/QRTerceros.h"

#include "core/DApp.h"
#include "core/Piezas.h"
#include "platform/db/Table.h"
#include "reference/QRCia.h"

using report::BandType;

// Looks in the cache first and stores whatever the query gives, even an empty name, so a code
// without a row is not queried again. The caches are separate because a town and a province can
// share a number.
QString NombresGeografia::lee(QHash<int, QString> &cache, const QString &sql, int codigo)
{
    // 0 stands for no code and costs no query.
    if (codigo == 0)
        return {};
    auto it = cache.constFind(codigo);
    if (it != cache.constEnd())
        return it.value();
    const QString n = m_b.scalar(sql, {{QStringLiteral("c"), codigo}}).toString();
    cache.insert(codigo, n);
    return n;
}

QString NombresGeografia::poblacion(int codigo)
{
    return lee(m_pob, QStringLiteral("SELECT Poblacion FROM Poblacio WHERE Codigo = :c"), codigo);
}

QString NombresGeografia::provincia(int codigo)
{
    return lee(m_prv, QStringLiteral("SELECT Provincia FROM Provinci WHERE Codigo = :c"), codigo);
}

QString NombresGeografia::pais(int codigo)
{
    return lee(m_pais, QStringLiteral("SELECT Pais FROM tblPais WHERE IDPais = :c"), codigo);
}

QString LeeTextoEntidad(db::Database &b, int entidad)
{
    return b
        .scalar(QStringLiteral("SELECT Nombre FROM Entidad WHERE Entidad = :e"),
                {{QStringLiteral("e"), entidad}})
        .toString();
}

void CargaTerceros(report::MemoryRowSource &rows, const QString &tabla, const QString &clave,
                   const QStringList &campos, const QString &campoPob, const QString &campoPrv)
{
    // The three extra fields come last, in the order in which the loop appends their values.
    rows.setFields(campos + QStringList{QStringLiteral("lPob"), QStringLiteral("lPrv"),
                                        QStringLiteral("Dir")});
    db::Database &b = DApp->Base();
    db::Table t(&b, tabla);
    t.SetLockRecords(false);
    t.SetIndexFieldNames(clave);
    t.Open();
    NombresGeografia nombres(b);
    QList<db::Field *> fs;
    for (const QString &c : campos)
        fs << &t.FieldByName(c);
    for (t.First(); !t.Eof(); t.Next()) {
        QVariantList fila;
        // Pictures stay as bytes and text becomes strings; the rest keeps its own type, which lets
        // the date format set below apply.
        for (db::Field *f : fs) {
            switch (f->DataType()) {
            case db::FieldType::Blob:
                fila << f->AsBytes();
                break;
            case db::FieldType::String:
            case db::FieldType::Memo:
                fila << f->AsString();
                break;
            default:
                fila << f->Value();
            }
        }
        // Via and Direccion are read from the table, so it needs both columns even when campos
        // leaves them out.
        fila << nombres.poblacion(t.FieldByName(campoPob).AsInteger())
             << nombres.provincia(t.FieldByName(campoPrv).AsInteger())
             << UneDireccion(t.FieldByName(QStringLiteral("Via")).AsString(),
                             t.FieldByName(QStringLiteral("Direccion")).AsString());
        rows.addRow(fila);
    }
    for (const QString &c : campos)
        if (t.FieldByName(c).DataType() == db::FieldType::Date)
            rows.setDisplayFormat(c, QStringLiteral("dd/mm/yyyy"));
}

QList<ColumnaInforme> LineaDireccion(const char *tituloPostal)
{
    // The caption is kept as a pointer, so tituloPostal must outlive the list; a string literal
    // does.
    return {{0, 10, "Via", "Via"},
            {12, 70, "Dirección", "Direccion"},
            {84, 20, tituloPostal, "Postal"},
            {106, 50, "Población", "lPob"},
            {158, 32, "Provincia", "lPrv"}};
}

QList<ColumnaInforme> LineaTelefonos()
{
    return {{0, 30, "Teléfono 1", "Telefono1"},
            {32, 30, "Teléfono 2", "Telefono2"},
            {64, 30, "Fax", "Fax"},
            {96, 94, "E-mail", "Email"}};
}

QList<ColumnaInforme> LineaPoblacionListado()
{
    return {{18, 20, "Cód. Postal", "Postal"},
            {40, 80, "Población", "lPob"},
            {122, 68, "Provincia", "lPrv"}};
}

QList<QList<ColumnaInforme>> ColumnasListadoPersona(const char *tituloCodigo)
{
    return {{{0, 16, tituloCodigo, "Codigo"},
             {18, 40, "Nombre", "Nombre"},
             {60, 70, "Apellidos", "Apellidos"},
             {132, 22, "Nif", "Nif"},
             {156, 34, "Teléfono 1", "Telefono1"}},
            {{18, 40, "Teléfono 2", "Telefono2"},
             {60, 30, "Fax", "Fax"},
             {92, 8, "Via", "Via"},
             {102, 88, "Dirección", "Direccion"}},
            LineaPoblacionListado()};
}

void LineasDeFicha(report::Band &d, double y, const QList<QList<ColumnaInforme>> &lineas)
{
    for (int l = 0; l < lineas.size(); ++l)
        for (const ColumnaInforme &c : lineas[l]) {
            // Each line takes 4 mm of caption, 5 of field and 2 of gap: with y = 6, the second
            // line has captions at 17 and fields at 21.
            d.label(c.x, y + l * 11, c.w, 4, QString::fromUtf8(c.titulo)).size(7).bold();
            d.field(c.x, y + l * 11 + 4, c.w, 5, QString::fromLatin1(c.campo))
                .framed(false, true, false, false);
        }
}

void ColumnasDeListado(report::Report &r, const QList<QList<ColumnaInforme>> &lineas)
{
    // Needs the page header to exist already, as the headings become its child band.
    report::Band *ph = r.band(BandType::PageHeader);
    // Two lines give 11: titles 12 mm high with the rule at 11, and a detail rule at 10.5, inside
    // its band.
    const double alto = lineas.size() * 5 + 1;
    report::Band &ch = ph->addChild(alto + 1, QStringLiteral("ChildBandTitulos"));
    report::Band &d = r.addBand(BandType::Detail, alto, QStringLiteral("DetailBand"));
    for (int l = 0; l < lineas.size(); ++l)
        for (const ColumnaInforme &c : lineas[l]) {
            ch.label(c.x, l * 5, c.w, 5, QString::fromUtf8(c.titulo)).bold();
            d.field(c.x, l * 5, c.w, 5, QString::fromLatin1(c.campo));
        }
    ch.hline(0, alto, 190);
    d.hline(0, alto - 0.5, 190);
}

void FichaTercero(report::Report &r, const QString &encabezado, const QString &campoCodigo,
                  const QList<QList<ColumnaInforme>> &lineas, const QString &campoImagen)
{
    CabeceraInformeCia(r, encabezado);
    // Four lines give y = 46 and a 96 mm band: the last field ends at 48, the notes start at 52,
    // and the picture ends at 92.
    const double y = lineas.size() * 11 + 2;
    report::Band &d = r.addBand(BandType::Detail, y + 50, QStringLiteral("DetailBand"));
    d.forceNewPage = true;
    d.field(150, 0, 40, 6, campoCodigo).bold().size(11).right();
    LineasDeFicha(d, 6, lineas);
    d.label(0, y + 6, 40, 4, QStringLiteral("Observaciones")).size(7).bold();
    d.memoField(0, y + 10, 140, 30, QStringLiteral("Nota")).stretch();
    if (!campoImagen.isEmpty())
        d.imageField(145, y + 6, 45, 40, campoImagen);
}

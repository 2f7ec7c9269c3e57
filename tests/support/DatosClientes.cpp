/*
 * Inserts rows into Cliente, CliMan and Patrimo through DApp->Base(), filling the columns from
 * small structs of defaults. Each inserter gets its key from siguiente, binds the fields and hands
 * the key back, so calls are chained: the client first, then its mandate and object with the
 * returned code in their cliente field. That code is stored as passed. No state is kept between
 * calls except the rows themselves.
 */
#include "DatosClientes.h"

#include "core/DApp.h"

namespace test {

namespace {

int siguiente(const QString &tabla, const QString &campo, int dado)
{
    // A positive key is taken as given without reading the table, so a test that fixes its keys
    // must keep them distinct. Otherwise the answer is the highest key plus one: 8 when the
    // highest is 7, and 1 on an empty table, where MAX is NULL and toInt makes it 0.
    if (dado > 0)
        return dado;
    // Table and field names are the fixture's own.
    return DApp->Base().scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(campo, tabla)).toInt() +
           1;
}

// An empty string is bound as NULL, so a field left out by a test reads back as absent and not as
// blank text.
QVariant texto(const QString &s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// The display name of a mandate: the account and the kind's suffix.
QString nombreMandato(int tipo, const QString &cuenta)
{
    // Indexed by tipo. Entry 0 only keeps the positions aligned, since the range check below
    // admits 1 to 6; type 2 appends " COR1", and a type outside the range leaves the bare account.
    static const char *const sufijos[] = {"", " N19", " COR1", " B2B", " CORE", " IBAN", " GEN"};
    return cuenta + (tipo >= 1 && tipo <= 6 ? QString::fromLatin1(sufijos[tipo]) : QString());
}

} // namespace

int cliente(const ClientePrueba &c)
{
    const int codigo = siguiente(QStringLiteral("Cliente"), QStringLiteral("Codigo"), c.codigo);
    // "García López" and "Ana" give "García López, Ana"; without a first name there is no trailing
    // comma.
    const QString nombre =
        c.nombre.isEmpty() ? c.apellidos : c.apellidos + QStringLiteral(", ") + c.nombre;
    // PerFisJur follows from IDTipo: 0 stays 0, 17 and 18 give 1, and any other type gives 2.
    const int persona = c.tipo == 0 ? 0 : (c.tipo == 17 || c.tipo == 18 ? 1 : 2);
    DApp->Base().exec(
        QStringLiteral("INSERT INTO Cliente (Codigo, Apellidos, Nombre, Cliente, Nif, Fecha, "
                       "Agente, IDTipo, PerFisJur, Sexo, Estado, FechaNac, Postal, Foto, IDPais, "
                       "Provincia, Poblacion, IDCorreoPais, PrvCorreo, PobCorreo, Profesion, "
                       "IDNacionalidad, IDIdioma) "
                       "VALUES (:c, :a, :n, :cl, :nif, :f, :ag, :t, :p, :s, :e, :fn, :po, :foto, "
                       "0, 0, 0, 0, 0, 0, 0, 0, 0)"),
        {{QStringLiteral("c"), codigo},
         {QStringLiteral("a"), texto(c.apellidos)},
         {QStringLiteral("n"), texto(c.nombre)},
         {QStringLiteral("cl"), texto(nombre)},
         {QStringLiteral("nif"), texto(c.nif)},
         {QStringLiteral("f"), QDate(2020, 1, 1)},
         {QStringLiteral("ag"), c.agente},
         {QStringLiteral("t"), c.tipo},
         {QStringLiteral("p"), persona},
         {QStringLiteral("s"), c.sexo},
         {QStringLiteral("e"), c.estado},
         {QStringLiteral("fn"), c.fechaNac.isValid() ? QVariant(c.fechaNac) : QVariant()},
         {QStringLiteral("po"), texto(c.postal)},
         {QStringLiteral("foto"), c.foto.isEmpty() ? QVariant() : QVariant(c.foto)}});
    return codigo;
}

int mandato(const MandatoPrueba &m)
{
    const int id = siguiente(QStringLiteral("CliMan"), QStringLiteral("IDClienteMandato"), m.id);
    bool ok = false;
    // The bank code is the four characters after the country and check digits: ES91 2100 0418...
    // gives 2100. When they are not a number, as with an empty account, Entidad is stored as 0.
    const int entidad = m.cuenta.mid(4, 4).toInt(&ok);
    // IDTipoPago is derived from the type, 2 up to type 4 and 0 above it; a test that needs
    // another value has to update the row afterwards.
    DApp->Base().exec(
        QStringLiteral("INSERT INTO CliMan (IDClienteMandato, IDCliente, FechaMandato, "
                       "IDTipoMandato, IDTipoPago, Firmado, Cancelado, Nif, Titular, "
                       "NumeroCuenta, Entidad, ClienteMandato) "
                       "VALUES (:id, :c, :f, :t, :p, 1, :can, NULL, :tit, :cu, :e, :nom)"),
        {{QStringLiteral("id"), id},
         {QStringLiteral("c"), m.cliente},
         {QStringLiteral("f"), QDate(2024, 1, 1)},
         {QStringLiteral("t"), m.tipo},
         {QStringLiteral("p"), m.tipo <= 4 ? 2 : 0},
         {QStringLiteral("can"), m.cancelado ? 1 : 0},
         {QStringLiteral("tit"), texto(m.titular)},
         {QStringLiteral("cu"), texto(m.cuenta)},
         {QStringLiteral("e"), ok ? entidad : 0},
         {QStringLiteral("nom"), nombreMandato(m.tipo, m.cuenta)}});
    return id;
}

int patrimonio(const PatrimonioPrueba &p)
{
    const int id = siguiente(QStringLiteral("Patrimo"), QStringLiteral("IDPatrimonio"), p.id);
    // The object's text goes into both Patrimonio and Descripcion, so a search on either column
    // finds it.
    DApp->Base().exec(
        QStringLiteral("INSERT INTO Patrimo (IDPatrimonio, IDCliente, IDPropietario, Tipo, "
                       "Estado, FechaAlta, Patrimonio, MatRef, Descripcion, Clase, IDPais, "
                       "IDProvincia, IDPoblacion) "
                       "VALUES (:id, :c, :pr, :t, :e, :f, :p, :m, :d, :cl, 0, 0, 0)"),
        {{QStringLiteral("id"), id},
         {QStringLiteral("c"), p.cliente},
         {QStringLiteral("pr"), p.propietario},
         {QStringLiteral("t"), p.tipo},
         {QStringLiteral("e"), p.estado},
         {QStringLiteral("f"), QDate(2024, 1, 1)},
         {QStringLiteral("p"), texto(p.patrimonio)},
         {QStringLiteral("m"), texto(p.matRef)},
         {QStringLiteral("d"), texto(p.patrimonio)},
         {QStringLiteral("cl"), p.clase}});
    return id;
}

} // namespace test

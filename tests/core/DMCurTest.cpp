/*
 * Covers TDMCur in two halves. The first needs no database: it checks the list of components, the
 * table behind each one and the static functions that compose display names. The second opens the
 * tables on a real database and checks that the same names appear as fields of their records, so a
 * change in a composing rule shows up in both halves.
 */
#include "core/DMCur.h"
#include "platform/db/Catalog.h"
#include "platform/db/Errors.h"

#include <gtest/gtest.h>

namespace {

TEST(DMCur, TablesInOrderAllDeclared)
{
    const QStringList &c = TDMCur::Componentes();
    // Adding or removing a component means changing this count. It is an ASSERT because first and
    // last below need a list that is not empty.
    ASSERT_EQ(c.size(), 49);
    EXPECT_EQ(c.first(), QStringLiteral("Profesion"));
    EXPECT_EQ(c.last(), QStringLiteral("CorrespoDetalle"));
    // A component need not be called like its table, so code that builds SQL must take the name
    // from TablaDe. An unknown component gives empty text here, whereas Tabla throws an error for
    // it.
    EXPECT_EQ(TDMCur::TablaDe(QStringLiteral("Colaborador")), QStringLiteral("subagent"));
    EXPECT_EQ(TDMCur::TablaDe(QStringLiteral("Ramo")), QStringLiteral("grupo"));
    EXPECT_TRUE(TDMCur::TablaDe(QStringLiteral("Nada")).isEmpty());
    // A component whose table is not in the catalogue would have no definition to be opened with.
    for (const QString &comp : c)
        EXPECT_NE(db::Catalog::instance().find(TDMCur::TablaDe(comp)), nullptr)
            << comp.toStdString();
}

TEST(DMCur, ContinentAndMotiveNames)
{
    // Zero has a text of its own and is not the same as an unknown number: 7 and -1, just outside
    // the list on either side, give empty text.
    const std::pair<int, const char *> continentes[] = {
        {0, "No especificado"}, {1, "Europa"}, {3, "África"}, {5, "Oceanía"},
        {6, "Antartida"},       {7, ""},       {-1, ""},
    };
    for (const auto &[n, nombre] : continentes)
        EXPECT_EQ(TDMCur::ContinenteNombre(n), QString::fromUtf8(nombre)) << n;
    EXPECT_EQ(TDMCur::MotivoTipoNombre(QStringLiteral("N")), QStringLiteral("Nulo"));
    EXPECT_EQ(TDMCur::MotivoTipoNombre(QStringLiteral("B")), QStringLiteral("Baja"));
    EXPECT_EQ(TDMCur::MotivoTipoNombre(QStringLiteral("X")), QString());
}

TEST(DMCur, InsuredObjectNames)
{
    struct Caso
    {
        // The first three are the type, its expected name and the expected full name; the five
        // below are the values passed in.
        const char *tipo, *tipoNombre, *nombre;
        const char *patrimonio, *matRef, *via, *direccion, *postal;
    };
    // The plate goes before the name for a vehicle, and an unknown type gives an empty name even
    // when values are passed, as Z shows. For the bare building, "Local" is followed by three
    // empty parts, each with its own joining blank.
    const Caso casos[] = {
        {"P", "Persona", "Ana Ruiz", "Ana Ruiz", "", "", "", ""},
        {"V", "Vehículo", "1234ABC Seat Ibiza", "Seat Ibiza", "1234ABC", "", "", ""},
        // A vehicle without plate begins with a blank.
        {"V", "Vehículo", " Seat Ibiza", "Seat Ibiza", "", "", "", ""},
        {"I", "Inmueble", "Piso CL Mayor 1 28001", "Piso", "", "CL", "Mayor 1", "28001"},
        // The four parts of a building are always joined by three blanks.
        {"I", "Inmueble", "Local   ", "Local", "", "", "", ""},
        {"D", "Propiedad intelectual", "Marca", "Marca", "", "", "", ""},
        {"S", "Ser vivo", "Caballo", "Caballo", "", "", "", ""},
        {"Z", "", "", "Algo", "X", "", "", ""},
    };
    for (const Caso &c : casos) {
        const QString tipo = QString::fromLatin1(c.tipo);
        EXPECT_EQ(TDMCur::PatrimonioTipoNombre(tipo), QString::fromUtf8(c.tipoNombre)) << c.tipo;
        EXPECT_EQ(TDMCur::PatrimonioNombre(tipo, QString::fromUtf8(c.patrimonio),
                                           QString::fromUtf8(c.matRef), QString::fromUtf8(c.via),
                                           QString::fromUtf8(c.direccion),
                                           QString::fromUtf8(c.postal)),
                  QString::fromUtf8(c.nombre))
            << c.tipo << " " << c.nombre;
    }
}

TEST(DMCur, PolicyWithCertificate)
{
    // The plus sign belongs to the certificate and is left out when there is none.
    EXPECT_EQ(TDMCur::PolizaCertificado(QStringLiteral("A-100"), QString()),
              QStringLiteral("A-100"));
    EXPECT_EQ(TDMCur::PolizaCertificado(QStringLiteral("A-100"), QStringLiteral("7")),
              QStringLiteral("A-100+7"));
}

} // namespace

#include "platform/db/Table.h"
#include "support/TestDb.h"

namespace {

class DMCurTablas : public test::DbTest
{
};

TEST_P(DMCurTablas, TablesOpenWithTheirDisplayNames)
{
    db().ensureSchema(db::Scope::Data);
    // Country 2 has continent 7, outside the list, to check that a stored number without a name
    // shows as empty text and does not stop the reading.
    db().exec(
        QStringLiteral("INSERT INTO tblPais (IDPais, Pais, Continente) VALUES (1, 'España', 1), "
                       "(2, 'Nada', 7)"));
    db().exec(QStringLiteral("INSERT INTO Patrimo (IDPatrimonio, Tipo, Patrimonio, MatRef) "
                             "VALUES (1, 'V', 'Seat', '1234ABC')"));
    db().exec(
        QStringLiteral("INSERT INTO poliza (Codigo, Poliza, Certificado) VALUES (1, 'A', '9')"));
    {
        TDMCur m(db());
        // Tabla gives a table that is already open: Locate works at once, long before AbreTodas is
        // called.
        db::Table &pais = m.Tabla(QStringLiteral("Pais"));
        ASSERT_TRUE(pais.Locate(QStringLiteral("Continente"), 1));
        EXPECT_EQ(pais.FieldByName(QStringLiteral("ContinenteNombre")).AsString(),
                  QStringLiteral("Europa"));
        ASSERT_TRUE(pais.Locate(QStringLiteral("Continente"), 7));
        EXPECT_EQ(pais.FieldByName(QStringLiteral("ContinenteNombre")).AsString(), QString());
        // No Locate is needed, since the only record is the current one after opening. Plate and
        // name are joined as in PatrimonioNombre.
        EXPECT_EQ(m.Patrimonio().FieldByName(QStringLiteral("PatrimonioNombre")).AsString(),
                  QStringLiteral("1234ABC Seat"));
        EXPECT_EQ(m.Patrimonio().FieldByName(QStringLiteral("TipoNombre")).AsString(),
                  QStringLiteral("Vehículo"));
        EXPECT_EQ(m.Tabla(QStringLiteral("Poliza"))
                      .FieldByName(QStringLiteral("PolizaCertificado"))
                      .AsString(),
                  QStringLiteral("A+9"));
        EXPECT_EQ(m.Cliente().RecordCount(), 0);
        // Some tables are open by now, so AbreTodas has to cope with those as well as open the
        // rest.
        m.AbreTodas();
        for (const QString &c : TDMCur::Componentes())
            EXPECT_TRUE(m.Tabla(c).Active()) << c.toStdString();
        EXPECT_THROW(m.Tabla(QStringLiteral("Nada")), db::Error);
    }
}

TRAMONTA_DB_TEST_SUITE(DMCurTablas);

} // namespace

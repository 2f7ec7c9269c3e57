// The commission tables: the broker's rows of an insurer's products (one line per premium
// item), a sub-agent's group for one insurer or all (ordered by insurer, a page each when
// printed), and the refusals that leave the grid as it was.

#include "core/DApp.h"
#include "core/Permisos.h"
#include "platform/db/Query.h"
#include "platform/report/PreparedReport.h"
#include "settlements/FormTabComision.h"
#include "support/AppTest.h"
#include "support/DatosRecibos.h"
#include "support/PaginasRejilla.h"
#include "support/VentanasTest.h"
#include "ui/ComboCodigo.h"

#include <gtest/gtest.h>

namespace {

class TabComisionTest : public test::AppTest
{
protected:
    QString ultimo() const { return mensajes.empty() ? QString() : mensajes.back().text; }
};

TEST_P(TabComisionTest, TablasDeCompaniaYDeSubagente)
{
    test::DatosRecibos d;
    const int norte = d.compania({.nombre = "Aseguradora Norte"});
    const int sur = d.compania({.nombre = "Aseguradora Sur"});
    const int hogar = d.producto({.compania = norte, .nombre = "Hogar"});
    const int autos = d.producto({.compania = sur, .nombre = "Autos"});
    d.comisionPrima(hogar, d.tipoPrima("Básica"), {10, 8});
    d.comisionPrima(hogar, d.tipoPrima("Complementaria"), {5});
    d.comisionGrupo({.ramo = hogar, .gruCom = 3, .anos = {4}});
    d.comisionGrupo({.ramo = autos, .gruCom = 3, .anos = {6}, .comCob = 2});
    const int sub = d.subagente({.nombre = "Luis Pérez", .gruCom = 3});
    const int sinGrupo = d.subagente({.nombre = "Sin Grupo"});

    TFormCiaTabComision cia;
    cia.Imprimir(); // nothing before a selection
    EXPECT_TRUE(mensajes.empty());
    EXPECT_FALSE(cia.Seleccionar());
    EXPECT_EQ(ultimo(), QString::fromUtf8("Seleccione una Compañía."));
    cia.ComboCompania->PonCodigo(norte);
    ASSERT_TRUE(cia.Seleccionar());
    EXPECT_EQ(cia.Consulta->RecordCount(), 2); // one line per premium item
    EXPECT_EQ(cia.Consulta->FieldByName("Ramo").AsString(), "Hogar");
    EXPECT_DOUBLE_EQ(cia.Consulta->FieldByName("A2").AsFloat(), 8);
    TQRCiaTabComLis rc(*cia.Consulta, norte);
    rc.prepare();
    EXPECT_TRUE(rc.prepared()->trace().contains(QStringLiteral("Aseguradora Norte")));

    TFormSubTabComision s;
    s.ComboSubagente->PonCodigo(sub);
    ASSERT_TRUE(s.Seleccionar());
    ASSERT_EQ(s.Consulta->RecordCount(), 2); // both insurers, by insurer
    EXPECT_EQ(s.Consulta->FieldByName("Compania").AsInteger(), norte);
    s.Consulta->Last();
    EXPECT_EQ(s.Consulta->FieldByName("lCia").AsString(), "Aseguradora Sur");
    TQRSubTabComLis rs(*s.Consulta, sub);
    rs.prepare();
    EXPECT_EQ(rs.pageCount(), 2); // a page for each insurer
    // Refusals keep the rows shown.
    s.ComboSubagente->PonCodigo(sinGrupo);
    EXPECT_FALSE(s.Seleccionar());
    EXPECT_EQ(ultimo(), QString::fromUtf8("Sub/Agente seleccionado no tiene Grupo de comisión."));
    EXPECT_EQ(s.Consulta->RecordCount(), 2);
    s.ComboSubagente->PonCodigo(sub);
    s.ComboCompania->PonCodigo(sur);
    ASSERT_TRUE(s.Seleccionar());
    EXPECT_EQ(s.Consulta->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(s.Consulta->FieldByName("ComCob").AsFloat(), 2);
}

// A sub-agent's long table shows each product's insurer on every page read, empty where the
// insurer is gone; a page costs no statement per row.
TEST_P(TabComisionTest, CompaniaDeCadaFilaEnCadaPagina)
{
    db::Transaction datos(DApp->Base()); // the fixture's rows in one commit
    test::DatosRecibos d;
    const int norte = d.compania({.nombre = "Aseguradora Norte"});
    const int sur = d.compania({.nombre = "Aseguradora Sur"});
    const int ida = 990; // an insurer gone
    const QMap<int, QString> nombres{
        {norte, "Aseguradora Norte"}, {sur, "Aseguradora Sur"}, {ida, ""}};
    const int cias[] = {norte, sur, ida};
    const int n = 130;
    for (int i = 0; i < n; ++i)
        d.comisionGrupo({.ramo = d.producto({.compania = cias[i % 3],
                                             .nombre = QStringLiteral("Producto %1").arg(i)}),
                         .gruCom = 3,
                         .anos = {4}});
    datos.commit();
    const int sub = d.subagente({.nombre = "Luis Pérez", .gruCom = 3});
    TFormSubTabComision s;
    s.ComboSubagente->PonCodigo(sub);
    ASSERT_TRUE(s.Seleccionar());
    {
        test::CuentaSentencias c(DApp->Base());
        ASSERT_EQ(test::LeeHastaElFinal(*s.DBGridTabla), n);
        EXPECT_LT(c.total, 10) << "una sentencia por fila";
    }
    QMap<int, int> filas;
    int i = 0;
    for (s.Consulta->First(); !s.Consulta->Eof(); s.Consulta->Next(), ++i) {
        const int cia = s.Consulta->FieldByName("Compania").AsInteger();
        ++filas[cia];
        EXPECT_EQ(test::Celda(*s.DBGridTabla, i, 0), nombres.value(cia)) << "fila " << i;
    }
    EXPECT_EQ(filas, (QMap<int, int>{{norte, 44}, {sur, 43}, {ida, 43}}));
}

TRAMONTA_APP_TEST_SUITE(TabComisionTest);

} // namespace

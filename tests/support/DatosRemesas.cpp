/*
 * Prepares bank remittances and the receipts charged through them, on top of the accounting
 * fixture. SetUp fixes the holder's data, then creates the insurer, sub-agent, product and bank
 * sub-account that later calls share. ReciboBanco combines the client helpers with DatosRecibos to
 * build client, mandate, object, policy and receipt, each step using the key of the one before.
 * The remaining methods read rows back for the checks.
 */
#include "DatosRemesas.h"

#include "DatosClientes.h"
#include "accounting/core/DCnt.h"
#include "core/Configuracion.h"
#include "core/DApp.h"

namespace test {

void RemesaFixture::SetUp()
{
    ContabilidadFixture::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // tested here; going on would use a database or posting module that may not be open.
    if (IsSkipped() || HasFatalFailure())
        return;
    MonedaPesetas = false;
    NombreTitular = QStringLiteral("Correduría Prueba S.L.");
    NombreComercial = QStringLiteral("Seguros Prueba");
    NifMediador = QStringLiteral("B12345674");
    DatosMembrete.Telefono1 = QStringLiteral("910000000");
    DatosMembrete.Email = QStringLiteral("info@prueba.es");
    // Created after the base SetUp because its constructor binds DApp->Base() at once.
    d = std::make_unique<DatosRecibos>();
    Compania(kCia, QStringLiteral("Aseguradora Norte"));
    Subagente(kSub, QStringLiteral("Luis Pérez"));
    ramo = d->producto({.compania = kCia, .nombre = QStringLiteral("Autos")});
    // The chart brings the first bank sub-account; a chart without it gets one.
    if (!ExisteCuenta(QString::fromLatin1(kBanco))) {
        // A failed assertion leaves SetUp here, before anything is confirmed.
        ASSERT_TRUE(cnt().AnadeSubcuenta(QString::fromLatin1(kBanco),
                                         QStringLiteral("Banco Prueba"), {}, {}, {}, {}, {}, {}, {},
                                         {}, 0, 0));
        // ExisteCuenta reads through a connection of its own, so the new sub-account is visible to
        // it only once committed.
        cnt().ConfirmaApuntes();
    }
}

int RemesaFixture::Remesa(int tipo, const QDate &imputa, const QString &cta)
{
    // COALESCE makes the first remittance number 1 on an empty table.
    const int codigo =
        app()
            .Base()
            .scalar(QStringLiteral("SELECT COALESCE(MAX(Codigo), 0) + 1 FROM RecBan"))
            .toInt();
    // The account columns are kIbanPrueba cut up: ES91, 2100, 0418, 45 and 0200051332, whose
    // leading zeros vanish as numbers. Fecha and FSit stay at 5 March 2025 whatever imputa says.
    d->inserta(QStringLiteral("RecBan"), {{"Codigo", codigo},
                                          {"Titulo", QStringLiteral("Remesa de pruebas")},
                                          {"Fecha", QDate(2025, 3, 5)},
                                          {"IDTipoMandato", tipo},
                                          {"Pdc", QStringLiteral("ES91")},
                                          {"Entidad", 2100},
                                          {"Sucursal", 418},
                                          {"Control", 45},
                                          {"Cuenta", 200051332.0},
                                          {"Sufijo", 0},
                                          {"Imputa", imputa},
                                          {"Sit", QStringLiteral("P")},
                                          {"FSit", QDate(2025, 3, 5)},
                                          {"Gasto", 0.0},
                                          {"Cta", cta}});
    return codigo;
}

int RemesaFixture::ReciboBanco(const ReciboBancoPrueba &r)
{
    // With mandato 0 a new client and mandate are made; otherwise the given mandate supplies the
    // client, and the client, account, holder, type, payment and cancelled fields of r are not
    // used.
    int mandato = r.mandato;
    int cliente = 0;
    if (mandato == 0) {
        // The surname is cut to 50 characters, which would also shorten the display name built
        // from it; the update below puts the full name back and adds an address.
        cliente = test::cliente({.apellidos = r.cliente.left(50)});
        app().Base().exec(
            QStringLiteral("UPDATE Cliente SET Cliente = :n, Via = 'CL', "
                           "Direccion = 'Mayor 1', Postal = '28001' WHERE Codigo = :c"),
            {{QStringLiteral(":n"), r.cliente}, {QStringLiteral(":c"), cliente}});
        mandato = test::mandato({.cliente = cliente,
                                 .tipo = r.tipo,
                                 .cuenta = r.cuenta,
                                 .titular = r.titular,
                                 .cancelado = r.cancelado});
        // test::mandato derives IDTipoPago from the type, so the value wanted by the test is
        // written over it.
        app().Base().exec(
            QStringLiteral("UPDATE CliMan SET IDTipoPago = :p WHERE IDClienteMandato = :m"),
            {{QStringLiteral(":p"), r.tipoPago}, {QStringLiteral(":m"), mandato}});
    } else {
        cliente =
            app()
                .Base()
                .scalar(QStringLiteral("SELECT IDCliente FROM CliMan WHERE IDClienteMandato = :m"),
                        {{QStringLiteral(":m"), mandato}})
                .toInt();
    }
    const int pat = test::patrimonio(
        {.cliente = cliente, .patrimonio = QStringLiteral("Turismo"), .matRef = r.matRef});
    // Each call makes a new policy, even on a reused mandate; two such policies share the text
    // POL-<client> and differ in Codigo.
    const int pol = d->poliza({.poliza = QStringLiteral("POL-%1").arg(cliente),
                               .compania = kCia,
                               .ramo = ramo,
                               .tomador = cliente,
                               .subAgente = kSub,
                               .recCia = QStringLiteral("RC-1"),
                               .cobCia = r.cobCia,
                               .cobBan = r.cobBan});
    // PolizaPrueba has no fields for these columns. The mandate is linked to the policy, not to
    // the receipt, and MandatoDe finds it by that path.
    app().Base().exec(QStringLiteral("UPDATE Poliza SET IDClienteMandato = :m, IDPatrimonio = :p, "
                                     "Entidad = 2100 WHERE Codigo = :c"),
                      {{QStringLiteral(":m"), mandato},
                       {QStringLiteral(":p"), pat},
                       {QStringLiteral(":c"), pol}});
    // The policy must exist by now, since recibo copies its parties and the cobCia and cobBan
    // marks. The whole total goes in as premium, so both amounts agree.
    const int rec = d->recibo({.poliza = pol,
                               .tipRec = r.tipRec,
                               .efecto = r.efecto,
                               .vto = r.efecto.addYears(1),
                               .prima = r.total,
                               .total = r.total});
    app().Base().exec(QStringLiteral("UPDATE Recibo SET SitS = 'P', Cobrado = 0, Entrega = 0, "
                                     "RecCia = 'RC-1' WHERE Codigo = :c"),
                      {{QStringLiteral(":c"), rec}});
    return rec;
}

int RemesaFixture::MandatoDe(int recibo)
{
    return app()
        .Base()
        .scalar(QStringLiteral("SELECT p.IDClienteMandato FROM Recibo r INNER JOIN Poliza p ON "
                               "p.Codigo = r.Poliza WHERE r.Codigo = :c"),
                {{QStringLiteral(":c"), recibo}})
        .toInt();
}

QVariant RemesaFixture::Campo(const QString &tabla, const QString &clave, int codigo,
                              const QString &campo)
{
    // Unlike DatosRecibos::lee, the key column is named by the caller, which allows tables not
    // keyed by Codigo, such as CliMan with IDClienteMandato.
    return app().Base().scalar(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :c").arg(campo, tabla, clave),
        {{QStringLiteral(":c"), codigo}});
}

QList<int> RemesaFixture::Cargos(int remesa)
{
    QList<int> l;
    // Ordered by Codigo so that a test can rely on positions in the list; a remittance without
    // charges gives an empty one.
    const db::ResultSet rs = app().Base().select(
        QStringLiteral("SELECT Codigo FROM RecBanD WHERE RecBan = :r ORDER BY Codigo"),
        {{QStringLiteral(":r"), remesa}});
    for (const auto &f : rs.rows)
        l << f.value(0).toInt();
    return l;
}

} // namespace test

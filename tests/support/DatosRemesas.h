#pragma once
// Fixture of the bank remittance tests: the posting fixture plus the firm's identity, an
// insurer, a product, a sub-agent, the bank sub-account of the year and helpers that make
// bank-collected receipts of clients with their mandates and remittances.
//
//   class MiTest : public test::RemesaFixture {};
//   TEST_P(MiTest, Algo) {
//       const int rb = Remesa(kSepaCore);
//       const int r1 = ReciboBanco({.total = Euros(100), .tipo = kSepaCore});
//       ...
//   }

#include "ContabilidadFixture.h"
#include "DatosRecibos.h"

#include <memory>

namespace test {

struct ReciboBancoPrueba
{
    Money total = Money::fromInt(100);
    int tipo = 4;     // the mandate kind
    int tipoPago = 2; // 1 single, 2 recurrent
    int mandato = 0;  // 0: a new client with a new mandate
    QString cuenta = QStringLiteral("ES9121000418450200051332");
    QString cliente = QStringLiteral("García López, Ana");
    QString titular = QStringLiteral("Ana García López");
    QString tipRec = QStringLiteral("P");
    QDate efecto = QDate(2025, 3, 1);
    bool cobBan = true, cobCia = false, cancelado = false;
    QString matRef = QStringLiteral("1234ABC");
};

class RemesaFixture : public ContabilidadFixture
{
protected:
    static constexpr int kCia = 12;
    static constexpr int kSub = 5;
    static constexpr const char *kBanco = "5720000001";

    void SetUp() override;

    // A remittance row (P, the firm's bank account 2100 0418 45 0200051332, suffix 000).
    int Remesa(int tipo, const QDate &imputa = QDate(2025, 3, 10), const QString &cta = kBanco);
    // A receipt of a policy whose mandate is of the kind given; answers the receipt.
    int ReciboBanco(const ReciboBancoPrueba &r = {});
    // The mandate of a receipt's policy.
    int MandatoDe(int recibo);
    QVariant Campo(const QString &tabla, const QString &clave, int codigo, const QString &campo);
    // The charges of a remittance in order: Codigo.
    QList<int> Cargos(int remesa);

    std::unique_ptr<DatosRecibos> d;
    int ramo = 0;
};

} // namespace test

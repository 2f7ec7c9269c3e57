#pragma once
// Test data for receipts: insurers, providers, products with their commission rows,
// sub-agents and collectors, clients, policies with premium items, and receipts. Each call
// inserts one row on the given database (DApp->Base() by default) and answers its code;
// fields that a test does not name keep simple defaults.
//
//   test::DatosRecibos d;
//   const int cia = d.compania({.retencion = 15});
//   const int ramo = d.producto({.compania = cia, .pnt = "P", .fijPol = test::eur(5)});
//   d.comisionPrima(ramo, 1, {10});                 // RamPri: 10 % every year
//   const int sub = d.subagente({.gruCom = 1, .ret = 15});
//   d.comisionGrupo({.ramo = ramo, .gruCom = 1, .pnct = "P", .anos = {5, 4}});
//   const int pol = d.poliza({.compania = cia, .ramo = ramo, .subAgente = sub,
//                             .prima = test::eur(300), .total = test::eur(330)});
//   const int rec = d.recibo({.poliza = pol, .efecto = {2024, 1, 1}, .vto = {2025, 1, 1}});

#include "platform/sys/Money.h"

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <QVector>
#include <optional>

namespace db {
class Database;
}

namespace test {

// An amount in euros written as a decimal number: eur(200.25).
inline Money eur(double euros)
{
    return Money::fromDouble(euros);
}

struct CompaniaPrueba
{
    int codigo = 0; // 0: the next free code
    QString nombre = QStringLiteral("Aseguradora de pruebas");
    double retencion = 0;
    int liqDia = 0;
};

struct ProveedorPrueba
{
    int codigo = 0;
    QString nombre = QStringLiteral("Proveedor de pruebas");
    double retencion = 0;
};

struct ProductoPrueba
{
    int codigo = 0;
    int compania = 0;
    QString nombre = QStringLiteral("Producto de pruebas");
    QString pnt = QStringLiteral("P"); // default base of the insurer-side commission
    Money fijPol;
    QString tipo = QStringLiteral("D");
};

// A sub-agent or collector. comision "F": fixed percentages (comisionPro in the first policy
// year, comisionCar later); any other value: the product's rows of his group gruCom.
struct ColaboradorPrueba
{
    int codigo = 0;
    QString nombre = QStringLiteral("Colaborador de pruebas");
    QString comision = QStringLiteral("G");
    int gruCom = 0;
    double ret = 0;
    double comisionPro = 0, comisionCar = 0;
};

// A sub-agent commission row of a product (RamCom). anos holds A1, A2 ...; the years not
// given repeat the last one (an empty list gives 0).
struct ComisionGrupoPrueba
{
    int ramo = 0;
    int gruCom = 0;
    QString pnct = QStringLiteral("P");
    QVector<double> anos;
    bool apliComCob = false;
    double comCob = 0;
    Money minCob, maxCob;
};

struct PolizaPrueba
{
    int codigo = 0;
    QString poliza = QStringLiteral("POL-1");
    int compania = 0, ramo = 0, tomador = 0, subAgente = 0, cobrador = 0, proveedor = 0;
    int inspector = 0;
    QString sit = QStringLiteral("V");
    QString recibo = QStringLiteral("T"); // the sides of its receipts
    QString forPago = QStringLiteral("A");
    QDate fecAlta = QDate(2024, 1, 1);
    QDate efeRecibo; // fecAlta when not given
    QDate vtoRecibo; // a year after efeRecibo when not given
    QString recCia;
    Money prima, bonifica, consorcio, impuesto, recExt;
    std::optional<Money> total; // the sum of the five amounts when not given
    Money comision;             // agreed commission per receipt; 0: the product's rows
    bool cobCia = false, cobBan = false;
};

struct ReciboPrueba
{
    int codigo = 0;
    int poliza = 0; // the insurer, product and parties are copied from it
    QString tipRec = QStringLiteral("P");
    QString forPago = QStringLiteral("A");
    QString sitA = QStringLiteral("P");
    QDate efecto = QDate(2024, 1, 1);
    QDate vto = QDate(2025, 1, 1);
    Money prima, bonifica, consorcio, impuesto, recExt;
    std::optional<Money> total; // the sum of the five amounts when not given
    bool excluirCobertura = false;
};

class DatosRecibos
{
public:
    DatosRecibos(); // on DApp->Base()
    explicit DatosRecibos(db::Database &base);

    int compania(const CompaniaPrueba &c = {});
    int proveedor(const ProveedorPrueba &p = {});
    int producto(const ProductoPrueba &p = {});
    int tipoPrima(const QString &nombre = QStringLiteral("Básica"));
    // RamPri row of a product and premium type; anos as in ComisionGrupoPrueba.
    void comisionPrima(int ramo, int prima, const QVector<double> &anos);
    void comisionGrupo(const ComisionGrupoPrueba &c);
    int subagente(const ColaboradorPrueba &c = {});
    int cliente(const QString &nombre = QStringLiteral("Cliente de pruebas"));
    int poliza(const PolizaPrueba &p);
    void primaPoliza(int poliza, int prima, Money importe, Money bonifica = {});
    int recibo(const ReciboPrueba &r);

    // Any other row: the fields given, nothing more. Answers the database's number for a
    // table with an autoincrement key, else 0.
    qint64 inserta(const QString &tabla, const QVariantMap &campos);
    // The value of a field of the row whose Codigo is given (null when absent).
    QVariant lee(const QString &tabla, int codigo, const QString &campo);

private:
    int siguiente(const QString &tabla, int dado);
    db::Database &m_base;
};

} // namespace test

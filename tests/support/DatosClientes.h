#pragma once
// Test data for clients and what hangs from them: bank mandates and insured objects. Each
// call inserts one row on DApp->Base() and answers its key; fields a test does not name
// keep simple defaults (a private person, a SEPA Core 1 mandate with a valid IBAN, a
// vehicle).
//
//   const int cli = test::cliente({.apellidos = "García López", .nombre = "Ana"});
//   const int man = test::mandato({.cliente = cli});
//   const int pat = test::patrimonio({.cliente = cli, .tipo = "V", .matRef = "1234ABC"});

#include <QByteArray>
#include <QDate>
#include <QString>

namespace test {

struct ClientePrueba
{
    int codigo = 0; // 0: the next free code
    QString apellidos = QStringLiteral("Cliente de pruebas");
    QString nombre;
    QString nif;
    int tipo = 17; // IDTipo: a private person
    QString sexo = QStringLiteral("N");
    QString estado = QStringLiteral("N");
    QDate fechaNac;
    int agente = 1;
    QString postal;
    QByteArray foto;
};
int cliente(const ClientePrueba &c = {});

// A valid Spanish IBAN of bank 2100 for the mandates of the tests.
inline const char *const kIbanPrueba = "ES9121000418450200051332";

struct MandatoPrueba
{
    int id = 0; // 0: the next free number
    int cliente = 0;
    int tipo = 2; // IDTipoMandato: SEPA Core 1
    QString cuenta = QString::fromLatin1(kIbanPrueba);
    QString titular = QStringLiteral("Titular de pruebas");
    bool cancelado = false;
};
int mandato(const MandatoPrueba &m);

struct PatrimonioPrueba
{
    int id = 0; // 0: the next free number
    int cliente = 0;
    QString tipo = QStringLiteral("V");
    QString patrimonio = QStringLiteral("Objeto de pruebas");
    QString matRef;
    int clase = 0;
    int propietario = 0;
    QString estado = QStringLiteral("A");
};
int patrimonio(const PatrimonioPrueba &p);

} // namespace test

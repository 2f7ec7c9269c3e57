#pragma once
// The made-up portfolio of a demo installation: insurers and products with their
// commission rows, the firm's office, a sub-agent and a collector, clients with bank mandates
// and insured objects, policies in several states, and the business done on them (receipts
// generated, collected, cancelled and returned through a remittance, a claim with a payment,
// an insurer settlement) through the same routines the windows use, so that every document
// has its entry and the books balance; and letter templates with their merge fields.

#include <QDate>
#include <QString>

class TDCnt;
namespace db {
class Database;
}

// What a demo holds, for the caller's message and the tests.
struct ResumenDemo
{
    int companias = 0, productos = 0, clientes = 0, polizas = 0, recibos = 0;
    int remesa = 0, liquidacion = 0, siniestro = 0;
};

// Fills a data directory's database whose year of hoy is open in cnt (DApp and DCnt set,
// CodigoMediador the office code of its settings).
// Throws db::Error with a Spanish message when a step is refused.
ResumenDemo LlenaCarteraDemo(db::Database &base, TDCnt &cnt, const QDate &hoy);

// Writes the demo's letter templates into the documents folder: a letter to a client and a
// receipt notice, with their merge fields. Throws db::Error when one cannot be written.
void CreaPlantillasDemo(const QString &dirDocumentos);

// Opens the new demo data directory dirDatos as the program does (its settings, its
// database, the fiscal year of hoy), fills it and closes it again. The global state it
// sets for the routines (folders, the firm's identity and office code, the data module, the
// posting module, the open year) is put back as it was. Adds the letterhead to the settings
// where it is missing and the letter templates. Throws db::Error on failure.
ResumenDemo CreaCarteraDemo(const QString &dirDatos, const QDate &hoy = QDate::currentDate());

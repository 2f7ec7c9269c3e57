#pragma once
// Replacement of an individual policy by a new one: the checks of the policy to replace,
// and the writing of the new policy, its copied detail rows and documents, and the links
// of both policies.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// What the user chose for the replacement.
struct DatosReemplazo
{
    int anterior = 0; // code of the policy replaced
    QString poliza;   // the insurer's number of the new policy
    int compania = 0, ramo = 0;
    QDate fecAlta;
    QString forPago = QStringLiteral("A");
    bool anular = false; // cancel the replaced policy
    QString detalleAnula;
    QList<int> documentos; // IDDocumento of the stored documents to copy, in list order
};

// What a replacement left: the new policy's code and the document files not copied.
struct ResultadoReemplazo
{
    int nueva = 0;
    QStringList archivosFallidos;
};

// The refusal of a policy picked for replacement ("Póliza seleccionada no está vigente."
// and the others); empty when it may be replaced.
QString CompruebaPolizaAReemplazar(int codigo);

// The missing-field message of the choice; empty when complete.
QString CompruebaDatosReemplazo(const DatosReemplazo &d);

// Writes the replacement in one transaction on DBSEG, then copies the document files.
// Throws db::Error ("Póliza a reemplazar no encontrada.", or the database's error, after
// which nothing is written).
ResultadoReemplazo ReemplazaPoliza(const DatosReemplazo &d);

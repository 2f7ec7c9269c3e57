/*
 * Walks a document's form fields, numbered from 1, to list the names with no merge field or to
 * rewrite the text shown; names stay untouched, so one open document can be merged again for each
 * record.
 */
#include "messaging/merge/Combina.h"

#include "messaging/DDoc.h"
#include "platform/docx/Docx.h"

QStringList CamposNoDisponibles(const TDDoc &ddoc, const docx::Documento &doc)
{
    QStringList r;
    // A name used by two form fields is listed twice.
    for (int i = 1; i <= doc.NumeroCampos(); ++i)
        if (!ddoc.EsCampo(doc.NombreCampo(i)))
            r << doc.NombreCampo(i);
    return r;
}

QString TextoNoCombinable(const QString &plantilla)
{
    return QStringLiteral("El documento '") + plantilla +
           QStringLiteral("' no se puede combinar.\nAlgunos de los campos especificados no están "
                          "disponibles. Verifique la composición del mismo.");
}

void CombinaDocumento(const TDDoc &ddoc, docx::Documento &doc)
{
    for (int i = 1; i <= doc.NumeroCampos(); ++i)
        doc.PonResultado(i, ddoc.Texto(doc.NombreCampo(i)));
}

void MuestraNombresCampos(docx::Documento &doc)
{
    for (int i = 1; i <= doc.NumeroCampos(); ++i)
        doc.PonResultado(i, doc.NombreCampo(i));
}

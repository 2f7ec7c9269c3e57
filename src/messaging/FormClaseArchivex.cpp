/*
 * Describes the document class window and two pick lists as data, and leaves the work to the
 * shared master and search forms. The window takes its table, fields, texts and delete check from
 * one parameter structure. Each pick list has a declaration that elige() runs as a modal search,
 * giving back the chosen key. A static registration ties the window to its action.
 */
#include "messaging/FormClaseArchivex.h"

#include "core/Acciones.h"
#include "ui/FormLisBusca.h"
#include "ui/Modal.h"

namespace {

constexpr int kArea = 130;

ParametrosMaestro parametros()
{
    ParametrosMaestro p;
    p.nombre = QStringLiteral("FormClaseArchivex");
    p.titulo = QStringLiteral("Archivex Clases de documentos");
    p.tabla = QStringLiteral("tblDocumentoClase");
    p.campoClave = QStringLiteral("IDDocumentoClase");
    p.campoNombre = QStringLiteral("DocumentoClase");
    p.area = kArea;
    p.ayuda = QStringLiteral("archivex-clases-de-documentos");
    // Names compared in capitals and without accents on both sides, so that a name typed
    // without its accents is a duplicate too.
    p.pliegaAcentos = true;
    p.etiquetaClave = QStringLiteral("Nº clase");
    p.etiquetaNombre = QStringLiteral("Nombre clase");
    p.anchoNombre = 30;
    p.columnas = {{QStringLiteral("IDDocumentoClase"), QStringLiteral("Nº clase"), 80},
                  {QStringLiteral("DocumentoClase"), QStringLiteral("Nombre clase"), 260}};
    p.faltaNombre = QStringLiteral("Falta indicar Nombre clase.");
    // The dataset is ignored because the message does not name the record that clashes.
    p.mensajeDuplicado = [](db::Dataset &) {
        return QStringLiteral("Ya existe una clase con ese nombre.");
    };
    // Names the column of tblDocumento that points to a class. The text is worded as one line of
    // the list that cabeceraBorrado introduces with its colon.
    p.relaciones = {{QStringLiteral("tblDocumento"), QStringLiteral("IDDocumentoClase"),
                     QStringLiteral("· Documentos (Archivex).")}};
    p.cabeceraBorrado = QStringLiteral(
        "Operación cancelada. La clase seleccionada está relacionada con registros en:");
    p.preguntaBorrar = QStringLiteral("¿Eliminar Clase de documento?");
    return p;
}

// Runs the search and reads its result while the form is still alive on the stack. Since 0 means
// closed without a choice, a record with key 0 could not be told from a cancel.
int elige(const DeclaracionBusca &d)
{
    TFormLisBusca form(d);
    if (ui::EjecutaModal(form) != QDialog::Accepted)
        return 0;
    return form.resultado();
}

// Registered while the program's static objects are built, before any window asks for the action.
// The host window passed in is not used.
RegistroAccion regAccion("ActionArchivexCla", [](TAnfitrion &) { VentanaArchivexClase(); });

} // namespace

TFormClaseArchivex::TFormClaseArchivex(QWidget *parent) : TFormMaestro(parametros(), parent) {}

void VentanaArchivexClase()
{
    // Created without a parent and handed over at once; no pointer to it is kept here.
    VentanaMaestro(new TFormClaseArchivex);
}

int SeleccionaArchivexClase()
{
    return elige(lis::ArchivexClase());
}

int SeleccionaArchivexEnlace()
{
    return elige(lis::ArchivexEnlace());
}

namespace lis {

const DeclaracionBusca &ArchivexClase()
{
    // Built on the first call and kept until the program ends, so the reference given out stays
    // valid for any form that holds it.
    static const DeclaracionBusca d = [] {
        DeclaracionBusca d;
        d.nombre = QStringLiteral("FormDlgLisArchivexClase");
        d.titulo = QStringLiteral("Clases ARCHIVEX");
        // The statement stops at WHERE on purpose: it is not valid SQL until a condition is added
        // to it.
        d.base =
            QStringLiteral("SELECT IDDocumentoClase, DocumentoClase FROM tblDocumentoClase WHERE ");
        d.clave = QStringLiteral("IDDocumentoClase");
        d.columnas = {{QStringLiteral("IDDocumentoClase"), QStringLiteral("ID Documento Clase")},
                      {QStringLiteral("DocumentoClase"), QStringLiteral("Clase")}};
        d.modos = {{QStringLiteral("ID Documento Clase"), QStringLiteral("IDDocumentoClase"),
                    ValorModo::Numero, QStringLiteral("IDDocumentoClase")},
                   {QStringLiteral("Clase"), QStringLiteral("DocumentoClase"), ValorModo::Prefijo,
                    QStringLiteral("DocumentoClase")}};
        d.modoInicial = 1;
        d.pideValor = true;
        return d;
    }();
    return d;
}

const DeclaracionBusca &ArchivexEnlace()
{
    // Kinds of module 4 are offered by the document window only.
    static const DeclaracionBusca d = [] {
        DeclaracionBusca d;
        d.nombre = QStringLiteral("FormDlgLisArchivexEnlace");
        d.titulo = QStringLiteral("Enlaces ARCHIVEX");
        // Ends in AND because the module filter already opens the WHERE. Whatever is added must be
        // a plain condition, and an OR in it needs brackets or it would escape the filter.
        d.base = QStringLiteral("SELECT IDDocumentoEnlace, DocumentoEnlace FROM tblDocumentoEnlace "
                                "WHERE Modulo IN (1,2,3) AND ");
        d.clave = QStringLiteral("IDDocumentoEnlace");
        d.columnas = {{QStringLiteral("IDDocumentoEnlace"), QStringLiteral("ID Documento Enlace")},
                      {QStringLiteral("DocumentoEnlace"), QStringLiteral("Enlace")}};
        d.modos = {{QStringLiteral("ID Documento Enlace"), QStringLiteral("IDDocumentoEnlace"),
                    ValorModo::Numero, QStringLiteral("IDDocumentoEnlace")},
                   {QStringLiteral("Enlace"), QStringLiteral("DocumentoEnlace"), ValorModo::Prefijo,
                    QStringLiteral("DocumentoEnlace")}};
        d.modoInicial = 1;
        d.pideValor = true;
        return d;
    }();
    return d;
}

} // namespace lis

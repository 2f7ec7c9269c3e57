/*
 * Lists the documents linked to one record, given by a link kind and the record's number, and
 * offers the actions on them. Actualizar runs the query through the base class, which supplies the
 * Grid, Filas and Resultado used here; Acciones then enables each button by the permissions of the
 * window's area and by whether there are rows. MuestraArchivex works out the area from the link
 * kind and shows the window, and the functions after it fix the kind for each sort of record.
 */
#include "FormVenArchivex.h"

#include "Archivex.h"
#include "FormVenDocInforme.h"
#include "core/Anfitrion.h"
#include "core/Configuracion.h"
#include "core/Permisos.h"
#include "platform/report/RowSource.h"
#include "ui/EnviarInforme.h"
#include "ui/FormRegistro.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The store's link kinds of these records start at 9; their areas at 122.
constexpr int kPrimerEnlace = 9, kPrimeraArea = 122;

// A document whose filing user no longer exists is not listed.
const QString kSentencia = QStringLiteral(
    "SELECT doc.IDDocumento, doc.FechaHora, usu.Nombre, doc.Documento, dt.DocumentoClase, "
    "doc.IDEnlace, enl.DocumentoEnlace\n"
    "FROM tblDocumento doc\n"
    "INNER JOIN Usuario usu ON usu.Codigo = doc.IDUsuario\n"
    "LEFT OUTER JOIN tblDocumentoClase dt ON dt.IDDocumentoClase=doc.IDDocumentoClase\n"
    "LEFT OUTER JOIN tblDocumentoEnlace enl ON enl.IDDocumentoEnlace=doc.IDDocumentoEnlace\n"
    " WHERE doc.IDDocumentoEnlace = :k AND doc.IDEnlace = :i");

// The record windows' "&Dig" buttons open the browser of their record.
const bool servicio = [] {
    // Installed during static initialization, so the record windows can open this browser without
    // depending on it directly.
    ServiciosDeEnlace().muestraArchivex = [](QWidget *owner, int enlace, int id) {
        MuestraArchivex(owner, enlace, id);
    };
    return true;
}();

} // namespace

// The seven headings follow the order of the columns in kSentencia, from IDDocumento to
// DocumentoEnlace; a change in one needs the same change in the other.
TFormVenArchivex::TFormVenArchivex(int enlace, int idEnlace, int area, QWidget *parent)
    : TListaArchivex({QStringLiteral("ID Documento"), QStringLiteral("Fecha/hora"),
                      QStringLiteral("Usuario"), QStringLiteral("Documento"),
                      QStringLiteral("Clasificación"), QStringLiteral("ID Enlace"),
                      QStringLiteral("Enlace")},
                     parent),
      Area(area), IDDocumentoEnlace(enlace), IDEnlace(idEnlace)
{
    setObjectName(QStringLiteral("FormVenArchivex"));
    setWindowTitle(QStringLiteral("ARCHIVEX"));
    // Pairs of column and width. The last column, 6, is not given one and keeps the default.
    for (auto [c, w] : {std::pair{0, 90}, {1, 120}, {2, 90}, {3, 330}, {4, 180}, {5, 80}})
        Grid->setColumnWidth(c, w);
    BitBtnDigitalizar = boton("BitBtnDigitalizar", "&Digitalizar",
                              "Abre cuadro de diálogo para digitalizar documentos");
    BitBtnImportar = boton("BitBtnImportar", "I&mportar");
    BitBtnAbrir = boton("BitBtnAbrir", "&Abrir");
    BitBtnDocumento = boton("BitBtnDocumento", "D&ocumento", "Visualizar documento");
    BitBtnEliminar = boton("BitBtnEliminar", "&Eliminar", "Eliminar información");
    BitBtnEnviar =
        boton("BitBtnEnviar", "En&viar", "Enviar datos a impresoras, fax, correo electrónico, ...");
    BitBtnActualizar = boton("BitBtnActualizar", "Actuali&zar", "Releer información");
    BitBtnCerrar = boton("BitBtnCerrar", "&Cerrar", "Cerrar ventana");
    // Without the scanning window there is nothing to scan with.
    BitBtnDigitalizar->setVisible(bool(VentanasDeArchivex().digitaliza));
    auto *botones = new QHBoxLayout;
    for (QPushButton *b : {BitBtnDigitalizar, BitBtnImportar, BitBtnAbrir, BitBtnDocumento,
                           BitBtnEliminar, BitBtnEnviar, BitBtnActualizar})
        botones->addWidget(b);
    botones->addStretch();
    botones->addWidget(BitBtnCerrar);
    auto *v = new QVBoxLayout(this);
    v->addWidget(Grid, 1);
    v->addLayout(botones);

    // The buttons follow the current cell, so they are looked at again each time it changes.
    connect(Grid, &QTableWidget::currentCellChanged, this, [this] { Acciones(); });
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this] {
        // A double click goes through the button, so it opens nothing when Acciones has disabled
        // it for lack of permission.
        if (BitBtnAbrir->isEnabled())
            BitBtnAbrir->click();
    });
    connect(BitBtnDigitalizar, &QPushButton::clicked, this, [this] {
        DigitalizaArchivex(IDDocumentoEnlace, IDEnlace);
        Actualizar();
        close();
    });
    connect(BitBtnImportar, &QPushButton::clicked, this, [this] {
        ImportaDocumentoArchivex(IDDocumentoEnlace, IDEnlace);
        Acciones();
    });
    connect(BitBtnAbrir, &QPushButton::clicked, this, [this] {
        // A negative index means no current row. Filas is read with the index Fila gives for the
        // grid, so both must keep the same order.
        if (const int f = Fila(); f >= 0)
            AbreDocumentoArchivex(Filas[f].id);
    });
    connect(BitBtnDocumento, &QPushButton::clicked, this, [this] {
        if (const int f = Fila(); f >= 0)
            AbreFicheroArchivex(Filas[f].id, Filas[f].fechaHora);
    });
    connect(BitBtnEliminar, &QPushButton::clicked, this, [this] {
        // The list is read again only when the deletion reports that it was done.
        if (EliminaActual())
            Actualizar();
    });
    connect(BitBtnEnviar, &QPushButton::clicked, this, &TFormVenArchivex::Enviar);
    connect(BitBtnActualizar, &QPushButton::clicked, this, &TFormVenArchivex::Actualizar);
    connect(BitBtnCerrar, &QPushButton::clicked, this, &QWidget::close);
    // The window deletes itself on closing. The pointer MuestraArchivex returns is therefore only
    // good while the window is open, and nobody else may delete it.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(960, 420);
    // Comes last because reading the list can move the current cell, and Acciones needs all the
    // buttons to exist by then.
    Actualizar();
}

void TFormVenArchivex::Actualizar()
{
    Lee(kSentencia, {{QStringLiteral("k"), IDDocumentoEnlace}, {QStringLiteral("i"), IDEnlace}});
}

// Scanning and importing need only bit 1, so they also work on an empty list; the others need rows
// as well. Opening accepts bit 0 or bit 2, but the file itself only bit 0: a user with bit 2 alone
// can open the entry and not its file.
void TFormVenArchivex::Acciones()
{
    auto puede = [this](int bit) { return TienePermiso(Area, bit); };
    const bool filas = !Filas.isEmpty();
    BitBtnDigitalizar->setEnabled(puede(1));
    BitBtnImportar->setEnabled(puede(1));
    BitBtnAbrir->setEnabled(filas && (puede(0) || puede(2)));
    BitBtnDocumento->setEnabled(filas && puede(0));
    BitBtnEliminar->setEnabled(filas && puede(3));
    BitBtnEnviar->setEnabled(filas && puede(4));
}

void TFormVenArchivex::Enviar()
{
    // A copy of the rows as listed, for the time of the sending.
    QStringList campos;
    for (const auto &c : Resultado.columns)
        campos << c.name;
    // The names are taken in the order of Resultado, the same in which each row's values are added
    // below, so that a name leads to its own value.
    report::MemoryRowSource filas(campos);
    for (const auto &r : Resultado.rows)
        filas.addRow(QVariantList(r.begin(), r.end()));
    // The report receives the address of a local object, the same one given as the data source,
    // which has to last until the sending returns.
    EnviarInforme(&filas, NombreUsuario, QString(), FechaLista, FechaLista, QString(),
                  {ClaseArchivexLisAbreviado(&filas, QString())}, nullptr);
}

// Each call creates another window, even for a record already being shown.
TFormVenArchivex *MuestraArchivex(QWidget *owner, int enlace, int idEnlace)
{
    // Kinds and areas run in parallel: kind 9 gives 122 + 9 - 9 = 122, and kind 14 gives 127. The
    // kind is not checked, so one outside 9 to 16 would lead to an area of something else.
    auto *w = new TFormVenArchivex(enlace, idEnlace, kPrimeraArea + enlace - kPrimerEnlace);
    if (owner)
        w->setWindowTitle(w->windowTitle() + QStringLiteral(" - ") + owner->windowTitle());
    // With a host the window is shown as its child; without one it stands alone.
    if (AnfitrionActual())
        AnfitrionActual()->MuestraHija(w);
    else
        w->show();
    return w;
}

// The kind passed here and in the functions below must be the one the documents are stored with,
// as it both filters the list and selects the permissions.
void MuestraArchivexRecibo(QWidget *owner, int recibo)
{
    MuestraArchivex(owner, 9, recibo);
}
void MuestraArchivexRemesa(QWidget *owner, int remesa)
{
    MuestraArchivex(owner, 10, remesa);
}
void MuestraArchivexLiqCompania(QWidget *owner, int liquidacion)
{
    MuestraArchivex(owner, 11, liquidacion);
}
void MuestraArchivexLiqSubagente(QWidget *owner, int liquidacion)
{
    MuestraArchivex(owner, 12, liquidacion);
}
void MuestraArchivexLiqProveedor(QWidget *owner, int liquidacion)
{
    MuestraArchivex(owner, 13, liquidacion);
}
// Kind 14, so the permissions are those of area 127.
void MuestraArchivexSiniestro(QWidget *owner, int siniestro)
{
    MuestraArchivex(owner, 14, siniestro);
}
void MuestraArchivexEntrega(QWidget *owner, int entrega)
{
    MuestraArchivex(owner, 15, entrega);
}
// Kind 16, the last of the series, with area 129.
void MuestraArchivexAnticipo(QWidget *owner, int anticipo)
{
    MuestraArchivex(owner, 16, anticipo);
}
